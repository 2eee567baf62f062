// The image's file on Linux: a memfd, which lives in memory, has no name in any folder and goes
// with its last descriptor; LoadWave reopens it through /proc/self/fd.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "player/Failure.h"
#include "wave/DecodedImage.h"

namespace corvane {

ImageFile::ImageFile() {
  const int descriptor = ::memfd_create("corvane-image", MFD_CLOEXEC);
  if (descriptor < 0)
    throw Failure(FailureKind::FileOpen,
                  "Impossibile creare il file della conversione: " + SystemErrorReason(errno));
  handle_ = descriptor;
  path_ = "/proc/self/fd/" + std::to_string(descriptor);
}

ImageFile::~ImageFile() { ::close(static_cast<int>(handle_)); }

void ImageFile::Write(std::int64_t offset, const std::uint8_t* bytes, std::int64_t count) {
  while (count > 0) {
    const ssize_t done = ::pwrite(static_cast<int>(handle_), bytes, static_cast<std::size_t>(count),
                                  static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0)
      throw Failure(FailureKind::OutOfMemory, "Impossibile scrivere il file della conversione: " +
                                                  SystemErrorReason(done < 0 ? errno : ENOSPC));
    bytes += done;
    offset += done;
    count -= done;
  }
}

FileStamp StampOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) throw FileOpenFailure(path, SystemErrorReason(errno));
  // A pipe or a device would keep the decoder waiting, and the window with it.
  if (!S_ISREG(status.st_mode))
    throw FileOpenFailure(path, S_ISDIR(status.st_mode) ? "Il percorso indica una cartella"
                                                        : "Il percorso non indica un file");
  return {status.st_size,
          std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
}

}  // namespace corvane
