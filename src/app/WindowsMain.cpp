// Corvane's start on Windows: the command line (and the render, which needs no window), the
// window, the winmm backend, the start-up sequence, a file named on the command line, then the
// message loop. A window program: started from a console, it writes to that console.

// audio/WaveOut.h (through the backend's header) before <windows.h>: see WinmmWaveOut.h.
#include "audio/winmm/WinmmWaveOut.h"

#include <windows.h>

#include <objbase.h>

#include <commctrl.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Console.h"
#include "audio/Playback.h"
#include "audio/winmm/ThreadPriority.h"
#include "ui/StartUp.h"
#include "ui/Toolkit.h"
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

}  // namespace

int main(int argc, char* argv[]) {
  AttachParentConsole();
#ifdef CORVANE_HAS_SNDFILE
  corvane::SndfileDecoder decoder;  // the decoded open's, for the window and the render
  corvane::SetSoundDecoder(&decoder);
#endif
  const std::vector<std::string> arguments = corvane::ConsoleArguments(argc, argv);
  const corvane::CommandLine command = corvane::ParseCommandLine(arguments);
  if (const std::optional<int> status = corvane::RunWithoutWindow(command)) return *status;

  // This thread runs the window procedure that refills the device's ring.
  // A refusal is said at the first Play, where it can matter, not at every start.
  if (!corvane::RaiseThreadPriority()) corvane::SayAtFirstPlay(corvane::SayPriorityRefused);
  // The open dialog and the accessible names are COM objects of this thread.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);

  int status = 0;
  try {
    corvane::win32::MainWindow window;
    corvane::SetToolkit(&window);
    corvane::win32::CloseOnConsoleEvents(reinterpret_cast<HWND>(window.Handle()));
    {
      corvane::WinmmWaveOut backend;
      corvane::SetWaveOutBackend(&backend);
      corvane::RunStartUp();  // once, before the window is first shown
      window.Show(SW_SHOWDEFAULT, command.file, command.decode);
      status = window.RunMessageLoop();

      // The window is closed. The device is closed too, so that winmm's thread stops before
      // the window and the ring it fills go.
      corvane::PauseCommand();
      corvane::SetWaveOutBackend(nullptr);
    }
    corvane::SetToolkit(nullptr);
  } catch (...) {
    corvane::SetToolkit(nullptr);
    std::fputs("corvane: la finestra non si può creare\n", stderr);
    status = 1;
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  return status;
}
