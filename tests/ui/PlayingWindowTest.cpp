// The whole program's path from its window: load a file through the dialog seam, Play through
// the SDL backend on the disk driver (which writes what it plays to a file, at the real pace),
// watch blocks reach the scope, then Stop. The stream is judged by what it holds, not by how
// late it came: a loaded machine may pad it with silence, never with anything else.

#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <cmath>
#include <fstream>
#include <iterator>

#include "QtSupport.h"
#include "app/Render.h"
#include "audio/BufferRing.h"
#include "audio/SdlTestSupport.h"
#include "audio/WaveOut.h"
#include "audio/sdl/SdlWaveOut.h"
#include "player/LittleEndian.h"
#include "player/PlayerState.h"
#include "support/WaveFixture.h"
#include "ui/StartUp.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/ScopeCanvas.h"

namespace corvane {
namespace {

using testing::PumpUntil;
using testing::Samples;

/// What the device plays after Play with these sliders: the four slots as they stand (silent),
/// then the blocks the render writes for the same file and sliders.
Samples PlayedAfterPlay(const std::string& input, const std::string& output, std::int32_t cf,
                        std::int32_t pl, std::int32_t ph) {
  RenderSettings settings;
  settings.input = input;
  settings.output = output;
  settings.cutoff = cf;
  settings.lowGain = pl;
  settings.highGain = ph;
  settings.blocks = 200;  // more than the test lets the device play
  Player() = {};
  Ring() = {};
  EXPECT_EQ(RunRender(settings), 0);
  std::ifstream in(output, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  Samples expected(kSlotCount * kSlotValues, 0);
  for (std::size_t at = kWaveHeaderSize; at + 1 < bytes.size(); at += 2)
    expected.push_back(
        LoadLittleEndian<std::int16_t>(reinterpret_cast<const std::uint8_t*>(&bytes[at])));
  Player() = {};
  Ring() = {};
  return expected;
}

/// An environment variable set for a test's scope, then put back as it was: the other tests of
/// the run play on the dummy driver.
class EnvironmentScope {
 public:
  EnvironmentScope(const char* name, const QByteArray& value)
      : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~EnvironmentScope() {
    if (wasSet_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool wasSet_;
  QByteArray old_;
};

TEST(PlayingWindowTest, BlocksReachTheScopeAndTheDeviceWhilePlayingAndStopEndsIt) {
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
  // Without its low band the output departs from the input, so both colours show.
  const Samples expected = PlayedAfterPlay(path, (dir.path() / "resa.wav").string(), 50, 100, 0);

  const std::string capture = (dir.path() / "suonato.raw").string();
  const EnvironmentScope driver("SDL_AUDIODRIVER", "disk");
  const EnvironmentScope file("SDL_DISKAUDIOFILE", QByteArray::fromStdString(capture));
  MainWindow window;
  SetToolkit(&window);
  std::size_t played = 0;
  {
    SdlWaveOut backend(window);
    SetWaveOutBackend(&backend);
    RunStartUp();
    window.show();

    window.openDialog = [&] { return QString::fromStdString(path); };
    window.cmdApri->click();
    ASSERT_EQ(window.Panel1->text(), "File caricato");
    EXPECT_EQ(window.Text[7]->text(), "44100");

    window.slPL->setValue(100);
    ASSERT_EQ(Player().LowGain, 0.0f);
    window.cmdPlay->click();
    EXPECT_NE(Player().DeviceHandle, 0u);
    // Four slots of silence go out first; then every returned slot brings a processed block.
    ASSERT_TRUE(PumpUntil([] { return Player().FramePos >= 8 * kBlockFrames; }));
    EXPECT_EQ(window.Panel1->text(), "Riproduzione in corso...");
    EXPECT_EQ(window.Picture1->Lines().size(), 4u * kBlockFrames)
        << "one block of four traces on screen";

    const QImage image = window.Picture1->grab().toImage();
    int green = 0, red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        green += image.pixel(x, y) == qRgb(0, 255, 0);
        red += image.pixel(x, y) == qRgb(255, 0, 0);
      }
    EXPECT_GT(red, image.width()) << "both output traces";
    EXPECT_GT(green, 0) << "the input shows where the output departs from it";

    // Each block processed so far refilled a slot the device had handed back whole.
    played = static_cast<std::size_t>(Player().FramePos / kBlockFrames) * kSlotValues;
    window.cmdStop->click();
    EXPECT_EQ(Player().DeviceHandle, 0u);
    EXPECT_EQ(Player().FramePos, 0);
    EXPECT_TRUE(PumpUntil([&] { return window.Panel1->text() == "Riproduzione interrotta"; }));
    SetWaveOutBackend(nullptr);
  }
  SetToolkit(nullptr);
  testing::ExpectPlayed(testing::ReadStream(capture), expected, played);
}

}  // namespace
}  // namespace corvane
