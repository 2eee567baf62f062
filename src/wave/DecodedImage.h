#pragma once
// The canonical image of a decoded file: what Apri reads as meant (a 44-byte header, integer
// PCM, 16 bits, one channel for a mono source and two for any other), built from the frames a
// decoder hands over, and the system file that holds it while LoadWave reads it.

#include <cstdint>
#include <string>

#include "wave/SoundDecoder.h"

namespace corvane {

/// The most data bytes an image holds: its Subchunk2Size and ChunkSize (36 more) are signed
/// 32-bit numbers.
inline constexpr std::int64_t kMaxImageDataBytes = 0x7FFFFFFF - 36;

/// The image's channels for a source of `channels`: 1 for mono, else 2.
constexpr int ImageChannels(int channels) { return channels == 1 ? 1 : 2; }

/// The most whole frames an image of `channels` image channels holds.
constexpr std::int64_t MaxImageFrames(int imageChannels) {
  return kMaxImageDataBytes / (2 * imageChannels);
}

/// One value at full scale ±1 as a 16-bit sample: ×32768 rounded to the nearest (ties to
/// even), clipped at -32768 and 32767; NaN is silence.
std::int16_t ImageSample(double value);

/// `frames` interleaved frames of `channels` values as the image's frames, little-endian,
/// ImageChannels(channels) samples each: mono and stereo as they are; more channels mixed
/// down (see DecodedImage.cpp) so that a mix of unclipped channels does not clip.
void MixImageFrames(const double* samples, int channels, std::int64_t frames, std::uint8_t* out);

/// The same, of `frames` frames of `type` (SoundDecoder.h): the very bytes that the doubles of
/// the same values give.
void MixImageFrames(const void* samples, SampleType type, int channels, std::int64_t frames,
                    std::uint8_t* out);

/// The bytes of one value of `type`.
constexpr int SampleBytes(SampleType type) {
  return type == SampleType::Int16 ? 2 : type == SampleType::Double ? 8 : 4;
}

/// What the status bar says a load converted: "convertito: 24 bit, 6 canali → 16 bit, 2 canali".
std::string ConversionText(const SoundInfo& info);

/// Why a source is too long for an image, with how long a file can be at its rate and channels.
std::string TooLongText(const SoundInfo& info);

/// A file of the system's that only this process sees, deleted when closed: written once,
/// then read by LoadWave through Path().
class ImageFile {
 public:
  /// Failure(FileOpen) when the system gives none.
  ImageFile();
  ~ImageFile();
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  void Write(std::int64_t offset, const std::uint8_t* bytes, std::int64_t count);
  /// A path that opens this file for reading, for as long as the object lives.
  const std::string& Path() const { return path_; }

 private:
  std::intptr_t handle_ = -1;
  std::string path_;
};

/// What a file's size and modification time were at one moment, to tell whether it changed.
struct FileStamp {
  std::int64_t size = -1, modified = 0;
  bool operator==(const FileStamp&) const = default;
};
/// Failure(FileOpen) naming the file when the system cannot tell.
FileStamp StampOf(const std::string& path);

}  // namespace corvane
