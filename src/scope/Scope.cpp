/*
 * Turns sample frames into the four scope traces, either drawn at once through the toolkit or held
 * as samples and made into lines when a picture asks for them. Both ways build their lines with
 * ScopePointsOf and FrameSegments, so they give the same geometry. The traces' last points in the
 * player's record link one frame or block to the next, and both ways update them. RestartHeldScope
 * copies those points, so it has to run before the frames that follow a clear are held.
 */
#include "scope/Scope.h"

#include <algorithm>
#include <memory>

#include "audio/BufferRing.h"
#include "player/PlayerState.h"

namespace corvane {

namespace {

/// The four segments of frame `i`, each from its new point to the trace's previous one.
template <typename Draw>
void FrameSegments(std::int32_t i, const ScopePoints& now, const ScopePoints& before, Draw&& draw) {
  const float x = static_cast<float>(i);
  const float px = static_cast<float>(ScopePreviousX(i));
  for (std::size_t t = 0; t < 4; ++t)
    draw(ScopeLine{x, static_cast<float>(now[t]), px, static_cast<float>(before[t]),
                   kScopeTraceColours[t]});
}

// The order follows kScopeTraceColours, with each output right after its input, and not the
// record's own field order; SetLastPoints has to mirror it.
ScopePoints LastPoints(const PlayerState& player) {
  return {player.LastLeftInY, player.LastLeftOutY, player.LastRightInY, player.LastRightOutY};
}

void SetLastPoints(PlayerState& player, const ScopePoints& points) {
  player.LastLeftInY = points[0];
  player.LastLeftOutY = points[1];
  player.LastRightInY = points[2];
  player.LastRightOutY = points[3];
}

/// The frames since the held picture's last clear, and the traces' points before the first.
/// Plain storage rather than a vector: holding a block's frames is a store each, with nothing
/// to initialise or check per frame.
struct HeldScope {
  ScopePoints before{};
  std::unique_ptr<HeldScopeFrame[]> frames;
  std::size_t count = 0, room = 0;

  // Returns where the next `more` frames go without counting them: the caller fills them and then
  // raises `count`. Growing moves the storage, so earlier pointers into it stop being valid.
  HeldScopeFrame* MakeRoom(std::size_t more) {
    // As `count` never exceeds `room`, this subtraction cannot wrap.
    if (room - count < more) {
      // Doubling keeps copies rare, and the last term covers a large request: with 512 held in a
      // room of 512, one more frame gives max(512, 1024, 513) = 1024.
      const std::size_t bigger = std::max({std::size_t{kBlockFrames}, 2 * room, count + more});
      auto grown = std::make_unique_for_overwrite<HeldScopeFrame[]>(bigger);
      std::copy_n(frames.get(), count, grown.get());
      frames = std::move(grown);
      room = bigger;
    }
    return frames.get() + count;
  }
};

HeldScope& Held() {
  static HeldScope held = [] {
    HeldScope h;
    h.MakeRoom(kBlockFrames);  // a block's frames never grow it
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
    // A single frame goes through the block routine as a block of one, its outputs paired as the
    // interleaved layout expects.
    const std::int16_t out[2] = {leftOut, rightOut};
    DrawScopeFrames(Player(), drawing, i, &leftIn, &rightIn, out, 1);
  }
}

void DrawScopeFrameOn(Toolkit& toolkit, PlayerState& player, std::int32_t i, std::int16_t leftIn,
                      std::int16_t rightIn, std::int16_t leftOut, std::int16_t rightOut) {
  const ScopePoints now = ScopePointsOf(leftIn, rightIn, leftOut, rightOut);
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
  // With Nowhere no frame is kept, but the last points below still move on, so a later picture
  // joins up at the right place.
  if (drawing == LineDrawing::WhenShown) {
    HeldScope& held = Held();
    HeldScopeFrame* to = held.MakeRoom(static_cast<std::size_t>(count));
    for (std::int32_t n = 0; n < count; ++n)
      to[n] = {first + n, leftIn[n], rightIn[n], out[2 * n], out[2 * n + 1]};
    held.count += static_cast<std::size_t>(count);
  }
  // Only the block's last frame matters to what follows; a left input of 100 there leaves
  // LastLeftInY at 32767 - 100 = 32667.
  const std::int32_t last = count - 1;
  SetLastPoints(player,
                ScopePointsOf(leftIn[last], rightIn[last], out[2 * last], out[2 * last + 1]));
}

void RestartHeldScope() {
  HeldScope& held = Held();
  held.before = LastPoints(Player());
  // The storage stays allocated, so the next frames are written over the old ones.
  held.count = 0;
}

std::size_t HeldScopeFrames() { return Held().count; }

HeldScopeSpan HeldScopeFramesFrom(std::size_t first) {
  const HeldScope& held = Held();
  if (first >= held.count) return {};
  // Points are not stored per frame: for a later start they are worked out again from the frame
  // just before it, and only frame 0 needs the saved ones.
  return {first == 0 ? held.before : ScopePointsOf(held.frames[first - 1]),
          held.frames.get() + first, held.count - first};
}

void AppendScopeLines(std::vector<ScopeLine>& lines, const HeldScopeSpan& span) {
  lines.reserve(lines.size() + 4 * span.count);
  ScopePoints before = span.before;
  for (std::size_t k = 0; k < span.count; ++k) {
    const ScopePoints now = ScopePointsOf(span.frames[k]);
    FrameSegments(span.frames[k].i, now, before,
                  [&lines](const ScopeLine& line) { lines.push_back(line); });
    before = now;
  }
}

// The result can serve as the next call's `first`, to append only newer frames, until a restart
// sets the count back to 0.
std::size_t AppendHeldScopeLines(std::vector<ScopeLine>& lines, std::size_t first) {
  AppendScopeLines(lines, HeldScopeFramesFrom(first));
  return HeldScopeFrames();
}

// One block across, and the two halves' 65536 units each down.
void RescaleScope() { CurrentToolkit().SetScale(static_cast<float>(kBlockFrames), 131072.0f); }

}  // namespace corvane
