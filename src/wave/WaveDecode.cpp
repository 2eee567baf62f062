#include "wave/WaveDecode.h"

#include <algorithm>

#include "player/LittleEndian.h"
#include "wave/SizeFresh.h"

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define CORVANE_DECODE_SSE2 1
#endif

namespace corvane {

namespace {

std::int16_t Sample16(const std::uint8_t* at) { return LoadLittleEndian<std::int16_t>(at); }

std::int16_t Sample32(const std::uint8_t* at) {
  return Convert32(LoadLittleEndian<std::int32_t>(at));
}

std::int64_t CeilDiv(std::int64_t value, std::int64_t divisor) {
  return (value + divisor - 1) / divisor;  // values here are never negative
}

// The modes that act only at the first byte of each frame: frame f is decoded from data byte
// f * bytesPerFrame on. `bulk(f, at, count)` may decode a run of `count` frames from frame f at
// once and returns how many it did; `decode` does the rest one at a time.
template <int bytesPerFrame, typename Bulk, typename Frame>
void DecodeFrames(const std::uint8_t* bytes, std::int64_t first, std::int64_t last, Bulk bulk,
                  Frame decode) {
  const std::int64_t firstFrame = CeilDiv(first, bytesPerFrame);
  const std::int64_t endFrame = CeilDiv(last, bytesPerFrame);
  if (firstFrame >= endFrame) return;
  const std::uint8_t* at = bytes + (firstFrame * bytesPerFrame - first);
  const std::int64_t done = bulk(firstFrame, at, endFrame - firstFrame);
  at += done * bytesPerFrame;
  for (std::int64_t f = firstFrame + done; f < endFrame; ++f, at += bytesPerFrame) decode(f, at);
}

#ifdef CORVANE_DECODE_SSE2
// Eight samples at a time, each the scalar conversion's value: 16-bit samples are copied, and
// the 8-bit ones are (b - 128) * 256, which is b ^ 0x80 in the high byte.
__m128i Load(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
void Store(std::int16_t* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); }
/// Four 32-bit samples divided by 65536 truncating toward zero, as Convert32.
__m128i Divide32(__m128i v) {
  const __m128i towardZero = _mm_and_si128(_mm_srai_epi32(v, 31), _mm_set1_epi32(0xFFFF));
  return _mm_srai_epi32(_mm_add_epi32(v, towardZero), 16);
}
/// The even (left) and the odd (right) 16-bit samples of four stereo 16-bit frames, widened.
__m128i EvenHalves(__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); }
__m128i OddHalves(__m128i v) { return _mm_srai_epi32(v, 16); }
#endif

}  // namespace

std::optional<DecodingMode> ChooseDecodingMode(std::int16_t numChannels,
                                               std::int16_t bitsPerSample) {
  // Both values must match exactly; 24-bit samples or three channels, for instance, fall through
  // to no mode.
  if (numChannels == 1 && bitsPerSample == 8) return DecodingMode::Mono8;
  if (numChannels == 1 && bitsPerSample == 16) return DecodingMode::Mono16;
  if (numChannels == 1 && bitsPerSample == 32) return DecodingMode::Mono32;
  if (numChannels == 2 && bitsPerSample == 8) return DecodingMode::Stereo8;
  if (numChannels == 2 && bitsPerSample == 16) return DecodingMode::Stereo16;
  if (numChannels == 2 && bitsPerSample == 32) return DecodingMode::Stereo32;
  return std::nullopt;
}

int BytesPerFrame(DecodingMode mode) {
  switch (mode) {
    case DecodingMode::Mono8:
      return 1;
    case DecodingMode::Mono16:
      return 2;
    case DecodingMode::Mono32:
      return 4;
    case DecodingMode::Stereo8:
      return 2;
    case DecodingMode::Stereo16:
      return 4;
    case DecodingMode::Stereo32:
      return 8;
  }
  // Reached only by a value outside the enumeration; 1 keeps divisions by the result valid.
  return 1;
}

bool ZeroBytesAreZeroSamples(DecodingMode mode) {
  return mode != DecodingMode::Mono8 && mode != DecodingMode::Stereo8;
}

