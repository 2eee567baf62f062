#pragma once
// What the command line asks for: the window (with a file to open at start), a render without
// a window, help, the version, or nothing because it was misused.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/BufferRing.h"
#include "ui/Toolkit.h"
#include "wave/WaveHeader.h"

namespace corvane {

/// What --render plays: the file, where it goes, the three sliders and how many blocks.
struct RenderSettings {
  std::string input, output;  ///< in the file system's bytes
  /// slCF, slPL, slPH: 0..100; unless given, where the window starts them
  std::int32_t cutoff = StartingPosition(SliderId::slCF);
  std::int32_t lowGain = StartingPosition(SliderId::slPL);
  std::int32_t highGain = StartingPosition(SliderId::slPH);
  std::int64_t blocks = -1;  ///< blocks of kBlockFrames frames; -1: one pass over the file
  bool decode = false;       ///< the input's decoded image, as "Apri convertito..." loads it
};

struct CommandLine {
  enum class Action { Window, Render, Help, Version, Misuse };
  Action action = Action::Window;
  std::string file;       ///< Window: the file to open at start, in the file system's bytes
  bool decode = false;    ///< Window: open `file` decoded, as "Apri convertito..." does
  RenderSettings render;  ///< Render
  std::string problem;    ///< Misuse: what was wrong, in Italian
};

/// The most blocks one WAV file can hold: its sizes are 32-bit, and the RIFF chunk's counts the
/// header's last 36 bytes too.
constexpr std::int64_t kMaxRenderBlocks = (0xFFFFFFFFll - (kWaveHeaderSize - 8)) / kSlotBytes;

/// Reads the arguments that follow the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

/// The usage text that --help prints, ending in a newline.
std::string UsageText();

/// "corvane <version>", without a newline.
std::string VersionText();

/// Carries out a command that needs no window (help, the version, a misuse, a render) and
/// returns the program's exit status; nothing when the command asks for the window.
std::optional<int> RunWithoutWindow(const CommandLine& command);

/// Says on stderr that the system refused the window thread a raised priority; the program goes
/// on without it.
void SayPriorityRefused();

}  // namespace corvane
