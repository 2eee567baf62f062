#include "ui/win32/ConsoleEvents.h"

#include <atomic>

namespace corvane::win32 {

namespace {

std::atomic<HWND> target{nullptr};
std::atomic<bool> handled{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (handled.exchange(true)) return FALSE;  // the second time: the system's default
  ::PostMessageW(target.load(), WM_CLOSE, 0, 0);
  // Ctrl+C and Ctrl+Break are handled here. After the others (the console closing, logoff,
  // shutdown) the system ends the process once the handler returns: wait for the program to
  // end by itself, which ends this thread too; the system allows a few seconds.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) ::Sleep(4000);
  return TRUE;
}

}  // namespace

bool CloseOnConsoleEvents(HWND window) {
  target.store(window);
  // A process started in a new process group ignores Ctrl+C until it asks for it.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  return ::SetConsoleCtrlHandler(&OnConsoleEvent, TRUE) != 0;
}

}  // namespace corvane::win32
