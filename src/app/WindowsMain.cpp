// Corvane's start on Windows: the program's life (app/ProgramLife.h) with the Win32 window and
// winmm's sound. A window program: started from a console, it writes to that console.

// audio/WaveOut.h (through the backend's header) before <windows.h>: see WinmmWaveOut.h.
#include "audio/winmm/WinmmWaveOut.h"

#include <windows.h>

#include <objbase.h>

#include <commctrl.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/Console.h"
#include "app/ProgramLife.h"
#include "audio/winmm/ThreadPriority.h"
#include "ui/win32/ConsoleEvents.h"
#include "ui/win32/MainWindow.h"
#ifdef CORVANE_HAS_SNDFILE
#include "wave/sndfile/SndfileDecoder.h"
#endif

namespace {

/// A window program has no console of its own. Started from one, it writes its usage, errors
/// and the render's progress there; the standard streams that the caller redirected (a pipe, a
/// file) stay where they point.
void AttachParentConsole() {
  auto redirected = [](DWORD which) {
    HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
  };
  const bool out = redirected(STD_OUTPUT_HANDLE), err = redirected(STD_ERROR_HANDLE);
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!out && std::freopen("CONOUT$", "w", stdout) != nullptr)
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (!err && std::freopen("CONOUT$", "w", stderr) != nullptr)
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

class Win32WinmmSystem final : public corvane::ProgramSystem {
 public:
  bool RaiseThreadPriority() override { return corvane::RaiseThreadPriority(); }

  void StartToolkit() override {
    // The open dialog and the accessible names are COM objects of this thread.
    com_ = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
  }

  corvane::Toolkit& MakeWindow() override {
    corvane::win32::MainWindow& window = window_.emplace();
    corvane::win32::CloseOnConsoleEvents(reinterpret_cast<HWND>(window.Handle()));
    return window;
  }

  corvane::WaveOutBackend& MakeBackend() override { return backend_.emplace(); }

  void ShowWindow(const std::string& file, bool decode) override {
    window_->Show(SW_SHOWDEFAULT, file, decode);
  }

  int RunLoop() override { return window_->RunMessageLoop(); }
  void DestroyBackend() override { backend_.reset(); }
  void DestroyWindow() override { window_.reset(); }

  void StopToolkit() override {
    if (SUCCEEDED(com_)) ::CoUninitialize();
  }

 private:
  HRESULT com_ = E_FAIL;
  std::optional<corvane::win32::MainWindow> window_;
  std::optional<corvane::WinmmWaveOut> backend_;
};

}  // namespace

int main(int argc, char* argv[]) {
  AttachParentConsole();
#ifdef CORVANE_HAS_SNDFILE
  corvane::SndfileDecoder decoder;  // the decoded open's, for the window and the render
  corvane::SoundDecoder* const soundDecoder = &decoder;
#else
  corvane::SoundDecoder* const soundDecoder = nullptr;
#endif
  Win32WinmmSystem system;
  return corvane::RunProgramLife(corvane::ConsoleArguments(argc, argv), soundDecoder, system);
}
