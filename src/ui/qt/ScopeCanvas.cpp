#include "ui/qt/ScopeCanvas.h"

#include <QGuiApplication>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "player/Failure.h"
#include "scope/Scope.h"
#include "ui/Form.h"

namespace corvane {

namespace {

// Device coordinates come through a scaling; a value this close to a whole pixel is on it.
constexpr double kSlack = 1e-6;

int FrameIntervalMs() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return form::ScopeFrameIntervalMs(screen != nullptr ? screen->refreshRate() : 0.0);
}

}  // namespace

ScopeCanvas::ScopeCanvas(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setAutoFillBackground(false);
  // The image covers the whole inner area, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Blocks can arrive faster than a screen refreshes; repaint once per frame at most, and at
  // once when the last frame is older than that, which saves the loop a wake-up per frame.
  frameTimer_.setSingleShot(true);
  frameTimer_.setTimerType(Qt::PreciseTimer);
  connect(&frameTimer_, &QTimer::timeout, this, [this] {
    framePending_ = false;
    if (!stale_ || !Showing()) return;  // a minimised box waits for the next show
    lastFrame_.start();
    // Where the window's surface will show the box: the image is drawn at its device pixels.
    const QPointF origin = mapTo(window(), QPointF(0, 0));
    const qreal scale = devicePixelRatioF();
    const QTransform toDevice =
        QTransform::fromTranslate(origin.x(), origin.y()) * QTransform::fromScale(scale, scale);
    const QRect at = DeviceInner(toDevice);
    const QRegion changed = Rasterise(at.size());
    if (changed.isEmpty()) return;
    frameUpdate_ = ToLogical(changed.translated(at.topLeft()), toDevice);
    // A second frame before the paint: the first one's pixels are not known any more.
    copyChangedPixels_ = !updatePending_ && !raster_.LastImageWasNew();
    updatePending_ = true;
    update(frameUpdate_);
  });
}

void ScopeCanvas::Clear() {
  drawing_.Clear();
  ScheduleRepaint();
}

const std::vector<ScopeCanvas::Line>& ScopeCanvas::Lines() { return drawing_.Lines(); }

bool ScopeCanvas::Showing() const {
  const QWidget* top = window();
  const QWindow* surface = top->windowHandle();
  return isVisible() && !top->isMinimized() && surface != nullptr && surface->isExposed();
}

void ScopeCanvas::WindowStateChanged() {
  if (stale_) ScheduleRepaint();  // restored: the frame that waited
}

void ScopeCanvas::AddLine(float x1, float y1, float x2, float y2, Colour colour) {
  drawing_.AddLine(x1, y1, x2, y2, colour);
  ScheduleRepaint();
}

void ScopeCanvas::SetScale(float width, float height) {
  drawing_.SetScale(width, height);
  ScheduleRepaint();
}

float ScopeCanvas::ScaleWidth() const {
  return static_cast<float>(drawing_.ScaleWidth(contentsRect().width() * kTwipsPerPixel));
}

float ScopeCanvas::ScaleHeight() const {
  return static_cast<float>(drawing_.ScaleHeight(contentsRect().height() * kTwipsPerPixel));
}

void ScopeCanvas::ScheduleRepaint() {
  stale_ = true;
  if (framePending_ || !Showing()) return;  // a store while a frame is due or nothing shows
  framePending_ = true;
  static const qint64 kFrameMs = FrameIntervalMs();
  const qint64 since = lastFrame_.isValid() ? lastFrame_.elapsed() : kFrameMs;
  frameTimer_.start(static_cast<int>(std::max<qint64>(0, kFrameMs - since)));
}

QRect ScopeCanvas::DeviceInner(const QTransform& toDevice) const {
  // Every device pixel the inner area touches: at a fractional scale the frame's line may end
  // in the middle of one, and the frame, drawn after the image, takes what it covers.
  const QRectF inner = toDevice.mapRect(QRectF(contentsRect()));
  const QPoint topLeft(static_cast<int>(std::floor(inner.left() + kSlack)),
                       static_cast<int>(std::floor(inner.top() + kSlack)));
  const QPoint end(static_cast<int>(std::ceil(inner.right() - kSlack)),
                   static_cast<int>(std::ceil(inner.bottom() - kSlack)));
  return QRect(topLeft,
               QSize(std::max(0, end.x() - topLeft.x()), std::max(0, end.y() - topLeft.y())));
}

QRegion ScopeCanvas::ToLogical(const QRegion& device, const QTransform& toDevice) {
  const QTransform toLogical = toDevice.inverted();
  QRegion logical;
  for (const QRect& rect : device) logical += toLogical.mapRect(QRectF(rect)).toAlignedRect();
  return logical;
}

