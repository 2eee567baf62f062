#include "dsp/FilterFrames.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define CORVANE_FILTER_SSE2 1
#endif

namespace corvane {

std::int32_t FilterFramesPortable(const std::int16_t* left, const std::int16_t* right,
                                  std::int32_t count, std::int16_t* out, ChannelValues& l,
                                  ChannelValues& r, const FilterSettings& s) {
  for (std::int32_t n = 0; n < count; ++n) {
    ChannelValues nextL = l, nextR = r;
    std::int16_t outL, outR;
    try {
      const double lowL = FilterChannel(nextL, left[n], s);
      const double lowR = FilterChannel(nextR, right[n], s);
      outL = MixChannel(nextL, lowL, s);
      outR = MixChannel(nextR, lowR, s);
    } catch (const Failure&) {
      return n;  // the caller replays this frame step by step
    }
    l = nextL;
    r = nextR;
    out[2 * n] = outL;
    out[2 * n + 1] = outR;
  }
  return count;
}

#ifdef CORVANE_FILTER_SSE2

// Lane 0 is the left channel and lane 1 the right one. Each operation below is the double
// operation of the scalar step, and a round trip through a float (cvtpd_ps, cvtps_pd) is the
// store into a float field, both rounding to nearest as the scalar conversions do; so every
// lane gets the scalar bits. What differs is only how a failure is found: the checks of all
// steps of a frame are gathered and tested once, and a frame that fails any is left to the
// scalar steps, which fail it at the right step with the right values stored.
std::int32_t FilterFrames(const std::int16_t* left, const std::int16_t* right, std::int32_t count,
                          std::int16_t* out, ChannelValues& l, ChannelValues& r,
                          const FilterSettings& s) {
  const __m128d resistance = _mm_set1_pd(s.Resistance);
  const __m128d period = _mm_set1_pd(s.SamplePeriod);
  const __m128d highGain = _mm_set1_pd(s.HighGain);
  const __m128d lowGain = _mm_set1_pd(s.LowGain);
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m128d floatLimit = _mm_set1_pd(kFloatOverflow);
  // ToSample16's range before rounding: -32768.5 rounds to -32768 (ties to even), 32767.5 to
  // 32768.
  const __m128d lowest = _mm_set1_pd(-32768.5);
  const __m128d beyond = _mm_set1_pd(32767.5);
  auto roundToFloat = [](__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); };
  auto fitsFloat = [&](__m128d v) { return _mm_cmplt_pd(_mm_and_pd(v, magnitude), floatLimit); };

  __m128d charge = _mm_set_pd(r.Charge, l.Charge);
  __m128d capVoltage = _mm_setzero_pd(), current = capVoltage, highBand = capVoltage;
  std::int32_t n = 0;
  for (; n < count; ++n) {
    const __m128d x = _mm_set_pd(right[n], left[n]);
    const __m128d v = _mm_add_pd(charge, charge);  // V = Q / 0.5, exact
    const __m128d difference = _mm_sub_pd(x, v);
    const __m128d i = _mm_div_pd(difference, resistance);  // I = (x - V) / R
    const __m128d storedI = roundToFloat(i);
    const __m128d q = _mm_add_pd(_mm_mul_pd(storedI, period), charge);  // Q + I * dt
    const __m128d storedHigh = roundToFloat(difference);
    const __m128d y = _mm_add_pd(_mm_mul_pd(highGain, storedHigh), _mm_mul_pd(lowGain, v));
    // NaN fails every comparison, and a zero resistance gives an infinity or a NaN.
    const __m128d fits = _mm_and_pd(_mm_and_pd(_mm_and_pd(fitsFloat(v), fitsFloat(i)),
                                               _mm_and_pd(fitsFloat(q), fitsFloat(difference))),
                                    _mm_and_pd(_mm_cmpge_pd(y, lowest), _mm_cmplt_pd(y, beyond)));
    if (_mm_movemask_pd(fits) != 3) [[unlikely]]
      break;
    const __m128i samples = _mm_cvtpd_epi32(y);  // to nearest, ties to even, as std::rint
    const auto pair = _mm_cvtsi128_si32(_mm_packs_epi32(samples, samples));
    std::memcpy(out + 2 * n, &pair, sizeof pair);
    charge = roundToFloat(q);
    capVoltage = v;
    current = storedI;
    highBand = storedHigh;
  }
  if (n == 0) return 0;
  auto lane = [](__m128d v, int which) {
    return static_cast<float>(which == 0 ? _mm_cvtsd_f64(v) : _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)));
  };
  for (int which = 0; which < 2; ++which) {
    ChannelValues& c = which == 0 ? l : r;
    c.Charge = lane(charge, which);
    c.CapVoltage = c.LowBand = lane(capVoltage, which);
    c.Current = lane(current, which);
    c.HighBand = lane(highBand, which);
  }
  return n;
}

#else

std::int32_t FilterFrames(const std::int16_t* left, const std::int16_t* right, std::int32_t count,
                          std::int16_t* out, ChannelValues& l, ChannelValues& r,
                          const FilterSettings& s) {
  return FilterFramesPortable(left, right, count, out, l, r, s);
}

#endif

}  // namespace corvane
