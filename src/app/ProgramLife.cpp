#include "app/ProgramLife.h"

#include <cstdio>
#include <optional>

#include "app/CommandLine.h"
#include "audio/Playback.h"
#include "audio/WaveOut.h"
#include "ui/StartUp.h"
#include "ui/Toolkit.h"
#include "wave/SoundDecoder.h"

namespace corvane {

namespace {

/// The window's life with the backend's inside it; the exit status of the loop.
int LiveWithWindow(const CommandLine& command, ProgramSystem& system) {
  SetToolkit(&system.MakeWindow());
  // Made after the window and gone before it: its audio thread posts to the window.
  SetWaveOutBackend(&system.MakeBackend());
  RunStartUp();  // once, before the window is first shown
  // Once the window is up, so that the load of the start file shows its progress.
  system.ShowWindow(command.file, command.decode);
  return system.RunLoop();
}

/// Uninstalls and destroys in reverse: the backend, then the window.
void Uninstall(ProgramSystem& system) {
  // The window is closed. A device left open would keep the backend's thread posting to a
  // window that is about to go: Pausa stops it, which also joins that thread.
  PauseCommand();
  SetWaveOutBackend(nullptr);
  system.DestroyBackend();
  SetToolkit(nullptr);
  system.DestroyWindow();
}

}  // namespace

int RunProgramLife(const std::vector<std::string>& arguments, SoundDecoder* decoder,
                   ProgramSystem& system) {
  SetSoundDecoder(decoder);  // before the render, which may decode its input
  // Read before the toolkit starts, so that help, the version and a misuse need no display.
  const CommandLine command = ParseCommandLine(arguments);
  if (const std::optional<int> status = RunWithoutWindow(command)) return *status;

  // Asked before the toolkit starts its own threads, which then serve the window at the same
  // priority. A refusal is said at the first Play, where it can matter, not at every start.
  if (!system.RaiseThreadPriority()) SayAtFirstPlay(SayPriorityRefused);
  system.StartToolkit();

  int status = 0;
  try {
    status = LiveWithWindow(command, system);
    Uninstall(system);
  } catch (...) {
    Uninstall(system);
    std::fputs("corvane: la finestra non si può creare\n", stderr);
    status = 1;
  }
  system.StopToolkit();
  return status;
}

}  // namespace corvane
