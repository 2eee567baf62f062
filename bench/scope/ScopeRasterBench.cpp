// The scope's pixels: one block's 2,048 lines rasterised into the picture, erasing the block
// before, at the picture's starting size and at its size in a 1920 x 1080 window; as lines,
// and as the windows draw a block, from its held frames.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "BenchSignal.h"
#include "audio/BufferRing.h"
#include "dsp/BlockProcessor.h"
#include "dsp/FilterControls.h"
#include "player/PlayerState.h"
#include "scope/Scope.h"
#include "ui/NoOpToolkit.h"
#include "ui/ScopeRaster.h"

namespace corvane::bench {
namespace {

/// A window that keeps the lines of the last block drawn, or holds its frames.
class LineToolkit : public NoOpToolkit {
 public:
  LineDrawing drawing = LineDrawing::AsDrawn;
  std::vector<ScopeLine> lines;
  void ClearPicture() override {
    lines.clear();
    RestartHeldScope();
  }
  void DrawLine(float x1, float y1, float x2, float y2, Colour colour) override {
    lines.push_back({x1, y1, x2, y2, colour});
  }
  LineDrawing PictureLines() override { return drawing; }
};

/// A block's held frames, kept beyond the next block's clear.
struct HeldBlock {
  std::vector<HeldScopeFrame> frames;
  HeldScopeSpan span;
};

/// Two consecutive blocks of the desktop measurement's signal (bench/desktop/measure.sh: 220 Hz
/// on the left, 330 Hz on the right, at full scale), as the scope draws them: lines of one to
/// a few pixels.
template <typename Block>
std::array<Block, 2> TwoBlocks(LineDrawing drawing) {
  LineToolkit toolkit;
  toolkit.drawing = drawing;
  Player() = {};
  SetToolkit(&toolkit);
  ApplySliders();
  constexpr double kTwoPi = 6.283185307179586;
  for (int n = 0; n < 8 * kBlockFrames; ++n) {
    const double t = static_cast<double>(n) / kBenchRate;
    Player().LeftSamples.push_back(static_cast<std::int16_t>(32767 * std::sin(kTwoPi * 220 * t)));
    Player().RightSamples.push_back(static_cast<std::int16_t>(32767 * std::sin(kTwoPi * 330 * t)));
  }
  Player().FrameCount = 8 * kBlockFrames;
  Player().Header.SampleRate = kBenchRate;
  std::array<Block, 2> blocks;
  for (int block = 0; block < 6; ++block) {
    ProcessBlock(block % kSlotCount);
    if (block < 4) continue;
    Block& kept = blocks[static_cast<std::size_t>(block - 4)];
    if constexpr (std::is_same_v<Block, HeldBlock>) {
      const HeldScopeSpan held = HeldScopeFramesFrom(0);
      kept.frames.assign(held.frames, held.frames + held.count);
      kept.span = {held.before, kept.frames.data(), kept.frames.size()};
    } else {
      kept = toolkit.lines;
    }
  }
  SetToolkit(nullptr);
  return blocks;
}

void BM_RasteriseBlock(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const auto blocks = TwoBlocks<std::vector<ScopeLine>>(LineDrawing::AsDrawn);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  const PixelImage image{pixels.data(), width, height, width};
  ScopeRaster raster;
  raster.Draw(image, blocks[1], 512, 131072);
  std::size_t next = 0, rects = 0;
  for (auto _ : state) {
    rects += raster.Draw(image, blocks[next], 512, 131072).size();
    next ^= 1;
  }
  state.counters["rects"] = static_cast<double>(rects) /
                            static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
// The picture inside the window at its starting size, and inside a 1920 x 1080 window.
BENCHMARK(BM_RasteriseBlock)->Args({455, 303})->Args({1676, 999});

void BM_RasteriseHeldBlock(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const auto blocks = TwoBlocks<HeldBlock>(LineDrawing::WhenShown);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  const PixelImage image{pixels.data(), width, height, width};
  const std::vector<ScopeLine> none;
  ScopeRaster raster;
  raster.Draw(image, none, blocks[1].span, 512, 131072);
  std::size_t next = 0, lit = 0;
  for (auto _ : state) {
    raster.Draw(image, none, blocks[next].span, 512, 131072);
    lit += raster.LitCount();
    next ^= 1;
  }
  state.counters["pixels"] =
      static_cast<double>(lit) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_RasteriseHeldBlock)->Args({455, 303})->Args({1676, 999});

}  // namespace
}  // namespace corvane::bench
