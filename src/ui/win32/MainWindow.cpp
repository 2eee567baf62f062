#include "ui/win32/MainWindow.h"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <oleacc.h>
#include <shellapi.h>
#include <shlobj.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string_view>
#include <utility>

#include "audio/Playback.h"
#include "dsp/FilterControls.h"
#include "player/Failure.h"
#include "player/LoadedFile.h"
#include "scope/Scope.h"
#include "ui/FileSummary.h"
#include "ui/Layout.h"
#include "ui/SliderToolTips.h"
#include "ui/StopOrCancel.h"
#include "ui/VisibleText.h"
#include "ui/win32/Text.h"
#include "ui/win32/WindowObject.h"
#include "wave/DecodedOpen.h"
#include "wave/WaveLoader.h"

// Toolkit's window procedure is installed as the window's own with SetWindowLongPtrW, and the
// system calls it as a WNDPROC: the two must be one calling convention with arguments of the
// same sizes. On 64-bit Windows there is only one convention; 32-bit WNDPROCs are __stdcall.
#ifndef _WIN64
#error "The Win32 window needs 64-bit Windows: Toolkit's WindowProc is no __stdcall WNDPROC"
#endif
static_assert(sizeof(HWND) == sizeof(corvane::WindowHandle));
static_assert(sizeof(WPARAM) == sizeof(std::uintptr_t) && sizeof(LPARAM) == sizeof(std::intptr_t));
static_assert(sizeof(LRESULT) == sizeof(std::intptr_t) && sizeof(UINT) == sizeof(std::uint32_t));

namespace corvane::win32 {

namespace {

constexpr wchar_t kClassName[] = L"CorvaneMainWindow";

// Control identifiers; none is IDOK or IDCANCEL, which the dialog keys send: Enter and Escape
// click nothing, as no button is a default or cancel button.
enum : int {
  kIdApri = 101,
  kIdPlay,
  kIdPause,
  kIdStop,
  kIdSlCF,
  kIdSlPL,
  kIdSlPH,
  kIdPicture,
  kIdStatusBar,
  kIdText = 120,   // Text1 .. Text13
  kIdLabel = 140,  // Label1 .. Label13
  kShortcutOpen = 201,
  kShortcutQuit,
  kShortcutOpenDecoded,
  kShortcutCancel,
  // The context menu's items.
  kMenuUndo = 301,
  kMenuCut,
  kMenuCopy,
  kMenuPaste,
  kMenuDelete,
  kMenuSelectAll,
  kMenuReopenDecoded,
};

constexpr UINT kOpenPendingFile = WM_APP + 2;
constexpr UINT_PTR kHideSliderTip = 1;         // the timer that takes a slider's value tip away
constexpr UINT_PTR kSliderTipId = 0x534C4954;  // the tracking tool beside a slider's thumb
constexpr UINT kSliderTipMs = 1500;
constexpr int kStatusBarHeight = 375;  // twips
// A marked header box: amber, the colour of a caution, as the Linux window has it.
constexpr COLORREF kMarkedBoxColour = RGB(0xFF, 0xD6, 0x78);
constexpr int kInnerWidth = 10560, kInnerHeight = 5865;
constexpr int kPictureLeft = 3600, kPictureTop = 840;

// The trackbars' own procedure, which SliderProcedure passes every message on to.
WNDPROC trackbarProcedure = nullptr;

/// The DPI of the window's monitor as a per-monitor aware program sees it. GetDpiForWindow is
/// Windows 10's; before it the system's DPI is the one there is.
unsigned DpiOf(HWND hwnd) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow =
      reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
          ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow != nullptr) {
    const UINT dpi = getDpiForWindow(hwnd);
    if (dpi != 0) return dpi;
  }
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<unsigned>(dpi) : 96u;
}

/// The program file's icon, the first icon group of its resources (as Explorer picks it), at
/// the size the system wants for `metric`; none when the file has no icon.
HICON ProgramIcon(int widthMetric, int heightMetric) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  LPWSTR first = nullptr;
  ::EnumResourceNamesW(
      instance, MAKEINTRESOURCEW(14),  // RT_GROUP_ICON
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) -> BOOL {
        *reinterpret_cast<LPWSTR*>(found) = name;
        return FALSE;  // the first is the one
      },
      reinterpret_cast<LONG_PTR>(&first));
  if (first == nullptr) return nullptr;
  return static_cast<HICON>(::LoadImageW(instance, first, IMAGE_ICON,
                                         ::GetSystemMetrics(widthMetric),
                                         ::GetSystemMetrics(heightMetric), LR_DEFAULTCOLOR));
}

const char* const kRegistryKey = "Software\\Corvane\\Corvane\\dialog";

