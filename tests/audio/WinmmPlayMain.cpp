// Plays a WAV file through Corvane's core and the system's winmm for a while, as the window
// would: the start-up, the file opened, Play, then Pausa. A message-only window stands in for
// the program's window: winmm posts its notifications there, and they reach the core's window
// procedure on this thread, in order. winmm_play_test.py records what comes out of the sound
// server and compares it with the render.
//
//   winmm_play FILE SECONDS [CF PL PH]     exit 0 when the file loaded, played and stopped

// audio/WaveOut.h before <windows.h> (the rule in audio/winmm/WinmmWaveOut.h).
#include "audio/Playback.h"
#include "audio/WaveOut.h"
#include "audio/winmm/WinmmWaveOut.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "support/MessageOnlyWindow.h"
#include "support/RecordingToolkit.h"
#include "ui/StartUp.h"
#include "wave/WaveLoader.h"

namespace {

using corvane::testing::RecordingToolkit;

RecordingToolkit* installed = nullptr;

LRESULT CALLBACK ForwardingProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  const bool device = (msg >= MM_WOM_OPEN && msg <= MM_WOM_DONE) || msg >= WM_USER;
  if (installed != nullptr && device)  // winmm's notifications and the backend's own notices
    return installed->windowProc(reinterpret_cast<std::uintptr_t>(window), msg, wParam, lParam);
  return ::DefWindowProcW(window, msg, wParam, lParam);
}

// The recording toolkit, but with a real window: its handle, its posts and its pump are the
// system's.
class MessageWindowToolkit : public RecordingToolkit {
 public:
  MessageWindowToolkit() {
    window_ = corvane::testing::CreateMessageOnlyWindow(L"CorvaneWinmmPlay", ForwardingProc);
    handle = reinterpret_cast<std::uintptr_t>(window_);
  }
  ~MessageWindowToolkit() override { ::DestroyWindow(window_); }

  void PumpEvents() override {
    RecordingToolkit::PumpEvents();
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  }
  void PostWindowMessage(corvane::WindowHandle window, std::uint32_t msg, std::uintptr_t wParam,
                         std::intptr_t lParam) override {
    ::PostMessageW(reinterpret_cast<HWND>(window), msg, wParam, lParam);
  }

  /// Dispatches this thread's messages for `milliseconds`.
  void RunFor(DWORD milliseconds) {
    const ULONGLONG end = ::GetTickCount64() + milliseconds;
    for (ULONGLONG now = ::GetTickCount64(); now < end; now = ::GetTickCount64()) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
      PumpEvents();
    }
  }

 private:
  HWND window_ = nullptr;
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3 && argc != 6) {
    std::fputs("usage: winmm_play FILE SECONDS [CF PL PH]\n", stderr);
    return 2;
  }
  MessageWindowToolkit toolkit;
  if (argc == 6) {
    toolkit.sliders[corvane::SliderId::slCF] = std::stoi(argv[3]);
    toolkit.sliders[corvane::SliderId::slPL] = std::stoi(argv[4]);
    toolkit.sliders[corvane::SliderId::slPH] = std::stoi(argv[5]);
  }
  corvane::WinmmWaveOut backend;
  corvane::SetToolkit(&toolkit);
  corvane::SetWaveOutBackend(&backend);
  installed = &toolkit;

  corvane::RunStartUp();
  corvane::OpenPath(argv[1]);
  const std::string loaded = toolkit.status;
  corvane::PlayCommand();
  toolkit.RunFor(static_cast<DWORD>(std::stoi(argv[2]) * 1000));
  corvane::PauseCommand();
  toolkit.RunFor(500);  // the close notification
  // The device's open and close notifications set these, through the core's procedure.
  const bool played = std::find(toolkit.calls.begin(), toolkit.calls.end(),
                                "status:Riproduzione in corso...") != toolkit.calls.end();
  const std::string stopped = toolkit.status;
  std::fprintf(stderr, "winmm_play: %s; %s; %s\n", loaded.c_str(),
               played ? "Riproduzione in corso..." : "never played", stopped.c_str());

  installed = nullptr;
  corvane::SetWaveOutBackend(nullptr);
  corvane::SetToolkit(nullptr);
  return loaded == "File caricato" && played && stopped == "Riproduzione interrotta" ? 0 : 1;
}
