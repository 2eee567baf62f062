#pragma once
// The header fields whose value is not what a canonical PCM file holds, and what the player
// will make of them: decided from the header record alone, so that every window (and the
// render, on stderr) tells the user the same before the noise is heard.

#include <string>
#include <string_view>
#include <vector>

#include "wave/WaveHeader.h"

namespace corvane {

/// One field to mark: its box (1..13, as Text1..Text13) and what the player does with its value.
struct HeaderMark {
  int box = 0;
  std::string problem;  // one line of Italian, the field's name and value first
  bool operator==(const HeaderMark&) const = default;
};

/// The sox line that turns such a file into one the player reads as meant.
inline constexpr std::string_view kConversionCommand =
    "sox input.wav -b 16 -e signed-integer -t wavpcm output.wav";

/// The marks for a header, in box order; none for a canonical 8-, 16- or 32-bit PCM header.
std::vector<HeaderMark> HeaderMarks(const WaveHeader& header);

/// A marked box's tooltip: the problem, then how to convert the file.
std::string HeaderMarkToolTip(const HeaderMark& mark);
/// The same with `hint` (how the decoded open reads the file) in place of the sox line; with an
/// empty hint, the sox line.
std::string HeaderMarkToolTip(const HeaderMark& mark, const std::string& hint);

}  // namespace corvane
