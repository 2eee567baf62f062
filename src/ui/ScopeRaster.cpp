#include "ui/ScopeRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "player/Failure.h"

namespace corvane {

namespace {

/// Cuts the segment to the box [0, width] x [0, height] (Liang and Barsky: the part of
/// p(t) = p1 + t (p2 - p1), 0 <= t <= 1, on the inner side of all four edges). False when no
/// part of it lies inside.
bool ClipToBox(double& x1, double& y1, double& x2, double& y2, double width, double height) {
  const double dx = x2 - x1, dy = y2 - y1;
  double enter = 0.0, leave = 1.0;
  // The inner side of one edge is p * t <= q.
  auto keep = [&](double p, double q) {
    if (p == 0.0) return q >= 0.0;
    const double t = q / p;
    if (p < 0.0) {
      if (t > leave) return false;
      enter = std::max(enter, t);
    } else {
      if (t < enter) return false;
      leave = std::min(leave, t);
    }
    return true;
  };
  if (!keep(-dx, x1) || !keep(dx, width - x1) || !keep(-dy, y1) || !keep(dy, height - y1))
    return false;
  x2 = x1 + leave * dx;
  y2 = y1 + leave * dy;
  x1 = x1 + enter * dx;
  y1 = y1 + enter * dy;
  return true;
}

/// Lights the pixels of a one-pixel line from end to end (Bresenham's steps), both ends inside,
/// and notes each pixel's offset at `lit`, which has room for max(|dx|, |dy|) + 1 of them;
/// returns where the notes end. A line of n steps lights n + 1 pixels, one a step.
inline std::uint32_t* Plot(std::uint32_t* pixels, std::ptrdiff_t stride, int x1, int y1, int x2,
                           int y2, std::uint32_t colour, std::uint32_t* lit) {
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const std::ptrdiff_t stepX = x1 < x2 ? 1 : -1;
  const std::ptrdiff_t stepY = y1 < y2 ? stride : -stride;
  std::ptrdiff_t at = y1 * stride + x1;
  int error = dx + dy;
  for (int steps = std::max(dx, -dy); steps > 0; --steps) {
    pixels[at] = colour;
    *lit++ = static_cast<std::uint32_t>(at);
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      at += stepX;
    }
    if (twice <= dx) {
      error += dx;
      at += stepY;
    }
  }
  pixels[at] = colour;
  *lit++ = static_cast<std::uint32_t>(at);
  return lit;
}

/// What Plot lights for a line whose second end lies `dx` >= 0 pixels left of its first, as a
/// held frame's segments do: where it is upright, or steep and one pixel across, in vertical
/// runs of a store or two a pixel.
inline std::uint32_t* PlotLeftward(std::uint32_t* pixels, std::ptrdiff_t stride, int x1, int y1,
                                   int dx, int y2, std::uint32_t colour, std::uint32_t* lit) {
  const int n = std::abs(y2 - y1);
  if (dx > 1 || (dx == 1 && n == 0)) return Plot(pixels, stride, x1, y1, x1 - dx, y2, colour, lit);
  const std::ptrdiff_t stepY = y1 < y2 ? stride : -stride;
  std::ptrdiff_t at = y1 * stride + x1;
  auto run = [&](int count) {
    for (; count > 0; --count) {
      pixels[at] = colour;
      *lit++ = static_cast<std::uint32_t>(at);
      at += stepY;
    }
  };
  if (dx == 1) {
    // Bresenham's steps light the first (n + 1) / 2 rows in the first column, then step
    // diagonally into the second for the rest.
    run((n + 1) / 2);
    at -= 1;
    run(n - (n + 1) / 2);
  } else {
    run(n);
  }
  pixels[at] = colour;
  *lit++ = static_cast<std::uint32_t>(at);
  return lit;
}

/// One Draw's lines going into the image: each line's pixels lit and noted, and the tiles it
/// touches marked. Its members are locals of the frame rather than the raster's, so that the
/// tiles' byte stores cannot alias them.
class Rasteriser {
 public:
  Rasteriser(const PixelImage& image, std::uint8_t* tiles, int columns, double sx, double sy,
             std::vector<std::uint32_t>& notes)
      : pixels_(image.pixels),
        stride_(image.stride),
        tiles_(tiles),
        columns_(columns),
        lastX_(image.width - 1),
        lastY_(image.height - 1),
        width_(image.width),
        height_(image.height),
        sx_(sx),
        sy_(sy),
        longest_(static_cast<std::size_t>(std::max(image.width, image.height)) + 1),
        notes_(notes) {
    // Room for every pixel of the longest line the image can hold, many times over.
    if (notes_.size() < 16 * longest_) notes_.resize(16 * longest_);
    lit_ = notes_.data();
    Limits();
  }

