#pragma once
// The window's message port: messages posted from any thread (the audio thread among them)
// reach the window's thread through Qt's event queue and run there through the window
// procedure installed at the time, which the notification hook replaces.

#include <QEvent>
#include <QObject>

#include "ui/Toolkit.h"

namespace corvane {

class WindowMessagePort {
 public:
  /// Messages to `window`, whose handle is `handle`, arrive as events of `window`.
  WindowMessagePort(QObject& window, WindowHandle handle);

  /// Toolkit::ReplaceWindowProc: nothing done, and nullptr, for another window or no procedure.
  WindowProc Replace(WindowHandle window, WindowProc proc);
  /// Toolkit::PostWindowMessage, safe from any thread; a message to another window is dropped.
  void Post(WindowHandle window, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);
  /// Runs `event` through the installed procedure when it carries a message; returns whether
  /// it did. Whatever the procedure throws ends here: nothing may cross into Qt.
  bool Deliver(QEvent* event);

 private:
  QObject& window_;
  WindowHandle handle_;
  WindowProc proc_;
};

}  // namespace corvane
