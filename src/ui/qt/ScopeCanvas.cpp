#include "ui/qt/ScopeCanvas.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "player/Failure.h"

namespace corvane {

namespace {

int FrameIntervalMs() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double hz = screen != nullptr ? screen->refreshRate() : 0.0;
  return hz >= 24.0 ? std::max(1, static_cast<int>(1000.0 / hz)) : 16;
}

}  // namespace

ScopeCanvas::ScopeCanvas(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setAutoFillBackground(false);
  // The image covers the whole inner area, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  lines_.reserve(4096);
  // Blocks can arrive faster than a screen refreshes; repaint once per frame at most, and at
  // once when the last frame is older than that, which saves the loop a wake-up per frame.
  frameTimer_.setSingleShot(true);
  frameTimer_.setTimerType(Qt::PreciseTimer);
  connect(&frameTimer_, &QTimer::timeout, this, [this] {
    if (!stale_) return;
    lastFrame_.start();
    const QRegion changed = Rasterise();
    if (!changed.isEmpty()) update(changed.translated(contentsRect().topLeft()));
  });
}

void ScopeCanvas::Clear() {
  lines_.clear();
  ScheduleRepaint();
}

void ScopeCanvas::AddLine(float x1, float y1, float x2, float y2, Colour colour) {
  lines_.push_back({x1, y1, x2, y2, colour});
  ScheduleRepaint();
}

void ScopeCanvas::SetScale(float width, float height) {
  if (!std::isfinite(width) || !std::isfinite(height) || width == 0.0f || height == 0.0f)
    throw Failure(FailureKind::InvalidOperation);
  userScale_ = true;
  scaleWidth_ = width;
  scaleHeight_ = height;
  ScheduleRepaint();
}

float ScopeCanvas::ScaleWidth() const {
  return userScale_ ? scaleWidth_ : static_cast<float>(contentsRect().width() * kTwipsPerPixel);
}

float ScopeCanvas::ScaleHeight() const {
  return userScale_ ? scaleHeight_ : static_cast<float>(contentsRect().height() * kTwipsPerPixel);
}

void ScopeCanvas::ScheduleRepaint() {
  stale_ = true;
  if (frameTimer_.isActive()) return;
  static const qint64 kFrameMs = FrameIntervalMs();
  const qint64 since = lastFrame_.isValid() ? lastFrame_.elapsed() : kFrameMs;
  frameTimer_.start(static_cast<int>(std::max<qint64>(0, kFrameMs - since)));
}

QRegion ScopeCanvas::Rasterise() {
  stale_ = false;
  const QSize size = contentsRect().size();
  if (size.isEmpty()) {
    image_ = QImage();
    raster_.Forget();
    return {};
  }
  if (image_.size() != size) image_ = QImage(size, QImage::Format_RGB32);
  const std::vector<PixelRect> changed =
      raster_.Draw({reinterpret_cast<std::uint32_t*>(image_.bits()), size.width(), size.height(),
                    image_.bytesPerLine() / qsizetype{sizeof(QRgb)}},
                   lines_, double{ScaleWidth()}, double{ScaleHeight()});
  // Runs of tiles row by row: the banded form a region is made of.
  std::vector<QRect> rects;
  rects.reserve(changed.size());
  for (const PixelRect& r : changed) rects.emplace_back(r.left, r.top, r.width, r.height);
  QRegion region;
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

void ScopeCanvas::paintEvent(QPaintEvent* event) {
  const QRect inner = contentsRect();
  if (stale_ || image_.size() != inner.size()) {
    // Asked to paint (an expose, a grab) before the frame timer brought the image up to date.
    const QRegion rest = QRegion(Rasterise().translated(inner.topLeft())) - event->region();
    if (!rest.isEmpty()) update(rest);
  }
  QPainter painter(this);
  if (!image_.isNull())
    for (const QRect& target : event->region() & inner)
      painter.drawImage(target, image_, target.translated(-inner.topLeft()));
  if (!inner.contains(event->rect())) drawFrame(&painter);
}

void ScopeCanvas::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  stale_ = true;  // the image is sized anew at the next paint
  emit Resized();
}

}  // namespace corvane
