// The Windows half of PendingFile (the POSIX one is PendingFile.cpp). The temporary file is a
// C runtime descriptor over a handle of the system's (_open_osfhandle), as the record keeps it;
// the rename replaces an existing file (MoveFileExW: the C runtime's rename refuses to), and
// Ctrl+C or the console's closing remove the temporary file through a console handler.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>

#include "app/PendingFile.h"
#include "player/Failure.h"
#include "player/WindowsSystem.h"

namespace corvane {

namespace {

// The temporary file's name, for the console handler, which runs on a thread of its own.
wchar_t temporaryPath[32768];
std::atomic<bool> pending{false};

BOOL WINAPI RemoveTemporary(DWORD event) {
  if (pending.load()) ::DeleteFileW(temporaryPath);
  (void)event;
  return FALSE;  // and then the default: the process ends, as without a handler
}

Failure WriteFailure(const std::string& path, const std::string& reason) {
  return Failure(FailureKind::FileOpen, "Impossibile scrivere il file \"" + path + "\": " + reason);
}

Failure WriteFailure(const std::string& path, DWORD error) {
  return WriteFailure(path, error == ERROR_PATH_NOT_FOUND ? std::string("Cartella non trovata")
                                                          : WindowsErrorReason(error));
}

}  // namespace

PendingFile::PendingFile(const std::string& path) : path_(path) {
  const std::optional<std::wstring> wide = WideFromUtf8(path);
  if (path.empty() || !wide || wide->size() + 16 > std::size(temporaryPath))
    throw WriteFailure(path, "Nome di file non valido");
  // The folder's own writer: a name no other file has, created new so nothing is overwritten.
  std::random_device random;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
    const std::wstring candidate = *wide + L"." + std::to_wstring(random() % 1000000) + L".tmp";
    candidate.copy(temporaryPath, candidate.size());
    temporaryPath[candidate.size()] = L'\0';
    // Shared for deletion only, so that the console handler can remove it while it is open
    // (it goes when the handle closes, at the latest as the process ends).
    handle = ::CreateFileW(temporaryPath, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && (::GetLastError() != ERROR_FILE_EXISTS || attempt == 100))
      throw WriteFailure(path, ::GetLastError());
  }
  pending = true;
  // Started in a process group of its own (`start /wait`, the way to wait for a window program
  // from cmd), the process ignores Ctrl+C until it asks for it.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  ::SetConsoleCtrlHandler(RemoveTemporary, TRUE);
  descriptor_ = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (descriptor_ < 0) {
    ::CloseHandle(handle);
    Restore();
    ::DeleteFileW(temporaryPath);
    throw WriteFailure(path, ERROR_TOO_MANY_OPEN_FILES);
  }
}

PendingFile::~PendingFile() {
  if (descriptor_ >= 0) ::_close(descriptor_);
  if (!committed_) ::DeleteFileW(temporaryPath);
  Restore();
}

void PendingFile::Write(const std::uint8_t* bytes, std::size_t count) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor_));
  while (count > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1 << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes, chunk, &written, nullptr))
      throw WriteFailure(path_, ::GetLastError());
    bytes += written;
    count -= written;
  }
}

void PendingFile::Commit() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (::_close(descriptor) != 0) throw WriteFailure(path_, SystemErrorReason(errno));
  const std::wstring target = *WideFromUtf8(path_);
  if (!::MoveFileExW(temporaryPath, target.c_str(), MOVEFILE_REPLACE_EXISTING))
    throw WriteFailure(path_, ::GetLastError());
  committed_ = true;
  Restore();
}

void PendingFile::Restore() {
  if (!pending.exchange(false)) return;
  ::SetConsoleCtrlHandler(RemoveTemporary, FALSE);
}

}  // namespace corvane
