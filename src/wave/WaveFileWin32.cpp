// The Windows half of the loader's file access (the POSIX one is WaveFile.cpp). The handle
// lives in the descriptor field as a C runtime descriptor (_open_osfhandle), so that the record
// and its callers are the same on both systems; reads go to the handle itself, in binary, at an
// explicit offset.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "player/Failure.h"
#include "player/WindowsSystem.h"
#include "wave/WaveFile.h"

namespace corvane {

namespace {
HANDLE HandleOf(const WaveFile& file) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(file.descriptor));
}
}  // namespace

WaveFile OpenWaveFile(const std::string& path) {
  const std::optional<std::wstring> wide = WideFromUtf8(path);
  if (path.empty() || !wide) throw FileOpenFailure(path, "Nome di file non valido");
  // Other programs may keep writing, renaming or deleting the file while it loads, as on
  // POSIX systems. Backup semantics let a folder open, so that it is named as such below.
  const HANDLE handle = ::CreateFileW(
      wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS,
      nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    throw FileOpenFailure(path, WindowsErrorReason(::GetLastError()));
  auto refuse = [&](const std::string& reason) {
    ::CloseHandle(handle);
    return FileOpenFailure(path, reason);
  };
  // Pipes, consoles and devices: a read could wait forever, and they have no size.
  if (::GetFileType(handle) != FILE_TYPE_DISK) throw refuse("Il percorso non indica un file");
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information))
    throw refuse(WindowsErrorReason(::GetLastError()));
  if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    throw refuse("Il percorso indica una cartella");
  const int descriptor = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY);
  if (descriptor < 0) throw refuse(SystemErrorReason(EMFILE));
  const std::int64_t size =
      (static_cast<std::int64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  return WaveFile{descriptor, size, path};
}

void ReadWaveBytes(const WaveFile& file, std::int64_t offset, std::uint8_t* bytes,
                   std::int64_t count) {
  std::int64_t done = 0;
  // Past the size seen at opening everything reads as zero, so that a file that grows while
  // it loads gives the same result as one that does not.
  const std::int64_t available = std::clamp<std::int64_t>(file.size - offset, 0, count);
  auto readFailure = [&](const std::string& reason) {
    return Failure(FailureKind::FileOpen,
                   "Impossibile leggere il file \"" + file.path + "\": " + reason);
  };
  const HANDLE handle = HandleOf(file);
  while (done < available) {
    const auto at = static_cast<std::uint64_t>(offset + done);
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD wanted = static_cast<DWORD>(std::min<std::int64_t>(available - done, 1 << 30));
    DWORD got = 0;
    if (!::ReadFile(handle, bytes + done, wanted, &got, &position)) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_HANDLE_EOF) throw readFailure(WindowsErrorReason(error));
      got = 0;
    }
    // Another program cut the file short while it loads: what it held there is lost, and
    // zeros in its place would play as silence with no word to the user.
    if (got == 0) throw readFailure("Il file è stato accorciato durante la lettura");
    done += got;
  }
  std::memset(bytes + done, 0, static_cast<std::size_t>(count - done));
}

void CloseWaveFile(WaveFile& file) {
  if (file.descriptor >= 0) ::_close(file.descriptor);  // closes the handle too
  file.descriptor = -1;
}

}  // namespace corvane