bool IsFolder(const std::wstring& path) {
  const DWORD attributes =
      path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The message box over the main window: the system would place it by its own rule, at the
// screen's corner or its centre. Moved as it is about to be shown, on this thread only.
HWND centreOver = nullptr;
HHOOK centreHook = nullptr;

LRESULT CALLBACK CentreMessageBox(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && centreOver != nullptr) {
    const auto box = reinterpret_cast<HWND>(wParam);
    RECT owner{}, own{};
    ::GetWindowRect(centreOver, &owner);
    ::GetWindowRect(box, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    int left = (owner.left + owner.right - width) / 2,
        top = (owner.top + owner.bottom - height) / 2;
    // Kept whole on the owner's monitor.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromWindow(centreOver, MONITOR_DEFAULTTONEAREST), &monitor)) {
      const RECT& work = monitor.rcWork;
      left = std::max(static_cast<int>(work.left),
                      std::min(left, static_cast<int>(work.right) - width));
      top = std::max(static_cast<int>(work.top),
                     std::min(top, static_cast<int>(work.bottom) - height));
    }
    ::SetWindowPos(box, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    centreOver = nullptr;  // its own dialogs stay where they are
  }
  return ::CallNextHookEx(centreHook, code, wParam, lParam);
}

}  // namespace

MainWindow::MainWindow() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  static const ATOM atom = [instance] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &OwnProcedure;
    wc.hInstance = instance;
    wc.hIcon = ProgramIcon(SM_CXICON, SM_CYICON);
    wc.hIconSm = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kClassName;
    return ::RegisterClassExW(&wc);
  }();
  if (atom == 0) throw Failure(FailureKind::Toolkit);

  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  hwnd_ = ::CreateWindowExW(0, kClassName, L"Corvane", style, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
  if (hwnd_ == nullptr) throw Failure(FailureKind::Toolkit);
  dpi_ = DpiOf(hwnd_);
  ApplyFont();
  CreateControls();
  CreateToolTips();
  NameControls();
  ::DragAcceptFiles(hwnd_, TRUE);

  // The inner area at its starting size, whatever the frame around it measures.
  RECT outer{};
  ::GetWindowRect(hwnd_, &outer);
  RECT inner{};
  ::GetClientRect(hwnd_, &inner);
  const int width = outer.right - outer.left + Pixels(kInnerWidth) - inner.right;
  const int height = outer.bottom - outer.top + Pixels(kInnerHeight) - inner.bottom;
  ::SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  // Escape only cancels a decoded open that runs; otherwise it does nothing, as before.
  static const ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'O', kShortcutOpen},
                               {FVIRTKEY | FCONTROL, 'Q', kShortcutQuit},
                               {FVIRTKEY | FCONTROL | FSHIFT, 'O', kShortcutOpenDecoded},
                               {FVIRTKEY, VK_ESCAPE, kShortcutCancel}};
  shortcuts_ = ::CreateAcceleratorTableW(const_cast<ACCEL*>(keys), 4);
  lastFocus_ = cmdApri_;
}

MainWindow::~MainWindow() {
  if (accessibility_ != nullptr) {
    // The annotations hold the windows' handles: they go before the windows do.
    static const MSAAPROPID kAnnotated[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION,
                                            PROPID_ACC_VALUE};
    for (HWND control : {cmdApri_, cmdPlay_, cmdPause_, cmdStop_, slCF_, slPL_, slPH_,
                         picture_->Handle(), statusBar_})
      accessibility_->ClearHwndProps(control, OBJID_CLIENT, CHILDID_SELF, kAnnotated, 3);
    for (HWND box : text_)
      accessibility_->ClearHwndProps(box, OBJID_CLIENT, CHILDID_SELF, kAnnotated, 3);
    accessibility_->Release();
  }
  if (shortcuts_ != nullptr) ::DestroyAcceleratorTable(shortcuts_);
  if (toolTips_ != nullptr) ::DestroyWindow(toolTips_);
  if (sliderTip_ != nullptr) ::DestroyWindow(sliderTip_);
  if (hwnd_ != nullptr && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
  picture_.reset();
  if (font_ != nullptr) ::DeleteObject(font_);
  if (markBrush_ != nullptr) ::DeleteObject(markBrush_);
}

// --- Controls

int MainWindow::Pixels(int twips) const { return ::MulDiv(twips, static_cast<int>(dpi_), 1440); }

float MainWindow::Twips(int pixels) const {
  return static_cast<float>(static_cast<double>(pixels) * 1440.0 / dpi_);
}

HWND MainWindow::CreateChild(const wchar_t* className, const std::wstring& text, DWORD style,
                             DWORD extendedStyle, int id, int left, int top, int width,
                             int height) {
  HWND child = ::CreateWindowExW(
      extendedStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
      Pixels(left), Pixels(top), Pixels(width), Pixels(height), hwnd_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  if (child == nullptr) throw Failure(FailureKind::Toolkit);
  ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  placed_.push_back({child, left, top, width, height});
  return child;
}

HWND MainWindow::CreateSlider(SliderId slider, int id, bool vertical, int tickFrequency, int left,
                              int top, int width, int height) {
  // Vertical: 0 at the top, ticks right of the track, and the arrow keys and the wheel move the
  // thumb the way they point. Horizontal: 0 at the left, ticks below.
  const DWORD orientation = vertical ? TBS_VERT | TBS_RIGHT : TBS_HORZ | TBS_BOTTOM;
  HWND hwnd = CreateChild(TRACKBAR_CLASSW, L"", WS_TABSTOP | TBS_AUTOTICKS | orientation, 0, id,
                          left, top, width, height);
  ::SendMessageW(hwnd, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
  ::SendMessageW(hwnd, TBM_SETLINESIZE, 0, 1);
  ::SendMessageW(hwnd, TBM_SETPAGESIZE, 0, 5);
  ::SendMessageW(hwnd, TBM_SETTICFREQ, static_cast<WPARAM>(tickFrequency), 0);
  ::SendMessageW(hwnd, TBM_SETPOS, TRUE, StartingPosition(slider));
  sliderValue_[static_cast<std::size_t>(slider)] = StartingPosition(slider);
  // A mouse click is a notification of its own (Click), which the trackbar does not send.
  const auto own = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SliderProcedure)));
  if (trackbarProcedure == nullptr) trackbarProcedure = own;
  return hwnd;
}

