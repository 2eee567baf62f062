// Playback end to end on SDL's disk driver, which writes the real output stream to a file at
// real-time pace: a generated file is opened, played, and the window procedure keeps the ring
// turning as posted messages are delivered on the test's thread. The stream must be the four
// slots queued at Play followed by every block as the block processor left it in its slot.
// The runs are counted in blocks, not seconds, and a late refill (the device pads with silence
// until it comes) is told apart from a wrong one by the stream alone, so that a loaded machine
// changes nothing.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "audio/BufferRing.h"
#include "audio/Notifications.h"
#include "audio/Playback.h"
#include "audio/SdlTestSupport.h"
#include "audio/sdl/SdlWaveOut.h"
#include "dsp/FilterControls.h"
#include "player/PlayerState.h"
#include "support/RecordingToolkit.h"
#include "support/RecordingWaveOut.h"
#include "support/WaveFixture.h"
#include "wave/WaveLoader.h"

namespace corvane {
namespace {

using testing::BackendScope;
using testing::ExpectPlayed;
using testing::ReadStream;
using testing::TempDir;
using testing::ToolkitScope;
using testing::WaveSpec;
using Samples = std::vector<std::int16_t>;

constexpr std::int32_t kFrames = 3000;  // not a whole number of blocks: the file wraps mid-block

WaveSpec Tone() {
  Samples interleaved;
  for (std::int32_t i = 0; i < kFrames; ++i) {
    interleaved.push_back(static_cast<std::int16_t>((i * 37) % 20001 - 10000));
    interleaved.push_back(static_cast<std::int16_t>(5000 - (i * 53) % 10001));
  }
  WaveSpec spec;
  spec.sampleRate = 44100;
  spec.data = testing::Bytes16(interleaved);
  return spec;
}

class SdlPlaybackTest : public ::testing::Test {
 protected:
  SdlPlaybackTest() {
    toolkit().sliders = {{SliderId::slCF, 50}, {SliderId::slPL, 30}, {SliderId::slPH, 60}};
    InstallNotificationHook();
    ApplyLowGain();
    ApplyHighGain();
    ApplyCutoff();
    toolkit().dialogAnswers.push_back(dir.Write("tone.wav", Tone()));
    OpenCommand();
  }

  testing::RecordingToolkit& toolkit() { return scope.toolkit(); }

  // Play into a fresh capture file; the stream is expected to start with the slots as they are.
  void Play(const std::string& name) {
    capture = (dir.path() / name).string();
    SDL_setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    expected.clear();
    for (const auto& slot : Ring().SlotSamples)
      expected.insert(expected.end(), slot.begin(), slot.end());
    donesPlayed = 0;
    PlayCommand();
  }

  // Runs the window's message loop: every posted message through the window procedure; after
  // a DONE, the refilled slot is what the device plays next.
  void Deliver() {
    for (const WindowMessage& m : toolkit().TakePosted()) {
      toolkit().windowProc(m.window, m.msg, m.wParam, m.lParam);
      if (m.msg != MM_WOM_DONE) continue;
      ++dones;
      if (Player().DeviceHandle == 0) continue;  // after Pause: refilled, never played
      ++donesPlayed;
      const auto& slot = Ring().SlotSamples[reinterpret_cast<const WAVEHDR*>(m.lParam)->dwUser];
      expected.insert(expected.end(), slot.begin(), slot.end());
      // FramePos moved on by one block, wrapping at the end of the file.
      framePos = (framePos + kBlockFrames) % kFrames;
      EXPECT_EQ(Player().FramePos, framePos);
    }
  }

  // Runs the loop until the open device has handed back `blocks` slots since Play; false only
  // if that takes far longer than any machine needs.
  bool RunUntilPlayed(std::size_t blocks) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (donesPlayed < blocks) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      Deliver();
    }
    return true;
  }

  // Pause or Stop, then the messages the device still posted; checks the captured stream.
  void StopAndCheck(void (*command)()) {
    // Each played DONE: a whole slot.
    const std::size_t mustPlay = donesPlayed * std::size_t{kSlotValues};
    const std::uint64_t releases = backend.Releases();
    command();
    EXPECT_EQ(Player().DeviceHandle, 0u);
    Deliver();
    EXPECT_EQ(toolkit().status, "Riproduzione interrotta");
    ExpectPlayed(ReadCompleteStream(releases), expected, mustPlay);
  }

  // The capture once SDL has closed the device (the window does not wait for that).
  Samples ReadCompleteStream(std::uint64_t releasesBefore) {
    EXPECT_TRUE(testing::Eventually([&] { return backend.Releases() > releasesBefore; }));
    return ReadStream(capture);
  }

  ToolkitScope scope;
  TempDir dir;
  SdlWaveOut backend{scope.toolkit()};
  BackendScope installed{backend};
  std::string capture;
  Samples expected;
  std::size_t dones = 0, donesPlayed = 0;
  std::int32_t framePos = 0;
};

TEST_F(SdlPlaybackTest, RingPlaysFourSilentSlotsThenEveryBlockBitExact) {
  ASSERT_EQ(Player().FrameCount, kFrames);
  ASSERT_EQ(Player().Header.SampleRate, 44100);
  Play("first.raw");
  ASSERT_TRUE(RunUntilPlayed(215));  // about 2.5 s: the file wraps many times
  EXPECT_EQ(toolkit().status, "Riproduzione in corso...");
  StopAndCheck(&PauseCommand);
}

TEST_F(SdlPlaybackTest, PlayAfterPauseQueuesTheSlotsWithTheirBlocksAndGoesOn) {
  Play("first.raw");
  ASSERT_TRUE(RunUntilPlayed(86));
  StopAndCheck(&PauseCommand);
  // The buffers handed back by the reset were refilled after the pause: the position moved on.
  const std::int32_t pausedAt = Player().FramePos;
  std::int32_t walked = framePos;
  for (std::size_t i = donesPlayed; i < dones; ++i) walked = (walked + kBlockFrames) % kFrames;
  EXPECT_EQ(pausedAt, walked);

  framePos = pausedAt;
  Play("second.raw");
  EXPECT_EQ(Player().FramePos, pausedAt);  // nothing is processed before the slots go out
  ASSERT_TRUE(RunUntilPlayed(86));
  StopAndCheck(&PauseCommand);
}

TEST_F(SdlPlaybackTest, StopRewindsAndLeavesTheDeviceClosed) {
  Play("first.raw");
  ASSERT_TRUE(RunUntilPlayed(43));
  const std::uint64_t releases = backend.Releases();
  StopCommand();
  EXPECT_EQ(Player().FramePos, 0);
  EXPECT_EQ(Player().DeviceHandle, 0u);
  const std::size_t mustPlay = donesPlayed * std::size_t{kSlotValues};
  const std::size_t before = dones;
  Deliver();
  // The reset handed back at most the four slots; each was refilled from the rewound position.
  EXPECT_LE(dones - before, 4u);
  EXPECT_EQ(Player().FramePos, static_cast<std::int32_t>(kBlockFrames * (dones - before)));
  EXPECT_EQ(toolkit().status, "Riproduzione interrotta");
  ExpectPlayed(ReadCompleteStream(releases), expected, mustPlay);
}

}  // namespace
}  // namespace corvane
