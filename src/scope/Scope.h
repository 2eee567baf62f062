#pragma once
// The oscilloscope: four traces (left and right, input in green and output in red) over a
// 512 x 131072 user scale.

#include <cstdint>

#include "ui/Toolkit.h"

namespace corvane {

inline constexpr Colour kScopeGreen = 0x0000FF00u;
inline constexpr Colour kScopeRed = 0x000000FFu;

struct PlayerState;

void ClearScope();
void DrawScopeFrame(std::int32_t i, std::int16_t leftIn, std::int16_t rightIn, std::int16_t leftOut,
                    std::int16_t rightOut);
/// DrawScopeFrame on a toolkit and a record already looked up: the block processor finds
/// both once per block rather than once per frame.
void DrawScopeFrameOn(Toolkit& toolkit, PlayerState& player, std::int32_t i, std::int16_t leftIn,
                      std::int16_t rightIn, std::int16_t leftOut, std::int16_t rightOut);
/// The picture's Resize: sets the scale to 512 x 131072, width first.
void RescaleScope();

}  // namespace corvane
