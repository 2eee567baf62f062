#pragma once
// Ctrl+C or Ctrl+Break in the console the program was started from, and that console closing,
// end the program as closing its window does, so that the device is closed on the way out.

#include <windows.h>

namespace corvane::win32 {

/// From now on the console's events close `window` (WM_CLOSE, from the console's own thread).
/// The handler acts once: a second Ctrl+C ends the program as if none were installed, so that
/// a program that does not get to its message loop can still be ended. Returns false when it
/// cannot be set up.
bool CloseOnConsoleEvents(HWND window);

}  // namespace corvane::win32
