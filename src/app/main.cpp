// Corvane's start: the command line (and the render, which needs no window), the window, the
// sound backend, the start-up sequence, a file named on the command line, then the event loop.

#include <QApplication>
#include <QIcon>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

#include "audio/Playback.h"
#include "audio/WaveOut.h"
#include "audio/sdl/SdlWaveOut.h"
#include "audio/sdl/ThreadPriority.h"
#include "ui/StartUp.h"
#include "ui/Toolkit.h"
#include "ui/qt/Italian.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/NoDisplay.h"
#include "ui/qt/TerminationSignals.h"
#include "wave/sndfile/SndfileDecoder.h"

int main(int argc, char* argv[]) {
  corvane::SndfileDecoder decoder;  // the decoded open's, for the window and the render
  corvane::SetSoundDecoder(&decoder);
  // Read before Qt starts, so that help, the version and a misuse need no display.
  const corvane::CommandLine command =
      corvane::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const std::optional<int> status = corvane::RunWithoutWindow(command)) return *status;

  // This thread runs the window procedure that refills the device's ring. Asked before Qt
  // starts its own threads, which then serve the window at the same priority. A refusal is
  // said at the first Play, where it can matter, not at every start.
  if (!corvane::RaiseThreadPriority()) corvane::SayAtFirstPlay(corvane::SayPriorityRefused);
  int qtArgc = 1;  // the arguments are ours, already read: Qt gets only the program's name
  corvane::HoldQtStartMessages();  // no display: our words and status 1, not Qt's abort
  QApplication app(qtArgc, argv);
  corvane::ReleaseQtStartMessages();
  QApplication::setApplicationName(QStringLiteral("Corvane"));
  QApplication::setDesktopFileName(QStringLiteral("corvane"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/corvane/corvane.png")));
  corvane::SpeakItalian();  // without Qt's translation installed, its own texts stay English

  int status = 0;
  {
    corvane::MainWindow window;
    corvane::SetToolkit(&window);
    corvane::CloseOnTerminationSignals(window);
    {
      // Declared after the window so that it goes first: its audio thread posts to the window.
      corvane::SdlWaveOut backend(window);
      corvane::SetWaveOutBackend(&backend);
      corvane::RunStartUp();  // once, before the window is first shown
      window.show();
      if (!command.file.empty())  // once the window is up, so that the load shows its progress
        window.OpenOnceShown(command.file, command.decode);
      status = QApplication::exec();

      // The window is closed. A device left open would keep SDL's audio thread posting to a
      // window that is about to go: Pausa stops it, which also joins that thread.
      corvane::PauseCommand();
      corvane::SetWaveOutBackend(nullptr);
    }
    corvane::SetToolkit(nullptr);
  }
  return status;
}
