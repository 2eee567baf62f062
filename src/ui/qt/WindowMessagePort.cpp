#include "ui/qt/WindowMessagePort.h"

#include <QCoreApplication>

#include "player/Failure.h"

namespace corvane {

namespace {

/// The procedure the window starts with: it handles every message by doing nothing.
std::intptr_t OwnWindowProc(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) {
  return 0;
}

const QEvent::Type kWindowMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// A message posted from the audio thread is handed to the window's thread through Qt's event
// queue, whose lock ThreadSanitizer cannot see (Qt waits on futexes of its own). Tell it about
// the hand-off, so that it checks the message's fields instead of reporting them.
#if defined(__SANITIZE_THREAD__)
#define CORVANE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVANE_TSAN 1
#endif
#endif
#ifdef CORVANE_TSAN
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
char handOffPoint;  // one point for every message: Qt reads an event before it is ours
void HandOff() { __tsan_release(&handOffPoint); }
void TakeOver() { __tsan_acquire(&handOffPoint); }
#else
void HandOff() {}
void TakeOver() {}
#endif

struct MessageEvent : QEvent {
  explicit MessageEvent(const WindowMessage& message)
      : QEvent(kWindowMessageEvent), message(message) {}
  WindowMessage message;
};

}  // namespace

WindowMessagePort::WindowMessagePort(QObject& window, WindowHandle handle)
    : window_(window), handle_(handle), proc_(&OwnWindowProc) {}

WindowProc WindowMessagePort::Replace(WindowHandle window, WindowProc proc) {
  if (window != handle_ || proc == nullptr) return nullptr;
  WindowProc previous = proc_;
  proc_ = proc;
  return previous;
}

void WindowMessagePort::Post(WindowHandle window, std::uint32_t msg, std::uintptr_t wParam,
                             std::intptr_t lParam) {
  // Qt queues the event and delivers it on the window's thread.
  if (window != handle_) return;
  auto* message = new MessageEvent({window, msg, wParam, lParam});
  HandOff();
  QCoreApplication::postEvent(&window_, message);
}

bool WindowMessagePort::Deliver(QEvent* event) {
  TakeOver();
  if (event->type() != kWindowMessageEvent) return false;
  const WindowMessage& m = static_cast<const MessageEvent*>(event)->message;
  Swallowed([&] { proc_(m.window, m.msg, m.wParam, m.lParam); });
  return true;
}

}  // namespace corvane
