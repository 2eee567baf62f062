#include "scope/Scope.h"

#include "audio/BufferRing.h"
#include "player/PlayerState.h"

namespace corvane {

namespace {

// Zero lines of the two halves: 32767 puts a full-scale positive sample on the top edge, and
// the right half starts 65534 units lower, so the halves share two units.
constexpr std::int32_t kLeftZeroY = 32767;
constexpr std::int32_t kRightZeroY = 98301;

}  // namespace

void ClearScope() { CurrentToolkit().ClearPicture(); }

void DrawScopeFrame(std::int32_t i, std::int16_t leftIn, std::int16_t rightIn, std::int16_t leftOut,
                    std::int16_t rightOut) {
  DrawScopeFrameOn(CurrentToolkit(), Player(), i, leftIn, rightIn, leftOut, rightOut);
}

void DrawScopeFrameOn(Toolkit& toolkit, PlayerState& player, std::int32_t i, std::int16_t leftIn,
                      std::int16_t rightIn, std::int16_t leftOut, std::int16_t rightOut) {
  // A 16-bit sample keeps every y well inside 32 bits, so these steps cannot overflow.
  const std::int32_t yLeftIn = kLeftZeroY - leftIn;
  const std::int32_t yRightIn = kRightZeroY - rightIn;
  const std::int32_t yLeftOut = kLeftZeroY - leftOut;
  const std::int32_t yRightOut = kRightZeroY - rightOut;
  const float x = static_cast<float>(i);
  // Frame 0 joins the previous block's last points with a vertical segment at x = 0.
  const float px = i >= 1 ? static_cast<float>(i - 1) : 0.0f;

  // Outputs after inputs, so that each channel's red trace covers its green one.
  toolkit.DrawLine(x, static_cast<float>(yLeftIn), px, static_cast<float>(player.LastLeftInY),
                   kScopeGreen);
  toolkit.DrawLine(x, static_cast<float>(yLeftOut), px, static_cast<float>(player.LastLeftOutY),
                   kScopeRed);
  toolkit.DrawLine(x, static_cast<float>(yRightIn), px, static_cast<float>(player.LastRightInY),
                   kScopeGreen);
  toolkit.DrawLine(x, static_cast<float>(yRightOut), px, static_cast<float>(player.LastRightOutY),
                   kScopeRed);

  // Only a frame whose four segments were all drawn becomes the traces' previous point.
  player.LastLeftInY = yLeftIn;
  player.LastRightInY = yRightIn;
  player.LastLeftOutY = yLeftOut;
  player.LastRightOutY = yRightOut;
}

// One block across, and the two halves' 65536 units each down.
void RescaleScope() { CurrentToolkit().SetScale(static_cast<float>(kBlockFrames), 131072.0f); }

}  // namespace corvane
