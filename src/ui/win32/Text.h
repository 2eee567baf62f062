#pragma once
// The player's texts are bytes: its own are UTF-8, but a header tag is four bytes of whatever
// the file holds. Windows' controls take UTF-16.

#include <string>

namespace corvane::win32 {

/// UTF-8 as UTF-16; bytes that are no UTF-8 are shown byte for byte as Latin-1.
std::wstring Wide(const std::string& bytes);
/// UTF-16 (a path from the system) as UTF-8, the form paths take in the player.
std::string Utf8(const std::wstring& text);

}  // namespace corvane::win32
