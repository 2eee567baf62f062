/*
 * Keeps the folder of the last file between sessions. Remember cuts a file's path down to its
 * folder and writes it under the user's registry key; DialogFolder reads it back and checks that
 * it is still a folder before offering it. The two share only that key and its value, no member
 * state, so a stored folder that has since gone gives way to the known folders.
 */
#include "ui/win32/RegistryFolder.h"

#include <windows.h>

#include <shlobj.h>

#include <cwchar>

#include "ui/win32/Text.h"

namespace corvane::win32 {

namespace {

const char* const kRegistryKey = "Software\\Corvane\\Corvane\\dialog";

bool IsFolder(const std::wstring& path) {
  const DWORD attributes =
      path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

void RegistryFolder::Remember(const std::string& path) {
  const std::wstring wide = Wide(path);
  std::wstring full(MAX_PATH, L'\0');
  DWORD length =
      ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  // When the buffer is too small the call returns the size needed, terminator included; on
  // success, the length without it. A 300-character path returns 301 first, then 300 in a buffer
  // of 301.
  if (length >= full.size()) {
    full.resize(length);
    length = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) return;
  full.resize(length);
  // "C:\Music\a.wav" has its last separator at 8 and leaves "C:\Music"; "C:\a.wav" has it at 2 and
  // leaves "C:\".
  const std::size_t slash = full.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return;
  // A drive's root keeps its backslash: "C:" alone is the current folder of drive C.
  full.resize(slash == 2 && full[1] == L':' ? 3 : slash);
  HKEY key = nullptr;
  const std::wstring subkey = Wide(kRegistryKey);
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
    return;
  ::RegSetValueExW(key, L"lastFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(full.c_str()),
                   static_cast<DWORD>((full.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(key);
}

std::wstring RegistryFolder::DialogFolder() const {
  std::wstring folder(MAX_PATH * 4, L'\0');
  DWORD bytes = static_cast<DWORD>(folder.size() * sizeof(wchar_t));
  const std::wstring subkey = Wide(kRegistryKey);
  if (::RegGetValueW(HKEY_CURRENT_USER, subkey.c_str(), L"lastFolder", RRF_RT_REG_SZ, nullptr,
                     folder.data(), &bytes) == ERROR_SUCCESS) {
    // The buffer is still padded with zeros, which would otherwise stay in the returned string's
    // length.
    folder.resize(wcsnlen(folder.c_str(), folder.size()));
    if (IsFolder(folder)) return folder;
  }
  // Before any file, the user's Music folder, else the profile: not the folder the program
  // was started in (the installation's, from the Start menu).
  for (const KNOWNFOLDERID& known : {FOLDERID_Music, FOLDERID_Profile}) {
    PWSTR path = nullptr;
    if (SUCCEEDED(::SHGetKnownFolderPath(known, 0, nullptr, &path))) {
      std::wstring found(path);
      ::CoTaskMemFree(path);
      if (IsFolder(found)) return found;
    } else if (path != nullptr) {
      ::CoTaskMemFree(path);
    }
  }
  return {};
}

}  // namespace corvane::win32
