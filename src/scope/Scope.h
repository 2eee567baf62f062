#pragma once
// The oscilloscope: four traces (left and right, input in green and output in red) over a
// 512 x 131072 user scale.

#include <array>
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

/// The y of a frame's four points, in drawing order: left in, left out, right in, right out.
using ScopePoints = std::array<std::int32_t, 4>;
// Outputs after inputs, so that each channel's red trace covers its green one.
inline constexpr std::array<Colour, 4> kScopeTraceColours{kScopeGreen, kScopeRed, kScopeGreen,
                                                          kScopeRed};

/// Zero lines of the two halves: 32767 puts a full-scale positive sample on the top edge, and
/// the right half starts 65534 units lower, so the halves share two units. A 16-bit sample
/// keeps every y between 0 and kScopeLowestY, well inside 32 bits.
inline constexpr std::int32_t kScopeLeftZeroY = 32767;
inline constexpr std::int32_t kScopeRightZeroY = 98301;
inline constexpr std::int32_t kScopeLowestY = kScopeRightZeroY + 32768;

inline ScopePoints ScopePointsOf(std::int16_t leftIn, std::int16_t rightIn, std::int16_t leftOut,
                                 std::int16_t rightOut) {
  return {kScopeLeftZeroY - leftIn, kScopeLeftZeroY - leftOut, kScopeRightZeroY - rightIn,
          kScopeRightZeroY - rightOut};
}

/// The x where frame `i`'s segments end: the frame before's, and at the block's first frame
/// its own, which joins the previous block's last points with vertical segments at x = 0.
inline std::int32_t ScopePreviousX(std::int32_t i) { return i >= 1 ? i - 1 : 0; }

/// A frame as the scope holds it for a picture that takes its lines when it shows them: its
/// index in the block and its four samples.
struct HeldScopeFrame {
  std::int32_t i;
  std::int16_t leftIn, rightIn, leftOut, rightOut;
};

inline ScopePoints ScopePointsOf(const HeldScopeFrame& frame) {
  return ScopePointsOf(frame.leftIn, frame.rightIn, frame.leftOut, frame.rightOut);
}

/// Held frames from one of them on: the traces' points before the first, and the frames. Frame
/// k draws, in trace order, the segments from (i, its point) to (ScopePreviousX(i), the
/// trace's point before it) in kScopeTraceColours.
struct HeldScopeSpan {
  ScopePoints before{};
  const HeldScopeFrame* frames = nullptr;
  std::size_t count = 0;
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
/// The held frames from `first` on (none when `first` is past the last), valid until the next
/// frame is held or the held picture is cleared.
HeldScopeSpan HeldScopeFramesFrom(std::size_t first);
/// Appends the lines of the held frames from `first` on, exactly those DrawScopeFrame would
/// have drawn for them, in its order; returns the number of frames held.
std::size_t AppendHeldScopeLines(std::vector<ScopeLine>& lines, std::size_t first);
/// Appends the lines of `span`'s frames, as AppendHeldScopeLines does.
void AppendScopeLines(std::vector<ScopeLine>& lines, const HeldScopeSpan& span);

}  // namespace corvane
