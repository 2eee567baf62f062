#pragma once
// Picture1: a black box that draws lines on a user scale. What is drawn since the last clear is
// kept as a list of lines in user units, so that a resize or an expose shows it at the new size;
// drawing only marks the box dirty, and a repaint follows at most once per display frame, of
// the tiles that changed (ui/ScopeRaster.h). The image holds the screen's own pixels, so that
// at a scale of 1.5 or 2 the trace stays one pixel of the screen wide, as fine as at 1.
//
// The scope's frames reach it held (LineDrawing::WhenShown): they become lines only when a
// frame is shown, so that a block cleared before the next display frame costs nothing here, and
// while the window is minimised, hidden or unmapped nothing is rasterised; the next show draws
// what the box holds then, the last block drawn.

#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QTransform>
#include <cstdint>
#include <vector>

#include "ui/ScopeRaster.h"
#include "ui/Toolkit.h"

namespace corvane {

class ScopeCanvas : public QFrame {
  Q_OBJECT

 public:
  using Line = ScopeLine;

  explicit ScopeCanvas(QWidget* parent);

  /// Forgets every line; the box shows its background alone.
  void Clear();
  void AddLine(float x1, float y1, float x2, float y2, Colour colour);
  /// From now on x runs 0..width over the inner area and y 0..height; 0 or a non-finite value
  /// has no mapping and is refused with Failure(InvalidOperation).
  void SetScale(float width, float height);

  /// Every line the box holds, the held frames' included.
  const std::vector<Line>& Lines();
  float ScaleWidth() const;
  float ScaleHeight() const;
  /// The window was minimised or restored: a frame that waited while nothing showed comes now.
  void WindowStateChanged();

 signals:
  /// The box's Resize notification.
  void Resized();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ScheduleRepaint();
  /// Whether what the box shows can be seen: shown, its window neither minimised nor unmapped.
  bool Showing() const;
  /// Where the image goes on a surface that `toDevice` maps the widget to: the surface's
  /// pixels that lie wholly inside the frame.
  QRect DeviceInner(const QTransform& toDevice) const;
  /// A region of surface pixels as widget coordinates, rounded outward.
  static QRegion ToLogical(const QRegion& device, const QTransform& toDevice);
  /// Brings the image up to the list at `size` pixels: erases what it shows, draws the list;
  /// returns the region of the image that changed, in tiles.
  QRegion Rasterise(QSize size);

  ScopeDrawing drawing_;
  QTimer frameTimer_;
  QElapsedTimer lastFrame_;  // since the last rasterising

  QImage image_;  // the inner area in device pixels, as last rasterised, over `pixels_`
  std::vector<std::uint32_t> pixels_;
  qsizetype surfaceStride_ = 0;  // pixels from one row to the next in the window's surface
  ScopeRaster raster_;
  bool stale_ = false;         // the list or the mapping changed since the last rasterising
  bool framePending_ = false;  // the frame timer runs
  // The update the last frame asked for, and whether the paint that answers it may copy only
  // the pixels that frame changed into the window's surface, which holds the frame before.
  QRegion frameUpdate_;
  bool updatePending_ = false, copyChangedPixels_ = false;
  /// That copy, when the surface is an image of the window's own pixels; false otherwise.
  bool CopyChangedPixels(QPainter& painter, const QTransform& toDevice, const QRect& at);
};

}  // namespace corvane