void MainWindow::CreateControls() {
  // Created in the tab order: the system moves the focus in the order the controls were made.
  // Each label comes just after its box and takes no focus.
  auto button = [this](const wchar_t* caption, int id, int left) {
    return CreateChild(L"BUTTON", caption, WS_TABSTOP | BS_PUSHBUTTON, 0, id, left, 120, 1215, 495);
  };
  cmdApri_ = button(L"Apri", kIdApri, 120);
  for (int n = 0; n < kWaveHeaderFieldCount; ++n) {
    const int top = 840 + 360 * n;
    text_[static_cast<std::size_t>(n)] =
        CreateChild(L"EDIT", L"", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                    kIdText + n, 1680, top, 1815, 285);
    // Its edit menu gets "Riapri convertito" (see BoxProcedure).
    ::SetWindowSubclass(text_[static_cast<std::size_t>(n)], &BoxProcedure, 0,
                        reinterpret_cast<DWORD_PTR>(this));
    const std::string_view caption = kWaveHeaderCaptions[static_cast<std::size_t>(n)];
    // Sized to its caption once the font is known (PlaceControls): width and height 0 here.
    label_[static_cast<std::size_t>(n)] =
        CreateChild(L"STATIC", std::wstring(caption.begin(), caption.end()), SS_LEFT | SS_NOPREFIX,
                    0, kIdLabel + n, 120, top, 0, 0);
  }
  cmdPlay_ = button(L"Play", kIdPlay, 4800);
  cmdPause_ = button(L"Pausa", kIdPause, 6240);
  cmdStop_ = button(L"Stop", kIdStop, 7680);

  const RECT bounds{Pixels(kPictureLeft), Pixels(kPictureTop), Pixels(kPictureLeft + 6855),
                    Pixels(kPictureTop + 4575)};
  picture_ = std::make_unique<ScopeCanvas>(hwnd_, kIdPicture, bounds);
  picture_->SetDpi(dpi_);
  picture_->resized = [] { Swallowed(RescaleScope); };

  // The status bar is placed by the window (DockStatusBar), at the form's height.
  statusBar_ = ::CreateWindowExW(
      0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN, 0, 0, 0,
      0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdStatusBar)),
      ::GetModuleHandleW(nullptr), nullptr);
  if (statusBar_ == nullptr) throw Failure(FailureKind::Toolkit);
  ::SendMessageW(statusBar_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  int parts[] = {-1};  // one panel, to the right edge
  ::SendMessageW(statusBar_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));

  slPL_ = CreateSlider(SliderId::slPL, kIdSlPL, true, 20, 1680, -120, 615, 975);
  slPH_ = CreateSlider(SliderId::slPH, kIdSlPH, true, 20, 2400, -120, 615, 975);
  slCF_ = CreateSlider(SliderId::slCF, kIdSlCF, false, 10, 3120, 120, 1455, 495);
  PlaceControls();
  DockStatusBar();
}

