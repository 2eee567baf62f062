#pragma once
// Picture1: a black box that draws lines on a user scale. What is drawn since the last clear is
// kept as a list of lines in user units, so that a resize or an expose shows it at the new size;
// drawing only marks the box dirty, and a repaint follows at most once per display frame.
//
// The lines are rasterised straight into an image of the box, in their order, one pixel wide.
// The next frame erases exactly the pixels the previous one lit and repaints only the tiles the
// two frames touch: a scope redraws 2048 short segments 60 times a second, and building a pen
// per segment and filling and showing the whole box each time cost more than all the rest of
// the program while it plays.

#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "ui/Toolkit.h"

namespace corvane {

class ScopeCanvas : public QFrame {
  Q_OBJECT

 public:
  struct Line {
    float x1, y1, x2, y2;
    Colour colour;
  };

  explicit ScopeCanvas(QWidget* parent);

  /// Forgets every line; the box shows its background alone.
  void Clear();
  void AddLine(float x1, float y1, float x2, float y2, Colour colour);
  /// From now on x runs 0..width over the inner area and y 0..height; 0 or a non-finite value
  /// has no mapping and is refused with Failure(InvalidOperation).
  void SetScale(float width, float height);

  const std::vector<Line>& Lines() const { return lines_; }
  float ScaleWidth() const;
  float ScaleHeight() const;

 signals:
  /// The box's Resize notification.
  void Resized();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  /// A line in pixels of the image, both ends inside it.
  struct PixelLine {
    int x1, y1, x2, y2;
  };

  void ScheduleRepaint();
  /// Brings the image up to the list: erases what it shows, draws the list; returns the
  /// region of the image that changed, in tiles.
  QRegion Rasterise();

  std::vector<Line> lines_;
  // Until a scale is set the box measures itself in twips, as a new picture box does.
  bool userScale_ = false;
  float scaleWidth_ = 0, scaleHeight_ = 0;
  QTimer frameTimer_;
  QElapsedTimer lastFrame_;  // since the last rasterising

  QImage image_;                  // the inner area, as last rasterised
  std::vector<PixelLine> shown_;  // what the image shows, to erase it
  // Squares of the image that `shown_` touches, 1 each, row by row: a scope's traces cross a
  // small part of the box, and only the squares the last and the next frame touch need copying
  // to the screen.
  std::vector<std::uint8_t> shownTiles_;
  std::vector<std::uint8_t> erasedTiles_;  // the same for the frame before, kept to reuse
  bool stale_ = false;  // the list or the mapping changed since the last rasterising
};

}  // namespace corvane
