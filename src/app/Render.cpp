#include "app/Render.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/Console.h"
#include "app/PendingFile.h"
#include "audio/BufferRing.h"
#include "dsp/BlockProcessor.h"
#include "dsp/FilterControls.h"
#include "player/Failure.h"
#include "player/LittleEndian.h"
#include "player/PlayerState.h"
#include "ui/NoOpToolkit.h"
#include "wave/DecodedOpen.h"
#include "wave/HeaderMarks.h"
#include "wave/WaveHeaderWriter.h"
#include "wave/WaveLoader.h"

namespace corvane {

namespace {

/// The window's part without a window: the sliders answer the command line, the failure box
/// keeps its text; all else goes nowhere.
class QuietToolkit final : public NoOpToolkit {
 public:
  explicit QuietToolkit(const RenderSettings& settings) : settings_(settings) {}
  std::string failure;  // the first text the window would have shown in its box

  std::int32_t ReadSlider(SliderId slider) override {
    switch (slider) {
      case SliderId::slCF:
        return settings_.cutoff;
      case SliderId::slPL:
        return settings_.lowGain;
      case SliderId::slPH:
        return settings_.highGain;
    }
    throw Failure(FailureKind::InvalidOperation);
  }
  void ShowMessageBox(const std::string& text, const std::string&) override {
    if (failure.empty()) failure = text;
  }
  // No picture: the scope's lines are neither drawn nor kept.
  LineDrawing PictureLines() override { return LineDrawing::Nowhere; }

 private:
  const RenderSettings& settings_;
};

/// A bar on stderr that redraws only when its percentage changes.
class ProgressBar {
 public:
  explicit ProgressBar(std::int64_t total) : total_(total), shown_(ErrorStreamIsTerminal()) {}
  void Show(std::int64_t done) {
    if (!shown_) return;
    const int percent = total_ > 0 ? static_cast<int>(done * 100 / total_) : 100;
    if (percent == percent_) return;
    percent_ = percent;
    const int filled = percent * 40 / 100;
    std::fprintf(stderr, "\rElaborazione [%s%s] %3d%%", std::string(filled, '#').c_str(),
                 std::string(40 - filled, '.').c_str(), percent);
    if (percent == 100) std::fputc('\n', stderr);
    std::fflush(stderr);
  }

 private:
  std::int64_t total_;
  bool shown_;
  int percent_ = -1;
};

void Render(const RenderSettings& settings, QuietToolkit& toolkit) {
  // What the window does before Play: the sliders' mappings as at start-up, then the load of
  // the input as Apri does it once its dialog has answered.
  ApplySliders();
  if (settings.decode) {
    OpenDecodedPath(settings.input);
  } else {
    OpenPath(settings.input);
  }
  if (!toolkit.failure.empty()) throw Failure(FailureKind::FileOpen, toolkit.failure);

  const PlayerState& player = Player();
  // What the window marks on its header boxes, a line a field; the render still goes on, as
  // Play would.
  const std::vector<HeaderMark> marks = HeaderMarks(player.Header);
  for (const HeaderMark& mark : marks)
    std::fprintf(stderr, "corvane: attenzione: %s\n", mark.problem.c_str());
  if (!marks.empty() && !DecodedOpenHint(settings.input).empty())
    std::fputs("corvane: per sentirlo come si deve: lo stesso comando con --decode\n", stderr);
  else if (!marks.empty())
    std::fprintf(stderr,
                 "corvane: per convertire il file in uno che Corvane legge come si deve: %s\n",
                 std::string(kConversionCommand).c_str());

  const std::int64_t blocks =
      settings.blocks >= 0 ? settings.blocks
                           : (std::int64_t{player.FrameCount} + kBlockFrames - 1) / kBlockFrames;
  if (blocks > kMaxRenderBlocks)
    throw Failure(FailureKind::Overflow,
                  "Il risultato supera i 4 GB di un file WAV: indicare meno blocchi con --blocks");
  const auto dataBytes = static_cast<std::uint32_t>(blocks * kSlotBytes);

  PendingFile out(settings.output);
  const auto header = EncodeWaveHeader(PcmWaveHeader(2, player.Header.SampleRate, 16, dataBytes));
  out.Write(header.data(), header.size());
  // The device gets the slots in turn, each refilled as it comes back: slot b % 4 for block b.
  constexpr std::int64_t kBatch = 64;
  std::vector<std::uint8_t> batch;
  batch.reserve(kBatch * kSlotBytes);
  ProgressBar progress(blocks);
  for (std::int64_t block = 0; block < blocks; ++block) {
    const auto slot = static_cast<std::int32_t>(block % kSlotCount);
    ProcessBlock(slot);
    const auto& samples = Ring().SlotSamples[static_cast<std::size_t>(slot)];
    const std::size_t at = batch.size();
    batch.resize(at + kSlotBytes);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(batch.data() + at, samples.data(), kSlotBytes);
    } else {
      for (std::size_t i = 0; i < samples.size(); ++i)
        StoreLittleEndian(&batch[at + 2 * i], samples[i]);
    }
    if (std::ssize(batch) == kBatch * kSlotBytes || block + 1 == blocks) {
      out.Write(batch.data(), batch.size());
      batch.clear();
      progress.Show(block + 1);
    }
  }
  progress.Show(blocks);
  out.Commit();
}

}  // namespace

int RunRender(const RenderSettings& settings) {
  QuietToolkit toolkit(settings);
  SetToolkit(&toolkit);
  int status = 0;
  try {
    Render(settings, toolkit);
  } catch (...) {
    std::fprintf(stderr, "corvane: %s\n", CurrentFailure().what());
    status = 1;
  }
  SetToolkit(nullptr);
  return status;
}

}  // namespace corvane
