#include "ui/qt/ScopeCanvas.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "player/Failure.h"

namespace corvane {

namespace {

constexpr float kTwipsPerPixel = 15.0f;

QColor ToQColor(Colour colour) {  // 0x00BBGGRR: red in the low byte
  return QColor(static_cast<int>(colour & 0xFFu), static_cast<int>((colour >> 8) & 0xFFu),
                static_cast<int>((colour >> 16) & 0xFFu));
}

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
  // The whole inner area is painted every time, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  lines_.reserve(4096);
  // Blocks arrive faster than a screen refreshes; repaint once per frame at most.
  frameTimer_.setSingleShot(true);
  frameTimer_.setInterval(FrameIntervalMs());
  connect(&frameTimer_, &QTimer::timeout, this, [this] { update(); });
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
  return userScale_ ? scaleWidth_ : static_cast<float>(contentsRect().width()) * kTwipsPerPixel;
}

float ScopeCanvas::ScaleHeight() const {
  return userScale_ ? scaleHeight_ : static_cast<float>(contentsRect().height()) * kTwipsPerPixel;
}

void ScopeCanvas::ScheduleRepaint() {
  if (!frameTimer_.isActive()) frameTimer_.start();
}

void ScopeCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect inner = contentsRect();
  painter.fillRect(inner, Qt::black);
  if (!lines_.empty() && inner.width() > 0 && inner.height() > 0) {
    painter.setClipRect(inner);
    const double sx = inner.width() / double{ScaleWidth()};
    const double sy = inner.height() / double{ScaleHeight()};
    const QPointF origin = inner.topLeft();
    // Lines go out in the order they were drawn (a later one covers an earlier one), batched
    // while the colour stays the same.
    std::vector<QLineF> batch;
    batch.reserve(lines_.size());
    Colour batchColour = lines_.front().colour;
    auto flush = [&] {
      if (batch.empty()) return;
      painter.setPen(QPen(ToQColor(batchColour), 0));
      painter.drawLines(batch.data(), static_cast<int>(batch.size()));
      batch.clear();
    };
    for (const Line& line : lines_) {
      if (line.colour != batchColour) {
        flush();
        batchColour = line.colour;
      }
      batch.emplace_back(origin + QPointF(line.x1 * sx, line.y1 * sy),
                         origin + QPointF(line.x2 * sx, line.y2 * sy));
    }
    flush();
  }
  drawFrame(&painter);
}

void ScopeCanvas::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  emit Resized();
}

}  // namespace corvane
