// SIGINT and SIGTERM end the program from its event loop as closing the window does: while
// the device plays, and while the Apri dialog runs a loop of its own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <csignal>

#include "audio/Playback.h"
#include "audio/WaveOut.h"
#include "audio/sdl/SdlWaveOut.h"
#include "player/PlayerState.h"
#include "support/WaveFixture.h"
#include "ui/StartUp.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/TerminationSignals.h"

namespace corvane {
namespace {

// Ends `loop` with status 99 if nothing else ends it first, so a missed signal fails the test
// instead of hanging it.
void Bound(QEventLoop* loop) {
  QTimer::singleShot(5000, loop, [loop] { loop->exit(99); });
}

class TerminationSignals : public ::testing::TestWithParam<int> {};

TEST_P(TerminationSignals, WhilePlayingTheEventLoopEndsWithStatusZeroAndTheWindowCloses) {
  qputenv("SDL_AUDIODRIVER", "dummy");
  Player() = {};
  MainWindow window;
  SetToolkit(&window);
  {
    SdlWaveOut backend(window);
    SetWaveOutBackend(&backend);
    RunStartUp();
    ASSERT_TRUE(CloseOnTerminationSignals(window));
    window.show();
    testing::TempDir dir;
    testing::WaveSpec spec;
    spec.data = testing::Bytes16(std::vector<std::int16_t>(44100, 1000));
    const std::string path = dir.Write("segnale.wav", spec);
    window.openDialog = [&] { return QString::fromStdString(path); };
    window.cmdApri->click();
    window.cmdPlay->click();
    ASSERT_NE(Player().DeviceHandle, 0u);

    const int signal = GetParam();
    QTimer::singleShot(50, [signal] { std::raise(signal); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
    StopPlayback();
    SetWaveOutBackend(nullptr);
  }
  SetToolkit(nullptr);
}

TEST_P(TerminationSignals, WhileTheOpenDialogRunsBothLoopsEnd) {
  Player() = {};
  MainWindow window;
  SetToolkit(&window);
  ASSERT_TRUE(CloseOnTerminationSignals(window));
  window.show();
  int dialogStatus = -1;
  const int signal = GetParam();
  window.openDialog = [&] {
    QEventLoop dialog;
    Bound(&dialog);
    QTimer::singleShot(20, [signal] { std::raise(signal); });
    dialogStatus = dialog.exec();
    return QString();
  };
  QTimer::singleShot(0, &window, [&] { window.cmdApri->click(); });
  QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_EQ(dialogStatus, 0);
  EXPECT_FALSE(window.isVisible());
  SetToolkit(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignals, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

}  // namespace
}  // namespace corvane
