#pragma once
// Picture1 on Windows: a black box with a sunken edge that draws lines on a user scale. What is
// drawn since the last clear is kept as a list of lines in user units, so that a resize or an
// expose shows it at the new size; drawing only marks the box stale, and at most once per
// screen refresh the list is rasterised into a DIB section (ui/ScopeRaster.h) and only the
// tiles that changed are invalidated and copied to the screen. The scope's frames reach it held
// (LineDrawing::WhenShown) and become lines only when a frame is shown; while the window is
// minimised or hidden no frame is made, and the paint that restoring brings draws the last
// block.

#include <windows.h>

#include <chrono>
#include <functional>
#include <vector>

#include "ui/ScopeRaster.h"
#include "ui/Toolkit.h"

namespace corvane::win32 {

class ScopeCanvas {
 public:
  /// Creates the box as a child of `parent`, at `bounds` (pixels of the parent's client area).
  ScopeCanvas(HWND parent, int id, const RECT& bounds);
  ~ScopeCanvas();
  ScopeCanvas(const ScopeCanvas&) = delete;
  ScopeCanvas& operator=(const ScopeCanvas&) = delete;

  HWND Handle() const { return hwnd_; }

  /// Forgets every line; the box shows its background alone.
  void Clear();
  void AddLine(float x1, float y1, float x2, float y2, Colour colour);
  /// From now on x runs 0..width over the inner area and y 0..height; 0 or a non-finite value
  /// has no mapping and is refused with Failure(InvalidOperation).
  void SetScale(float width, float height);
  /// Without a scale of its own the box measures itself in twips, at `dpi` dots per inch.
  void SetDpi(unsigned dpi) { dpi_ = dpi; }

  /// The box's Resize notification.
  std::function<void()> resized;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void ScheduleFrame();
  /// Whether what the box shows can be seen: visible, its window not minimised.
  bool Showing() const;
  void Frame();
  /// The steady frame timer's tick: a frame when there is something new to show, else the
  /// timer stops.
  void Tick();
  void StartTicking();
  /// Brings the image up to the list and invalidates what changed.
  void Rasterise();
  void Paint();
  double ScaleWidth() const;
  double ScaleHeight() const;

  HWND hwnd_ = nullptr;
  unsigned dpi_ = 96;
  ScopeDrawing drawing_;

  HDC memory_ = nullptr;  // holds the DIB section
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ firstBitmap_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  int width_ = 0, height_ = 0;  // of the DIB section
  ScopeRaster raster_;

  bool stale_ = true;          // the list, the mapping or the size changed since the last frame
  bool framePending_ = false;  // a posted message will bring the next frame
  bool ticking_ = false;       // the steady frame timer runs
  int idleTicks_ = 0;          // its ticks in a row that found nothing new
  std::chrono::steady_clock::time_point lastFrame_{};
  std::chrono::milliseconds frameInterval_{16};
};

}  // namespace corvane::win32
