// Play, Pause and Stop against a backend that records the waveOut calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/BufferRing.h"
#include "audio/Playback.h"
#include "player/LoadedFile.h"
#include "player/PlayerState.h"
#include "support/RecordingToolkit.h"
#include "support/RecordingWaveOut.h"

namespace corvane {
namespace {

using testing::BackendScope;
using testing::RecordingWaveOut;
using testing::ToolkitScope;
using Calls = std::vector<std::string>;

// Runs the Play, Pause and Stop commands, and the functions beneath them, against a backend that
// logs each call instead of playing sound. A test sets the sample rate, device handle or backend
// answer, issues a command, then compares the logged calls, the player state and the status text.
// A handle of 0 means closed, and it decides whether Play or Pause acts at all. Player(), Ring()
// and CurrentFile() are reached from outside the fixture, so each test sets the values it depends
// on.
const std::string kSize = std::to_string(sizeof(WAVEHDR));

// Builds the log of a whole Play: one open, four prepares, then four writes, so every slot is
// prepared before the first is queued. The handle is the text that follows the open, "77" when it
// succeeds and "0" when the device stays closed.
Calls OpenPrepareQueue(const std::string& handle) {
  Calls calls{"open:ffffffff:5150:10000:DeviceHandle"};
  for (int i = 0; i < 4; ++i)
    calls.push_back("prepare:" + handle + ":slot" + std::to_string(i) + ":" + kSize);
  for (int i = 0; i < 4; ++i)
    calls.push_back("write:" + handle + ":slot" + std::to_string(i) + ":" + kSize);
  return calls;
}

class AudioPlaybackTest : public ::testing::Test {
 protected:
  ToolkitScope scope;
  Calls log;
  RecordingWaveOut backend{log};
  // Declared after the backend and so destroyed before it; the backend in turn needs the log,
  // which comes first.
  BackendScope installed{backend};
  void SetUp() override { CurrentFile() = {}; }
  void TearDown() override { CurrentFile() = {}; }
};

TEST_F(AudioPlaybackTest, PlayOpensPreparesAndQueuesTheFourSlotsOfSilence) {
  Player().Header.SampleRate = 44100;
  // Leftovers in the headers must not survive the preparation.
  for (WAVEHDR& header : Ring().SlotHeaders) header = {nullptr, 7, 0, 99, 0xFF, 0, nullptr, 0};

  EXPECT_TRUE(StartPlayback());

  EXPECT_EQ(log, OpenPrepareQueue("77"));
  EXPECT_EQ(Player().DeviceHandle, 0x77u);
  ASSERT_EQ(backend.prepared.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(backend.prepared[i].lpData, reinterpret_cast<char*>(Ring().SlotSamples[i].data()));
    // 1024 samples of 2 bytes each, which is 512 stereo frames.
    EXPECT_EQ(backend.prepared[i].dwBufferLength, 2048u);
    // The slot number travels in dwUser, where the handler of the done message reads it to know
    // which slot to refill.
    EXPECT_EQ(backend.prepared[i].dwUser, i);
    EXPECT_EQ(backend.prepared[i].dwFlags, 0u);
  }
  ASSERT_EQ(backend.written.size(), 4u);
  for (const auto& slot : backend.written) EXPECT_EQ(slot, std::vector<std::int16_t>(1024, 0));
}

TEST_F(AudioPlaybackTest, PlayWhileOpenDoesNothing) {
  Player().DeviceHandle = 0x77;
  // False reports that nothing was started.
  EXPECT_FALSE(StartPlayback());
  PlayCommand();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Player().DeviceHandle, 0x77u);
}

TEST_F(AudioPlaybackTest, PauseResetsUnpreparesAndClosesOnlyWhenOpen) {
  // Not a multiple of the 512-frame block, so a pause that rounded or rewound the position would
  // show.
  Player().FramePos = 700;
  EXPECT_FALSE(StopPlayback());
  EXPECT_TRUE(log.empty());

  Player().DeviceHandle = 0x77;
  PauseCommand();
  EXPECT_EQ(log, testing::PausaCallsOf77());
  EXPECT_EQ(Player().DeviceHandle, 0u);
  EXPECT_EQ(Player().FramePos, 700);
}

TEST_F(AudioPlaybackTest, CloseCountsAsClosedWhateverTheDeviceAnswers) {
  Player().DeviceHandle = 0x77;
  backend.result = MMSYSERR_INVALHANDLE;
  // True means that there was an open device to close, not that it answered without error. The
  // whole call sequence still runs, and the handle still drops to 0.
  EXPECT_TRUE(StopPlayback());
  EXPECT_EQ(log, testing::PausaCallsOf77());
  EXPECT_EQ(Player().DeviceHandle, 0u);
}

TEST_F(AudioPlaybackTest, StopRewindsWhetherOrNotTheDeviceWasOpen) {
  Player().FramePos = 1536;
  StopCommand();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Player().FramePos, 0);