QRegion ScopeCanvas::Rasterise(QSize size) {
  stale_ = false;
  if (size.isEmpty()) {
    image_ = QImage();
    raster_.Forget();
    return {};
  }
  // Rows as far apart as in the window's surface, once one has been seen wide enough: a
  // changed pixel is then at the same offset from the box's corner in both (CopyChangedPixels).
  const qsizetype stride = std::max<qsizetype>(size.width(), surfaceStride_);
  if (image_.size() != size || image_.bytesPerLine() != stride * qsizetype{sizeof(QRgb)}) {
    image_ = QImage();
    pixels_.assign(static_cast<std::size_t>(stride * size.height()), 0);
    image_ = QImage(reinterpret_cast<uchar*>(pixels_.data()), size.width(), size.height(),
                    stride * qsizetype{sizeof(QRgb)}, QImage::Format_RGB32);
  }
  const std::vector<PixelRect> changed = raster_.Draw(
      {pixels_.data(), size.width(), size.height(), stride}, drawing_.LinesBeforeHeld(),
      drawing_.Held(), double{ScaleWidth()}, double{ScaleHeight()});
  // Runs of tiles row by row: the banded form a region is made of.
  std::vector<QRect> rects;
  rects.reserve(changed.size());
  for (const PixelRect& r : changed) rects.emplace_back(r.left, r.top, r.width, r.height);
  QRegion region;
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

void ScopeCanvas::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // The surface's own pixels, which at a scale other than 1 are finer than the widget's.
  const QTransform toDevice = painter.deviceTransform();
  const QRect at = DeviceInner(toDevice);
  const bool copy = copyChangedPixels_ && event->region() == frameUpdate_;
  updatePending_ = copyChangedPixels_ = false;
  if (stale_ || image_.size() != at.size()) {
    // Asked to paint (an expose, a grab, another scale) before the frame timer brought the
    // image up to date.
    const QRegion rest =
        ToLogical(Rasterise(at.size()).translated(at.topLeft()), toDevice) - event->region();
    if (!rest.isEmpty()) update(rest);
  } else if (copy && CopyChangedPixels(painter, toDevice, at)) {
    return;  // inside the tiles of the image: the frame is not touched
  }
  painter.setWorldTransform(toDevice.inverted());  // from here on in device pixels
  if (!image_.isNull())
    for (const QRect& target : event->region()) {
      const QRect pixels = toDevice.mapRect(QRectF(target)).toAlignedRect() & at;
      if (!pixels.isEmpty())
        painter.drawImage(pixels.topLeft(), image_, pixels.translated(-at.topLeft()));
    }
  // At a scale other than 1 the frame's line may reach half a widget pixel into the image:
  // redraw it whenever the update comes that close, and after the image, so that it is always
  // whole. At 1 the two never share a pixel.
  const int reach = painter.device()->devicePixelRatio() == 1.0 ? 0 : 1;
  if (!contentsRect().adjusted(reach, reach, -reach, -reach).contains(event->rect())) {
    painter.resetTransform();
    drawFrame(&painter);
  }
}

bool ScopeCanvas::CopyChangedPixels(QPainter& painter, const QTransform& toDevice,
                                    const QRect& at) {
  // The window's surface holds the last frame painted; only the pixels the raster erased or
  // lit since differ from it. At a scale other than 1, or on a surface of another kind, the
  // changed tiles are copied whole.
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image || image_.isNull() ||
      toDevice.type() > QTransform::TxTranslate)
    return false;
  auto* surface = static_cast<QImage*>(device);
  if ((surface->format() != QImage::Format_RGB32 &&
       surface->format() != QImage::Format_ARGB32_Premultiplied) ||
      surface->devicePixelRatio() != 1.0 || !surface->rect().contains(at))
    return false;
  const qsizetype stride = surface->bytesPerLine() / qsizetype{sizeof(QRgb)};
  if (stride != image_.bytesPerLine() / qsizetype{sizeof(QRgb)}) {
    surfaceStride_ = stride;  // the next image is laid out as the surface is
    return false;
  }
  // The raster notes each pixel as its offset in the image, which is its offset from the
  // box's corner in the surface too.
  QRgb* to = reinterpret_cast<QRgb*>(surface->bits()) + at.y() * stride + at.x();
  const std::uint32_t* from = pixels_.data();
  auto copy = [&](const std::uint32_t* offsets, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) to[offsets[k]] = from[offsets[k]];
  };
  copy(raster_.ErasedPixels(), raster_.ErasedCount());
  copy(raster_.LitPixels(), raster_.LitCount());
  return true;
}

void ScopeCanvas::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  stale_ = true;  // the image is sized anew at the next paint
  emit Resized();
}

}  // namespace corvane
