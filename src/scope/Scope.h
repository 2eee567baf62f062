#pragma once
// The oscilloscope: four traces (left and right, input in green and output in red) over a
// 512 x 131072 user scale.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/Toolkit.h"

namespace corvane {

inline constexpr Colour kScopeGreen = 0x0000FF00u;
inline constexpr Colour kScopeRed = 0x000000FFu;

struct PlayerState;

/// One line as the player draws it, in the picture's user units.
struct ScopeLine {
  float x1, y1, x2, y2;
  Colour colour;
};

void ClearScope();
void DrawScopeFrame(std::int32_t i, std::int16_t leftIn, std::int16_t rightIn, std::int16_t leftOut,
                    std::int16_t rightOut);
/// DrawScopeFrame on a toolkit and a record already looked up: the block processor finds
/// both once per block rather than once per frame.
void DrawScopeFrameOn(Toolkit& toolkit, PlayerState& player, std::int32_t i, std::int16_t leftIn,
                      std::int16_t rightIn, std::int16_t leftOut, std::int16_t rightOut);
/// Frames `first` to `first` + `count` - 1 of a block at once, for a picture that does not
/// take its lines as they are drawn (`drawing` WhenShown or Nowhere): the inputs from
/// `leftIn` and `rightIn`, the outputs interleaved in `out`. Cannot fail.
void DrawScopeFrames(PlayerState& player, LineDrawing drawing, std::int32_t first,
                     const std::int16_t* leftIn, const std::int16_t* rightIn,
                     const std::int16_t* out, std::int32_t count);
/// The picture's Resize: sets the scale to 512 x 131072, width first.
void RescaleScope();

/// For a picture whose lines are held (LineDrawing::WhenShown), its clear: the frames held so
/// far go, and the next ones start from the traces' last points as they stand.
void RestartHeldScope();
/// The number of frames held since the last RestartHeldScope.
std::size_t HeldScopeFrames();
/// Appends the lines of the held frames from `first` on, exactly those DrawScopeFrame would
/// have drawn for them, in its order; returns the number of frames held.
std::size_t AppendHeldScopeLines(std::vector<ScopeLine>& lines, std::size_t first);

}  // namespace corvane