void MainWindow::CreateToolTips() {
  toolTips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
  if (toolTips_ == nullptr) return;  // the sliders work without their tips
  for (HWND slider : {slCF_, slPL_, slPH_}) {
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;  // also understood by the controls of before version 6
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(slider);
    // Asked for as the tip is about to show: a load or the start-up set the values without
    // moving a slider.
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // The header boxes' tips say what a marked value means; an unmarked box has none.
  for (HWND box : text_) {
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(box);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // The status bar's tip names the loaded file and its length.
  {
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(statusBar_);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // A slider's value beside its thumb while it is dragged and after a key or wheel step: a tip
  // placed by the window, not by the pointer.
  sliderTip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
  if (sliderTip_ != nullptr) {
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = hwnd_;
    tool.uId = kSliderTipId;
    tool.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(sliderTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // Several lines: a note is longer than the window is wide.
  ::SendMessageW(toolTips_, TTM_SETMAXTIPWIDTH, 0, 480);
}

void MainWindow::NameControls() {
  // The names assistive technology reads (MSAA, and UI Automation through it), in Italian like
  // the rest of the window; a button is named by its caption already.
  if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&accessibility_))))
    accessibility_ = nullptr;
  if (accessibility_ == nullptr) return;
  auto name = [this](HWND control, const wchar_t* text, const wchar_t* description = nullptr) {
    accessibility_->SetHwndPropStr(control, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_NAME, text);
    if (description != nullptr)
      accessibility_->SetHwndPropStr(control, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_DESCRIPTION,
                                     description);
  };
  for (std::size_t n = 0; n < text_.size(); ++n) {
    const std::string_view caption = kWaveHeaderCaptions[n];
    name(text_[n], std::wstring(caption.begin(), caption.end()).c_str());
  }
  name(slPL_, L"Guadagno dei bassi", L"In alto il guadagno pieno, in basso il silenzio");
  name(slPH_, L"Guadagno degli acuti", L"In alto il guadagno pieno, in basso il silenzio");
  name(slCF_, L"Frequenza di taglio", L"Verso destra una frequenza più alta");
  name(picture_->Handle(), L"Oscilloscopio");
  name(statusBar_, L"Barra di stato");
  UpdateAccessibleTexts();
}

void MainWindow::ApplyFont() {
  // The system's message font, the one its dialogs use, at the window's DPI.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  LOGFONTW font{};
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    font = metrics.lfMessageFont;
    HDC screen = ::GetDC(nullptr);
    const int systemDpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) ::ReleaseDC(nullptr, screen);
    font.lfHeight = ::MulDiv(font.lfHeight, static_cast<int>(dpi_), systemDpi > 0 ? systemDpi : 96);
  } else {
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  }
  HFONT created = ::CreateFontIndirectW(&font);
  if (created == nullptr) return;
  HFONT previous = font_;
  font_ = created;
  for (const Placed& p : placed_)
    ::SendMessageW(p.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  if (statusBar_ != nullptr)
    ::SendMessageW(statusBar_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  if (previous != nullptr) ::DeleteObject(previous);
}

void MainWindow::PlaceControls() {
  HDC dc = ::GetDC(hwnd_);
  HGDIOBJ previous = dc != nullptr ? ::SelectObject(dc, font_) : nullptr;
  for (const Placed& p : placed_) {
    int width = Pixels(p.width), height = Pixels(p.height);
    if (p.width == 0 && dc != nullptr) {  // a label: it fits its caption
      wchar_t caption[64] = {};
      const int length = ::GetWindowTextW(p.hwnd, caption, 64);
      SIZE size{};
      ::GetTextExtentPoint32W(dc, caption, length, &size);
      width = size.cx;
      height = size.cy;
    }
    ::SetWindowPos(p.hwnd, nullptr, Pixels(p.left), Pixels(p.top), width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (dc != nullptr) {
    ::SelectObject(dc, previous);
    ::ReleaseDC(hwnd_, dc);
  }
}

void MainWindow::DockStatusBar() {
  if (statusBar_ == nullptr || ::IsIconic(hwnd_)) return;
  RECT inner{};
  ::GetClientRect(hwnd_, &inner);
  const int height = Pixels(kStatusBarHeight);
  ::MoveWindow(statusBar_, 0, inner.bottom - height, inner.right, height, TRUE);
  // The one panel to the new right edge: a bar that the window places itself (CCS_NORESIZE)
  // keeps its parts where they were otherwise, on some systems.
  int parts[] = {-1};
  ::SendMessageW(statusBar_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
}

void MainWindow::ShowBesideThumb(HWND slider, const std::string& tip) {
  if (sliderTip_ == nullptr) return;
  sliderTipText_ = Wide(tip);
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = hwnd_;
  tool.uId = kSliderTipId;
  tool.lpszText = sliderTipText_.data();
  ::SendMessageW(sliderTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  RECT thumb{};
  ::SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // Right of a vertical thumb, below a horizontal one: where the pointer does not cover it.
  POINT at =
      slider == slCF_ ? POINT{thumb.left, thumb.bottom + 4} : POINT{thumb.right + 4, thumb.top};
  ::ClientToScreen(slider, &at);
  ::SendMessageW(sliderTip_, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
  ::SendMessageW(sliderTip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  ::SetTimer(hwnd_, kHideSliderTip, kSliderTipMs, nullptr);
}

void MainWindow::HideSliderTip() {
  ::KillTimer(hwnd_, kHideSliderTip);
  if (sliderTip_ == nullptr) return;
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = hwnd_;
  tool.uId = kSliderTipId;
  ::SendMessageW(sliderTip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

void MainWindow::UpdateAccessibleTexts() {
  if (accessibility_ == nullptr) return;
  // The gains' position 0 is at the top, at full gain: a reader hears the gain in percent.
  for (const auto& [slider, id] :
       {std::pair{slPL_, SliderId::slPL}, std::pair{slPH_, SliderId::slPH}}) {
    std::string percent = "0%";
    Swallowed([&, slider = slider, id = id] {
      const auto position = static_cast<std::int32_t>(::SendMessageW(slider, TBM_GETPOS, 0, 0));
      percent = std::to_string(GainPercent(SliderParameter(id, position))) + "%";
    });
    accessibility_->SetHwndPropStr(slider, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_VALUE,
                                   Wide(percent).c_str());
  }
  // Beside the status text, which stays the player's own: which file, how long.
  accessibility_->SetHwndPropStr(statusBar_, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_DESCRIPTION,
                                 Wide(LoadedFileSummary()).c_str());
}

SliderId MainWindow::SliderOf(HWND slider) const {
  if (slider == slPL_) return SliderId::slPL;
  if (slider == slPH_) return SliderId::slPH;
  return SliderId::slCF;
}

HWND MainWindow::SliderHandle(SliderId slider) const {
  switch (slider) {
    case SliderId::slCF:
      return slCF_;
    case SliderId::slPL:
      return slPL_;
    case SliderId::slPH:
      return slPH_;
  }
  throw Failure(FailureKind::InvalidOperation);
}

namespace {
void ApplyMapping(SliderId slider) {
  switch (slider) {
    case SliderId::slCF:
      Swallowed(ApplyCutoff);
      break;
    case SliderId::slPL:
      Swallowed(ApplyLowGain);
      break;
    case SliderId::slPH:
      Swallowed(ApplyHighGain);
      break;
  }
}
}  // namespace

// --- Notifications

void MainWindow::OnResize() {
  DockStatusBar();
  if (!shown_) return;  // the first Resize is the first showing
  ++resizes_;
  Swallowed(ApplyLayout);
}

void MainWindow::OnCommand(int id) {
  // The commands end their own failures; what the routines below them throw must not cross
  // into the system: the form ignores it.
  switch (id) {
    case kIdApri:
    case kShortcutOpen:
      Swallowed(OpenCommand);
      UpdateAccessibleTexts();
      break;
    case kIdPlay:
      Swallowed(PlayCommand);
      break;
    case kIdPause:
      Swallowed(PauseCommand);
      break;
    case kIdStop:
      Swallowed(StopOrCancelCommand);
      break;
    case kShortcutOpenDecoded:
      Swallowed(OpenDecodedCommand);
      UpdateAccessibleTexts();
      break;
    case kShortcutCancel:
      CancelDecodedOpen();
      break;
    case kShortcutQuit:
      ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

void MainWindow::OnSliderScroll(HWND slider, int code) {
  // Change: the value moved (a key, a page click, a wheel step, a drag let go); the steps of a
  // drag on the way are no change yet, and the end of a move repeats what was reported.
  const SliderId id = SliderOf(slider);
  const auto value = static_cast<std::int32_t>(::SendMessageW(slider, TBM_GETPOS, 0, 0));
  if (code == TB_THUMBTRACK) {
    // Nothing is applied on the drag's way: the tip says what letting go will give.
    std::string tip;
    if (Swallowed([&] { tip = SliderToolTipAt(id, value); })) ShowBesideThumb(slider, tip);
    UpdateAccessibleTexts();
    return;
  }
  if (code == TB_ENDTRACK) return;
  std::int32_t& last = sliderValue_[static_cast<std::size_t>(id)];
  if (value == last) return;
  last = value;
  ApplyMapping(id);
  // A tip on the screen follows keyboard and wheel steps too, and the value shows beside the
  // thumb.
  if (toolTips_ != nullptr) ::SendMessageW(toolTips_, TTM_UPDATE, 0, 0);
  ShowBesideThumb(slider, SliderToolTip(id));
  UpdateAccessibleTexts();
}

void MainWindow::OnSliderClick(HWND slider) {
  // Seen before the trackbar handles the release: the mapping runs on the value it has, and
  // again as a Change if the release moves it.
  ApplyMapping(SliderOf(slider));
}

void MainWindow::OnDropFiles(HDROP drop) {
  std::wstring path;
  if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
    path.resize(::DragQueryFileW(drop, 0, nullptr, 0) + 1);
    path.resize(::DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
  }
  ::DragFinish(drop);
  // One file, not a folder: it opens as Apri opens a chosen file.
  const DWORD attributes =
      path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
  OpenFile(Utf8(path));
}

LRESULT CALLBACK MainWindow::OwnProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* window = WindowObject(hwnd, msg, lParam, &MainWindow::hwnd_);
  if (window == nullptr) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  LRESULT result = 0;
  // Nothing thrown may cross into the system, which called this procedure.
  if (!Swallowed([&] { result = window->OnMessage(msg, wParam, lParam); })) return 0;
  return result;
}

std::intptr_t MainWindow::CallOwnProcedure(WindowHandle window, std::uint32_t msg,
                                           std::uintptr_t wParam, std::intptr_t lParam) {
  return ::CallWindowProcW(&OwnProcedure, reinterpret_cast<HWND>(window), msg, wParam, lParam);
}

LRESULT CALLBACK MainWindow::SliderProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONUP) {
    auto* window =
        reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(::GetParent(hwnd), GWLP_USERDATA));
    if (window != nullptr) window->OnSliderClick(hwnd);
  }
  return ::CallWindowProcW(trackbarProcedure, hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK MainWindow::BoxProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR window) {
  if (msg == WM_CONTEXTMENU) {
    Swallowed([&] { reinterpret_cast<MainWindow*>(window)->ShowContextMenu(hwnd, lParam); });
    return 0;
  }
  return ::DefSubclassProc(hwnd, msg, wParam, lParam);
}

void MainWindow::ShowContextMenu(HWND target, LPARAM at) {
  const bool box = target != picture_->Handle();
  HMENU menu = ::CreatePopupMenu();
  if (menu == nullptr) return;
  if (box) {
    // The edit menu a box has of its own, in the same order.
    DWORD start = 0, end = 0;
    ::SendMessageW(target, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    const UINT selected = start != end ? MF_ENABLED : MF_GRAYED;
    const UINT canUndo = ::SendMessageW(target, EM_CANUNDO, 0, 0) ? MF_ENABLED : MF_GRAYED;
    const UINT canPaste = ::IsClipboardFormatAvailable(CF_UNICODETEXT) ? MF_ENABLED : MF_GRAYED;
    ::AppendMenuW(menu, MF_STRING | canUndo, kMenuUndo, L"&Annulla");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING | selected, kMenuCut, L"&Taglia");
    ::AppendMenuW(menu, MF_STRING | selected, kMenuCopy, L"&Copia");
    ::AppendMenuW(menu, MF_STRING | canPaste, kMenuPaste, L"I&ncolla");
    ::AppendMenuW(menu, MF_STRING | selected, kMenuDelete, L"&Elimina");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, kMenuSelectAll, L"Seleziona &tutto");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  }
  ::AppendMenuW(menu, MF_STRING | (LastOpenedPath().empty() ? MF_GRAYED : MF_ENABLED),
                kMenuReopenDecoded, L"&Riapri convertito");
  POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  if (at == -1) {  // from the keyboard (Shift+F10, the menu key): at the control's corner
    RECT bounds{};
    ::GetWindowRect(target, &bounds);
    point = {bounds.left, bounds.bottom};
  }
  const auto chosen = static_cast<int>(::TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, point.x, point.y, 0, hwnd_, nullptr));
  ::DestroyMenu(menu);
  switch (chosen) {
    case kMenuUndo:
      ::SendMessageW(target, WM_UNDO, 0, 0);
      break;
    case kMenuCut:
      ::SendMessageW(target, WM_CUT, 0, 0);
      break;
    case kMenuCopy:
      ::SendMessageW(target, WM_COPY, 0, 0);
      break;
    case kMenuPaste:
      ::SendMessageW(target, WM_PASTE, 0, 0);
      break;
    case kMenuDelete:
      ::SendMessageW(target, WM_CLEAR, 0, 0);
      break;
    case kMenuSelectAll:
      ::SendMessageW(target, EM_SETSEL, 0, -1);
      break;
    case kMenuReopenDecoded:
      Swallowed(ReopenDecodedCommand);
      UpdateAccessibleTexts();
      break;
    default:
      break;
  }
}

LRESULT MainWindow::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CONTEXTMENU:
      // The scope's, passed up by its own procedure; the boxes show theirs themselves.
      if (reinterpret_cast<HWND>(wParam) == picture_->Handle())
        ShowContextMenu(picture_->Handle(), lParam);
      return 0;
    case WM_COMMAND:
      // Buttons report BN_CLICKED (0), the shortcuts 1; the boxes' notifications are not handled.
      if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == 1) OnCommand(LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      const auto slider = reinterpret_cast<HWND>(lParam);
      if (slider == slCF_ || slider == slPL_ || slider == slPH_)
        OnSliderScroll(slider, LOWORD(wParam));
      return 0;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // A tip the pointer asks for takes the place of a slider's value beside its thumb.
      if (header->code == TTN_SHOW && header->hwndFrom == toolTips_) HideSliderTip();
      if (header->code == TTN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        const auto control = reinterpret_cast<HWND>(header->idFrom);
        const auto box = std::find(text_.begin(), text_.end(), control);
        if (box != text_.end())
          toolTipText_ = marks_[static_cast<std::size_t>(box - text_.begin())];
        else if (control == statusBar_)
          toolTipText_ = Wide(LoadedFileSummary());
        else
          toolTipText_ = Wide(SliderToolTip(SliderOf(control)));
        info->lpszText = toolTipText_.data();  // empty: no tip
      }
      return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      const auto control = reinterpret_cast<HWND>(lParam);
      const auto box = std::find(text_.begin(), text_.end(), control);
      if (box == text_.end() || marks_[static_cast<std::size_t>(box - text_.begin())].empty())
        break;  // the system's colours
      const auto dc = reinterpret_cast<HDC>(wParam);
      ::SetBkColor(dc, kMarkedBoxColour);
      ::SetTextColor(dc, RGB(0, 0, 0));
      return reinterpret_cast<LRESULT>(markBrush_);
    }
    case WM_SIZE:
      OnResize();
      return 0;
    case WM_TIMER:
      if (wParam == kHideSliderTip) HideSliderTip();
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case kOpenPendingFile: {
      const std::string file = std::move(pendingFile_);
      pendingFile_.clear();
      if (!file.empty() && pendingDecode_) OpenDecodedFile(file);
      if (!file.empty() && !pendingDecode_) OpenFile(file);
      return 0;
    }
    case WM_ACTIVATE:
      // A plain window forgets its focused control when it is left; a dialog would not.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(hwnd_, focus)) lastFocus_ = focus;
      } else if (lastFocus_ != nullptr && ::IsWindow(lastFocus_)) {
        ::SetFocus(lastFocus_);
      }
      return 0;
    case WM_SETFOCUS:
      if (lastFocus_ != nullptr && ::IsWindow(lastFocus_)) ::SetFocus(lastFocus_);
      return 0;
    case WM_DPICHANGED: {
      dpi_ = HIWORD(wParam);
      picture_->SetDpi(dpi_);
      ApplyFont();
      PlaceControls();
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      // The window goes out of sight and the loop ends; it is destroyed with its object, after
      // the program has closed the device. A decoding under way ends at its next pump.
      CancelDecodedOpen();
      ::ShowWindow(hwnd_, SW_HIDE);
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd_, msg, wParam, lParam);
}

// --- The message loop

void MainWindow::Dispatch(MSG& message) {
  if (shortcuts_ != nullptr && ::TranslateAcceleratorW(hwnd_, shortcuts_, &message)) return;
  if (::IsDialogMessageW(hwnd_, &message)) return;  // Tab and Shift+Tab between the controls
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

void MainWindow::Show(int how, const std::string& file, bool decode) {
  pendingDecode_ = decode;
  shown_ = true;
  const int before = resizes_;
  ::ShowWindow(hwnd_, how);
  if (resizes_ == before) OnResize();  // showing at the size it had is a Resize too
  ::SetFocus(cmdApri_);
  ::UpdateWindow(hwnd_);
  if (!file.empty()) {
    // From the loop, once the window is up, so that the load shows its progress.
    pendingFile_ = file;
    ::PostMessageW(hwnd_, kOpenPendingFile, 0, 0);
  }
}

int MainWindow::RunMessageLoop() {
  MSG message;
  for (;;) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);  // WM_QUIT
    if (got == -1) return 1;
    Dispatch(message);
  }
}

void MainWindow::PumpEvents() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // For the loop of the program, which ends once the pump's caller returns.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Dispatch(message);
  }
}

