#pragma once
// The decoder of the decoded open on libsndfile: every WAV variant, AIFF, AU, CAF, W64 and,
// where the library was built with them, FLAC, Ogg Vorbis, Opus and MP3.

#include "wave/SoundDecoder.h"

namespace corvane {

class SndfileDecoder final : public SoundDecoder {
 public:
  std::unique_ptr<SoundSource> Open(const std::string& path) override;
  std::vector<std::string> Extensions() override;
};

}  // namespace corvane
