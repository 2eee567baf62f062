/*
 * Converts text between the player's bytes and the UTF-16 of Windows, calling the system twice
 * each way: first to measure the result, then to fill a string of that length.
 */
#include "ui/win32/Text.h"

#include <windows.h>

namespace corvane::win32 {

std::wstring Wide(const std::string& bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int length =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  // One bad sequence fails the whole string, so a text is never half UTF-8 and half Latin-1. A
  // lone byte E8 becomes U+00E8; without the unsigned cast a signed char would turn it into FFE8.
  if (length <= 0) {  // Latin-1: each byte is the code point of the same number
    std::wstring latin1;
    latin1.reserve(bytes.size());
    for (const char byte : bytes) latin1.push_back(static_cast<unsigned char>(byte));
    return latin1;
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // With no flags set, an unpaired surrogate becomes U+FFFD instead of failing, so such a path
  // does not convert back to itself.
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

}  // namespace corvane::win32
