#include "app/PendingFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>

#include "player/Failure.h"

namespace corvane {

namespace {

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
constexpr int kMaxLinks = 40;  // as the kernel counts them before ELOOP

// The temporary file, for the signal handler: Ctrl+C must not leave it behind. Named inside
// its folder's descriptor, so that a path near the system's limit is not refused for the few
// bytes the temporary name adds.
int temporaryFolder = -1;
char temporaryName[NAME_MAX + 1];

extern "C" void RemoveTemporaryAndDie(int signal) {
  ::unlinkat(temporaryFolder, temporaryName, 0);  // async-signal-safe
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

Failure WriteFailure(const std::string& path, int error) {
  return Failure(
      FailureKind::FileOpen,
      "Impossibile scrivere il file \"" + PrintableName(path) + "\": " +
          (error == ENOENT ? std::string("Cartella non trovata") : SystemErrorReason(error)));
}

// The file a chain of symbolic links ends at, each relative target taken from its link's
// folder; the path itself when it is no link. A dangling link ends at the file it would make.
std::string FollowLinks(const std::string& path, int& error) {
  std::string at = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat status {};
    if (::lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return at;
    std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : PATH_MAX),
                       '\0');
    const ssize_t length = ::readlink(at.c_str(), target.data(), target.size());
    if (length < 0) {
      error = errno;
      return {};
    }
    target.resize(static_cast<std::size_t>(length));
    if (target.empty() || target.front() != '/') {
      const auto slash = at.rfind('/');
      target = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + target;
    }
    at = target;
  }
  error = ELOOP;
  return {};
}

}  // namespace

PendingFile::PendingFile(const std::string& path) : path_(path) {
  if (path.empty() || path.find('\0') != std::string::npos)
    throw Failure(FailureKind::FileOpen, "Impossibile scrivere il file \"" + PrintableName(path) +
                                             "\": Nome di file non valido");
  // What is not a plain file (a FIFO, a terminal, a device, the pipe behind /dev/stdout, a
  // folder) is written where it is: a temporary file renamed over it would replace it.
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    inPlace_ = true;
    descriptor_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor_ < 0) throw WriteFailure(path, errno);
    return;
  }
  // A plain file, or none yet: written beside the file a link names, so the link stays.
  int error = 0;
  const std::string target = FollowLinks(path, error);
  if (target.empty()) throw WriteFailure(path, error);
  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  final_ = target.substr(slash == std::string::npos ? 0 : slash + 1);
  folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) throw WriteFailure(path, errno);

  // The file's own name and six random characters, or a fixed stem when that would pass the
  // longest name a folder takes.
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::string stem = final_.size() + 7 <= NAME_MAX ? final_ : std::string(".corvane");
  std::random_device random;
  for (int signal : kSignals) previous_.push_back(std::signal(signal, RemoveTemporaryAndDie));
  for (int attempt = 0; descriptor_ < 0; ++attempt) {
    std::string name = stem + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    std::memcpy(temporaryName, name.c_str(), name.size() + 1);
    temporaryFolder = folder_;
    descriptor_ = ::openat(folder_, temporaryName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor_ < 0 && (errno != EEXIST || attempt == 100)) {
      const int failed = errno;
      temporaryName[0] = '\0';
      Restore();
      throw WriteFailure(path, failed);
    }
  }
}

PendingFile::~PendingFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!inPlace_ && !committed_ && temporaryName[0] != '\0') ::unlinkat(folder_, temporaryName, 0);
  Restore();
  if (folder_ >= 0) ::close(folder_);
}

void PendingFile::Write(const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(descriptor_, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw WriteFailure(path_, errno);
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

void PendingFile::Commit() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (::close(descriptor) != 0) throw WriteFailure(path_, errno);
  if (!inPlace_ && ::renameat(folder_, temporaryName, folder_, final_.c_str()) != 0)
    throw WriteFailure(path_, errno);
  committed_ = true;
}

void PendingFile::Restore() {
  for (std::size_t i = 0; i < previous_.size(); ++i) std::signal(kSignals[i], previous_[i]);
  previous_.clear();
}

}  // namespace corvane
