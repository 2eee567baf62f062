// Corvane's start: the window, the sound backend, the window's Load, then the event loop.

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <exception>

#include "audio/Playback.h"
#include "audio/WaveOut.h"
#include "audio/sdl/SdlWaveOut.h"
#include "audio/sdl/ThreadPriority.h"
#include "player/PlayerState.h"
#include "ui/StartUp.h"
#include "ui/Toolkit.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/TerminationSignals.h"

int main(int argc, char* argv[]) {
  // This thread runs the window procedure that refills the device's ring. Asked before Qt
  // starts its own threads, which then serve the window at the same priority.
  if (!corvane::RaiseThreadPriority())
    std::fputs("corvane: il sistema non concede la priorità elevata; su un computer molto "
               "occupato il suono può interrompersi\n",
               stderr);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvane"));
  QApplication::setDesktopFileName(QStringLiteral("corvane"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/corvane/corvane.png")));

  int status = 0;
  {
    corvane::MainWindow window;
    corvane::SetToolkit(&window);
    corvane::CloseOnTerminationSignals(window);
    {
      // Declared after the window so that it goes first: its audio thread posts to the window.
      corvane::SdlWaveOut backend(window);
      corvane::SetWaveOutBackend(&backend);
      try {
        corvane::RunStartUp();  // the window's Load, before it is first shown
      } catch (const std::exception&) {
        // Nothing in the start-up sequence fails over the sliders' fixed range.
      }
      window.show();
      status = QApplication::exec();

      // The window is closed. A device left open would keep SDL's audio thread posting to a
      // window that is about to go: stop it, which also joins that thread.
      try {
        if (corvane::Player().DeviceHandle != 0) corvane::StopPlayback();
      } catch (const std::exception&) {
      }
      corvane::SetWaveOutBackend(nullptr);
    }
    corvane::SetToolkit(nullptr);
  }
  return status;
}
