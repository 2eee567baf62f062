#pragma once
// Failure: the one way a routine reports that it cannot go on. The text is the Italian
// description the user sees in the status bar and in the error box.

#include <stdexcept>
#include <string>

namespace corvane {

enum class FailureKind {
  FileOpen,
  DivisionByZero,
  Overflow,
  IndexOutOfRange,
  OutOfMemory,
  InvalidOperation,
  Cancelled,
  Toolkit
};

class Failure : public std::runtime_error {  // what(): the Italian description shown to the user
 public:
  Failure(FailureKind kind, const std::string& description);
  /// A failure with the standard description of its kind.
  explicit Failure(FailureKind kind);
  FailureKind Kind() const;

 private:
  FailureKind kind_;
};

/// Throws Failure(kind). Out of line, so that the checks inlined into a loop stay small.
[[noreturn]] void Fail(FailureKind kind);

/// The standard Italian wording for a kind ("Divisione per zero", "Overflow", ...).
std::string StandardDescription(FailureKind kind);

/// A file name as a message can show it: its UTF-8 as it is, and each byte that is no part of
/// valid UTF-8 (a name from a system that used another encoding) as \xNN, so that the rest of
/// the message is not read in that encoding too.
std::string PrintableName(const std::string& name);

/// The cause of a failed system call, in Italian, from its errno value.
std::string SystemErrorReason(int error);

/// The failure for a file that cannot be opened: names the file and the reason.
Failure FileOpenFailure(const std::string& path, const std::string& reason);

/// The Failure that the exception being handled stands for: a Failure as it is; running out
/// of memory (std::bad_alloc, or a size no allocator holds: std::length_error) as
/// Failure(OutOfMemory); anything else as Failure(InvalidOperation). Only inside a catch.
Failure CurrentFailure();

/// Runs `body`; whatever it throws comes out as the Failure it stands for.
template <typename Body>
decltype(auto) Trapped(Body&& body) {
  try {
    return body();
  } catch (...) {
    throw CurrentFailure();
  }
}

/// Runs `body`; whatever it throws ends here, unreported. The trap of a step whose failure the
/// program ignores: an entry from the toolkit or the audio thread (no exception may cross into
/// either), a step that leaves things as they were when it fails, a report that has nowhere
/// left to go. Returns whether `body` ran to its end.
template <typename Body>
bool Swallowed(Body&& body) noexcept {
  try {
    body();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace corvane
