// Fuzzes the signal path: any header rate, slider positions, filter charges, play position,
// frame count and samples go through the slider mappings, ProcessBlock and the scope drawing
// into a quiet window. Whatever comes in, a block must end normally (its own trap resets the
// charges), with no undefined conversion or overflow on the way, and draw only on the scope's
// scale.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/BufferRing.h"
#include "dsp/BlockProcessor.h"
#include "dsp/FilterControls.h"
#include "player/PlayerState.h"
#include "ui/NoOpToolkit.h"

namespace corvane {
namespace {

// Reads the fuzzer's bytes in order; past their end everything is zero.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  template <typename T>
  T Take() {
    T value{};
    const std::size_t n = std::min(sizeof(T), size_ - std::min(size_, at_));
    if (n > 0) std::memcpy(&value, data_ + at_, n);
    at_ += sizeof(T);
    return value;
  }
  std::size_t Left() const { return size_ > at_ ? size_ - at_ : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
};

// The quiet window, with the sliders where the input puts them and a check on every line.
class FuzzToolkit : public NoOpToolkit {
 public:
  std::int32_t sliders[3] = {50, 0, 0};
  std::int32_t ReadSlider(SliderId slider) override { return sliders[static_cast<int>(slider)]; }
  void DrawLine(float x1, float y1, float x2, float y2, Colour colour) override {
    // Frame i joins x i - 1 (0 for the first) to x i; every y lies on one of the traces.
    if (!(x1 >= 0 && x1 <= 511 && x2 >= 0 && x2 <= 511)) std::abort();
    if (!(y1 >= -1 && y1 <= 131069 && y2 >= -1 && y2 <= 131069)) std::abort();
    if (colour != 0x0000FF00u && colour != 0x000000FFu) std::abort();
  }
};

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  Input input(data, size);
  FuzzToolkit toolkit;
  SetToolkit(&toolkit);
  Player() = {};
  Ring() = {};
  PlayerState& p = Player();

  // A slider gives a whole number from 0 to 100.
  for (std::int32_t& slider : toolkit.sliders) slider = input.Take<std::uint8_t>() % 101;
  ApplyLowGain();
  ApplyHighGain();
  ApplyCutoff();
  p.Header.SampleRate = input.Take<std::int32_t>();
  p.LeftCharge = input.Take<float>();
  p.RightCharge = input.Take<float>();
  p.FramePos = input.Take<std::int32_t>();
  p.FrameCount = input.Take<std::int32_t>();
  // The scope's last points, as an earlier block left them on their traces.
  p.LastLeftInY = 32767 - input.Take<std::int16_t>();
  p.LastRightOutY = 98301 - input.Take<std::int16_t>();
  const int blocks = 1 + input.Take<std::uint8_t>() % 4;
  std::vector<std::int32_t> slots;
  for (int b = 0; b < blocks; ++b) slots.push_back(input.Take<std::int8_t>() % 6);  // -5..5
  // The rest are the samples, left and right in turn; at least none.
  const std::size_t frames = input.Left() / 4;
  p.LeftSamples.resize(frames);
  p.RightSamples.resize(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    p.LeftSamples[f] = input.Take<std::int16_t>();
    p.RightSamples[f] = input.Take<std::int16_t>();
  }

  for (std::int32_t slot : slots) {
    try {
      ProcessBlock(slot);
    } catch (...) {
      std::abort();  // a block ends its own failures
    }
    // A finished block stores only finite charges, and a failed one resets them to 0, so an
    // infinite or NaN charge from the input never survives a block.
    if (!std::isfinite(p.LeftCharge) || !std::isfinite(p.RightCharge)) std::abort();
  }
  SetToolkit(nullptr);
  Player() = {};
  return 0;
}
