#include "wave/DecodedImage.h"

#include <array>
#include <cmath>
#include <type_traits>
#include <vector>

#include "player/LittleEndian.h"

namespace corvane {

namespace {

/// A value already in 16-bit steps, rounded and clipped as ImageSample says.
std::int16_t RoundedSample(double scaled) {
  if (!(scaled > -32768.0)) return std::isnan(scaled) ? 0 : -32768;
  if (scaled >= 32767.0) return 32767;
  // Adding 1.5 × 2^52 leaves no bits for a fraction, so the sum is rounded to the nearest
  // integer, ties to even, in the default rounding mode; subtracting it again is exact. The
  // same bits on every system, and far cheaper than a call of nearbyint per sample.
  constexpr double kRounder = 6755399441055744.0;
  return static_cast<std::int16_t>((scaled + kRounder) - kRounder);
}

/// An int at full scale 2^31 as ImageSample gives it from the same value over 2^31: that value
/// in 16-bit steps is the int over 2^16, so the steps are its high half and the low half rounds
/// them, ties to even.
std::int16_t RoundedSample(std::int32_t value) {
  const std::int32_t steps = value >> 16;  // the floor, for negative values too
  const std::int32_t rest = value & 0xFFFF;
  const std::int32_t up = rest > 0x8000 || (rest == 0x8000 && (steps & 1) != 0);
  return static_cast<std::int16_t>(steps + up > 32767 ? 32767 : steps + up);
}

}  // namespace

std::int16_t ImageSample(double value) { return RoundedSample(value * 32768.0); }

namespace {

// Where channel c of a source with more than two goes, with no channel map: the files' usual
// order is front left, front right, centre, LFE, then pairs of left and right surrounds.
enum class Side { Left, Right, Both, None };
Side SideOf(int channel) {
  if (channel == 2) return Side::Both;  // the centre
  if (channel == 3) return Side::None;  // the LFE: a mix at full range would be all boom
  return channel % 2 == 0 ? Side::Left : Side::Right;
}

/// One value of T as the image's sample.
std::int16_t ImageSampleOf(std::int16_t value) { return value; }
std::int16_t ImageSampleOf(std::int32_t value) { return RoundedSample(value); }
std::int16_t ImageSampleOf(float value) { return ImageSample(value); }
std::int16_t ImageSampleOf(double value) { return ImageSample(value); }

/// What a sum of values of T over the divisor is multiplied by to be in 16-bit steps. Integer
/// sums are exact in a double and a power of two scales exactly, so dividing the integers' sum
/// and then scaling it gives the bits of dividing the sum of the same values at ±1.
template <typename T>
constexpr double kStepsPerUnit = std::is_integral_v<T>
                                     ? 32768.0 / (sizeof(T) == 2 ? 32768.0 : 2147483648.0)
                                     : 32768.0;

template <typename T>
void Mix(const T* samples, int channels, std::int64_t frames, std::uint8_t* out) {
  if (channels <= 2) {
    const std::int64_t count = frames * channels;
    for (std::int64_t i = 0; i < count; ++i)
      StoreLittleEndian(out + 2 * i, ImageSampleOf(samples[i]));
    return;
  }
  // Each side is the plain sum of its channels divided by the larger of the two counts: a sum
  // of n values in -1..1 over n stays in -1..1, so nothing clips that did not in the source.
  int left = 0, right = 0;
  std::vector<char> toLeft(static_cast<std::size_t>(channels)), toRight(toLeft);
  for (int c = 0; c < channels; ++c) {
    const Side side = SideOf(c);
    toLeft[static_cast<std::size_t>(c)] = side == Side::Left || side == Side::Both;
    toRight[static_cast<std::size_t>(c)] = side == Side::Right || side == Side::Both;
    left += toLeft[static_cast<std::size_t>(c)];
    right += toRight[static_cast<std::size_t>(c)];
  }
  const double divisor = left > right ? left : right;
  for (std::int64_t f = 0; f < frames; ++f) {
    const T* frame = samples + f * channels;
    // Summed in the channels' order, as doubles: the floats' sums round as they always did.
    double l = 0.0, r = 0.0;
    for (int c = 0; c < channels; ++c) {
      if (toLeft[static_cast<std::size_t>(c)]) l += static_cast<double>(frame[c]);
      if (toRight[static_cast<std::size_t>(c)]) r += static_cast<double>(frame[c]);
    }
    StoreLittleEndian(out + 4 * f, RoundedSample(l / divisor * kStepsPerUnit<T>));
    StoreLittleEndian(out + 4 * f + 2, RoundedSample(r / divisor * kStepsPerUnit<T>));
  }
}

}  // namespace

void MixImageFrames(const double* samples, int channels, std::int64_t frames, std::uint8_t* out) {
  Mix(samples, channels, frames, out);
}

void MixImageFrames(const void* samples, SampleType type, int channels, std::int64_t frames,
                    std::uint8_t* out) {
  switch (type) {
    case SampleType::Int16:
      return Mix(static_cast<const std::int16_t*>(samples), channels, frames, out);
    case SampleType::Int32:
      return Mix(static_cast<const std::int32_t*>(samples), channels, frames, out);
    case SampleType::Float:
      return Mix(static_cast<const float*>(samples), channels, frames, out);
    case SampleType::Double:
      return Mix(static_cast<const double*>(samples), channels, frames, out);
  }
}

namespace {
std::string Channels(int count) {
  return std::to_string(count) + (count == 1 ? " canale" : " canali");
}
}  // namespace

std::string ConversionText(const SoundInfo& info) {
  return "convertito: " + info.encoding + ", " + Channels(info.channels) + " → 16 bit, " +
         Channels(ImageChannels(info.channels));
}

std::string TooLongText(const SoundInfo& info) {
  const int channels = ImageChannels(info.channels);
  const std::int64_t seconds = info.sampleRate > 0 ? MaxImageFrames(channels) / info.sampleRate : 0;
  return "Il file è troppo lungo da convertire: l'immagine a 16 bit ha al massimo 2 GiB di "
         "dati, cioè " +
         std::to_string(seconds / 3600) + " h " + std::to_string(seconds / 60 % 60) + " min a " +
         std::to_string(info.sampleRate) + " Hz con " + Channels(channels) + "; questo ne dura " +
         std::to_string(info.sampleRate > 0 ? info.frames / info.sampleRate / 60 : 0) + " min";
}

}  // namespace corvane
