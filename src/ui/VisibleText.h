#pragma once
// What a window shows of bytes read from a file: a header tag is four bytes of whatever the
// file holds, and a control byte would show as nothing at all (Linux) or an empty box
// (Windows). Both windows show the same.

#include <string>

namespace corvane {

/// `bytes` as UTF-8 for a control: UTF-8 as it is, anything else byte for byte as Latin-1;
/// then each control character as a visible one: NUL to U+001F as their symbols U+2400 to
/// U+241F ("␀"), DEL as U+2421, U+0080 to U+009F as U+FFFD. One character for each byte that
/// is not UTF-8, so a four-byte tag shows four characters.
std::string VisibleText(const std::string& bytes);

}  // namespace corvane