  Player().DeviceHandle = 0x77;
  Player().FramePos = 2048;
  Player().LeftCharge = 3.5f;
  Player().RightCharge = -1.25f;
  Ring().SlotSamples[1][5] = 1234;
  StopCommand();
  EXPECT_EQ(log, testing::PausaCallsOf77());
  EXPECT_EQ(Player().FramePos, 0);
  EXPECT_EQ(Player().DeviceHandle, 0u);
  // Only the position is rewound: the filter and the slots keep what they had.
  EXPECT_EQ(Player().LeftCharge, 3.5f);
  EXPECT_EQ(Player().RightCharge, -1.25f);
  EXPECT_EQ(Ring().SlotSamples[1][5], 1234);
}

TEST_F(AudioPlaybackTest, FormatIsAlwaysSixteenBitStereoAtTheFileRate) {
  struct Case {
    std::int32_t sampleRate;
    std::int16_t numChannels, bitsPerSample;
    std::uint32_t avgBytesPerSec;
  };
  // The byte rate is the sample rate times 4, whatever channels and bits the file has: 22050 gives
  // 88200 in both the mono 8-bit and the stereo 32-bit row. 536870911 gives 2147483644, the
  // largest such product within a signed 32-bit value, and -536870912 gives exactly the smallest,
  // seen unsigned as 0x80000000.
  const Case cases[] = {
      {22050, 1, 8, 88200},
      {22050, 2, 32, 88200},
      {44100, 2, 16, 176400},
      {0, 0, 0, 0},  // nothing loaded: the open is tried at rate 0
      {536870911, 2, 16, 2147483644u},
      {-536870912, 2, 16, 0x80000000u},  // a negative rate still has a 32-bit product
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sampleRate);
    Player().Header.SampleRate = c.sampleRate;
    Player().Header.NumChannels = c.numChannels;
    Player().Header.BitsPerSample = c.bitsPerSample;
    // This value and the byte rate below match no row, so copying them from the file's header
    // instead of computing them would fail the checks.
    Player().Header.BlockAlign = 3;
    Player().Header.ByteRate = 12345;
    backend.formats.clear();
    // The previous case left the device open, and StartPlayback does nothing while it is.
    Player().DeviceHandle = 0;
    StartPlayback();
    ASSERT_EQ(backend.formats.size(), 1u);
    const WAVEFORMATEX& f = backend.formats[0];
    EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(f.nChannels, 2);
    EXPECT_EQ(f.nSamplesPerSec, static_cast<std::uint32_t>(c.sampleRate));
    EXPECT_EQ(f.nAvgBytesPerSec, c.avgBytesPerSec);
    EXPECT_EQ(f.nBlockAlign, 4);
    EXPECT_EQ(f.wBitsPerSample, 16);
    EXPECT_EQ(f.cbSize, 0);
  }
}

// A rate whose byte rate has no 32-bit value cannot be asked of the device: it stays closed,
// the user reads why, and the rest of Play runs against the closed handle as after any
// failed open.
TEST_F(AudioPlaybackTest, RateWithoutByteRateLeavesTheDeviceClosedAndSaysSo) {
  CurrentFile() = {"/home/anna/LEGGIMI.md", true};  // a text file's header, read as a WAV's
  // The first two rates lie one step outside the accepted range: 536870912 × 4 is 2147483648, one
  // above the signed 32-bit maximum, and -536870913 × 4 is -2147483652, below the minimum.
  for (std::int32_t rate : {536870912, -536870913, 2147483647}) {
    SCOPED_TRACE(rate);
    log.clear();
    scope.toolkit().status.clear();
    Player().Header.SampleRate = rate;
    EXPECT_TRUE(StartPlayback());
    EXPECT_EQ(Player().DeviceHandle, 0u);
    EXPECT_EQ(scope.toolkit().status, "Impossibile riprodurre il file \"LEGGIMI.md\": SampleRate " +
                                          std::to_string(rate) +
                                          " Hz, troppo alto: SampleRate × 4 va in Overflow");
    Calls expected = OpenPrepareQueue("0");
    // Drops the open entry: the backend must not even be asked, while the prepares and writes
    // still follow on handle 0.
    expected.erase(expected.begin());
    EXPECT_EQ(log, expected);
  }
}

