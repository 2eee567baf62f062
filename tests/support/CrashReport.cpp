// Every test program: a crash says where it happened, and what the test printed before it is
// not lost. ctest reads a test's output through a pipe, so printf output waits in a buffer that
// a fatal signal throws away, and a bare "SEGFAULT" from a run on another machine (CI) leaves
// nothing to look at. The backtrace is the crashing thread's, as return addresses in their
// libraries (addr2line or gdb turn them into lines). Sanitizer builds keep their own reports.

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

void WriteText(const char* text) {
  const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  static_cast<void>(ignored);
}

extern "C" void ReportFatalSignal(int signal) {
  std::fflush(stdout);  // not safe in a handler in general; the process ends here anyway
  WriteText("\n*** fatal signal ");
  WriteText(signal == SIGSEGV  ? "SIGSEGV"
            : signal == SIGBUS ? "SIGBUS"
            : signal == SIGFPE ? "SIGFPE"
            : signal == SIGILL ? "SIGILL"
                               : "SIGABRT");
  WriteText(" in the test program; the crashing thread's stack:\n");
  void* frames[64];
  const int depth = ::backtrace(frames, 64);
  ::backtrace_symbols_fd(frames, depth, STDERR_FILENO);
  // Ended by the same signal, so that ctest reports the crash as such.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

[[maybe_unused]] const bool installed = [] {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  void* warm[1];
  ::backtrace(warm, 1);  // loads libgcc now: a first call may allocate, not safe in a handler
  struct sigaction action {};
  action.sa_handler = ReportFatalSignal;
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    ::sigaction(signal, &action, nullptr);
  return true;
}();

}  // namespace

#endif
