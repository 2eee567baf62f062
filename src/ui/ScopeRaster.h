#pragma once
// The scope's pixels, whatever window shows them: the lines drawn since the last clear are
// rasterised straight into an image of the picture box, in their order, one pixel wide. The
// next frame erases exactly the pixels the previous one lit and reports only the tiles the two
// frames touch: a scope redraws 2048 short segments 60 times a second, and building a pen per
// segment and filling and showing the whole box each time cost more than all the rest of the
// program while it plays. The scope's held frames are drawn from their samples, without
// making their lines: a point's pixel is found once for the two segments that meet there.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scope/Scope.h"
#include "ui/Toolkit.h"

namespace corvane {

/// What a picture box holds between frames: the lines drawn since the last clear, then the
/// scope's frames held since, which become lines only when asked for; and the user scale once
/// one is set; until then the box measures itself in twips, as a new picture box does.
class ScopeDrawing {
 public:
  ScopeDrawing() { lines_.reserve(4096); }
  /// Forgets every line; the scope's held frames restart (RestartHeldScope).
  void Clear() {
    lines_.clear();
    RestartHeldScope();
    heldTaken_ = 0;
  }
  void AddLine(float x1, float y1, float x2, float y2, Colour colour) {
    TakeHeldFrames();  // they were drawn first
    lines_.push_back({x1, y1, x2, y2, colour});
  }
  /// 0 or a non-finite value has no mapping and is refused with Failure(InvalidOperation).
  void SetScale(float width, float height);
  /// Every line the box holds, the held frames' included.
  const std::vector<ScopeLine>& Lines() {
    TakeHeldFrames();
    return lines_;
  }
  /// What the box holds, as the raster draws it: the lines, then the held frames after them.
  const std::vector<ScopeLine>& LinesBeforeHeld() const { return lines_; }
  HeldScopeSpan Held() const { return HeldScopeFramesFrom(heldTaken_); }
  /// The scale, or the box's inner size in twips (`twipsWidth`, `twipsHeight`) until one is set.
  double ScaleWidth(double twipsWidth) const { return userScale_ ? scaleWidth_ : twipsWidth; }
  double ScaleHeight(double twipsHeight) const { return userScale_ ? scaleHeight_ : twipsHeight; }

 private:
  void TakeHeldFrames() {
    if (HeldScopeFrames() > heldTaken_) heldTaken_ = AppendHeldScopeLines(lines_, heldTaken_);
  }

  std::vector<ScopeLine> lines_;
  std::size_t heldTaken_ = 0;  // held frames already among the lines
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
  /// A colour 0x00BBGGRR (red in the low byte) as the image's pixel.
  static constexpr std::uint32_t PixelOf(Colour colour) {
    return kBlack | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
  }

  /// Brings `image` up to `lines`, then the lines of `held`'s frames (AppendScopeLines), on a
  /// scale of scaleWidth x scaleHeight units over the whole image, and returns the parts of it
  /// that changed, as runs of tiles row by row. An image of another size than the last (or the
  /// first) is new: it is filled with black and returned whole. The held frames are drawn
  /// straight from their samples, pixel for pixel as their lines would be.
  std::vector<PixelRect> Draw(PixelImage image, const std::vector<ScopeLine>& lines,
                              const HeldScopeSpan& held, double scaleWidth, double scaleHeight);
  std::vector<PixelRect> Draw(PixelImage image, const std::vector<ScopeLine>& lines,
                              double scaleWidth, double scaleHeight) {
    return Draw(image, lines, HeldScopeSpan{}, scaleWidth, scaleHeight);
  }
  /// The image is gone: the next one is new, whatever its size.
  void Forget();

  /// The pixels the last Draw of an image that was not new changed, each as its offset from the
  /// first pixel (y * stride + x): those it erased, then those it lit. Every other pixel of
  /// the image kept its value.
  bool LastImageWasNew() const { return lastNew_; }
  const std::uint32_t* ErasedPixels() const { return erased_.data(); }
  std::size_t ErasedCount() const { return erasedCount_; }
  const std::uint32_t* LitPixels() const { return lit_.data(); }
  std::size_t LitCount() const { return litCount_; }

 private:
  int width_ = 0, height_ = 0;
  std::ptrdiff_t stride_ = 0;
  // The pixels the image shows lit, as offsets, to erase them: a store each. Only the first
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
