#include "scope/Scope.h"

#include <array>

#include "audio/BufferRing.h"
#include "player/PlayerState.h"

namespace corvane {

namespace {

// Zero lines of the two halves: 32767 puts a full-scale positive sample on the top edge, and
// the right half starts 65534 units lower, so the halves share two units.
constexpr std::int32_t kLeftZeroY = 32767;
constexpr std::int32_t kRightZeroY = 98301;

/// The y of a frame's four points, in drawing order: left in, left out, right in, right out.
using FramePoints = std::array<std::int32_t, 4>;

// A 16-bit sample keeps every y well inside 32 bits, so these steps cannot overflow.
FramePoints PointsOf(std::int16_t leftIn, std::int16_t rightIn, std::int16_t leftOut,
                     std::int16_t rightOut) {
  return {kLeftZeroY - leftIn, kLeftZeroY - leftOut, kRightZeroY - rightIn, kRightZeroY - rightOut};
}

// Outputs after inputs, so that each channel's red trace covers its green one.
constexpr std::array<Colour, 4> kColours{kScopeGreen, kScopeRed, kScopeGreen, kScopeRed};

/// The four segments of frame `i`, each from its new point to the trace's previous one.
template <typename Draw>
void FrameSegments(std::int32_t i, const FramePoints& now, const FramePoints& before, Draw&& draw) {
  const float x = static_cast<float>(i);
  // Frame 0 joins the previous block's last points with a vertical segment at x = 0.
  const float px = i >= 1 ? static_cast<float>(i - 1) : 0.0f;
  for (std::size_t t = 0; t < 4; ++t)
    draw(ScopeLine{x, static_cast<float>(now[t]), px, static_cast<float>(before[t]), kColours[t]});
}

FramePoints LastPoints(const PlayerState& player) {
  return {player.LastLeftInY, player.LastLeftOutY, player.LastRightInY, player.LastRightOutY};
}

void SetLastPoints(PlayerState& player, const FramePoints& points) {
  player.LastLeftInY = points[0];
  player.LastLeftOutY = points[1];
  player.LastRightInY = points[2];
  player.LastRightOutY = points[3];
}

/// A frame as it is held: its index and its four samples.
struct HeldFrame {
  std::int32_t i;
  std::int16_t leftIn, rightIn, leftOut, rightOut;
};

/// The frames since the held picture's last clear, and the traces' points before the first.
struct HeldScope {
  FramePoints before{};
  std::vector<HeldFrame> frames;
};

HeldScope& Held() {
  static HeldScope held = [] {
    HeldScope h;
    h.frames.reserve(kBlockFrames);  // a block's frames are stores into it
    return h;
  }();
  return held;
}

}  // namespace

void ClearScope() { CurrentToolkit().ClearPicture(); }

void DrawScopeFrame(std::int32_t i, std::int16_t leftIn, std::int16_t rightIn, std::int16_t leftOut,
                    std::int16_t rightOut) {
  Toolkit& toolkit = CurrentToolkit();
  const LineDrawing drawing = toolkit.PictureLines();
  if (drawing == LineDrawing::AsDrawn) {
    DrawScopeFrameOn(toolkit, Player(), i, leftIn, rightIn, leftOut, rightOut);
  } else {
    const std::int16_t out[2] = {leftOut, rightOut};
    DrawScopeFrames(Player(), drawing, i, &leftIn, &rightIn, out, 1);
  }
}

void DrawScopeFrameOn(Toolkit& toolkit, PlayerState& player, std::int32_t i, std::int16_t leftIn,
                      std::int16_t rightIn, std::int16_t leftOut, std::int16_t rightOut) {
  const FramePoints now = PointsOf(leftIn, rightIn, leftOut, rightOut);
  FrameSegments(i, now, LastPoints(player), [&toolkit](const ScopeLine& line) {
    toolkit.DrawLine(line.x1, line.y1, line.x2, line.y2, line.colour);
  });
  // Only a frame whose four segments were all drawn becomes the traces' previous point.
  SetLastPoints(player, now);
}

void DrawScopeFrames(PlayerState& player, LineDrawing drawing, std::int32_t first,
                     const std::int16_t* leftIn, const std::int16_t* rightIn,
                     const std::int16_t* out, std::int32_t count) {
  if (count <= 0) return;
  if (drawing == LineDrawing::WhenShown) {
    std::vector<HeldFrame>& frames = Held().frames;
    for (std::int32_t n = 0; n < count; ++n)
      frames.push_back({first + n, leftIn[n], rightIn[n], out[2 * n], out[2 * n + 1]});
  }
  const std::int32_t last = count - 1;
  SetLastPoints(player, PointsOf(leftIn[last], rightIn[last], out[2 * last], out[2 * last + 1]));
}

void RestartHeldScope() {
  HeldScope& held = Held();
  held.before = LastPoints(Player());
  held.frames.clear();
}

std::size_t HeldScopeFrames() { return Held().frames.size(); }

std::size_t AppendHeldScopeLines(std::vector<ScopeLine>& lines, std::size_t first) {
  const HeldScope& held = Held();
  const std::size_t count = held.frames.size();
  if (first >= count) return count;
  lines.reserve(lines.size() + 4 * (count - first));
  auto points = [&held](std::size_t k) {
    const HeldFrame& f = held.frames[k];
    return PointsOf(f.leftIn, f.rightIn, f.leftOut, f.rightOut);
  };
  FramePoints before = first == 0 ? held.before : points(first - 1);
  for (std::size_t k = first; k < count; ++k) {
    const FramePoints now = points(k);
    FrameSegments(held.frames[k].i, now, before,
                  [&lines](const ScopeLine& line) { lines.push_back(line); });
    before = now;
  }
  return count;
}

// One block across, and the two halves' 65536 units each down.
void RescaleScope() { CurrentToolkit().SetScale(static_cast<float>(kBlockFrames), 131072.0f); }

}  // namespace corvane