// --- Files

void MainWindow::OpenFile(const std::string& path) {
  RememberFolder(path);  // the dialog opens where the last file came from, however it came
  OpenPath(path);
  UpdateAccessibleTexts();
}

void MainWindow::OpenDecodedFile(const std::string& path) {
  RememberFolder(path);
  OpenDecodedPath(path);
  UpdateAccessibleTexts();
}

void MainWindow::RememberFolder(const std::string& path) {
  const std::wstring wide = Wide(path);
  std::wstring full(MAX_PATH, L'\0');
  DWORD length =
      ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length);
    length = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) return;
  full.resize(length);
  const std::size_t slash = full.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return;
  // A drive's root keeps its backslash: "C:" alone is the current folder of drive C.
  full.resize(slash == 2 && full[1] == L':' ? 3 : slash);
  HKEY key = nullptr;
  const std::wstring subkey = Wide(kRegistryKey);
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
    return;
  ::RegSetValueExW(key, L"lastFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(full.c_str()),
                   static_cast<DWORD>((full.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(key);
}

std::wstring MainWindow::DialogFolder() const {
  std::wstring folder(MAX_PATH * 4, L'\0');
  DWORD bytes = static_cast<DWORD>(folder.size() * sizeof(wchar_t));
  const std::wstring subkey = Wide(kRegistryKey);
  if (::RegGetValueW(HKEY_CURRENT_USER, subkey.c_str(), L"lastFolder", RRF_RT_REG_SZ, nullptr,
                     folder.data(), &bytes) == ERROR_SUCCESS) {
    folder.resize(wcsnlen(folder.c_str(), folder.size()));
    if (IsFolder(folder)) return folder;
  }
  // Before any file, the user's Music folder, else the profile: not the folder the program
  // was started in (the installation's, from the Start menu).
  for (const KNOWNFOLDERID& known : {FOLDERID_Music, FOLDERID_Profile}) {
    PWSTR path = nullptr;
    if (SUCCEEDED(::SHGetKnownFolderPath(known, 0, nullptr, &path))) {
      std::wstring found(path);
      ::CoTaskMemFree(path);
      if (IsFolder(found)) return found;
    } else if (path != nullptr) {
      ::CoTaskMemFree(path);
    }
  }
  return {};
}

// --- Toolkit

void MainWindow::SetStatusText(const std::string& text) {
  const std::wstring wide = Wide(text);
  ::SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void MainWindow::SetBoxText(int box, const std::string& text) {
  if (box < 1 || box > kWaveHeaderFieldCount) throw Failure(FailureKind::IndexOutOfRange);
  ::SetWindowTextW(text_[static_cast<std::size_t>(box - 1)], Wide(VisibleText(text)).c_str());
}

void MainWindow::MarkBox(int box, const std::string& note) {
  if (box < 1 || box > kWaveHeaderFieldCount) throw Failure(FailureKind::IndexOutOfRange);
  const auto index = static_cast<std::size_t>(box - 1);
  marks_[index] = Wide(note);
  if (markBrush_ == nullptr && !note.empty()) markBrush_ = ::CreateSolidBrush(kMarkedBoxColour);
  ::InvalidateRect(text_[index], nullptr, TRUE);
}

std::int32_t MainWindow::ReadSlider(SliderId slider) {
  return static_cast<std::int32_t>(::SendMessageW(SliderHandle(slider), TBM_GETPOS, 0, 0));
}

void MainWindow::ClearPicture() { picture_->Clear(); }

void MainWindow::DrawLine(float x1, float y1, float x2, float y2, Colour colour) {
  picture_->AddLine(x1, y1, x2, y2, colour);
}

void MainWindow::SetScale(float width, float height) { picture_->SetScale(width, height); }

float MainWindow::PictureLeft() {
  RECT r{};
  ::GetWindowRect(picture_->Handle(), &r);
  ::MapWindowPoints(HWND_DESKTOP, hwnd_, reinterpret_cast<POINT*>(&r), 2);
  return Twips(r.left);
}

float MainWindow::PictureTop() {
  RECT r{};
  ::GetWindowRect(picture_->Handle(), &r);
  ::MapWindowPoints(HWND_DESKTOP, hwnd_, reinterpret_cast<POINT*>(&r), 2);
  return Twips(r.top);
}

namespace {
/// Twips to whole pixels; a negative or unrepresentable size is refused and changes nothing.
int SizeInPixels(float twips, unsigned dpi) {
  if (!(twips >= 0.0f)) throw Failure(FailureKind::InvalidOperation);
  const double pixels = std::round(double{twips} * dpi / 1440.0);
  if (pixels > 32767.0) throw Failure(FailureKind::Overflow);  // the system's coordinates
  return static_cast<int>(pixels);
}
}  // namespace

void MainWindow::SetPictureWidth(float twips) {
  const int width = SizeInPixels(twips, dpi_);
  RECT r{};
  ::GetWindowRect(picture_->Handle(), &r);
  ::SetWindowPos(picture_->Handle(), nullptr, 0, 0, width, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::SetPictureHeight(float twips) {
  const int height = SizeInPixels(twips, dpi_);
  RECT r{};
  ::GetWindowRect(picture_->Handle(), &r);
  ::SetWindowPos(picture_->Handle(), nullptr, 0, 0, r.right - r.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

float MainWindow::InnerWidth() {
  RECT inner{};
  ::GetClientRect(hwnd_, &inner);
  return Twips(inner.right);
}

float MainWindow::InnerHeight() {
  RECT inner{};
  ::GetClientRect(hwnd_, &inner);
  return Twips(inner.bottom);
}

WindowState MainWindow::State() {
  if (::IsIconic(hwnd_)) return WindowState::Minimized;
  if (::IsZoomed(hwnd_)) return WindowState::Maximized;
  return WindowState::Normal;
}

WindowHandle MainWindow::Handle() { return reinterpret_cast<WindowHandle>(hwnd_); }

std::string MainWindow::ChooseFile(const wchar_t* filter, const wchar_t* title) {
  std::wstring path(32768, L'\0');  // room for a long path
  const std::wstring folder = DialogFolder();
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = hwnd_;
  dialog.lpstrFilter = filter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title;
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                 OFN_NOCHANGEDIR | OFN_ENABLESIZING;
  if (!::GetOpenFileNameW(&dialog)) throw Failure(FailureKind::Cancelled);
  path.resize(wcsnlen(path.c_str(), path.size()));
  if (path.empty()) throw Failure(FailureKind::Cancelled);
  const std::string chosen = Utf8(path);
  RememberFolder(chosen);
  return chosen;
}

std::string MainWindow::ShowOpenDialog() {
  // Two entries, the first selected; the literal's own NUL ends the list. No title of its own.
  return ChooseFile(L"Audio wave\0*.wav\0Tutti i files\0*.*\0", nullptr);
}

std::string MainWindow::ShowDecodedOpenDialog(const std::vector<std::string>& extensions) {
  std::wstring patterns;
  for (const std::string& extension : extensions)
    patterns += (patterns.empty() ? L"*." : L";*.") + Wide(extension);
  // Two entries, each a name and its patterns, NUL after each, and one more NUL to end.
  std::wstring filter = L"File audio";
  filter += L'\0';
  filter += patterns.empty() ? L"*.*" : patterns;
  filter += L'\0';
  filter += L"Tutti i files";
  filter += L'\0';
  filter += L"*.*";
  filter += L'\0';
  return ChooseFile(filter.c_str(), L"Apri convertito");
}

void MainWindow::ShowMessageBox(const std::string& text, const std::string& title) {
  centreOver = hwnd_;
  centreHook = ::SetWindowsHookExW(WH_CBT, &CentreMessageBox, nullptr, ::GetCurrentThreadId());
  ::MessageBoxW(hwnd_, Wide(text).c_str(), Wide(title).c_str(), MB_OK | MB_ICONERROR);
  if (centreHook != nullptr) ::UnhookWindowsHookEx(centreHook);
  centreHook = nullptr;
  centreOver = nullptr;
}

WindowProc MainWindow::ReplaceWindowProc(WindowHandle window, WindowProc proc) {
  if (window != Handle() || proc == nullptr) return nullptr;
  // The system's own subclassing: the new procedure becomes the window's, and the one it
  // replaces is reached through CallWindowProcW.
  const LONG_PTR previous =
      ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
  if (previous == reinterpret_cast<LONG_PTR>(&OwnProcedure)) return &CallOwnProcedure;
  return reinterpret_cast<WindowProc>(previous);
}

void MainWindow::PostWindowMessage(WindowHandle window, std::uint32_t msg, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
  if (window != Handle()) return;  // a message to another window is dropped
  ::PostMessageW(reinterpret_cast<HWND>(window), msg, wParam, static_cast<LPARAM>(lParam));
}

}  // namespace corvane::win32