TEST_F(AudioPlaybackTest, FailedOpenStillPreparesAndQueuesOnTheClosedHandle) {
  Player().Header.SampleRate = 44100;
  backend.result = MMSYSERR_BADDEVICEID;
  EXPECT_TRUE(StartPlayback());
  // Unlike a rate that is too high, this one reaches the backend, so the open is in the log.
  EXPECT_EQ(log, OpenPrepareQueue("0"));
  EXPECT_EQ(Player().DeviceHandle, 0u);
}

// A Play that leaves the device closed says why in the status bar, naming the file; one that
// opens it leaves the status to the device's notifications.
TEST_F(AudioPlaybackTest, PlayThatCannotOpenSaysWhyAndNamesTheFile) {
  struct Case {
    const char* path;
    std::int32_t sampleRate;
    MMRESULT answer;
    const char* status;
  };
  // The first two rows get the same answer from the device but different texts: with no path, the
  // missing file is reported instead of the rate. Paths are cut to the file name, and the last
  // row, which opens, must leave the earlier status alone.
  const Case cases[] = {
      {"", 0, WAVERR_BADFORMAT, "Nessun file caricato: scegli un file con Apri"},
      {"/musica/voce.wav", 30, WAVERR_BADFORMAT,
       "Impossibile riprodurre il file \"voce.wav\": il dispositivo audio non accetta 30 Hz "
       "(SampleRate del file)"},
      {"voce.wav", 44100, MMSYSERR_BADDEVICEID,
       "Impossibile riprodurre il file \"voce.wav\": nessun dispositivo audio disponibile"},
      {"/musica/voce.wav", 44100, MMSYSERR_NOERROR, "prima"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    CurrentFile() = {c.path, true};
    Player().Header.SampleRate = c.sampleRate;
    Player().DeviceHandle = 0;
    backend.result = c.answer;
    scope.toolkit().status = "prima";
    PlayCommand();
    EXPECT_EQ(scope.toolkit().status, c.status);
  }
}

int noticesSaid = 0;

TEST_F(AudioPlaybackTest, FirstPlayNoticeIsSaidOnceAtThePlayThatOpens) {
  noticesSaid = 0;
  SayAtFirstPlay([] { ++noticesSaid; });
  Player().Header.SampleRate = 44100;
  backend.result = MMSYSERR_BADDEVICEID;
  // The failed Play must not use up the notice, or the user would never get it.
  PlayCommand();  // nothing plays: not yet
  EXPECT_EQ(noticesSaid, 0);
  backend.result = MMSYSERR_NOERROR;
  PlayCommand();
  // Without this pause the next Play would find the device open and do nothing, so it could not
  // show that a second opening stays silent.
  PauseCommand();
  PlayCommand();
  EXPECT_EQ(noticesSaid, 1);
  // The notice is registered outside the fixture, so it is taken back before other tests press
  // Play.
  SayAtFirstPlay(nullptr);
}

TEST_F(AudioPlaybackTest, SecondPlayQueuesTheSlotsAsTheyAreWithoutProcessing) {
  Player().Header.SampleRate = 44100;
  PlayCommand();
  PauseCommand();
  // Blocks written after the pause, in an order other than the slots'.
  for (std::size_t i = 0; i < 4; ++i)
    Ring().SlotSamples[3 - i].fill(static_cast<std::int16_t>(i + 1));
  // Five blocks of 512 frames; any block processed during Play would move it.
  Player().FramePos = 2560;
  log.clear();
  backend.written.clear();

  PlayCommand();

  EXPECT_EQ(log, OpenPrepareQueue("77"));
  ASSERT_EQ(backend.written.size(), 4u);
  // The fill above put i + 1 into slot 3 - i, so slots 0 to 3 hold 4, 3, 2, 1. Writes must follow
  // the slot order, not the order in which the slots were filled.
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(backend.written[i],
              std::vector<std::int16_t>(1024, static_cast<std::int16_t>(4 - i)));
  EXPECT_EQ(Player().FramePos, 2560);
}

TEST_F(AudioPlaybackTest, CommandsDoNotThrowWithoutAWindow) {
  SetToolkit(nullptr);
  // A usable rate, so that only the missing toolkit can keep the device closed.
  Player().Header.SampleRate = 44100;
  EXPECT_NO_THROW(PlayCommand());
  EXPECT_EQ(Player().DeviceHandle, 0u);
  // No prepare or write follows either, in contrast to an open that the device refuses.
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace corvane
