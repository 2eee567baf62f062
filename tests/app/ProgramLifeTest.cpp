// The program's life against a recording system: what is installed when, the start file once
// the window is set up, Pausa before the backend goes, and the way out when a step fails.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ProgramLife.h"
#include "audio/Playback.h"
#include "audio/WaveOut.h"
#include "player/PlayerState.h"
#include "support/FakeSoundDecoder.h"
#include "support/RecordingProgramSystem.h"
#include "ui/Toolkit.h"
#include "wave/SoundDecoder.h"

namespace corvane {
namespace {

using testing::RecordingProgramSystem;
using testing::RecordingToolkit;
using Log = std::vector<std::string>;

// Flattens the parts in the order given, so an expected log can splice a shared run of calls, such
// as Pausa's, between literal steps.
Log Joined(std::initializer_list<Log> parts) {
  Log all;
  for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

/// Whether anything is left installed: no window, and waveOut calls reach no backend.
void ExpectNothingInstalled() {
  // With no toolkit installed the accessor throws instead of returning a reference, so the throw
  // itself is the proof that the window is gone.
  EXPECT_THROW(CurrentToolkit(), Failure);
  EXPECT_EQ(waveOutReset(0x77), MMSYSERR_NODRIVER);
}

// The player's state, the message for the first play and the sound decoder are global, so they are
// cleared around each test to keep one from leaking into the next. The decoder must be unset in
// TearDown because RunProgramLife leaves it installed, and the pointer would otherwise outlive the
// fixture's own object.
class ProgramLifeTest : public ::testing::Test {
 protected:
  RecordingProgramSystem system;
  testing::FakeSoundDecoder decoder;
  void SetUp() override { Player() = {}; }
  void TearDown() override {
    Player() = {};
    SayAtFirstPlay(nullptr);
    SetSoundDecoder(nullptr);
  }
};

TEST_F(ProgramLifeTest, InstallsShowsWithTheStartFileLoopsAndUninstallsInReverse) {
  struct Case {
    std::vector<std::string> arguments;
    std::string shown;
  };
  // The log entry for the show step carries the file name and, with --decode, a ":decoded" suffix,
  // so one string checks both that the start file arrives and how it is to be opened.
  for (const Case& c : {Case{{}, "show:"}, Case{{"canto.wav"}, "show:canto.wav"},
                        Case{{"--decode", "canto.flac"}, "show:canto.flac:decoded"}}) {
    SCOPED_TRACE(c.shown);
    RecordingProgramSystem life;
    life.onShow = [&] {
      // The start-up sequence ran on the installed window before it was first shown.
      EXPECT_EQ(&CurrentToolkit(), &*life.window);
      // A handler other than the default shows that start-up has already put its own window
      // procedure in place by the time the window is shown.
      EXPECT_NE(life.window->windowProc, &RecordingToolkit::DefaultWindowProc);
    };
    life.onLoop = [&] {
      // This call also leaves "reset:5" in the log, which is why the expected sequence has it
      // between "loop" and Pausa's calls.
      EXPECT_EQ(waveOutReset(0x5), MMSYSERR_NOERROR);  // the backend is the one installed
      Player().DeviceHandle = 0x77;                    // still playing when the window closes
      return 3;
    };

    // The value returned by the loop, 3, comes out unchanged as the exit status.
    EXPECT_EQ(RunProgramLife(c.arguments, &decoder, life), 3);

    // Pausa's calls must come before "destroy-backend", since they need a backend to reach. The
    // rest is undone in the reverse of the order it was made; "priority" has no matching step on
    // the way out.
    EXPECT_EQ(life.log, Joined({{"priority", "start-toolkit", "make-window", "make-backend",
                                 c.shown, "loop", "reset:5"},
                                testing::PausaCallsOf77(),
                                {"destroy-backend", "destroy-window", "stop-toolkit"}}));
    EXPECT_EQ(Player().DeviceHandle, 0u);
    // Unlike the window and the backend, the decoder stays installed after the run.
    EXPECT_EQ(CurrentSoundDecoder(), &decoder);
    ExpectNothingInstalled();
    Player() = {};
  }
}

// Help and version end with 0, a misused command with 2. The last row is a misuse because --render
// is given one file instead of two, so it is refused before any file is read.
TEST_F(ProgramLifeTest, CommandsWithoutAWindowStartNothingOfTheSystem) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  for (const Case& c : {Case{{"--help"}, 0}, Case{{"--version"}, 0}, Case{{"--cf", "101"}, 2},
                        Case{{"--render", "manca.wav"}, 2}}) {
    SCOPED_TRACE(c.arguments.front());
    RecordingProgramSystem life;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = RunProgramLife(c.arguments, &decoder, life);
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    // An empty log means that not even the raised priority was asked for.
    EXPECT_TRUE(life.log.empty());
    EXPECT_EQ(CurrentSoundDecoder(), &decoder);  // installed before the render could need it
  }
}

TEST_F(ProgramLifeTest, ARefusedPriorityIsSaidAtTheFirstPlayOnly) {
  // The granted case runs first and must stay quiet; the refused one must speak, but only once
  // Play is pressed.
  for (const bool granted : {true, false}) {
    SCOPED_TRACE(granted);
    RecordingProgramSystem life;
    life.priorityGranted = granted;
    std::string atStart, atPlay;
    life.onLoop = [&] {
      // Captures cannot nest, so the one begun before the run is closed here to take the
      // start-up's output, a second isolates Play, and a third is left open for the way out, to be
      // closed after RunProgramLife returns.
      atStart = ::testing::internal::GetCapturedStderr();
      ::testing::internal::CaptureStderr();
      // No file is loaded in this test, so the header gets a sample rate by hand before Play.
      Player().Header.SampleRate = 44100;
      PlayCommand();
      atPlay = ::testing::internal::GetCapturedStderr();
      ::testing::internal::CaptureStderr();
      return 0;
    };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgramLife({}, &decoder, life), 0);
    ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(atStart, "");
    // One comparison covers both cases: the text is found exactly when the priority was refused.
    // Searching rather than comparing whole lets other output of Play pass.
    EXPECT_EQ(atPlay.find("priorità elevata") != std::string::npos, !granted) << atPlay;
    EXPECT_EQ(Player().DeviceHandle, 0u);  // Pausa closed what Play opened
    // Drops any message still waiting, so that it cannot show up in a later play.
    SayAtFirstPlay(nullptr);
    Player() = {};
  }
}

// A failing step still appears in the log, but only the steps completed before it are undone: when
// "make-backend" fails, the window is destroyed and the toolkit stopped, with no
// "destroy-backend".
TEST_F(ProgramLifeTest, AFailingStepUninstallsWhatWasMadeAndSaysSo) {
  const Log uninstalled{"destroy-backend", "destroy-window", "stop-toolkit"};
  struct Case {
    std::string step;
    Log log;
  };
  for (const Case& c : {
           Case{"make-window", {"priority", "start-toolkit", "make-window", "stop-toolkit"}},
           Case{"make-backend",
                {"priority", "start-toolkit", "make-window", "make-backend", "destroy-window",
                 "stop-toolkit"}},
           Case{"show",
                Joined({{"priority", "start-toolkit", "make-window", "make-backend", "show:"},
                        uninstalled})},
           // Still playing: Pausa closes the device before the backend goes.
           Case{"loop", Joined({{"priority", "start-toolkit", "make-window", "make-backend",
                                 "show:", "loop"},
                                testing::PausaCallsOf77(),
                                uninstalled})},
       }) {
    SCOPED_TRACE(c.step);
    RecordingProgramSystem life;
    life.failing = {c.step};
    // The show step succeeds in this row, so its hook is the place to make the player look busy
    // before the loop fails.
    if (c.step == "loop") life.onShow = [] { Player().DeviceHandle = 0x77; };
    ::testing::internal::CaptureStderr();
    const int status = RunProgramLife({}, &decoder, life);
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(status, 1);
    // The same sentence is printed whichever step failed, and status 1 keeps these failures apart
    // from the 2 of a misused command.
    EXPECT_EQ(said, "corvane: la finestra non si può creare\n");
    EXPECT_EQ(life.log, c.log);
    ExpectNothingInstalled();
    Player() = {};
  }
}

}  // namespace
}  // namespace corvane
