#pragma once
// The seam of the decoded open: a library that reads sound files of many kinds hands over
// their frames as numbers in -1..1. The core turns them into a canonical image (see
// DecodedImage.h); a build without such a library installs no decoder, and the decoded open
// then refuses every file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

/// What a decoder tells of a file before its frames are read.
struct SoundInfo {
  std::int64_t frames = 0;  ///< as the file declares it; may be an estimate (MP3)
  int channels = 0;
  int sampleRate = 0;
  std::string encoding;  ///< the source's samples, in Italian: "24 bit", "virgola mobile 32 bit"
};

/// The numbers a read hands over. Int16 and Int32 are the source's integers as they are, at
/// full scale 2^15 and 2^31; Float and Double at full scale ±1. A decoder offers the narrowest
/// that holds the source's numbers exactly, since converting fewer bytes costs less.
enum class SampleType { Int16, Int32, Float, Double };

/// One open file.
class SoundSource {
 public:
  virtual ~SoundSource() = default;
  virtual const SoundInfo& Info() const = 0;
  /// Reads up to `count` frames into `samples` (count × channels values, interleaved, full
  /// scale at ±1); returns how many were read, 0 at the end. Failure(FileOpen) on a read error.
  virtual std::int64_t ReadFrames(double* samples, std::int64_t count) = 0;
  /// The type of ReadNative's numbers: the same values as ReadFrames gives, as another type.
  virtual SampleType NativeType() const { return SampleType::Double; }
  /// As ReadFrames, into `samples` of NativeType() (count × channels of them).
  virtual std::int64_t ReadNative(void* samples, std::int64_t count) {
    return ReadFrames(static_cast<double*>(samples), count);
  }
};

class SoundDecoder {
 public:
  virtual ~SoundDecoder() = default;
  /// Opens `path`; Failure(FileOpen) with the decoder's reason, in Italian, when it cannot.
  virtual std::unique_ptr<SoundSource> Open(const std::string& path) = 0;
  /// The name endings, without the dot and in lower case, of the files it reads.
  virtual std::vector<std::string> Extensions() = 0;
};

/// The decoder of the decoded open; nullptr (the default) when the build has none.
void SetSoundDecoder(SoundDecoder* decoder);
SoundDecoder* CurrentSoundDecoder();

}  // namespace corvane
