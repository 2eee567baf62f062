// The whole program's path from its window: load a file through the dialog seam, Play through
// the SDL backend (the dummy driver plays nowhere at the real pace), watch blocks reach the
// scope, then Stop.

#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <cmath>

#include "QtSupport.h"
#include "audio/BufferRing.h"
#include "audio/WaveOut.h"
#include "audio/sdl/SdlWaveOut.h"
#include "player/PlayerState.h"
#include "support/WaveFixture.h"
#include "ui/StartUp.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/ScopeCanvas.h"

namespace corvane {
namespace {

using testing::PumpUntil;

TEST(PlayingWindowTest, BlocksReachTheScopeWhileTheBackendPlaysAndStopEndsIt) {
  qputenv("SDL_AUDIODRIVER",
          qgetenv("SDL_AUDIODRIVER").isEmpty() ? "dummy" : qgetenv("SDL_AUDIODRIVER"));
  Player() = {};
  Ring() = {};
  MainWindow window;
  SetToolkit(&window);
  {
    SdlWaveOut backend(window);
    SetWaveOutBackend(&backend);
    RunStartUp();
    window.show();

    // Half a second of a loud 441 Hz tone on the left, silence on the right.
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 22050; ++i) {
      samples.push_back(static_cast<std::int16_t>(20000 * std::sin(2 * M_PI * 441 * i / 44100)));
      samples.push_back(0);
    }
    testing::TempDir dir;
    testing::WaveSpec spec;
    spec.data = testing::Bytes16(samples);
    const std::string path = dir.Write("tono.wav", spec);
    window.openDialog = [&] { return QString::fromStdString(path); };
    window.cmdApri->click();
    ASSERT_EQ(window.Panel1->text(), "File caricato");
    EXPECT_EQ(window.Text[7]->text(), "44100");

    // Without its low band the output departs from the input, so both colours show.
    window.slPL->setValue(100);
    ASSERT_EQ(Player().LowGain, 0.0f);
    window.cmdPlay->click();
    EXPECT_NE(Player().DeviceHandle, 0u);
    // Four slots of silence go out first; then every returned slot brings a processed block.
    ASSERT_TRUE(PumpUntil([] { return Player().FramePos >= 8 * 512; }));
    EXPECT_EQ(window.Panel1->text(), "Riproduzione in corso...");
    EXPECT_EQ(window.Picture1->Lines().size(), 2048u) << "one block of four traces on screen";

    const QImage image = window.Picture1->grab().toImage();
    int green = 0, red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        green += image.pixel(x, y) == qRgb(0, 255, 0);
        red += image.pixel(x, y) == qRgb(255, 0, 0);
      }
    EXPECT_GT(red, image.width()) << "both output traces";
    EXPECT_GT(green, 0) << "the input shows where the output departs from it";

    window.cmdStop->click();
    EXPECT_EQ(Player().DeviceHandle, 0u);
    EXPECT_EQ(Player().FramePos, 0);
    EXPECT_TRUE(PumpUntil([&] { return window.Panel1->text() == "Riproduzione interrotta"; }));
    EXPECT_EQ(backend.Underruns(), 0u);
    SetWaveOutBackend(nullptr);
  }
  SetToolkit(nullptr);
}

}  // namespace
}  // namespace corvane
