#pragma once
// The scope's pixels, whatever window shows them: the lines drawn since the last clear are
// rasterised straight into an image of the picture box, in their order, one pixel wide. The
// next frame erases exactly the pixels the previous one lit and reports only the tiles the two
// frames touch: a scope redraws 2048 short segments 60 times a second, and building a pen per
// segment and filling and showing the whole box each time cost more than all the rest of the
// program while it plays.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scope/Scope.h"
#include "ui/Toolkit.h"

namespace corvane {

/// What a picture box holds between frames: the lines drawn since the last clear, and the user
/// scale once one is set; until then the box measures itself in twips, as a new picture box
/// does.
class ScopeDrawing {
 public:
  ScopeDrawing() { lines_.reserve(4096); }
  void Clear() { lines_.clear(); }
  void AddLine(float x1, float y1, float x2, float y2, Colour colour) {
    lines_.push_back({x1, y1, x2, y2, colour});
  }
  /// 0 or a non-finite value has no mapping and is refused with Failure(InvalidOperation).
  void SetScale(float width, float height);
  const std::vector<ScopeLine>& Lines() const { return lines_; }
  /// Adds the lines of the scope's held frames from `first` on (AppendHeldScopeLines) and
  /// returns the number of frames held.
  std::size_t AddHeldLines(std::size_t first) { return AppendHeldScopeLines(lines_, first); }
  /// The scale, or the box's inner size in twips (`twipsWidth`, `twipsHeight`) until one is set.
  double ScaleWidth(double twipsWidth) const { return userScale_ ? scaleWidth_ : twipsWidth; }
  double ScaleHeight(double twipsHeight) const { return userScale_ ? scaleHeight_ : twipsHeight; }

 private:
  std::vector<ScopeLine> lines_;
  bool userScale_ = false;
  float scaleWidth_ = 0, scaleHeight_ = 0;
};

/// An image the raster draws into: 32-bit pixels 0xFFRRGGBB (Qt's RGB32, a top-down 32-bit
/// DIB), `stride` pixels from one row to the next.
struct PixelImage {
  std::uint32_t* pixels;
  int width, height;
  std::ptrdiff_t stride;
};

struct PixelRect {
  int left, top, width, height;
};

class ScopeRaster {
 public:
  static constexpr std::uint32_t kBlack = 0xFF000000u;
  static constexpr int kTile = 32;  // pixels on a side of the squares in which changes are copied

  /// Brings `image` up to `lines` on a scale of scaleWidth x scaleHeight units over the whole
  /// image, and returns the parts of it that changed, as runs of tiles row by row. An image of
  /// another size than the last (or the first) is new: it is filled with black and returned
  /// whole.
  std::vector<PixelRect> Draw(PixelImage image, const std::vector<ScopeLine>& lines,
                              double scaleWidth, double scaleHeight);
  /// The image is gone: the next one is new, whatever its size.
  void Forget();

  /// The pixels the last Draw of an image that was not new changed, each (y << 16) | x: those
  /// it erased, then those it lit. Every other pixel of the image kept its value.
  bool LastImageWasNew() const { return lastNew_; }
  const std::uint32_t* ErasedPixels() const { return erased_.data(); }
  std::size_t ErasedCount() const { return erasedCount_; }
  const std::uint32_t* LitPixels() const { return lit_.data(); }
  std::size_t LitCount() const { return litCount_; }

 private:
  int width_ = 0, height_ = 0;
  // The pixels the image shows lit, (y << 16) | x, to erase them: a store each. Only the first
  // `litCount_` are in use; the rest is room that is not set again at every frame. `erased_`
  // holds the frame before's, which the last Draw erased.
  std::vector<std::uint32_t> lit_, erased_;
  std::size_t litCount_ = 0, erasedCount_ = 0;
  bool lastNew_ = true;
  // Squares of the image that `shown_` touches, 1 each, row by row: a scope's traces cross a
  // small part of the box, and only the squares the last and the next frame touch need copying
  // to the screen.
  std::vector<std::uint8_t> shownTiles_;
  std::vector<std::uint8_t> erasedTiles_;  // the same for the frame before, kept to reuse
};

}  // namespace corvane
