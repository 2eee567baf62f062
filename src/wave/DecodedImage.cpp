#include "wave/DecodedImage.h"

#include <array>
#include <cmath>

#include "player/LittleEndian.h"

namespace corvane {

std::int16_t ImageSample(double value) {
  const double scaled = value * 32768.0;
  if (!(scaled > -32768.0)) return std::isnan(scaled) ? 0 : -32768;
  if (scaled >= 32767.0) return 32767;
  // Adding 1.5 × 2^52 leaves no bits for a fraction, so the sum is rounded to the nearest
  // integer, ties to even, in the default rounding mode; subtracting it again is exact. The
  // same bits on every system, and far cheaper than a call of nearbyint per sample.
  constexpr double kRounder = 6755399441055744.0;
  return static_cast<std::int16_t>((scaled + kRounder) - kRounder);
}

namespace {

// Where channel c of a source with more than two goes, with no channel map: the files' usual
// order is front left, front right, centre, LFE, then pairs of left and right surrounds.
enum class Side { Left, Right, Both, None };
Side SideOf(int channel) {
  if (channel == 2) return Side::Both;  // the centre
  if (channel == 3) return Side::None;  // the LFE: a mix at full range would be all boom
  return channel % 2 == 0 ? Side::Left : Side::Right;
}

}  // namespace

void MixImageFrames(const double* samples, int channels, std::int64_t frames, std::uint8_t* out) {
  if (channels <= 2) {
    const std::int64_t count = frames * channels;
    for (std::int64_t i = 0; i < count; ++i)
      StoreLittleEndian(out + 2 * i, ImageSample(samples[i]));
    return;
  }
  // Each side is the plain sum of its channels divided by the larger of the two counts: a sum
  // of n values in -1..1 over n stays in -1..1, so nothing clips that did not in the source.
  int left = 0, right = 0;
  for (int c = 0; c < channels; ++c) {
    const Side side = SideOf(c);
    left += side == Side::Left || side == Side::Both;
    right += side == Side::Right || side == Side::Both;
  }
  const double divisor = left > right ? left : right;
  for (std::int64_t f = 0; f < frames; ++f) {
    const double* frame = samples + f * channels;
    double l = 0.0, r = 0.0;
    for (int c = 0; c < channels; ++c) {
      const Side side = SideOf(c);
      if (side == Side::Left || side == Side::Both) l += frame[c];
      if (side == Side::Right || side == Side::Both) r += frame[c];
    }
    StoreLittleEndian(out + 4 * f, ImageSample(l / divisor));
    StoreLittleEndian(out + 4 * f + 2, ImageSample(r / divisor));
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
