#pragma once
// The few things the file tests ask of the system, in the form each system has them, so that
// the same tests run on POSIX systems and on Windows.

#include <cstdint>
#include <functional>
#include <string>

#include "support/WaveFixture.h"

namespace corvane::testing {

/// A named pipe with nobody writing to it, as a path the loader is given: a FIFO in `dir` on
/// POSIX systems, a pipe of the system's pipe namespace on Windows (open until the process
/// ends).
std::string MakeNamedPipe(const TempDir& dir);

/// Runs `work` while this process cannot read the file at `path`: its permissions removed
/// (and, for root, the capabilities that bypass them) on POSIX systems; held open by another
/// handle that shares nothing on Windows.
void WhileUnreadable(const std::string& path, const std::function<void()>& work);

/// Cuts the file at `path` (UTF-8) to `size` bytes, as another program would.
void CutFile(const std::string& path, std::int64_t size);

}  // namespace corvane::testing
