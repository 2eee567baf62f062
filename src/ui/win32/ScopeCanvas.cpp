#include "ui/win32/ScopeCanvas.h"

#include <algorithm>
#include <cmath>

#include "player/Failure.h"
#include "scope/Scope.h"
#include "ui/Form.h"
#include "ui/win32/WindowObject.h"

namespace corvane::win32 {

namespace {

constexpr wchar_t kClassName[] = L"CorvanePicture";
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFrameMessage = WM_APP + 1;  // a frame that is due at once
constexpr int kIdleTicks = 4;               // ticks with nothing new before the timer stops

void RegisterClassOnce(WNDPROC procedure) {
  static const ATOM atom = [procedure] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.lpszClassName = kClassName;
    return ::RegisterClassExW(&wc);
  }();
  if (atom == 0) throw Failure(FailureKind::Toolkit);
}

std::chrono::milliseconds RefreshInterval(HWND hwnd) {
  HDC dc = ::GetDC(hwnd);
  const int hz = dc != nullptr ? ::GetDeviceCaps(dc, VREFRESH) : 0;
  if (dc != nullptr) ::ReleaseDC(hwnd, dc);
  return std::chrono::milliseconds(form::ScopeFrameIntervalMs(hz));
}

}  // namespace

ScopeCanvas::ScopeCanvas(HWND parent, int id, const RECT& bounds) {
  RegisterClassOnce(&Procedure);
  hwnd_ = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS,
      bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), this);
  if (hwnd_ == nullptr) throw Failure(FailureKind::Toolkit);
  frameInterval_ = RefreshInterval(hwnd_);
}

ScopeCanvas::~ScopeCanvas() {
  if (memory_ != nullptr) {
    ::SelectObject(memory_, firstBitmap_);
    ::DeleteDC(memory_);
  }
  if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
  // The box may outlive its object (its parent is destroyed later): it no longer reaches it.
  if (hwnd_ != nullptr && ::IsWindow(hwnd_)) ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
}

void ScopeCanvas::Clear() {
  drawing_.Clear();
  ScheduleFrame();
}

void ScopeCanvas::AddLine(float x1, float y1, float x2, float y2, Colour colour) {
  drawing_.AddLine(x1, y1, x2, y2, colour);
  ScheduleFrame();
}

void ScopeCanvas::SetScale(float width, float height) {
  drawing_.SetScale(width, height);
  ScheduleFrame();
}

double ScopeCanvas::ScaleWidth() const {
  RECT inner{};
  ::GetClientRect(hwnd_, &inner);
  return drawing_.ScaleWidth(static_cast<double>(inner.right) * 1440.0 / dpi_);
}

double ScopeCanvas::ScaleHeight() const {
  RECT inner{};
  ::GetClientRect(hwnd_, &inner);
  return drawing_.ScaleHeight(static_cast<double>(inner.bottom) * 1440.0 / dpi_);
}

bool ScopeCanvas::Showing() const {
  return ::IsWindowVisible(hwnd_) && !::IsIconic(::GetAncestor(hwnd_, GA_ROOT));
}

void ScopeCanvas::ScheduleFrame() {
  stale_ = true;
  // Minimised or hidden, the paint that shows the box again draws what it holds then.
  if (framePending_ || ticking_ || !Showing()) return;
  // Blocks can arrive faster than a screen refreshes: a frame at most once per refresh, and at
  // once (after the message being handled) when the last one is older than that. While blocks
  // keep coming a steady timer brings the frames: under wine, setting and killing a timer each
  // frame is two round trips to the server.
  const auto since = std::chrono::steady_clock::now() - lastFrame_;
  if (since >= frameInterval_) {
    framePending_ = true;
    ::PostMessageW(hwnd_, kFrameMessage, 0, 0);
  } else {
    StartTicking();
  }
}

void ScopeCanvas::StartTicking() {
  ticking_ =
      ::SetTimer(hwnd_, kFrameTimer, static_cast<UINT>(frameInterval_.count()), nullptr) != 0;
}

void ScopeCanvas::Frame() {
  framePending_ = false;
  if (!stale_ || !Showing()) return;
  lastFrame_ = std::chrono::steady_clock::now();
  Rasterise();
  if (!ticking_) StartTicking();
}

void ScopeCanvas::Tick() {
  // Out of sight, or a few ticks in a row with nothing new (paused, stopped), the timer stops
  // and the next block starts it again. Blocks come two to a wake-up, so a tick between two
  // wake-ups can find nothing new while the sound plays on.
  if (stale_ && Showing()) {
    idleTicks_ = 0;
    lastFrame_ = std::chrono::steady_clock::now();
    Rasterise();
    return;
  }
  if (++idleTicks_ < kIdleTicks && Showing()) return;
  ::KillTimer(hwnd_, kFrameTimer);
  ticking_ = false;
  idleTicks_ = 0;
}

