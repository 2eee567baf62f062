#include "wave/DecodedImage.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "player/LittleEndian.h"

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define CORVANE_IMAGE_SSE2 1
#endif

namespace corvane {

namespace {

/// A value already in 16-bit steps, rounded and clipped as ImageSample says. Without branches,
/// so that a loop of them is vectorized: clipping first and rounding then gives the same
/// numbers, as nothing beyond the ends rounds back inside them.
std::int16_t RoundedSample(double scaled) {
  double clipped = scaled > -32768.0 ? scaled : -32768.0;
  clipped = clipped < 32767.0 ? clipped : 32767.0;
  clipped = scaled == scaled ? clipped : 0.0;  // NaN
  // Adding 1.5 × 2^52 leaves no bits for a fraction, so the sum is rounded to the nearest
  // integer, ties to even, in the default rounding mode; subtracting it again is exact. The
  // same bits on every system, and far cheaper than a call of nearbyint per sample.
  constexpr double kRounder = 6755399441055744.0;
  return static_cast<std::int16_t>((clipped + kRounder) - kRounder);
}

/// An int at full scale 2^31 as ImageSample gives it from the same value over 2^31: that value
/// in 16-bit steps is the int over 2^16. Adding just under half a step, and one more when the
/// step below is odd, carries into the next step exactly when the nearest (ties to even) is it.
std::int16_t RoundedSample(std::int32_t value) {
  const std::int64_t wide = value;
  const std::int64_t steps = (wide + 0x7FFF + ((wide >> 16) & 1)) >> 16;
  return static_cast<std::int16_t>(steps < 32767 ? steps : 32767);
}

}  // namespace

std::int16_t ImageSample(double value) { return RoundedSample(value * 32768.0); }

namespace {

// Where channel c of a source with more than two goes, with no channel map: the files' usual
// order is front left, front right, centre, LFE, then pairs of left and right surrounds.
enum class Side { Left, Right, Both, None };
constexpr Side SideOf(int channel) {
  if (channel == 2) return Side::Both;  // the centre
  if (channel == 3) return Side::None;  // the LFE: a mix at full range would be all boom
  return channel % 2 == 0 ? Side::Left : Side::Right;
}

/// `count` values of a source as the image's samples: integers at full scale 2^15 or 2^31,
/// floats at ±1, doubles times `factor` in 16-bit steps. On x86-64 several at a time: the
/// processor's conversion rounds to the nearest, ties to even, in the default rounding mode as
/// RoundedSample does, and after clipping (NaN made 0 first) the same numbers come out.
void Steps(const std::int16_t* values, std::int64_t count, std::uint8_t* out) {
  std::int64_t i = 0;
#ifdef CORVANE_IMAGE_SSE2
  // Copied sixteen bytes at a time. libc's copy of this size is a string instruction about as
  // fast, but callgrind counts it once a byte, which would hide the decoding in the counts.
  for (; i + 8 <= count; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i)));
#endif
  for (; i < count; ++i) StoreLittleEndian(out + 2 * i, values[i]);
}

void Steps(const std::int32_t* values, std::int64_t count, std::uint8_t* out) {
  std::int64_t i = 0;
#ifdef CORVANE_IMAGE_SSE2
  const auto steps = [](__m128i v) {
    const __m128i floor = _mm_srai_epi32(v, 16);
    const __m128i rest = _mm_and_si128(v, _mm_set1_epi32(0xFFFF));
    // Up when the rest is over half a step, or half of one above an odd step: -1 in a mask.
    const __m128i up = _mm_cmpgt_epi32(_mm_add_epi32(rest, _mm_and_si128(floor, _mm_set1_epi32(1))),
                                       _mm_set1_epi32(0x8000));
    return _mm_sub_epi32(floor, up);  // 32768 at most, which the pack saturates to 32767
  };
  for (; i + 8 <= count; i += 8) {
    const __m128i low = steps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i)));
    const __m128i high = steps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i + 4)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_packs_epi32(low, high));
  }
#endif
  for (; i < count; ++i) StoreLittleEndian(out + 2 * i, RoundedSample(values[i]));
}

#ifdef CORVANE_IMAGE_SSE2
/// Values in 16-bit steps, NaN as 0 and clipped to the range, as exact integers' doubles.
__m128d Clipped(__m128d scaled) {
  const __m128d number = _mm_and_pd(scaled, _mm_cmpord_pd(scaled, scaled));
  return _mm_min_pd(_mm_max_pd(number, _mm_set1_pd(-32768.0)), _mm_set1_pd(32767.0));
}
#endif

void Steps(const double* values, double factor, std::int64_t count, std::uint8_t* out) {
  std::int64_t i = 0;
#ifdef CORVANE_IMAGE_SSE2
  const __m128d scale = _mm_set1_pd(factor);
  const auto pair = [&](std::int64_t at) {
    return _mm_cvtpd_epi32(Clipped(_mm_mul_pd(_mm_loadu_pd(values + at), scale)));
  };
  for (; i + 8 <= count; i += 8) {
    const __m128i low = _mm_unpacklo_epi64(pair(i), pair(i + 2));
    const __m128i high = _mm_unpacklo_epi64(pair(i + 4), pair(i + 6));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_packs_epi32(low, high));
  }
