#include "wave/WaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "player/Failure.h"

namespace corvane {

WaveFile OpenWaveFile(const std::string& path) {
  // An embedded NUL would silently cut the name short and open some other file.
  if (path.empty() || path.find('\0') != std::string::npos)
    throw FileOpenFailure(path, "Nome di file non valido");
  // O_NONBLOCK: a named pipe must fail below rather than hang the window waiting for a writer.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) throw FileOpenFailure(path, SystemErrorReason(errno));
  WaveFile file{descriptor, 0, path};
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    const int error = errno;
    CloseWaveFile(file);
    throw FileOpenFailure(path, SystemErrorReason(error));
  }
  if (!S_ISREG(status.st_mode)) {
    CloseWaveFile(file);
    throw FileOpenFailure(path, S_ISDIR(status.st_mode) ? "Il percorso indica una cartella"
                                                        : "Il percorso non indica un file");
  }
  file.size = status.st_size;
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);  // a hint: its result is moot
#endif
  return file;
}

void ReadWaveBytes(const WaveFile& file, std::int64_t offset, std::uint8_t* bytes,
                   std::int64_t count) {
  std::int64_t done = 0;
  // Past the size seen at opening everything reads as zero, so that a file that grows while
  // it loads gives the same result as one that does not.
  const std::int64_t available = std::clamp<std::int64_t>(file.size - offset, 0, count);
  auto readFailure = [&](const std::string& reason) {
    return Failure(FailureKind::FileOpen,
                   "Impossibile leggere il file \"" + PrintableName(file.path) + "\": " + reason);
  };
  while (done < available) {
    const ssize_t got =
        ::pread(file.descriptor, bytes + done, static_cast<std::size_t>(available - done),
                static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw readFailure(SystemErrorReason(errno));
    }
    // Another program cut the file short while it loads: what it held there is lost, and
    // zeros in its place would play as silence with no word to the user.
    if (got == 0) throw readFailure("Il file è stato accorciato durante la lettura");
    done += got;
  }
  std::memset(bytes + done, 0, static_cast<std::size_t>(count - done));
}

void CloseWaveFile(WaveFile& file) {
  if (file.descriptor >= 0) ::close(file.descriptor);
  file.descriptor = -1;
}

}  // namespace corvane