void ScopeCanvas::Rasterise() {
  stale_ = false;
  RECT inner{};
  ::GetClientRect(hwnd_, &inner);
  const int width = inner.right, height = inner.bottom;
  if (width <= 0 || height <= 0) {
    raster_.Forget();
    return;
  }
  if (width != width_ || height != height_ || bits_ == nullptr) {
    if (memory_ == nullptr) {
      memory_ = ::CreateCompatibleDC(nullptr);
      if (memory_ == nullptr) return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 is the top, as the raster has it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return;  // out of memory: the box keeps what it showed
    HGDIOBJ previous = ::SelectObject(memory_, bitmap);
    if (bitmap_ == nullptr)
      firstBitmap_ = previous;
    else
      ::DeleteObject(bitmap_);
    bitmap_ = bitmap;
    bits_ = static_cast<std::uint32_t*>(bits);
    width_ = width;
    height_ = height;
    raster_.Forget();
  }
  ::GdiFlush();  // GDI may still be reading the bits for an earlier copy
  const std::vector<PixelRect> changed =
      raster_.Draw({bits_, width_, height_, width_}, drawing_.LinesBeforeHeld(), drawing_.Held(),
                   ScaleWidth(), ScaleHeight());
  if (changed.empty()) return;
  // One region for the whole frame: under wine every invalidation is a round trip to the
  // server, and a frame changes tens of tiles.
  std::vector<std::uint8_t> data(sizeof(RGNDATAHEADER) + changed.size() * sizeof(RECT));
  auto* region = reinterpret_cast<RGNDATA*>(data.data());
  region->rdh.dwSize = sizeof(RGNDATAHEADER);
  region->rdh.iType = RDH_RECTANGLES;
  region->rdh.nCount = static_cast<DWORD>(changed.size());
  region->rdh.nRgnSize = static_cast<DWORD>(changed.size() * sizeof(RECT));
  region->rdh.rcBound = {width_, height_, 0, 0};
  auto* rects = reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER));
  for (std::size_t k = 0; k < changed.size(); ++k) {
    const PixelRect& r = changed[k];
    rects[k] = {r.left, r.top, r.left + r.width, r.top + r.height};
    region->rdh.rcBound.left = std::min(region->rdh.rcBound.left, rects[k].left);
    region->rdh.rcBound.top = std::min(region->rdh.rcBound.top, rects[k].top);
    region->rdh.rcBound.right = std::max(region->rdh.rcBound.right, rects[k].right);
    region->rdh.rcBound.bottom = std::max(region->rdh.rcBound.bottom, rects[k].bottom);
  }
  HRGN update = ::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), region);
  if (update == nullptr) {  // no region to be had: the tiles one by one
    for (std::size_t k = 0; k < changed.size(); ++k) ::InvalidateRect(hwnd_, &rects[k], FALSE);
    return;
  }
  ::InvalidateRgn(hwnd_, update, FALSE);
  ::DeleteObject(update);
}

void ScopeCanvas::Paint() {
  // Asked to paint (an expose) before the frame brought the image up to date: the parts that
  // change join the region about to be painted.
  RECT inner{};
  ::GetClientRect(hwnd_, &inner);
  if (stale_ || inner.right != width_ || inner.bottom != height_) Rasterise();
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(hwnd_, &paint);
  if (dc == nullptr) return;
  const RECT& r = paint.rcPaint;
  if (bits_ != nullptr)
    ::BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory_, r.left, r.top,
             SRCCOPY);
  else
    ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::EndPaint(hwnd_, &paint);
}

LRESULT CALLBACK ScopeCanvas::Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* canvas = WindowObject(hwnd, msg, lParam, &ScopeCanvas::hwnd_);
  if (canvas == nullptr) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  return canvas->OnMessage(msg, wParam, lParam);
}

LRESULT ScopeCanvas::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the image covers the whole inner area
    case WM_TIMER:
      if (wParam != kFrameTimer) break;
      Tick();
      return 0;
    case kFrameMessage:
      Frame();
      return 0;
    case WM_SIZE:
      stale_ = true;  // the image is sized anew at the next paint, which the resize brings
      ::InvalidateRect(hwnd_, nullptr, FALSE);
      if (resized) resized();
      return 0;
    case WM_LBUTTONDOWN:
      ::SetFocus(hwnd_);  // the box takes the focus by a click as by Tab
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd_, msg, wParam, lParam);
}

}  // namespace corvane::win32