#endif
  for (; i < count; ++i) StoreLittleEndian(out + 2 * i, RoundedSample(values[i] * factor));
}

void Steps(const double* values, std::int64_t count, std::uint8_t* out) {
  Steps(values, 32768.0, count, out);
}

void Steps(const float* values, std::int64_t count, std::uint8_t* out) {
  std::int64_t i = 0;
#ifdef CORVANE_IMAGE_SSE2
  // Scaling a float by 2^15 is exact, and so is its double: the float rounds as the double.
  const auto four = [&](std::int64_t at) {
    const __m128 scaled = _mm_mul_ps(_mm_loadu_ps(values + at), _mm_set1_ps(32768.0f));
    const __m128 number = _mm_and_ps(scaled, _mm_cmpord_ps(scaled, scaled));
    return _mm_cvtps_epi32(
        _mm_min_ps(_mm_max_ps(number, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f)));
  };
  for (; i + 8 <= count; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i),
                     _mm_packs_epi32(four(i), four(i + 4)));
#endif
  for (; i < count; ++i)
    StoreLittleEndian(out + 2 * i, RoundedSample(static_cast<double>(values[i]) * 32768.0));
}

/// The frames of a mix-down summed before they are rounded together.
constexpr std::int64_t kBlockFrames = 1024;

/// What a sum of values of T over the divisor is multiplied by to be in 16-bit steps. Integer
/// sums are exact in a double and a power of two scales exactly, so dividing the integers' sum
/// and then scaling it gives the bits of dividing the sum of the same values at ±1.
template <typename T>
constexpr double kStepsPerUnit = std::is_integral_v<T>
                                     ? 32768.0 / (sizeof(T) == 2 ? 32768.0 : 2147483648.0)
                                     : 32768.0;

constexpr bool ToLeft(int channel) {
  return SideOf(channel) == Side::Left || SideOf(channel) == Side::Both;
}
constexpr bool ToRight(int channel) {
  return SideOf(channel) == Side::Right || SideOf(channel) == Side::Both;
}

/// More than two channels as the image's two, for kChannels of them (0: `channels`). Each side
/// is the plain sum of its channels divided by the larger of the two counts: a sum of n values
/// in -1..1 over n stays in -1..1, so nothing clips that did not in the source.
template <typename T, int kChannels>
void MixDown(const T* samples, int channels, std::int64_t frames, std::uint8_t* out) {
  if constexpr (kChannels > 0) channels = kChannels;
  int left = 0, right = 0;
  for (int c = 0; c < channels; ++c) {
    left += ToLeft(c);
    right += ToRight(c);
  }
  const double divisor = left > right ? left : right;
  // Integers are summed as integers: their sum is exact, as the sum of their doubles is.
  // Floats are summed in the channels' order, as doubles: they round as they always did.
  using Sum = std::conditional_t<std::is_integral_v<T>, std::int64_t, double>;
  std::array<double, 2 * kBlockFrames> scaled;  // the sides' mixes in 16-bit steps
  for (std::int64_t at = 0; at < frames; at += kBlockFrames) {
    const std::int64_t n = std::min(kBlockFrames, frames - at);
    for (std::int64_t f = 0; f < n; ++f) {
      const T* frame = samples + (at + f) * channels;
      Sum l = 0, r = 0;
      for (int c = 0; c < channels; ++c) {
        if (ToLeft(c)) l += static_cast<Sum>(frame[c]);
        if (ToRight(c)) r += static_cast<Sum>(frame[c]);
      }
      scaled[static_cast<std::size_t>(2 * f)] = static_cast<double>(l) / divisor * kStepsPerUnit<T>;
      scaled[static_cast<std::size_t>(2 * f + 1)] =
          static_cast<double>(r) / divisor * kStepsPerUnit<T>;
    }
    Steps(scaled.data(), 1.0, 2 * n, out + 4 * at);
  }
}

template <typename T>
void Mix(const T* samples, int channels, std::int64_t frames, std::uint8_t* out) {
  if (channels <= 2) {
    Steps(samples, frames * channels, out);
    return;
  }
  switch (channels) {
    // The usual counts with the channels known to the compiler, which drops the others' terms.
    case 3:
      return MixDown<T, 3>(samples, channels, frames, out);
    case 4:
      return MixDown<T, 4>(samples, channels, frames, out);
    case 5:
      return MixDown<T, 5>(samples, channels, frames, out);
    case 6:
      return MixDown<T, 6>(samples, channels, frames, out);
    case 8:
      return MixDown<T, 8>(samples, channels, frames, out);
    default:
      return MixDown<T, 0>(samples, channels, frames, out);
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
