#pragma once
// What the command line asks for: the window (with a file to open at start), a render without
// a window, help, the version, or nothing because it was misused.

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

/// What --render plays: the file, where it goes, the three sliders and how many blocks.
struct RenderSettings {
  std::string input, output;                            ///< in the file system's bytes
  std::int32_t cutoff = 50, lowGain = 0, highGain = 0;  ///< slCF, slPL, slPH: 0..100
  std::int64_t blocks = -1;  ///< blocks of 512 frames; -1: one pass over the file
};

struct CommandLine {
  enum class Action { Window, Render, Help, Version, Misuse };
  Action action = Action::Window;
  std::string file;       ///< Window: the file to open at start, in the file system's bytes
  RenderSettings render;  ///< Render
  std::string problem;    ///< Misuse: what was wrong, in Italian
};

/// The most blocks one WAV file can hold: its sizes are 32-bit.
constexpr std::int64_t kMaxRenderBlocks = (0xFFFFFFFFll - 36) / (512 * 4);

/// Reads the arguments that follow the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

/// The usage text that --help prints, ending in a newline.
std::string UsageText();

/// "corvane <version>", without a newline.
std::string VersionText();

}  // namespace corvane
