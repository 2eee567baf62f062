#include "ui/win32/MainWindow.h"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cwchar>

#include "player/Failure.h"
#include "ui/Form.h"
#include "ui/VisibleText.h"
#include "ui/win32/Text.h"
#include "ui/win32/WindowParts.h"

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

// --- Files

void MainWindow::OpenFile(const std::string& path) {
  form::OpenChosenFile(folder_, path, false);
  UpdateAccessibleTexts();
}

void MainWindow::OpenDecodedFile(const std::string& path) {
  form::OpenChosenFile(folder_, path, true);
  UpdateAccessibleTexts();
}

// --- Toolkit

void MainWindow::SetStatusText(const std::string& text) {
  const std::wstring wide = Wide(text);
  ::SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void MainWindow::SetBoxText(int box, const std::string& text) {
  ::SetWindowTextW(text_[form::BoxIndex(box)], Wide(VisibleText(text)).c_str());
}

void MainWindow::MarkBox(int box, const std::string& note) {
  const std::size_t index = form::BoxIndex(box);
  marks_[index] = Wide(note);
  if (markBrush_ == nullptr && !note.empty())
    markBrush_ = ::CreateSolidBrush(ColourRef(form::kMarkedBoxBackground));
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
  return form::SizeInPixels(twips, dpi, 32767.0);  // the system's coordinates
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

std::string MainWindow::ChooseFile(const form::OpenDialog& form) {
  // Each entry a name and its patterns, NUL after each; the string's own NUL ends the list.
  std::wstring filter;
  for (const form::FileFilter& entry : form.filters) {
    std::wstring patterns;
    for (const std::string& extension : entry.extensions)
      patterns += (patterns.empty() ? L"*." : L";*.") + Wide(extension);
    filter += Wide(entry.name) + L'\0' + (patterns.empty() ? L"*.*" : patterns) + L'\0';
  }
  const std::wstring title = Wide(form.title);
  std::wstring path(32768, L'\0');  // room for a long path
  const std::wstring folder = folder_.DialogFolder();
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = hwnd_;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                 OFN_NOCHANGEDIR | OFN_ENABLESIZING;
  if (!::GetOpenFileNameW(&dialog)) throw Failure(FailureKind::Cancelled);
  path.resize(wcsnlen(path.c_str(), path.size()));
  return form::ChosenInDialog(folder_, Utf8(path));
}

std::string MainWindow::ShowOpenDialog() { return ChooseFile(form::OpenFileDialog()); }

std::string MainWindow::ShowDecodedOpenDialog(const std::vector<std::string>& extensions) {
  return ChooseFile(form::DecodedOpenDialog(extensions));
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
