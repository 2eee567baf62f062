// The signal path's cost on the window's thread: one block (filter, mixer and scope drawing
// into a toolkit that does nothing), and a whole ten-minute file rendered block by block.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "BenchSignal.h"
#include "audio/BufferRing.h"
#include "dsp/BlockProcessor.h"
#include "dsp/FilterControls.h"
#include "player/PlayerState.h"
#include "ui/NoOpToolkit.h"

namespace corvane::bench {
namespace {

/// A window that does nothing but count the lines the scope asks it to draw.
class CountingToolkit : public NoOpToolkit {
 public:
  std::int64_t linesDrawn = 0;
  void DrawLine(float, float, float, float, Colour) override { ++linesDrawn; }
};

// A loaded file as the loader leaves it (513 spare entries when the length is not a whole
// number of blocks) and the sliders at their starting positions.
void LoadBenchFile(Toolkit& toolkit, std::int32_t frames) {
  Player() = {};
  SetToolkit(&toolkit);
  ApplySliders();
  BenchSignal signal = MakeBenchSignal(frames);
  const std::size_t spare = frames % kBlockFrames == 0 ? 0 : kBlockFrames + 1;
  signal.left.resize(signal.left.size() + spare);
  signal.right.resize(signal.right.size() + spare);
  Player().LeftSamples = std::move(signal.left);
  Player().RightSamples = std::move(signal.right);
  Player().FrameCount = frames;
  Player().Header.SampleRate = kBenchRate;
}

void BM_OneBlock(benchmark::State& state) {
  CountingToolkit toolkit;
  LoadBenchFile(toolkit, 60 * kBenchRate);
  std::int32_t slot = 0;
  for (auto _ : state) {
    ProcessBlock(slot);
    slot = (slot + 1) % kSlotCount;
    benchmark::DoNotOptimize(Ring().SlotSamples[0].data());
  }
  if (Player().LeftCharge == 0.0f) state.SkipWithError("a block failed");
  state.SetItemsProcessed(state.iterations() * kBlockFrames);  // items: frames
  // Seconds of sound per second of work: 100 means one block costs 1% of its playing time.
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlockFrames / kBenchRate,
                         benchmark::Counter::kIsRate);
  state.counters["lines"] = static_cast<double>(toolkit.linesDrawn);
  SetToolkit(nullptr);
}
BENCHMARK(BM_OneBlock);

void BM_TenMinuteFile(benchmark::State& state) {
  NoOpToolkit toolkit;
  LoadBenchFile(toolkit, kTenMinutesOfFrames);
  const std::int32_t blocks = (kTenMinutesOfFrames + kBlockFrames - 1) / kBlockFrames;
  for (auto _ : state) {
    Player().FramePos = 0;
    Player().LeftCharge = Player().RightCharge = 0.0f;
    for (std::int32_t block = 0; block < blocks; ++block) ProcessBlock(block % kSlotCount);
    benchmark::DoNotOptimize(Ring().SlotSamples[0].data());
  }
  if (Player().FramePos != (blocks * kBlockFrames) % kTenMinutesOfFrames)
    state.SkipWithError("a block failed");
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(blocks) * kBlockFrames);
  state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(state.iterations()) * 600.0,
                                                    benchmark::Counter::kIsRate);
  SetToolkit(nullptr);
}
BENCHMARK(BM_TenMinuteFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace corvane::bench
