#include "ui/win32/MainWindow.h"

#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>
#include <shellapi.h>

#include <cstddef>
#include <string>

#include "player/Failure.h"
#include "scope/Scope.h"
#include "ui/Form.h"
#include "ui/win32/Text.h"
#include "ui/win32/WindowParts.h"

// The form's making: the window, its controls at their places at the window's DPI, their font,
// tips and names.

namespace corvane::win32 {

namespace {

constexpr wchar_t kClassName[] = L"CorvaneMainWindow";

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

}  // namespace

int ShortcutId(form::Command command) {
  switch (command) {
    case form::Command::Open:
      return kShortcutOpen;
    case form::Command::OpenDecoded:
      return kShortcutOpenDecoded;
    case form::Command::CancelDecoding:
      return kShortcutCancel;
    case form::Command::Quit:
      return kShortcutQuit;
  }
  return 0;
}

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
  hwnd_ = ::CreateWindowExW(0, kClassName, Wide(std::string(form::kTitle)).c_str(), style,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                            nullptr, instance, this);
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
  const int width = outer.right - outer.left + Pixels(form::kInnerWidth) - inner.right;
  const int height = outer.bottom - outer.top + Pixels(form::kInnerHeight) - inner.bottom;
  ::SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  // Escape only cancels a decoded open that runs; otherwise it does nothing, as before.
  ACCEL keys[form::kShortcuts.size()] = {};
  for (std::size_t n = 0; n < form::kShortcuts.size(); ++n) {
    const form::Shortcut& shortcut = form::kShortcuts[n];
    keys[n].fVirt = static_cast<BYTE>(FVIRTKEY | (shortcut.control ? FCONTROL : 0) |
                                      (shortcut.shift ? FSHIFT : 0));
    keys[n].key = shortcut.key == 0 ? VK_ESCAPE : static_cast<WORD>(shortcut.key);
    keys[n].cmd = static_cast<WORD>(ShortcutId(shortcut.command));
  }
  shortcuts_ = ::CreateAcceleratorTableW(keys, static_cast<int>(form::kShortcuts.size()));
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
                             DWORD extendedStyle, int id, const form::TwipsRect& place) {
  const auto [left, top, width, height] = place;
  HWND child = ::CreateWindowExW(
      extendedStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
      Pixels(left), Pixels(top), Pixels(width), Pixels(height), hwnd_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  if (child == nullptr) throw Failure(FailureKind::Toolkit);
  ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  placed_.push_back({child, left, top, width, height});
  return child;
}

HWND MainWindow::CreateSlider(const form::SliderSettings& settings, int id) {
  // Vertical: 0 at the top, ticks right of the track, and the arrow keys and the wheel move the
  // thumb the way they point. Horizontal: 0 at the left, ticks below.
  const SliderId slider = settings.id;
  const DWORD orientation = settings.vertical ? TBS_VERT | TBS_RIGHT : TBS_HORZ | TBS_BOTTOM;
  HWND hwnd = CreateChild(TRACKBAR_CLASSW, L"", WS_TABSTOP | TBS_AUTOTICKS | orientation, 0, id,
                          settings.control.place);
  ::SendMessageW(hwnd, TBM_SETRANGE, FALSE, MAKELPARAM(form::kSliderMinimum, form::kSliderMaximum));
  ::SendMessageW(hwnd, TBM_SETLINESIZE, 0, form::kSliderLine);
  ::SendMessageW(hwnd, TBM_SETPAGESIZE, 0, form::kSliderPage);
  ::SendMessageW(hwnd, TBM_SETTICFREQ, static_cast<WPARAM>(settings.tickInterval), 0);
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
  auto button = [this](const form::Control& control, int id) {
    return CreateChild(L"BUTTON", Wide(std::string(control.caption)), WS_TABSTOP | BS_PUSHBUTTON, 0,
                       id, control.place);
  };
  cmdApri_ = button(form::kApri, kIdApri);
  for (int n = 0; n < kWaveHeaderFieldCount; ++n) {
    text_[static_cast<std::size_t>(n)] =
        CreateChild(L"EDIT", L"", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                    kIdText + n, form::TextBox(n).place);
    // Its edit menu gets "Riapri convertito" (see BoxProcedure).
    ::SetWindowSubclass(text_[static_cast<std::size_t>(n)], &BoxProcedure, 0,
                        reinterpret_cast<DWORD_PTR>(this));
    const form::Control label = form::Label(n);
    // Sized to its caption once the font is known (PlaceControls): width and height 0 here.
    label_[static_cast<std::size_t>(n)] =
        CreateChild(L"STATIC", Wide(std::string(label.caption)), SS_LEFT | SS_NOPREFIX, 0,
                    kIdLabel + n, label.place);
  }
  cmdPlay_ = button(form::kPlay, kIdPlay);
  cmdPause_ = button(form::kPause, kIdPause);
  cmdStop_ = button(form::kStop, kIdStop);

  const auto [left, top, width, height] = form::kPicture.place;
  const RECT bounds{Pixels(left), Pixels(top), Pixels(left + width), Pixels(top + height)};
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

  slPL_ = CreateSlider(form::Slider(SliderId::slPL), kIdSlPL);
  slPH_ = CreateSlider(form::Slider(SliderId::slPH), kIdSlPH);
  slCF_ = CreateSlider(form::Slider(SliderId::slCF), kIdSlCF);
  PlaceControls();
  DockStatusBar();
}

void MainWindow::CreateToolTips() {
  toolTips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
  if (toolTips_ == nullptr) return;  // the sliders work without their tips
  // Each tip's text is asked for as it is about to show: a load or the start-up set the values
  // without moving a slider.
  auto addTool = [this](HWND control) {
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;  // also understood by the controls of before version 6
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  };
  for (HWND slider : {slCF_, slPL_, slPH_}) addTool(slider);
  // The header boxes' tips say what a marked value means; an unmarked box has none.
  for (HWND box : text_) addTool(box);
  // The status bar's tip names the loaded file and its length.
  addTool(statusBar_);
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
  // A box's description is left to the system, which reads its tip: a marked value's note.
  auto name = [this](HWND control, const form::Control& named, bool described = true) {
    accessibility_->SetHwndPropStr(control, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_NAME,
                                   Wide(std::string(named.accessibleName)).c_str());
    if (described && !named.description.empty())
      accessibility_->SetHwndPropStr(control, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_DESCRIPTION,
                                     Wide(std::string(named.description)).c_str());
  };
  for (std::size_t n = 0; n < text_.size(); ++n)
    name(text_[n], form::TextBox(static_cast<int>(n)), false);
  for (const form::SliderSettings& slider : form::kSliders)
    name(SliderHandle(slider.id), slider.control);
  name(picture_->Handle(), form::kPicture);
  name(statusBar_, form::kStatusBar);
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
  const int height = Pixels(form::kStatusBarHeight);
  ::MoveWindow(statusBar_, 0, inner.bottom - height, inner.right, height, TRUE);
  // The one panel to the new right edge: a bar that the window places itself (CCS_NORESIZE)
  // keeps its parts where they were otherwise, on some systems.
  int parts[] = {-1};
  ::SendMessageW(statusBar_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
}

}  // namespace corvane::win32