void DecodeBytes(DecodingMode mode, const std::uint8_t* bytes, std::int64_t first,
                 std::int64_t last, std::int16_t* left, std::int16_t* right) {
  auto none = [](std::int64_t, const std::uint8_t*, std::int64_t) { return std::int64_t{0}; };
  switch (mode) {
    case DecodingMode::Mono8: {
      std::int64_t i = first;
#ifdef CORVANE_DECODE_SSE2
      const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80)), zero = _mm_setzero_si128();
      for (; i + 16 <= last; i += 16) {
        const __m128i b = _mm_xor_si128(Load(bytes + (i - first)), flip);
        const __m128i low = _mm_unpacklo_epi8(zero, b), high = _mm_unpackhi_epi8(zero, b);
        Store(left + i, low);
        Store(left + i + 8, high);
        Store(right + i, low);
        Store(right + i + 8, high);
      }
#endif
      for (; i < last; ++i) left[i] = right[i] = Convert8(bytes[i - first]);
      return;
    }
    case DecodingMode::Stereo8: {
      // Byte 2f is the left sample of frame f and byte 2f + 1 its right one; a range may
      // start or end between the two.
      std::int64_t i = first;
      if (i < last && i % 2 == 1) {
        right[i / 2] = Convert8(bytes[0]);
        ++i;
      }
#ifdef CORVANE_DECODE_SSE2
      const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
      const __m128i highByte = _mm_set1_epi16(static_cast<short>(0xFF00));
      for (; i + 16 <= last; i += 16) {
        const __m128i b = _mm_xor_si128(Load(bytes + (i - first)), flip);
        Store(left + i / 2, _mm_slli_epi16(b, 8));
        Store(right + i / 2, _mm_and_si128(b, highByte));
      }
#endif
      for (; i + 1 < last; i += 2) {
        left[i / 2] = Convert8(bytes[i - first]);
        right[i / 2] = Convert8(bytes[i + 1 - first]);
      }
      if (i < last) left[i / 2] = Convert8(bytes[i - first]);
      return;
    }
    case DecodingMode::Mono16:
      DecodeFrames<2>(
          bytes, first, last,
#ifdef CORVANE_DECODE_SSE2
          [&](std::int64_t f, const std::uint8_t* at, std::int64_t count) {
            std::int64_t n = 0;
            for (; n + 8 <= count; n += 8) {
              const __m128i v = Load(at + 2 * n);
              Store(left + f + n, v);
              Store(right + f + n, v);
            }
            return n;
          },
#else
          none,
#endif
          [&](std::int64_t f, const std::uint8_t* at) { left[f] = right[f] = Sample16(at); });
      return;
    case DecodingMode::Mono32:
      DecodeFrames<4>(
          bytes, first, last,
#ifdef CORVANE_DECODE_SSE2
          [&](std::int64_t f, const std::uint8_t* at, std::int64_t count) {
            std::int64_t n = 0;
            for (; n + 8 <= count; n += 8) {
              const __m128i v =
                  _mm_packs_epi32(Divide32(Load(at + 4 * n)), Divide32(Load(at + 4 * n + 16)));
              Store(left + f + n, v);
              Store(right + f + n, v);
            }
            return n;
          },
#else
          none,
#endif
          [&](std::int64_t f, const std::uint8_t* at) { left[f] = right[f] = Sample32(at); });
      return;
    case DecodingMode::Stereo16:
      DecodeFrames<4>(
          bytes, first, last,
#ifdef CORVANE_DECODE_SSE2
          [&](std::int64_t f, const std::uint8_t* at, std::int64_t count) {
            std::int64_t n = 0;
            for (; n + 8 <= count; n += 8) {
              const __m128i a = Load(at + 4 * n), b = Load(at + 4 * n + 16);
              Store(left + f + n, _mm_packs_epi32(EvenHalves(a), EvenHalves(b)));
              Store(right + f + n, _mm_packs_epi32(OddHalves(a), OddHalves(b)));
            }
            return n;
          },
#else
          none,
#endif
          [&](std::int64_t f, const std::uint8_t* at) {
            left[f] = Sample16(at);
            right[f] = Sample16(at + 2);
          });
      return;
    case DecodingMode::Stereo32:
      DecodeFrames<8>(
          bytes, first, last,
#ifdef CORVANE_DECODE_SSE2
          [&](std::int64_t f, const std::uint8_t* at, std::int64_t count) {
            std::int64_t n = 0;
            for (; n + 8 <= count; n += 8) {
              // Frames in pairs, left and right alternating: [L R L R] to [L L R R], then the
              // lefts of two such together and the rights.
              __m128i v[4];
              for (int k = 0; k < 4; ++k)
                v[k] =
                    _mm_shuffle_epi32(Divide32(Load(at + 8 * n + 16 * k)), _MM_SHUFFLE(3, 1, 2, 0));
              Store(left + f + n, _mm_packs_epi32(_mm_unpacklo_epi64(v[0], v[1]),
                                                  _mm_unpacklo_epi64(v[2], v[3])));
              Store(right + f + n, _mm_packs_epi32(_mm_unpackhi_epi64(v[0], v[1]),
                                                   _mm_unpackhi_epi64(v[2], v[3])));
            }
            return n;
          },
#else
          none,
#endif
          [&](std::int64_t f, const std::uint8_t* at) {
            left[f] = Sample32(at);
            right[f] = Sample32(at + 4);
          });
      return;
  }
  static_cast<void>(none);
}

// What FillLowest sets is what a zero byte decodes to in the 8-bit modes.
static_assert(Convert8(0) == -32768);

void DecodeZeros(DecodingMode mode, std::int64_t first, std::int64_t last, std::int16_t* left,
                 std::int16_t* right) {
  if (mode == DecodingMode::Stereo8) {
    // Left samples come from the even bytes, right samples from the odd ones.
    FillLowest(left + CeilDiv(first, 2), left + CeilDiv(last, 2));
    // Rounding down suits the odd bytes: for bytes 3 to 7 (first 3, last 8) the right channel gets
    // frames 1 to 3, while the left, rounded up, gets 2 and 3.
    FillLowest(right + first / 2, right + last / 2);
    return;
  }
  if (mode == DecodingMode::Mono8) {
    FillLowest(left + first, left + last);
    FillLowest(right + first, right + last);
    return;
  }
  const int bytesPerFrame = BytesPerFrame(mode);
  // The same rounding as in DecodeFrames, so a zero range sets exactly the frames that decoding
  // its bytes would.
  const std::int64_t firstFrame = CeilDiv(first, bytesPerFrame);
  const std::int64_t endFrame = CeilDiv(last, bytesPerFrame);
  std::fill(left + firstFrame, left + endFrame, std::int16_t{0});
  std::fill(right + firstFrame, right + endFrame, std::int16_t{0});
}

}  // namespace corvane
