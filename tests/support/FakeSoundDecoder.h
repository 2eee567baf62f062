#pragma once
// A SoundDecoder double: every path opens as the source the test describes, whose frames come
// from a function of the frame index, and whose reads the test can watch or act in.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/Failure.h"
#include "wave/SoundDecoder.h"

namespace corvane::testing {

class FakeSoundDecoder final : public SoundDecoder {
 public:
  SoundInfo info{0, 2, 44100, "24 bit"};
  std::int64_t actualFrames = -1;  ///< frames it gives; -1: info.frames
  /// Value of channel `c` in frame `f`.
  std::function<double(std::int64_t f, int c)> value = [](std::int64_t, int) { return 0.0; };
  std::function<void(std::int64_t framesSoFar)> onRead;  ///< runs before every read
  std::string refusal;                                   ///< when set, Open fails with it
  int reads = 0;

  std::unique_ptr<SoundSource> Open(const std::string&) override {
    if (!refusal.empty()) throw Failure(FailureKind::FileOpen, refusal);
    return std::make_unique<Source>(*this);
  }
  std::vector<std::string> Extensions() override { return {"aiff", "wav"}; }

 private:
  class Source final : public SoundSource {
   public:
    explicit Source(FakeSoundDecoder& decoder) : decoder_(decoder) {}
    const SoundInfo& Info() const override { return decoder_.info; }
    std::int64_t ReadFrames(double* samples, std::int64_t count) override {
      ++decoder_.reads;
      if (decoder_.onRead) decoder_.onRead(position_);
      const std::int64_t total =
          decoder_.actualFrames >= 0 ? decoder_.actualFrames : decoder_.info.frames;
      const std::int64_t got = std::min(count, total - position_);
      for (std::int64_t f = 0; f < got; ++f)
        for (int c = 0; c < decoder_.info.channels; ++c)
          samples[f * decoder_.info.channels + c] = decoder_.value(position_ + f, c);
      position_ += got;
      return got;
    }

   private:
    FakeSoundDecoder& decoder_;
    std::int64_t position_ = 0;
  };
};

/// Installs `decoder` for the scope's lifetime.
class DecoderScope {
 public:
  explicit DecoderScope(SoundDecoder* decoder) { SetSoundDecoder(decoder); }
  ~DecoderScope() { SetSoundDecoder(nullptr); }
  DecoderScope(const DecoderScope&) = delete;
  DecoderScope& operator=(const DecoderScope&) = delete;
};

}  // namespace corvane::testing
