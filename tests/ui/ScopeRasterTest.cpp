// The windows draw the scope's held frames straight from their samples rather than from their
// lines: the picture, the pixels noted as changed and the tiles reported must be exactly those
// the same frames give as lines, whatever the image's size, stride and scale, from one frame
// to the next.

#include "ui/ScopeRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

constexpr std::uint32_t kPadding = 0x12345678u;  // between a row's end and the next row

/// A block's frames, from frame `first` on, and the traces' points before them.
struct Block {
  std::vector<HeldScopeFrame> frames;
  ScopePoints before{};
  HeldScopeSpan Span() const { return {before, frames.data(), frames.size()}; }
  std::vector<ScopeLine> Lines() const {
    std::vector<ScopeLine> lines;
    AppendScopeLines(lines, Span());
    return lines;
  }
};

std::int16_t Sample(std::mt19937& random, int kind, int i) {
  switch (kind) {
    case 0:  // anywhere: segments of any length, across many tiles
      return static_cast<std::int16_t>(std::uniform_int_distribution<int>(-32768, 32767)(random));
    case 1:  // a full-scale tone: the short segments of a playing block
      return static_cast<std::int16_t>(32767.0 * std::sin(i / 13.0));
    case 2:  // small steps, level runs among them
      return static_cast<std::int16_t>(std::uniform_int_distribution<int>(-300, 300)(random));
    default:  // the extremes, which reach the box's top and bottom edges
      return i % 2 == 0 ? std::int16_t{32767} : std::int16_t{-32768};
  }
}

Block MakeBlock(std::mt19937& random, int kind, ScopePoints before, std::int32_t first = 0,
                std::int32_t count = 512) {
  Block block;
  block.before = before;
  for (std::int32_t i = first; i < first + count; ++i)
    block.frames.push_back({i, Sample(random, kind, i), Sample(random, kind, i + 7),
                            Sample(random, kind, i + 3), Sample(random, kind, i + 11)});
  return block;
}

/// An image of `width` x `height` pixels, `pad` more pixels to a row, and a raster drawing
/// into it.
struct Picture {
  int width, height, pad;
  std::vector<std::uint32_t> pixels;
  ScopeRaster raster;
  Picture(int w, int h, int p)
      : width(w), height(h), pad(p), pixels(static_cast<std::size_t>((w + p) * h), kPadding) {}
  PixelImage Image() { return {pixels.data(), width, height, width + pad}; }
  std::vector<std::uint32_t> Changed() const {
    std::vector<std::uint32_t> changed(raster.ErasedPixels(),
                                       raster.ErasedPixels() + raster.ErasedCount());
    changed.insert(changed.end(), raster.LitPixels(), raster.LitPixels() + raster.LitCount());
    std::sort(changed.begin(), changed.end());
    return changed;
  }
};

bool SameRects(const std::vector<PixelRect>& a, const std::vector<PixelRect>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](PixelRect p, PixelRect q) {
    return p.left == q.left && p.top == q.top && p.width == q.width && p.height == q.height;
  });
}

TEST(ScopeRaster, HeldFramesDrawPixelForPixelWhatTheirLinesDraw) {
  const ScopePoints rest{kScopeLeftZeroY, kScopeLeftZeroY, kScopeRightZeroY, kScopeRightZeroY};
  const struct {
    const char* what;
    int width, height, pad;
    double scaleWidth, scaleHeight;
  } cases[] = {
      {"the starting size", 455, 303, 0, 512, 131072},
      {"narrower than a block: upright and one-column segments", 300, 200, 0, 512, 131072},
      {"a 1920 x 1080 window, in a surface's wider rows", 1676, 999, 244, 512, 131072},
      {"a tiny box: most segments cross tiles", 40, 30, 3, 512, 131072},
      {"another scale", 402, 150, 0, 600, 140000},
      {"no scale yet: the box's twips", 455, 303, 0, 455.0 * 15, 303.0 * 15},
      {"a scale short of the samples: lines that leave the box", 455, 303, 0, 512, 65536},
      {"a scale running leftward", 455, 303, 0, -512, 131072},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 random(11);
    Picture held(c.width, c.height, c.pad), lines(c.width, c.height, c.pad);
    // Each kind of signal in turn; the first block starts from the top edge, as after start,
    // the next from the last points, one from points off the box, and one holds frames past
    // the block's end.
    std::vector<Block> blocks;
    blocks.push_back(MakeBlock(random, 1, ScopePoints{}));
    for (int kind : {0, 2, 3, 1, 0})
      blocks.push_back(MakeBlock(random, kind, ScopePointsOf(blocks.back().frames.back())));
    blocks.push_back(MakeBlock(random, 0, {-40000, 200000, 65536, -1}));
    blocks.push_back(MakeBlock(random, 1, rest, 500, 30));  // frames 500 to 529
    blocks.push_back(MakeBlock(random, 2, rest, 0, 1));     // one frame
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      SCOPED_TRACE("block " + std::to_string(b));
      const auto fromFrames =
          held.raster.Draw(held.Image(), {}, blocks[b].Span(), c.scaleWidth, c.scaleHeight);
      const auto fromLines =
          lines.raster.Draw(lines.Image(), blocks[b].Lines(), c.scaleWidth, c.scaleHeight);
      ASSERT_TRUE(held.pixels == lines.pixels);
      EXPECT_TRUE(SameRects(fromFrames, fromLines));
      EXPECT_EQ(held.Changed(), lines.Changed());
    }
    EXPECT_EQ(std::count(held.pixels.begin(), held.pixels.end(), kPadding),
              static_cast<long>(c.pad) * c.height)
        << "only the image's own pixels are drawn";
  }
}

TEST(ScopeRaster, LinesComeFirstThenTheHeldFramesAndANewStrideDrawsAnew) {
  std::mt19937 random(5);
  const Block block = MakeBlock(random, 1, ScopePoints{});
  std::vector<ScopeLine> all{{0, 65536, 512, 65536, kScopeRed}, {256, 0, 256, 131072, kScopeRed}};
  const std::vector<ScopeLine> first = all;
  const std::vector<ScopeLine> frameLines = block.Lines();
  all.insert(all.end(), frameLines.begin(), frameLines.end());

  Picture mixed(300, 200, 0), lines(300, 200, 0);
  mixed.raster.Draw(mixed.Image(), first, block.Span(), 512, 131072);
  lines.raster.Draw(lines.Image(), all, 512, 131072);
  EXPECT_TRUE(mixed.pixels == lines.pixels) << "the frames' traces cover the earlier lines";

  // The same image laid out in wider rows is new: filled and reported whole.
  Picture wider(300, 200, 20);
  wider.raster.Draw(wider.Image(), {}, block.Span(), 512, 131072);
  const auto again =
      wider.raster.Draw({wider.pixels.data(), 300, 200, 310}, {}, block.Span(), 512, 131072);
  EXPECT_TRUE(wider.raster.LastImageWasNew());
  ASSERT_EQ(again.size(), 1u);
  EXPECT_TRUE(SameRects(again, {PixelRect{0, 0, 300, 200}}));
}

}  // namespace
}  // namespace corvane
