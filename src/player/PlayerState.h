#pragma once
// The one process-wide record of the player: the loaded file, the filter's parameters and
// state, the scope's last points and the output device.

#include <cstdint>
#include <vector>

#include "audio/WaveOut.h"
#include "ui/Toolkit.h"
#include "wave/WaveHeader.h"

namespace corvane {

struct PlayerState {
  float LowGain = 0, HighGain = 0, Resistance = 0;
  WindowProc PrevWndProc = nullptr;
  WaveHeader Header;
  std::int32_t DataByteCount = 0;
  std::vector<std::uint8_t> RawBytes;
  std::int32_t FrameCount = 0;
  std::vector<std::int16_t> LeftSamples, RightSamples;  // size = upper index + 1
  std::int32_t LastLeftInY = 0, LastRightInY = 0, LastLeftOutY = 0, LastRightOutY = 0;
  HWAVEOUT DeviceHandle = 0;
  std::int32_t FramePos = 0;
  float LeftCharge = 0, RightCharge = 0;
  // Written before they are read within each frame or block; kept here so that their values
  // after a block (or a failed one) can be inspected.
  float LeftCapVoltage = 0, RightCapVoltage = 0, LeftCurrent = 0, RightCurrent = 0;
  float LeftLowBand = 0, LeftHighBand = 0, RightLowBand = 0, RightHighBand = 0;
  float SamplePeriod = 0;
};

PlayerState& Player();  // process-wide; tests reset it with Player() = {}

}  // namespace corvane
