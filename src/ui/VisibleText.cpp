/*
 * Turns arbitrary bytes into UTF-8 whose control characters can be seen. Decoding is all or
 * nothing: one malformed sequence makes every byte count as a Latin-1 character instead. Each code
 * point is then replaced or kept, and encoded again.
 */
#include "ui/VisibleText.h"

#include <cstdint>

namespace corvane {

namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

/// The code points of well-formed UTF-8 (no overlong forms, surrogates or values past
/// U+10FFFF); false when `bytes` is none.
bool DecodeUtf8(const std::string& bytes, std::u32string& out) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int extra = -1;  // the continuation bytes the lead byte announces
    if (lead < 0x80)
      extra = 0;
    else if (lead >= 0xC2 && lead < 0xE0)
      extra = 1;
    else if (lead >= 0xE0 && lead < 0xF0)
      extra = 2;
    else if (lead >= 0xF0 && lead < 0xF5)
      extra = 3;
    // A sequence cut short by the end fails here, before the loop below could read past it.
    if (extra < 0 || bytes.size() - i <= static_cast<std::size_t>(extra)) return false;
    // The mask keeps the lead's payload bits, 0x0F for three bytes: E2 82 AC gives 0x2, 0x82, then
    // 0x20AC.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong two-byte forms need no test: their leads, C0 and C1, were refused above.
    if ((extra == 2 && (c < 0x800 || (c >= 0xD800 && c < 0xE000))) ||
        (extra == 3 && (c < 0x10000 || c > 0x10FFFF)))
      return false;
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

}  // namespace

std::string VisibleText(const std::string& bytes) {
  std::u32string characters;
  if (!DecodeUtf8(bytes, characters)) {
    // A failed decode leaves the characters before the bad byte, which would otherwise appear
    // twice.
    characters.clear();
    for (const char byte : bytes) characters.push_back(static_cast<unsigned char>(byte));
  }
  std::string shown;
  // Three is the most one byte can grow to, as when a control becomes its symbol.
  shown.reserve(bytes.size() * 3);
  for (const char32_t c : characters) {
    // Unicode's control pictures follow the controls' order: 0x0A becomes U+240A.
    if (c < 0x20)
      AppendUtf8(shown, 0x2400 + c);
    else if (c == 0x7F)
      AppendUtf8(shown, 0x2421);
    else if (c >= 0x80 && c < 0xA0)
      AppendUtf8(shown, 0xFFFD);
    else
      AppendUtf8(shown, c);
  }
  return shown;
}

}  // namespace corvane
