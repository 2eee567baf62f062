// Play and then Pausa at any rate a header may hold, on SDL's disk driver, which sleeps a
// device period at a time: below the lowest rate the device stays closed, and above it a
// period is short, so closing never waits long. The bound is the test's TIMEOUT, not a clock.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>

#include "audio/Playback.h"
#include "audio/WaveOut.h"
#include "audio/sdl/SdlWaveOut.h"
#include "player/PlayerState.h"
#include "support/RecordingToolkit.h"
#include "support/WaveFixture.h"

namespace corvane {
namespace {

bool Posted(const std::vector<WindowMessage>& messages, std::uint32_t msg) {
  return std::any_of(messages.begin(), messages.end(),
                     [msg](const WindowMessage& m) { return m.msg == msg; });
}

TEST(SdlLowRate, PlayThenPausaAtAnyRateNeverWaitsForALongDevicePeriod) {
  testing::TempDir dir;
  SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
  SDL_setenv("SDL_DISKAUDIOFILE", (dir.path() / "stream.raw").c_str(), 1);
  const struct {
    std::int32_t rate;
    bool opens;
  } cases[] = {{1, false}, {10, false}, {39, false}, {40, true},
               {68, true}, {100, true}, {200, true}, {8000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    testing::ToolkitScope scope;
    SdlWaveOut backend(scope.toolkit());
    SetWaveOutBackend(&backend);
    Player() = {};
    Player().Header.SampleRate = c.rate;
    StartPlayback();
    EXPECT_EQ(Player().DeviceHandle != 0, c.opens);
    StopPlayback();
    EXPECT_EQ(Player().DeviceHandle, 0u);
    const std::vector<WindowMessage> posted = scope.toolkit().TakePosted();
    EXPECT_EQ(Posted(posted, MM_WOM_OPEN), c.opens);
    EXPECT_EQ(Posted(posted, MM_WOM_CLOSE), c.opens);
    SetWaveOutBackend(nullptr);
  }
}

TEST(SdlLowRate, ARefusedRateSaysSoOnStderrAtEachPlay) {
  testing::ToolkitScope scope;
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlWaveOut backend(scope.toolkit());
  SetWaveOutBackend(&backend);
  Player().Header.SampleRate = 39;
  for (int press = 0; press < 2; ++press) {
    ::testing::internal::CaptureStderr();
    StartPlayback();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Player().DeviceHandle, 0u);
    EXPECT_EQ(said,
              "corvane: il dispositivo audio non accetta 39 Hz (SampleRate del file), ma solo da "
              "40 a 768000 Hz: nessun suono\n");
  }
  SetWaveOutBackend(nullptr);
}

TEST(SdlLowRate, APeriodNeverLastsLongerThanTheBoundAndTheUsualRatesTakeTwoSlots) {
  for (std::uint32_t rate : {40u, 41u, 100u, 8000u, 22050u, 44100u, 48000u, 96000u, 768000u}) {
    const std::uint16_t frames = SdlWaveOut::DeviceFrames(rate);
    EXPECT_LE(frames * 1000.0 / rate, SdlWaveOut::kMaxPeriodMs) << rate;
    EXPECT_EQ(frames & (frames - 1), 0) << rate << ": a power of two";
  }
  EXPECT_EQ(SdlWaveOut::DeviceFrames(44100), 1024);
  EXPECT_EQ(SdlWaveOut::DeviceFrames(48000), 1024);
  EXPECT_EQ(SdlWaveOut::DeviceFrames(22050), 512);
}

}  // namespace
}  // namespace corvane
