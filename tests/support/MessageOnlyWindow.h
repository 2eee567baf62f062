#pragma once
// A message-only window for tests that run winmm without the program's window: it receives
// the device's messages through `procedure`, as the program's window does.
#include <windows.h>

namespace corvane::testing {

/// Registers `className` with `procedure` (once per process is enough; a second registration
/// fails harmlessly) and creates a message-only window of it; destroy it with DestroyWindow.
inline HWND CreateMessageOnlyWindow(const wchar_t* className, WNDPROC procedure) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  ::RegisterClassW(&windowClass);
  return ::CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, nullptr);
}

}  // namespace corvane::testing
