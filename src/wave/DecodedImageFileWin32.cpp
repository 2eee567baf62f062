// The image's file on Windows: a temporary file opened to be deleted when its last handle
// closes, shared so that LoadWave can open it by its name meanwhile.
#include <windows.h>

#include "player/Failure.h"
#include "player/WindowsSystem.h"
#include "wave/DecodedImage.h"

namespace corvane {

namespace {
// The length goes in explicitly, so no terminator is counted. The first call has no buffer and
// only returns the bytes needed; the second fills a string of that size. Empty text, or text that
// cannot be converted, gives a size of 0 and so an empty string.
std::string Utf8(const std::wstring& text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                          size, nullptr, nullptr);
  return bytes;
}
Failure CreateFailure() {
  return Failure(FailureKind::FileOpen, "Impossibile creare il file della conversione: " +
                                            WindowsErrorReason(::GetLastError()));
}
}  // namespace

ImageFile::ImageFile() {
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t name[MAX_PATH + 1] = {};
  // Passing 0 as the unique number makes the system choose an unused name and create an empty file
  // under it.
  if (::GetTempPathW(MAX_PATH + 1, folder) == 0 || ::GetTempFileNameW(folder, L"cvn", 0, name) == 0)
    throw CreateFailure();
  // GetTempFileNameW made the file; this handle takes it over and deletes it when it closes.
  const HANDLE handle = ::CreateFileW(
      name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Built before DeleteFileW, which can replace the error code that CreateFailure reads. The
    // delete is needed because no handle exists that would remove the file on closing.
    const Failure failure = CreateFailure();
    ::DeleteFileW(name);
    throw failure;
  }
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  path_ = Utf8(name);
}

ImageFile::~ImageFile() { ::CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

void ImageFile::Write(std::int64_t offset, const std::uint8_t* bytes, std::int64_t count) {
  while (count > 0) {
    // The position travels with each write, split into two 32-bit halves, so the order of writes
    // is free: the samples go in from byte 44 and the header afterwards at 0.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD done = 0;
    // WriteFile takes a 32-bit count, so a write is capped at 1 GiB: 0x60000000 bytes go as
    // 0x40000000, then 0x20000000.
    const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    // A write of nothing counts as a failure, since the loop would otherwise never end.
    if (!::WriteFile(reinterpret_cast<HANDLE>(handle_), bytes, chunk, &done, &at) || done == 0)
      throw Failure(FailureKind::OutOfMemory, "Impossibile scrivere il file della conversione: " +
                                                  WindowsErrorReason(::GetLastError()));
    bytes += done;
    offset += done;
    count -= done;
  }
}

FileStamp StampOf(const std::string& path) {
  const std::optional<std::wstring> wide = WideFromUtf8(path);
  if (path.empty() || !wide) throw FileOpenFailure(path, "Nome di file non valido");
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data))
    throw FileOpenFailure(path, WindowsErrorReason(::GetLastError()));
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    throw FileOpenFailure(path, "Il percorso indica una cartella");
  // Each high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. The
  // time stays in the system's own units, because stamps are only compared for equality.
  return {static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow),
          static_cast<std::int64_t>((std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                    data.ftLastWriteTime.dwLowDateTime)};
}

}  // namespace corvane
