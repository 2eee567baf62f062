/*
 * Writes an output file under a temporary name beside its target and renames it into place on
 * Commit, so the target is never seen half written. The destructor, or a signal handler, removes a
 * file that was not committed. The handler can only reach a static path, so one PendingFile may
 * exist at a time.
 */
#include "app/PendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "player/Failure.h"

namespace corvane {

namespace {

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

// The temporary file's name, for the signal handler: Ctrl+C must not leave it behind.
char temporaryPath[4096];

extern "C" void RemoveTemporaryAndDie(int signal) {
  ::unlink(temporaryPath);  // async-signal-safe
  // Raising the signal again under its default action makes the process end by that signal, as its
  // parent expects.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

Failure WriteFailure(const std::string& path, int error) {
  return Failure(FailureKind::FileOpen, "Impossibile scrivere il file \"" + path + "\": " +
                                            (error == ENOENT ? std::string("Cartella non trovata")
                                                             : SystemErrorReason(error)));
}

}  // namespace

PendingFile::PendingFile(const std::string& path) : path_(path) {
  // The 8 spare bytes hold the seven characters of ".XXXXXX" and the NUL.
  if (path.empty() || path.find('\0') != std::string::npos ||
      path.size() + 8 > sizeof temporaryPath)
    throw Failure(FailureKind::FileOpen,
                  "Impossibile scrivere il file \"" + path + "\": Nome di file non valido");
  const std::string pattern = path + ".XXXXXX";
  std::memcpy(temporaryPath, pattern.c_str(), pattern.size() + 1);
  // Installed before the file exists, so no moment is left in which a signal would strand it.
  for (int signal : kSignals) previous_.push_back(std::signal(signal, RemoveTemporaryAndDie));
  descriptor_ = ::mkostemp(temporaryPath, O_CLOEXEC);
  if (descriptor_ < 0) {
    // Saved first, because Restore makes calls that may change errno. Restore is needed here since
    // a throwing constructor skips the destructor.
    const int error = errno;
    Restore();
    throw WriteFailure(path, error);
  }
  // mkstemp makes it private; the output gets the mode a new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(descriptor_, 0666 & ~mask);
}

PendingFile::~PendingFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!committed_) ::unlink(temporaryPath);
  Restore();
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
  // Cleared before closing so that the destructor does not close the descriptor again when an
  // error is thrown.
  descriptor_ = -1;
  if (::close(descriptor) != 0) throw WriteFailure(path_, errno);
  if (::rename(temporaryPath, path_.c_str()) != 0) throw WriteFailure(path_, errno);
  committed_ = true;
}

void PendingFile::Restore() {
  for (std::size_t i = 0; i < previous_.size(); ++i) std::signal(kSignals[i], previous_[i]);
  previous_.clear();
}

}  // namespace corvane
