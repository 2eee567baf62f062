#pragma once
// What the Windows halves of the file layer share: UTF-8 names to the system's UTF-16, and the
// system's error codes told in the same Italian words as errno values are on POSIX systems.
// Windows only; this header includes no system header, so <windows.h> macros stay out of the
// files that include it.

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

/// `text` (UTF-8) as UTF-16; nothing when it is not valid UTF-8 or holds a NUL.
std::optional<std::wstring> WideFromUtf8(const std::string& text);

/// The cause of a failed system call, in Italian, from its GetLastError() value.
std::string WindowsErrorReason(std::uint32_t error);

}  // namespace corvane
