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

/// Lights the pixels of a one-pixel line from end to end (Bresenham's steps), both ends inside.
void Plot(const PixelImage& image, int x1, int y1, int x2, int y2, std::uint32_t colour) {
  const int dx = std::abs(x2 - x1), stepX = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), stepY = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    image.pixels[y1 * image.stride + x1] = colour;
    if (x1 == x2 && y1 == y2) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y1 += stepY;
    }
  }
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
  shown_.clear();
}

std::vector<PixelRect> ScopeRaster::Draw(PixelImage image, const std::vector<ScopeLine>& lines,
                                         double scaleWidth, double scaleHeight) {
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
    shown_.clear();
    shownTiles_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
  }

  // What the image shows goes, and the tiles it lit will need copying whatever comes next.
  for (const PixelLine& line : shown_) Plot(image, line.x1, line.y1, line.x2, line.y2, kBlack);
  shown_.clear();
  shownTiles_.swap(erasedTiles_);
  shownTiles_.assign(erasedTiles_.size(), 0);

  const double width = image.width, height = image.height;
  const double sx = width / scaleWidth, sy = height / scaleHeight;
  // Values here lie in [0, size] up to a rounding, so truncating is flooring.
  auto toPixel = [](double value, int size) {
    return std::clamp(static_cast<int>(value), 0, size - 1);
  };
  auto inside = [&](double x, double y) { return x >= 0 && x <= width && y >= 0 && y <= height; };
  for (const ScopeLine& line : lines) {
    double x1 = line.x1 * sx, y1 = line.y1 * sy, x2 = line.x2 * sx, y2 = line.y2 * sy;
    if (!inside(x1, y1) || !inside(x2, y2)) {  // rare on a scope: a line that leaves the box
      if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        continue;
      if (!ClipToBox(x1, y1, x2, y2, width, height)) continue;
    }
    const PixelLine at{toPixel(x1, image.width), toPixel(y1, image.height),
                       toPixel(x2, image.width), toPixel(y2, image.height)};
    Plot(image, at.x1, at.y1, at.x2, at.y2, ToPixel(line.colour));
    shown_.push_back(at);
    for (int row = std::min(at.y1, at.y2) / kTile; row <= std::max(at.y1, at.y2) / kTile; ++row)
      for (int column = std::min(at.x1, at.x2) / kTile; column <= std::max(at.x1, at.x2) / kTile;
           ++column)
        shownTiles_[static_cast<std::size_t>(row * columns + column)] = 1;
  }
  if (fresh) return {PixelRect{0, 0, image.width, image.height}};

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