  std::size_t LitCount() const { return static_cast<std::size_t>(lit_ - notes_.data()); }

  void Line(const ScopeLine& line) {
    double x1 = line.x1 * sx_, y1 = line.y1 * sy_, x2 = line.x2 * sx_, y2 = line.y2 * sy_;
    // Every test made, without a branch each: the line is almost always inside.
    const bool inside = (x1 >= 0) & (x1 <= width_) & (y1 >= 0) & (y1 <= height_) & (x2 >= 0) &
                        (x2 <= width_) & (y2 >= 0) & (y2 <= height_);
    if (!inside) [[unlikely]] {  // rare on a scope: a line that leaves the box
      if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
      if (!ClipToBox(x1, y1, x2, y2, width_, height_)) return;
    }
    if (line.colour != lastColour_) {  // the scope's traces take turns in two colours
      if (line.colour == otherColour_) {
        std::swap(lastColour_, otherColour_);
        std::swap(pixel_, otherPixel_);
      } else {
        otherColour_ = lastColour_;
        otherPixel_ = pixel_;
        lastColour_ = line.colour;
        pixel_ = ScopeRaster::PixelOf(lastColour_);
      }
    }
    if (lit_ > limitOne_) [[unlikely]]
      Grow();
    Segment(ToPixel(x1, lastX_), ToPixel(y1, lastY_), ToPixel(x2, lastX_), ToPixel(y2, lastY_),
            pixel_);
  }

