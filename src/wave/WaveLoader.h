#pragma once
// Loading a WAV file into the player: LoadWave reads the header and decodes the sample data
// into two signed 16-bit channels, reporting progress and failures through the toolkit;
// OpenPath loads a chosen file into the player; OpenCommand is the Open button, its dialog then
// OpenPath.

#include <cstdint>
#include <string>
#include <vector>

#include "wave/WaveHeader.h"

namespace corvane {

/// Reads `path` into the caller's storage. Never throws: a failure is shown in the status bar
/// and an "Errore" message box, and whatever was written before it stays.
void LoadWave(const std::string& path, WaveHeader& header, std::vector<std::uint8_t>& rawBytes,
              std::int32_t& dataByteCount, std::vector<std::int16_t>& leftSamples,
              std::vector<std::int16_t>& rightSamples, std::int32_t& frameCount);

/// LoadWave of `path` into Player(), then room for a last partial block: the Open button's load,
/// and the whole of it for a file that arrives without the dialog (the command line, a drop,
/// the render). Never throws; does nothing more once a newer load has overtaken this one.
void OpenPath(const std::string& path);

/// The path last given to OpenPath or to the decoded open, loaded or refused; empty before
/// any. What "Riapri convertito" opens again.
const std::string& LastOpenedPath();
/// Records `path` as the last opened and counts one more open.
void RememberOpenedPath(const std::string& path);
/// How many opens have been recorded: one that runs in a pump of another shows as a change.
std::uint64_t OpenCount();

/// The Open button: the dialog, then OpenPath of the chosen file.
/// Ends silently on any failure of its own (a cancelled dialog among them).
void OpenCommand();

}  // namespace corvane
