#include "ui/qt/ScopeCanvas.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "player/Failure.h"

namespace corvane {

namespace {

constexpr int kTile = 32;  // pixels on a side of the squares in which changes are copied

QRgb ToQRgb(Colour colour) {  // 0x00BBGGRR: red in the low byte
  return qRgb(static_cast<int>(colour & 0xFFu), static_cast<int>((colour >> 8) & 0xFFu),
              static_cast<int>((colour >> 16) & 0xFFu));
}

int FrameIntervalMs() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double hz = screen != nullptr ? screen->refreshRate() : 0.0;
  return hz >= 24.0 ? std::max(1, static_cast<int>(1000.0 / hz)) : 16;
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
void Plot(QRgb* pixels, qsizetype stride, int x1, int y1, int x2, int y2, QRgb colour) {
  const int dx = std::abs(x2 - x1), stepX = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), stepY = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    pixels[y1 * stride + x1] = colour;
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
    shown_.clear();
    return {};
  }
  const bool resized = image_.size() != size;
  const int columns = (size.width() + kTile - 1) / kTile;
  const int rows = (size.height() + kTile - 1) / kTile;
  if (resized) {
    image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(Qt::black);
    shown_.clear();
    shownTiles_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
  }
  auto* pixels = reinterpret_cast<QRgb*>(image_.bits());
  const qsizetype stride = image_.bytesPerLine() / qsizetype{sizeof(QRgb)};

  // What the image shows goes, and the tiles it lit will need copying whatever comes next.
  for (const PixelLine& line : shown_)
    Plot(pixels, stride, line.x1, line.y1, line.x2, line.y2, qRgb(0, 0, 0));
  shown_.clear();
  shownTiles_.swap(erasedTiles_);
  shownTiles_.assign(erasedTiles_.size(), 0);

  const double width = size.width(), height = size.height();
  const double sx = width / double{ScaleWidth()}, sy = height / double{ScaleHeight()};
  // Values here lie in [0, size] up to a rounding, so truncating is flooring.
  auto toPixel = [](double value, int size) {
    return std::clamp(static_cast<int>(value), 0, size - 1);
  };
  auto inside = [&](double x, double y) { return x >= 0 && x <= width && y >= 0 && y <= height; };
  for (const Line& line : lines_) {
    double x1 = line.x1 * sx, y1 = line.y1 * sy, x2 = line.x2 * sx, y2 = line.y2 * sy;
    if (!inside(x1, y1) || !inside(x2, y2)) {  // rare on a scope: a line that leaves the box
      if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        continue;
      if (!ClipToBox(x1, y1, x2, y2, width, height)) continue;
    }
    const PixelLine at{toPixel(x1, size.width()), toPixel(y1, size.height()),
                       toPixel(x2, size.width()), toPixel(y2, size.height())};
    Plot(pixels, stride, at.x1, at.y1, at.x2, at.y2, ToQRgb(line.colour));
    shown_.push_back(at);
    for (int row = std::min(at.y1, at.y2) / kTile; row <= std::max(at.y1, at.y2) / kTile; ++row)
      for (int column = std::min(at.x1, at.x2) / kTile; column <= std::max(at.x1, at.x2) / kTile;
           ++column)
        shownTiles_[static_cast<std::size_t>(row * columns + column)] = 1;
  }
  if (resized) return QRegion(image_.rect());

  // Each row of tiles gives one rectangle per run of changed tiles, which is the banded form
  // a region is made of.
  std::vector<QRect> rects;
  for (int row = 0; row < rows; ++row) {
    const std::size_t first = static_cast<std::size_t>(row * columns);
    for (int column = 0; column < columns;) {
      auto changed = [&](int c) {
        return (erasedTiles_[first + static_cast<std::size_t>(c)] |
                shownTiles_[first + static_cast<std::size_t>(c)]) != 0;
      };
      if (!changed(column)) {
        ++column;
        continue;
      }
      const int start = column;
      while (column < columns && changed(column)) ++column;
      rects.emplace_back(start * kTile, row * kTile, (column - start) * kTile, kTile);
    }
  }
  QRegion changed;
  changed.setRects(rects.data(), static_cast<int>(rects.size()));
  return changed & image_.rect();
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
