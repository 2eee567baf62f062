#include "ui/ScopeRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "player/Failure.h"

namespace corvane {

namespace {

std::uint32_t ToPixel(Colour colour) {  // 0x00BBGGRR: red in the low byte
  return ScopeRaster::kBlack | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) |
         ((colour >> 16) & 0xFFu);
}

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
/// and notes each pixel as (y << 16) | x at `lit`, which has room for max(|dx|, |dy|) + 1 of
/// them; returns where the notes end. A line of n steps lights n + 1 pixels, one a step.
std::uint32_t* Plot(std::uint32_t* pixels, std::ptrdiff_t stride, int x1, int y1, int x2, int y2,
                    std::uint32_t colour, std::uint32_t* lit) {
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const std::ptrdiff_t stepX = x1 < x2 ? 1 : -1;
  const std::ptrdiff_t stepY = y1 < y2 ? stride : -stride;
  const std::uint32_t noteX = x1 < x2 ? 1u : ~0u;  // -1, as the notes wrap
  const std::uint32_t noteY = y1 < y2 ? 1u << 16 : ~0u << 16;
  std::ptrdiff_t at = y1 * stride + x1;
  auto note = static_cast<std::uint32_t>(y1) << 16 | static_cast<std::uint32_t>(x1);
  int error = dx + dy;
  for (int steps = std::max(dx, -dy); steps > 0; --steps) {
    pixels[at] = colour;
    *lit++ = note;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      at += stepX;
      note += noteX;
    }
    if (twice <= dx) {
      error += dx;
      at += stepY;
      note += noteY;
    }
  }
  pixels[at] = colour;
  *lit++ = note;
  return lit;
}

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
  litCount_ = erasedCount_ = 0;
}

std::vector<PixelRect> ScopeRaster::Draw(PixelImage image, const std::vector<ScopeLine>& lines,
                                         double scaleWidth, double scaleHeight) {
  lastNew_ = true;
  if (image.width <= 0 || image.height <= 0) {
    Forget();
    return {};
  }
  const int columns = (image.width + kTile - 1) / kTile;
  const int rows = (image.height + kTile - 1) / kTile;
  const bool fresh = image.width != width_ || image.height != height_;
  if (fresh) {
    width_ = image.width;
    height_ = image.height;
    for (int y = 0; y < image.height; ++y)
      std::fill_n(image.pixels + y * image.stride, image.width, kBlack);
    litCount_ = 0;
    shownTiles_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
  }

  // What the image shows goes, and the tiles it lit will need copying whatever comes next.
  lit_.swap(erased_);
  erasedCount_ = litCount_;
  for (std::size_t k = 0; k < erasedCount_; ++k)
    image.pixels[(erased_[k] >> 16) * image.stride + (erased_[k] & 0xFFFFu)] = kBlack;
  shownTiles_.swap(erasedTiles_);
  shownTiles_.assign(erasedTiles_.size(), 0);

  const double width = image.width, height = image.height;
  const double sx = width / scaleWidth, sy = height / scaleHeight;
  // Values here lie in [0, size] up to a rounding below 0, which truncating takes to 0 too.
  const int lastX = image.width - 1, lastY = image.height - 1;
  auto toPixel = [](double value, int last) { return std::min(static_cast<int>(value), last); };
  // Locals rather than members in the loop: the tiles' byte stores could alias anything else.
  std::uint32_t* const pixels = image.pixels;
  const std::ptrdiff_t stride = image.stride;
  std::uint8_t* const tiles = shownTiles_.data();
  // Room for every pixel of the longest line the image can hold before each line.
  const std::size_t longest = static_cast<std::size_t>(std::max(image.width, image.height)) + 1;
  if (lit_.size() < 16 * longest) lit_.resize(16 * longest);
  std::uint32_t* lit = lit_.data();
  std::uint32_t* litLimit = lit + (lit_.size() - longest);
  Colour lastColour = 0, otherColour = 0;
  std::uint32_t pixel = ToPixel(lastColour), otherPixel = pixel;
  for (const ScopeLine& line : lines) {
    double x1 = line.x1 * sx, y1 = line.y1 * sy, x2 = line.x2 * sx, y2 = line.y2 * sy;
    // Every test made, without a branch each: the line is almost always inside.
    const bool inside = (x1 >= 0) & (x1 <= width) & (y1 >= 0) & (y1 <= height) & (x2 >= 0) &
                        (x2 <= width) & (y2 >= 0) & (y2 <= height);
    if (!inside) [[unlikely]] {  // rare on a scope: a line that leaves the box
      if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        continue;
      if (!ClipToBox(x1, y1, x2, y2, width, height)) continue;
    }
    const int px1 = toPixel(x1, lastX), py1 = toPixel(y1, lastY);
    const int px2 = toPixel(x2, lastX), py2 = toPixel(y2, lastY);
    if (line.colour != lastColour) {  // the scope's traces take turns in two colours
      if (line.colour == otherColour) {
        std::swap(lastColour, otherColour);
        std::swap(pixel, otherPixel);
      } else {
        otherColour = lastColour;
        otherPixel = pixel;
        lastColour = line.colour;
        pixel = ToPixel(lastColour);
      }
    }
    if (lit > litLimit) [[unlikely]] {
      const auto used = static_cast<std::size_t>(lit - lit_.data());
      lit_.resize(2 * lit_.size());
      lit = lit_.data() + used;
      litLimit = lit_.data() + (lit_.size() - longest);
    }
    lit = Plot(pixels, stride, px1, py1, px2, py2, pixel, lit);
    // Tiles are 32 pixels on a side, so a line shorter than that in both directions touches
    // at most the four tiles of its ends' rows and columns.
    static_assert(kTile == 32);
    const int row1 = py1 >> 5, row2 = py2 >> 5, column1 = px1 >> 5, column2 = px2 >> 5;
    if (std::abs(row2 - row1) <= 1 && std::abs(column2 - column1) <= 1) {
      std::uint8_t* first = tiles + static_cast<std::ptrdiff_t>(row1) * columns;
      std::uint8_t* second = tiles + static_cast<std::ptrdiff_t>(row2) * columns;
      first[column1] = first[column2] = second[column1] = second[column2] = 1;
    } else {
      for (int row = std::min(row1, row2); row <= std::max(row1, row2); ++row)
        for (int column = std::min(column1, column2); column <= std::max(column1, column2);
             ++column)
          tiles[static_cast<std::ptrdiff_t>(row) * columns + column] = 1;
    }
  }
  litCount_ = static_cast<std::size_t>(lit - lit_.data());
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