  /// The held frames' lines, straight from their samples: each point's pixel is found once,
  /// not once for each of the two segments that meet there, and a frame's four segments share
  /// their two columns. Where a point could fall outside the box the frame goes line by line.
  void Frames(const HeldScopeSpan& held) {
    if (held.count == 0) return;
    // Every y a sample gives lies in [0, kScopeLowestY]: on the box at any scale that holds
    // the lowest.
    const bool direct = sx_ > 0 && sy_ > 0 &&
                        static_cast<double>(static_cast<float>(kScopeLowestY)) * sy_ <= height_;
    if (!direct) [[unlikely]] {
      scratch_.clear();
      AppendScopeLines(scratch_, held);
      for (const ScopeLine& line : scratch_) Line(line);
      return;
    }
    static constexpr std::array<std::uint32_t, 4> kPixels{
        ScopeRaster::PixelOf(kScopeTraceColours[0]), ScopeRaster::PixelOf(kScopeTraceColours[1]),
        ScopeRaster::PixelOf(kScopeTraceColours[2]), ScopeRaster::PixelOf(kScopeTraceColours[3])};
    // The traces' last points in pixels, and whether the points before the first frame (set by
    // whatever drew last) lie on the box.
    std::array<int, 4> last{};
    bool lastInside = true;
    for (std::size_t t = 0; t < 4; ++t) {
      const double y = static_cast<double>(static_cast<float>(held.before[t])) * sy_;
      const bool inside = (y >= 0) & (y <= height_);
      lastInside &= inside;
      if (inside) last[t] = ToPixel(y, lastY_);
    }
    // Locals in the loop: the tiles' byte stores could alias the members.
    std::uint32_t* const pixels = pixels_;
    const std::ptrdiff_t stride = stride_;
    std::uint8_t* const tiles = tiles_;
    const std::ptrdiff_t columns = columns_;
    const int lastX = lastX_, lastY = lastY_;
    const double width = width_, sx = sx_, sy = sy_;
    std::uint32_t* lit = lit_;
    for (std::size_t k = 0; k < held.count; ++k) {
      const HeldScopeFrame& frame = held.frames[k];
      const double x = static_cast<double>(static_cast<float>(frame.i)) * sx;
      const double px = static_cast<double>(static_cast<float>(ScopePreviousX(frame.i))) * sx;
      const ScopePoints points = ScopePointsOf(frame);
      std::array<int, 4> now;
      for (std::size_t t = 0; t < 4; ++t)
        now[t] = ToPixel(static_cast<double>(points[t]) * sy, lastY);
      const bool inside = (x >= 0) & (x <= width) & (px >= 0) & (px <= width) & lastInside;
      if (!inside) [[unlikely]] {
        lit_ = lit;
        scratch_.clear();
        const ScopePoints before = k == 0 ? held.before : ScopePointsOf(held.frames[k - 1]);
        AppendScopeLines(scratch_, {before, &frame, 1});
        for (const ScopeLine& line : scratch_) Line(line);
        lit = lit_;
      } else {
        if (lit > limitFour_) [[unlikely]] {
          lit_ = lit;
          Grow();
          lit = lit_;
        }
        // A segment runs from the frame's column leftward to the one before, at most one
        // tile column over when it is shorter than a tile.
        const int column = ToPixel(x, lastX), dx = column - ToPixel(px, lastX);
        const int tileColumn = column >> 5, tileColumnBefore = (column - dx) >> 5;
        for (std::size_t t = 0; t < 4; ++t) {
          lit = PlotLeftward(pixels, stride, column, now[t], dx, last[t], kPixels[t], lit);
          const int row = now[t] >> 5, rowBefore = last[t] >> 5;
          if (std::abs(row - rowBefore) <= 1 && tileColumn - tileColumnBefore <= 1) [[likely]] {
            std::uint8_t* first = tiles + row * columns;
            std::uint8_t* second = tiles + rowBefore * columns;
            first[tileColumn] = first[tileColumnBefore] = second[tileColumn] =
                second[tileColumnBefore] = 1;
          } else {
            MarkTiles(tiles, columns, tileColumnBefore, std::min(row, rowBefore), tileColumn,
                      std::max(row, rowBefore));
          }
        }
      }
      last = now;
      lastInside = true;
    }
    lit_ = lit;
  }

 private:
  // Values here lie in [0, size] up to a rounding below 0, which truncating takes to 0 too.
  static int ToPixel(double value, int last) { return std::min(static_cast<int>(value), last); }

  void Limits() {
    const std::size_t size = notes_.size();
    limitOne_ = notes_.data() + (size - longest_);
    limitFour_ = notes_.data() + (size - 4 * longest_);
  }

  void Grow() {
    const std::size_t used = LitCount();
    notes_.resize(2 * notes_.size());
    lit_ = notes_.data() + used;
    Limits();
  }

  /// A line between two pixels of the box, `lit_` with room for it.
  void Segment(int x1, int y1, int x2, int y2, std::uint32_t pixel) {
    lit_ = Plot(pixels_, stride_, x1, y1, x2, y2, pixel, lit_);
    // Tiles are 32 pixels on a side, so a line shorter than that in both directions touches
    // at most the four tiles of its ends' rows and columns.
    static_assert(ScopeRaster::kTile == 32);
    const int row1 = y1 >> 5, row2 = y2 >> 5, column1 = x1 >> 5, column2 = x2 >> 5;
    if (std::abs(row2 - row1) <= 1 && std::abs(column2 - column1) <= 1) [[likely]] {
      std::uint8_t* first = tiles_ + static_cast<std::ptrdiff_t>(row1) * columns_;
      std::uint8_t* second = tiles_ + static_cast<std::ptrdiff_t>(row2) * columns_;
      first[column1] = first[column2] = second[column1] = second[column2] = 1;
    } else {
      MarkTiles(tiles_, columns_, std::min(column1, column2), std::min(row1, row2),
                std::max(column1, column2), std::max(row1, row2));
    }
  }

