#pragma once
// What the command line asks for: the window (with a file to open at start), help, the
// version, or nothing because it was misused.

#include <string>
#include <vector>

namespace corvane {

struct CommandLine {
  enum class Action { Window, Help, Version, Misuse };
  Action action = Action::Window;
  std::string file;     ///< Window: the file to open at start, in the file system's bytes
  std::string problem;  ///< Misuse: what was wrong, in Italian
};

/// Reads the arguments that follow the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

/// The usage text that --help prints, ending in a newline.
std::string UsageText();

/// "corvane <version>", without a newline.
std::string VersionText();

}  // namespace corvane
