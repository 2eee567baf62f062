/*
 * Converts names for the system's wide-character calls and words its error codes. The two
 * functions share no state and neither calls the other. A name that cannot be converted gives an
 * empty optional, while every error code gives some text, if only its number.
 */
#include "player/WindowsSystem.h"

#include <windows.h>

#include <cerrno>

#include "player/Failure.h"

namespace corvane {

std::optional<std::wstring> WideFromUtf8(const std::string& text) {
  if (text.find('\0') != std::string::npos) return std::nullopt;
  // MultiByteToWideChar fails on a zero length, so an empty name is answered here and stays
  // distinct from a refused one.
  if (text.empty()) return std::wstring();
  // The call takes its length as an int, which a larger size would not fit.
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  const int length = static_cast<int>(text.size());
  // Without an output buffer the call only counts UTF-16 units: the two bytes C3 A8 give 1. The
  // explicit length keeps a terminator out of the count.
  const int wide =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (wide <= 0) return std::nullopt;
  std::wstring result(static_cast<std::size_t>(wide), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, result.data(), wide);
  return result;
}

std::string WindowsErrorReason(std::uint32_t error) {
  // Each code goes to the errno value that names the same cause, so both systems use one set
  // of words.
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return SystemErrorReason(ENOENT);
    // A missing folder goes to ENOTDIR, which keeps it apart from a missing file's ENOENT.
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return SystemErrorReason(ENOTDIR);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD:
      return SystemErrorReason(EACCES);
    case ERROR_FILENAME_EXCED_RANGE:
      return SystemErrorReason(ENAMETOOLONG);
    case ERROR_CANT_RESOLVE_FILENAME:
      return SystemErrorReason(ELOOP);
    case ERROR_TOO_MANY_OPEN_FILES:
      return SystemErrorReason(EMFILE);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_COMMITMENT_LIMIT:
      return SystemErrorReason(ENOMEM);
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return SystemErrorReason(EIO);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return SystemErrorReason(ENOSPC);
    case ERROR_WRITE_PROTECT:
      return SystemErrorReason(EROFS);
    case ERROR_FILE_TOO_LARGE:
      return SystemErrorReason(EFBIG);
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_UNIT:
      return SystemErrorReason(ENODEV);
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return "Nome di file non valido";
    default:
      return "Errore di sistema " + std::to_string(error);
  }
}

}  // namespace corvane