  /// Marks the tiles from `left`, `top` to `right`, `bottom`, all included.
  static void MarkTiles(std::uint8_t* tiles, std::ptrdiff_t columns, int left, int top, int right,
                        int bottom) {
    for (int row = top; row <= bottom; ++row)
      for (int column = left; column <= right; ++column) tiles[row * columns + column] = 1;
  }

  std::uint32_t* const pixels_;
  const std::ptrdiff_t stride_;
  std::uint8_t* const tiles_;
  const int columns_, lastX_, lastY_;
  const double width_, height_, sx_, sy_;
  const std::size_t longest_;
  std::vector<std::uint32_t>& notes_;
  std::uint32_t* lit_;
  std::uint32_t *limitOne_ = nullptr, *limitFour_ = nullptr;  // where room for 1 or 4 ends
  Colour lastColour_ = 0, otherColour_ = 0;
  std::uint32_t pixel_ = ScopeRaster::PixelOf(0), otherPixel_ = pixel_;
  std::vector<ScopeLine> scratch_;  // the lines of frames that go line by line
};

}  // namespace

void ScopeDrawing::SetScale(float width, float height) {
  if (!std::isfinite(width) || !std::isfinite(height) || width == 0.0f || height == 0.0f)
    throw Failure(FailureKind::InvalidOperation);
  userScale_ = true;
  scaleWidth_ = width;
  scaleHeight_ = height;
}

void ScopeRaster::Forget() {
  width_ = height_ = 0;
  stride_ = 0;
  litCount_ = erasedCount_ = 0;
}

std::vector<PixelRect> ScopeRaster::Draw(PixelImage image, const std::vector<ScopeLine>& lines,
                                         const HeldScopeSpan& held, double scaleWidth,
                                         double scaleHeight) {
  lastNew_ = true;
  if (image.width <= 0 || image.height <= 0) {
    Forget();
    return {};
  }
  const int columns = (image.width + kTile - 1) / kTile;
  const int rows = (image.height + kTile - 1) / kTile;
  // Another stride moves every pixel's offset, which the notes of what it shows are.
  const bool fresh = image.width != width_ || image.height != height_ || image.stride != stride_;
  if (fresh) {
    width_ = image.width;
    height_ = image.height;
    stride_ = image.stride;
    for (int y = 0; y < image.height; ++y)
      std::fill_n(image.pixels + y * image.stride, image.width, kBlack);
    litCount_ = 0;
    shownTiles_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
  }

  // What the image shows goes, and the tiles it lit will need copying whatever comes next.
  lit_.swap(erased_);
  erasedCount_ = litCount_;
  for (std::size_t k = 0; k < erasedCount_; ++k) image.pixels[erased_[k]] = kBlack;
  shownTiles_.swap(erasedTiles_);
  shownTiles_.assign(erasedTiles_.size(), 0);

  Rasteriser rasteriser(image, shownTiles_.data(), columns, image.width / scaleWidth,
                        image.height / scaleHeight, lit_);
  for (const ScopeLine& line : lines) rasteriser.Line(line);
  rasteriser.Frames(held);
  litCount_ = rasteriser.LitCount();
  if (fresh) return {PixelRect{0, 0, image.width, image.height}};
  lastNew_ = false;

  // Each row of tiles gives one rectangle per run of changed tiles, cut to the image.
  std::vector<PixelRect> changed;
  for (int row = 0; row < rows; ++row) {
    const std::size_t first = static_cast<std::size_t>(row * columns);
    for (int column = 0; column < columns;) {
      auto touched = [&](int c) {
        return (erasedTiles_[first + static_cast<std::size_t>(c)] |
                shownTiles_[first + static_cast<std::size_t>(c)]) != 0;
      };
      if (!touched(column)) {
        ++column;
        continue;
      }
      const int start = column;
      while (column < columns && touched(column)) ++column;
      const int left = start * kTile, top = row * kTile;
      changed.push_back({left, top, std::min(column * kTile, image.width) - left,
                         std::min(top + kTile, image.height) - top});
    }
  }
  return changed;
}

}  // namespace corvane
