// The scope canvas rasterises its lines itself and, from one frame to the next, erases only the
// pixels it lit: whatever came before, the picture must be what a fresh canvas draws for the
// same lines, each line solid and in its colour, a later line covering an earlier one.

#include <gtest/gtest.h>

#include <QImage>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "QtSupport.h"
#include "ui/qt/ScopeCanvas.h"

namespace corvane {
namespace {

using testing::PumpUntil;

constexpr Colour kGreen = 0x0000FF00u, kRed = 0x000000FFu;

QRgb Rgb(Colour colour) { return colour == kRed ? qRgb(255, 0, 0) : qRgb(0, 255, 0); }

// A shown canvas of `inner` pixels inside its one-pixel frame, on the scope's scale.
struct Canvas {
  ScopeCanvas widget{nullptr};
  explicit Canvas(QSize inner = {300, 200}) {
    widget.resize(inner + QSize(2, 2));
    widget.SetScale(512, 131072);
    widget.show();
  }
  void Draw(const std::vector<ScopeCanvas::Line>& lines) {
    widget.Clear();
    for (const auto& l : lines) widget.AddLine(l.x1, l.y1, l.x2, l.y2, l.colour);
  }
  QImage Inner() { return widget.grab().toImage().copy(widget.contentsRect()); }
  /// What has reached the screen through the partial repaints, not a fresh paint.
  QImage OnScreen() {
    const QRect inner = widget.contentsRect();
    return widget.screen()
        ->grabWindow(widget.winId(), inner.x(), inner.y(), inner.width(), inner.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
};

bool AllBlack(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(0, 0, 0)) return false;
  return true;
}

std::vector<ScopeCanvas::Line> RandomBlock(std::mt19937& random) {
  std::uniform_real_distribution<float> x(-20, 530), y(-5000, 136000);
  std::vector<ScopeCanvas::Line> lines;
  for (int i = 0; i < 512; ++i)
    lines.push_back({x(random), y(random), x(random), y(random), i % 2 == 0 ? kGreen : kRed});
  const float inf = std::numeric_limits<float>::infinity();
  lines.push_back({-1e30f, 65536, 1e30f, 65536, kRed});   // far outside, crossing the box
  lines.push_back({std::nanf(""), 0, 100, 100, kGreen});  // nothing to draw
  lines.push_back({0, inf, 100, 100, kGreen});
  return lines;
}

TEST(ScopeCanvas, EachFrameShowsWhatAFreshCanvasDrawsForTheSameLines) {
  std::mt19937 random(7);
  Canvas canvas;
  for (int block = 0; block < 6; ++block) {
    const auto lines = RandomBlock(random);
    canvas.Draw(lines);
    if (block == 2) canvas.widget.resize(QSize(402, 152));  // a resize between two blocks
    if (block == 4) canvas.widget.SetScale(600, 140000);    // and a new scale

    Canvas fresh(canvas.widget.contentsRect().size());
    fresh.widget.SetScale(canvas.widget.ScaleWidth(), canvas.widget.ScaleHeight());
    fresh.Draw(lines);
    const QImage expected = fresh.Inner();
    // The frame timer erases the last frame's pixels and draws these, soon.
    EXPECT_TRUE(PumpUntil([&] { return canvas.OnScreen() == expected; })) << "block " << block;
    EXPECT_EQ(canvas.Inner(), expected) << "block " << block;
  }
  canvas.widget.Clear();
  EXPECT_TRUE(PumpUntil([&] { return AllBlack(canvas.OnScreen()); }));
  EXPECT_TRUE(AllBlack(canvas.Inner()));
}

// The lit pixels of one colour: an 8-connected path with one pixel per step along its longer
// side, which is what a solid one-pixel line is.
void ExpectSolidLine(const QImage& image, QRgb colour, const char* what) {
  std::vector<QPoint> lit;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == colour) lit.push_back({x, y});
  ASSERT_FALSE(lit.empty()) << what;
  QRect bounds(lit.front(), lit.front());
  for (const QPoint& p : lit) bounds |= QRect(p, p);
  EXPECT_EQ(static_cast<int>(lit.size()), std::max(bounds.width(), bounds.height())) << what;
  std::vector<bool> reached(lit.size(), false);
  std::vector<std::size_t> todo{0};
  reached[0] = true;
  while (!todo.empty()) {
    const QPoint p = lit[todo.back()];
    todo.pop_back();
    for (std::size_t i = 0; i < lit.size(); ++i)
      if (!reached[i] && std::abs(lit[i].x() - p.x()) <= 1 && std::abs(lit[i].y() - p.y()) <= 1) {
        reached[i] = true;
        todo.push_back(i);
      }
  }
  EXPECT_EQ(std::count(reached.begin(), reached.end(), true), static_cast<long>(lit.size()))
      << what << ": a gap in the line";
}

TEST(ScopeCanvas, ALineIsSolidFromEndToEndInItsColour) {
  const struct {
    const char* what;
    ScopeCanvas::Line line;
  } cases[] = {
      {"level", {10, 30000, 500, 30000, kRed}},
      {"upright", {256, 0, 256, 131072, kGreen}},
      {"steep, drawn upward", {300, 120000, 310, 1000, kRed}},
      {"shallow, drawn leftward", {500, 70000, 3, 60000, kGreen}},
      {"a point", {100, 65536, 100, 65536, kRed}},
      {"partly outside", {-300, -50000, 600, 200000, kGreen}},
  };
  for (const auto& c : cases) {
    Canvas canvas;
    canvas.Draw({c.line});
    ExpectSolidLine(canvas.Inner(), Rgb(c.line.colour), c.what);
  }
}

TEST(ScopeCanvas, ALaterLineCoversAnEarlierOneWhereTheyCross) {
  Canvas canvas;
  const QPoint crossing(150, 100);  // where x 256 meets y 65536 on a 300 x 200 image
  canvas.Draw({{256, 0, 256, 131072, kGreen}, {0, 65536, 512, 65536, kRed}});
  EXPECT_EQ(canvas.Inner().pixel(crossing), qRgb(255, 0, 0));
  canvas.Draw({{0, 65536, 512, 65536, kRed}, {256, 0, 256, 131072, kGreen}});
  EXPECT_EQ(canvas.Inner().pixel(crossing), qRgb(0, 255, 0));
}

TEST(ScopeCanvas, LinesWhollyOutsideTheBoxOrNotFiniteDrawNothing) {
  Canvas canvas;
  const float nan = std::nanf("");
  canvas.Draw({{-10, 0, -1, 131072, kRed},
               {0, -5, 512, -1, kRed},
               {513, 0, 9000, 1e9f, kRed},
               {nan, nan, 10, 10, kRed}});
  EXPECT_TRUE(AllBlack(canvas.Inner()));
}

// A surface of `scale` device pixels to a widget pixel, as QT_SCALE_FACTOR gives, all blue
// until painted.
QImage Surface(const QWidget& widget, qreal scale) {
  QImage surface(static_cast<int>(std::ceil(widget.width() * scale)),
                 static_cast<int>(std::ceil(widget.height() * scale)), QImage::Format_RGB32);
  surface.setDevicePixelRatio(scale);
  surface.fill(qRgb(0, 0, 255));
  return surface;
}

TEST(ScopeCanvas, AtScalesAboveOneTheTraceIsOneDevicePixelWideAndTheFrameStaysWhole) {
  for (const qreal scale : {2.0, 1.5, 1.25}) {
    SCOPED_TRACE(scale);
    Canvas canvas;
    canvas.Draw({{0, 65536, 512, 65536, kRed}, {0, 0, 512, 131072, kGreen}});
    QImage surface = Surface(canvas.widget, scale);
    canvas.widget.render(&surface, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect inner =
        QRectF(QPointF(canvas.widget.contentsRect().topLeft()) * scale, QSizeF(300, 200) * scale)
            .toAlignedRect();
    const QImage box = surface.copy(inner);

    // Every pixel inside the frame painted; the level line one row of device pixels, across.
    int rows = 0;
    for (int y = 0; y < box.height(); ++y) {
      int lit = 0;
      for (int x = 0; x < box.width(); ++x) {
        ASSERT_NE(box.pixel(x, y), qRgb(0, 0, 255)) << "unpainted at " << x << "," << y;
        lit += box.pixel(x, y) == qRgb(255, 0, 0);
      }
      if (lit == 0) continue;
      ++rows;
      EXPECT_GE(lit, box.width() - 3) << "row " << y;
    }
    EXPECT_EQ(rows, 1);
    // The diagonal: one device pixel a step, a step for every device pixel down the box.
    ExpectSolidLine(box, qRgb(0, 255, 0), "diagonal");
    int diagonalRows = 0;
    for (int y = 0; y < box.height(); ++y)
      for (int x = 0; x < box.width(); ++x)
        if (box.pixel(x, y) == qRgb(0, 255, 0)) {
          ++diagonalRows;
          break;
        }
    EXPECT_GE(diagonalRows, box.height() - 2);

    // The next frame repaints a band along the right edge, where a trace crossing the box
    // ends; the frame's right line stays the same from top to bottom.
    canvas.Draw({{0, 30000, 512, 30000, kRed}});
    const QRect band(canvas.widget.contentsRect().right() - 20, 40, 21, 100);
    canvas.widget.render(&surface, band.topLeft(), QRegion(band), QWidget::DrawChildren);
    const int right = surface.width() - 1;
    const QRgb edge = surface.pixel(right, surface.height() / 2);
    EXPECT_NE(edge, qRgb(0, 0, 0));
    EXPECT_NE(edge, qRgb(255, 0, 0));
    for (int y = inner.top(); y < inner.bottom(); ++y)
      ASSERT_EQ(surface.pixel(right, y), edge) << "the frame's right line is broken at " << y;
  }
}

}  // namespace
}  // namespace corvane
