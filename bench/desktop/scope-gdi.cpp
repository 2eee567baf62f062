// The scope's picture alone, for measuring what wine itself costs: a window with a black
// 455 x 303 box where two traces of 512 points (green and red) are drawn anew for each block of
// 512 frames at 44.1 kHz (every 11.6 ms), as the program draws them: the lines rasterised into a
// DIB section, the box invalidated, the bits copied with BitBlt in WM_PAINT, at most once per
// screen refresh from a steady timer. No sound, no controls: a thread posts one message a block.
//
//   x86_64-w64-mingw32-g++-posix -O2 -std=c++20 -static -mwindows -municode scope-gdi.cpp -o
//   scope-gdi.exe
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

namespace {

constexpr int kWidth = 455, kHeight = 303, kPoints = 512;
constexpr UINT kBlockMessage = WM_APP + 1;
constexpr UINT_PTR kFrameTimer = 1;

HWND box = nullptr;
HDC memory = nullptr;
std::uint32_t* bits = nullptr;
bool stale = false, ticking = false;
long long block = 0;
std::atomic<bool> running{true};

void Column(int x, int y0, int y1, std::uint32_t colour) {
  if (y0 > y1) std::swap(y0, y1);
  for (int y = std::max(0, y0); y <= std::min(kHeight - 1, y1); ++y) bits[y * kWidth + x] = colour;
}

void Draw() {
  std::fill(bits, bits + kWidth * kHeight, 0u);
  const int half = kHeight / 2;
  for (int trace = 0; trace < 2; ++trace) {
    const double hz = trace == 0 ? 220.0 : 330.0;
    const std::uint32_t colour = trace == 0 ? 0x00ff00u : 0xff0000u;
    int previous = 0;
    for (int k = 0; k < kPoints; ++k) {
      const double t = static_cast<double>(block * kPoints + k) / 44100.0;
      const int y =
          half - static_cast<int>(std::lround((half - 2) * std::sin(6.283185307 * hz * t)));
      const int x = k * (kWidth - 1) / (kPoints - 1);
      Column(x, k == 0 ? y : previous, y, colour);
      previous = y;
    }
  }
  ::InvalidateRect(box, nullptr, FALSE);
}

LRESULT CALLBACK BoxProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(hwnd, &paint);
      const RECT& r = paint.rcPaint;
      ::BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, r.left, r.top,
               SRCCOPY);
      ::EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case kBlockMessage:
      ++block;
      stale = true;
      if (!ticking) {
        ticking = ::SetTimer(hwnd, kFrameTimer, 16, nullptr) != 0;
        Draw();
        stale = false;
      }
      return 0;
    case WM_TIMER:
      if (stale && !::IsIconic(::GetAncestor(hwnd, GA_ROOT))) {
        Draw();
        stale = false;
      } else {
        ::KillTimer(hwnd, kFrameTimer);
        ticking = false;
      }
      return 0;
    default:
      return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK MainProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = MainProcedure;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"ScopeGdiMain";
  ::RegisterClassExW(&wc);
  wc.lpfnWndProc = BoxProcedure;
  wc.hbrBackground = nullptr;
  wc.lpszClassName = L"ScopeGdiBox";
  ::RegisterClassExW(&wc);

  HWND main =
      ::CreateWindowExW(0, L"ScopeGdiMain", L"Scope GDI", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, 704, 391, nullptr, nullptr, instance, nullptr);
  box = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"ScopeGdiBox", L"", WS_CHILD | WS_VISIBLE, 8, 40,
                          kWidth + 4, kHeight + 4, main, nullptr, instance, nullptr);
  memory = ::CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  ::SelectObject(memory, ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
  bits = static_cast<std::uint32_t*>(pixels);
  ::ShowWindow(main, show);

  // The blocks' clock: one message a block, as the sound device's notifications bring them.
  std::thread clock([] {
    const auto period = std::chrono::microseconds(1000000LL * kPoints / 44100);
    auto next = std::chrono::steady_clock::now();
    while (running) {
      next += period;
      std::this_thread::sleep_until(next);
      ::PostMessageW(box, kBlockMessage, 0, 0);
    }
  });
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  running = false;
  clock.join();
  return 0;
}
