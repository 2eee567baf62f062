#include "ui/win32/MainWindow.h"

#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <utility>

#include "audio/Playback.h"
#include "dsp/FilterControls.h"
#include "player/Failure.h"
#include "ui/FileSummary.h"
#include "ui/Form.h"
#include "ui/Layout.h"
#include "ui/SliderToolTips.h"
#include "ui/StopOrCancel.h"
#include "ui/win32/Text.h"
#include "ui/win32/WindowObject.h"
#include "ui/win32/WindowParts.h"
#include "wave/DecodedOpen.h"
#include "wave/WaveLoader.h"

// The window procedure and the message loop: the controls' notifications become the form's
// events, and the sliders' value tips follow them.

namespace corvane::win32 {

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
  form::ApplySliderMapping(id);
  // A tip on the screen follows keyboard and wheel steps too, and the value shows beside the
  // thumb.
  if (toolTips_ != nullptr) ::SendMessageW(toolTips_, TTM_UPDATE, 0, 0);
  ShowBesideThumb(slider, SliderToolTip(id));
  UpdateAccessibleTexts();
}

void MainWindow::OnSliderClick(HWND slider) {
  // Seen before the trackbar handles the release: the mapping runs on the value it has, and
  // again as a Change if the release moves it.
  form::ApplySliderMapping(SliderOf(slider));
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
      ::SetBkColor(dc, ColourRef(form::kMarkedBoxBackground));
      ::SetTextColor(dc, ColourRef(form::kMarkedBoxText));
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

}  // namespace corvane::win32
