// The SDL backend and the transport against real sound servers, private ones that each test
// starts and stops (tests/support/sound-server.sh): a server that dies while Corvane plays, one
// that comes back, one that starts after Corvane, and PipeWire without its session manager,
// where SDL's open never returns. Posted messages are delivered on the test's thread as the
// window's loop would. Skipped where the servers are not installed.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "audio/Notifications.h"
#include "audio/Playback.h"
#include "audio/sdl/SdlWaveOut.h"
#include "dsp/FilterControls.h"
#include "player/PlayerState.h"
#include "support/RecordingToolkit.h"
#include "support/RecordingWaveOut.h"
#include "support/WaveFixture.h"
#include "wave/WaveLoader.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::BackendScope;
using testing::TempDir;
using testing::ToolkitScope;

int Script(const std::string& arguments) {
  const std::string command = std::string(CORVANE_SOUND_SERVER) + " " + arguments;
  return std::system(command.c_str());
}

/// A private server of one kind, pointed at by this process's environment while it lives.
class SoundServer {
 public:
  SoundServer(const std::string& kind, const std::string& driver, bool start = true)
      : kind_(kind), dir_(folder_.path().string()) {
    std::FILE* env = ::popen((std::string(CORVANE_SOUND_SERVER) + " env " + dir_).c_str(), "r");
    char line[512];
    while (env != nullptr && std::fgets(line, sizeof line, env) != nullptr) {
      std::string assignment(line);
      assignment = assignment.substr(assignment.find(' ') + 1);  // after "export "
      if (!assignment.empty() && assignment.back() == '\n') assignment.pop_back();
      const auto equals = assignment.find('=');
      ::setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), 1);
    }
    if (env != nullptr) ::pclose(env);
    ::setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    if (start) Start();
  }
  ~SoundServer() { Script("stop " + dir_); }
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  void Start() { ASSERT_EQ(Script("start " + kind_ + " " + dir_), 0) << "see " << dir_; }
  // The whole server, or one piece of it ("wireplumber").
  void Kill(const std::string& piece = "") { ASSERT_EQ(Script("kill " + dir_ + " " + piece), 0); }
  void Revive(const std::string& piece = "") {
    ASSERT_EQ(Script("revive " + dir_ + " " + piece), 0);
  }
  void Suspend(bool suspended) {
    ASSERT_EQ(Script("suspend " + dir_ + (suspended ? " 1" : " 0")), 0);
  }
  // Records what the null sink plays into `file` (raw 16-bit stereo) until the server stops.
  void Record(const std::string& file) { ASSERT_EQ(Script("record " + dir_ + " " + file), 0); }

 private:
  TempDir folder_;
  std::string kind_, dir_;
};

bool Installed(const char* kind) { return Script(std::string("available ") + kind) == 0; }

// The frames of a recording so far that are not silence.
long Heard(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  long heard = 0;
  char frame[4];
  while (in.read(frame, sizeof frame))
    if (frame[0] != 0 || frame[1] != 0 || frame[2] != 0 || frame[3] != 0) ++heard;
  return heard;
}

class SoundServerTest : public ::testing::Test {
 protected:
  // A file of 3 s: the sliders' starting positions play it as it is.
  void LoadTone() {
    testing::WaveSpec spec;
    spec.sampleRate = 44100;
    std::vector<std::int16_t> interleaved;
    for (int i = 0; i < 3 * 44100; ++i) {
      interleaved.push_back(static_cast<std::int16_t>((i * 37) % 20001 - 10000));
      interleaved.push_back(static_cast<std::int16_t>(5000 - (i * 53) % 10001));
    }
    spec.data = testing::Bytes16(interleaved);
    toolkit().dialogAnswers.push_back(files.Write("tone.wav", spec));
    InstallNotificationHook();
    ApplyLowGain();
    ApplyHighGain();
    ApplyCutoff();
    OpenCommand();
    ASSERT_EQ(Player().FrameCount, 3 * 44100);
  }

  testing::RecordingToolkit& toolkit() { return scope.toolkit(); }

  // The window's loop: every posted message through the window procedure.
  void Deliver() {
    for (const WindowMessage& m : toolkit().TakePosted())
      toolkit().windowProc(m.window, m.msg, m.wParam, m.lParam);
  }

  // Runs the loop until `done` holds; false if it has not after `limit`.
  bool LoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      Deliver();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(2ms);
    }
  }

  void LoopFor(std::chrono::milliseconds span) {
    LoopUntil([] { return false; }, span);
  }

  bool StatusIs(const std::string& text) {
    return LoopUntil([&] { return toolkit().status == text; });
  }

  // Waits for the position to move on by `blocks` blocks, wrapping at the end of the file.
  bool PlaysOn(int blocks) {
    std::int32_t last = Player().FramePos;
    int moved = 0;
    return LoopUntil([&] {
      if (Player().FramePos != last) {
        ++moved;
        last = Player().FramePos;
      }
      return moved >= blocks;
    });
  }

  ToolkitScope scope;
  TempDir files;
};

// SDL's PipeWire driver can crash destroying a stream it is still setting up: a device closed
// the moment it opened is first called back, silent, and only then closed by SDL, while the
// window is told it closed at once. A late open closed again before it ended comes the same way.
TEST_F(SoundServerTest, OnPipeWiresDriverADeviceClosedAtOnceRunsBeforeSdlClosesIt) {
  if (!Installed("pipewire")) GTEST_SKIP() << "PipeWire is not installed";
  SoundServer server("pipewire", "pipewire");
  SdlWaveOut backend(toolkit());
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    const std::uint64_t callbacks = backend.Callbacks(), releases = backend.Releases();
    HWAVEOUT handle = 0;
    ASSERT_EQ(backend.Open(&handle, WAVE_MAPPER, &format, toolkit().Handle(), 0, CALLBACK_WINDOW),
              MMSYSERR_NOERROR);
    toolkit().TakePosted();
    ASSERT_EQ(backend.Close(handle), MMSYSERR_NOERROR);
    const std::vector<WindowMessage> told = toolkit().TakePosted();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().msg, MM_WOM_CLOSE);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (backend.Releases() == releases && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(2ms);
    ASSERT_GT(backend.Releases(), releases) << "SDL did not close the device";
    EXPECT_GT(backend.Callbacks(), callbacks) << "SDL closed a stream that had never run";
  }
}

struct ServerKind {
  const char* name;      // as sound-server.sh knows it
  const char* driver;    // SDL's driver for it
  const char* programs;  // what must be installed
  // Whether play comes back by itself when the server restarts. With PipeWire an open can
  // reach the new server before its session manager is ready and then wait inside SDL for
  // good; the window does not wait with it, but nothing plays until Corvane restarts.
  bool comesBack;
  // Whether the server tells a suspended sink as such. pipewire-pulse shows the sink running
  // throughout (here its suspend lets go at once, and the stream plays on).
  bool tellsSuspended;
};

class ServerLostTest : public SoundServerTest, public ::testing::WithParamInterface<ServerKind> {
 protected:
  // Starts the server and a backend on it, plays, then kills the server once the device is
  // heard to be lost.
  void PlayThenLoseTheServer() {
    server.emplace(GetParam().name, GetParam().driver);
    backend.emplace(toolkit());
    installed.emplace(*backend);
    LoadTone();
    PlayCommand();
    ASSERT_NE(Player().DeviceHandle, 0u);
    ASSERT_TRUE(StatusIs("Riproduzione in corso..."));
    ASSERT_TRUE(PlaysOn(20));
    server->Kill();
    ASSERT_TRUE(StatusIs(kDeviceLostText));
  }

  // Ended in the reverse order: the hook, then the backend, then the server.
  std::optional<SoundServer> server;
  std::optional<SdlWaveOut> backend;
  std::optional<BackendScope> installed;
};

TEST_P(ServerLostTest, SilenceIsNotPlayAndPlayGoesOnFromThereOnceTheServerIsBack) {
  if (!Installed(GetParam().programs)) GTEST_SKIP() << GetParam().name << " is not installed";
  ASSERT_NO_FATAL_FAILURE(PlayThenLoseTheServer());
  // While the device is gone, the place in the file stays where the sound stopped, and the
  // device is looked for again at a modest pace, not in a busy loop.
  const std::int32_t stoppedAt = Player().FramePos;
  const std::uint64_t reopensBefore = backend->Reopens();
  LoopFor(3500ms);
  EXPECT_EQ(Player().FramePos, stoppedAt);
  EXPECT_EQ(toolkit().status, kDeviceLostText);
  const std::uint64_t reopens = backend->Reopens() - reopensBefore;
  EXPECT_GE(reopens, 2u) << "the device is not looked for again";
  EXPECT_LE(reopens, 5u) << "looked for " << reopens << " times in 3.5 s";
  if (!GetParam().comesBack) {
    StopCommand();
    ASSERT_TRUE(StatusIs("Riproduzione interrotta"));
    return;
  }

  server->Revive();
  ASSERT_TRUE(StatusIs("Riproduzione in corso..."));
  ASSERT_TRUE(PlaysOn(20)) << "the sound did not come back by itself";

  PauseCommand();
  Deliver();
  EXPECT_EQ(toolkit().status, "Riproduzione interrotta");
}

TEST_P(ServerLostTest, PausaEndsTheSearchForALostDevice) {
  if (!Installed(GetParam().programs)) GTEST_SKIP() << GetParam().name << " is not installed";
  ASSERT_NO_FATAL_FAILURE(PlayThenLoseTheServer());

  StopCommand();
  EXPECT_EQ(Player().DeviceHandle, 0u);
  ASSERT_TRUE(StatusIs("Riproduzione interrotta"));
  const std::uint64_t reopens = backend->Reopens();
  LoopFor(2500ms);
  EXPECT_EQ(backend->Reopens(), reopens) << "a closed device is still looked for";
  EXPECT_EQ(toolkit().status, "Riproduzione interrotta");
  if (!GetParam().comesBack) return;

  server->Revive();
  PlayCommand();  // and Play finds the server that is back
  EXPECT_NE(Player().DeviceHandle, 0u);
  ASSERT_TRUE(StatusIs("Riproduzione in corso..."));
  PauseCommand();
}

TEST_P(ServerLostTest, ASuspendedSinkIsALostDeviceAndPlayComesBackOnceItRuns) {
  if (!Installed(GetParam().programs)) GTEST_SKIP() << GetParam().name << " is not installed";
  if (!GetParam().tellsSuspended) GTEST_SKIP() << GetParam().name << " does not tell a suspend";
  server.emplace(GetParam().name, GetParam().driver);
  backend.emplace(toolkit());
  installed.emplace(*backend);
  LoadTone();
  PlayCommand();
  ASSERT_TRUE(StatusIs("Riproduzione in corso..."));
  ASSERT_TRUE(PlaysOn(20));

  // Suspended for 4 s, as pasuspender does: the stream stops without a word from the driver.
  server->Suspend(true);
  ASSERT_TRUE(StatusIs(kDeviceLostText)) << "a stream that no longer moves is shown as play";
  LoopFor(2500ms);
  const std::int32_t heldAt = Player().FramePos;
  LoopFor(1000ms);
  EXPECT_EQ(Player().FramePos, heldAt) << "the position runs on while nothing plays";

  server->Suspend(false);
  const auto resumed = std::chrono::steady_clock::now();
  ASSERT_TRUE(StatusIs("Riproduzione in corso..."));
  ASSERT_TRUE(PlaysOn(40)) << "the sound did not come back by itself";
  const auto back = std::chrono::duration<double>(std::chrono::steady_clock::now() - resumed);
  // 40 blocks are 0.46 s of sound; the bound is 2 s, with room for a loaded machine.
  std::printf("      %s: 40 blocks played %.2f s after the resume\n", GetParam().driver,
              back.count());
  EXPECT_LT(back.count(), 2.0 + 0.46 + 1.5);
  PauseCommand();
}

TEST_P(ServerLostTest, PausaAndStopHoldTheWindowBrieflyAndPlayRightAfterPlays) {
  if (!Installed(GetParam().programs)) GTEST_SKIP() << GetParam().name << " is not installed";
  server.emplace(GetParam().name, GetParam().driver);
  backend.emplace(toolkit());
  installed.emplace(*backend);
  LoadTone();
  struct Press {
    const char* what;
    void (*command)();
    std::chrono::milliseconds after;  // from Play
  };
  const Press presses[] = {{"Pausa", &PauseCommand, 50ms},
                           {"Pausa", &PauseCommand, 1000ms},
                           {"Stop", &StopCommand, 50ms},
                           {"Stop", &StopCommand, 1000ms}};
  for (const Press& press : presses) {
    SCOPED_TRACE(std::string(press.what) + " " + std::to_string(press.after.count()) + " ms");
    PlayCommand();
    ASSERT_NE(Player().DeviceHandle, 0u);
    LoopFor(press.after);
    const auto pressed = std::chrono::steady_clock::now();
    press.command();
    const auto held = std::chrono::steady_clock::now() - pressed;
    PlayCommand();  // at once: it must neither wait for the close nor be lost behind it
    const auto heldByPlay = std::chrono::steady_clock::now() - pressed - held;
    const double pressMs = std::chrono::duration<double, std::milli>(held).count();
    const double playMs = std::chrono::duration<double, std::milli>(heldByPlay).count();
    std::printf("      %s: %s %lld ms after Play held the window %.1f ms, Play after it %.1f ms\n",
                GetParam().driver, press.what, static_cast<long long>(press.after.count()), pressMs,
                playMs);
    // The bound is 100 ms; the room is for a loaded machine.
    EXPECT_LT(pressMs, 100.0 + 150.0);
    EXPECT_LT(playMs, 100.0 + 150.0);
    ASSERT_TRUE(StatusIs("Riproduzione in corso..."));
    ASSERT_TRUE(PlaysOn(20)) << "the Play right after did not play";
    PauseCommand();
    ASSERT_TRUE(StatusIs("Riproduzione interrotta"));
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerLostTest,
                         ::testing::Values(ServerKind{"pulse", "pulseaudio", "pulse", true, true},
                                           ServerKind{"pipewire", "pipewire", "pipewire", false,
                                                      false}),
                         [](const auto& info) { return std::string(info.param.driver); });

// PipeWire's session manager crashing alone: the server keeps the stream but unlinks it and
// names no default sink, and SDL's PipeWire driver goes on taking frames for nothing. Both of
// SDL's drivers for PipeWire.
class SessionManagerLostTest : public SoundServerTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(SessionManagerLostTest, IsALostDeviceThatHoldsThePlaceAndPlaysOnceItIsBack) {
  if (!Installed("pipewire")) GTEST_SKIP() << "PipeWire is not installed";
  SoundServer server("pipewire", GetParam());
  SdlWaveOut backend(toolkit());
  BackendScope installed(backend);
  LoadTone();
  PlayCommand();
  ASSERT_TRUE(StatusIs("Riproduzione in corso..."));
  ASSERT_TRUE(PlaysOn(20));

  server.Kill("wireplumber");
  ASSERT_TRUE(StatusIs(kDeviceLostText)) << "a stream linked to nothing is shown as play";
  LoopFor(250ms);
  const std::int32_t heldAt = Player().FramePos;
  LoopFor(1000ms);
  EXPECT_EQ(Player().FramePos, heldAt) << "the position runs on while nothing plays";

  server.Revive("wireplumber");
  const auto revived = std::chrono::steady_clock::now();
  ASSERT_TRUE(StatusIs("Riproduzione in corso..."));
  ASSERT_TRUE(PlaysOn(40)) << "the sound did not come back by itself";
  std::printf("      %s: 40 blocks played %.2f s after WirePlumber restarted\n", GetParam(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - revived).count());
  // And it is heard: the sink plays what the position says (half a second of it, with room
  // for the recorder's own start). Recorded only from here: a recording stream that lives
  // through the session manager's restart leaves pipewire-pulse answering no client at all
  // in about a third of the runs, with no player there either.
  const std::string capture = (files.path() / "after.raw").string();
  server.Record(capture);
  EXPECT_TRUE(LoopUntil([&] { return Heard(capture) > 44100 / 2; }, 5s))
      << "the position moves on, but the sink plays nothing (" << Heard(capture)
      << " frames heard)";
  PauseCommand();
  ASSERT_TRUE(StatusIs("Riproduzione interrotta"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, SessionManagerLostTest,
                         ::testing::Values("pipewire", "pulseaudio"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(SoundServerTest, APlayAfterTheServerHasStartedFindsIt) {
  if (!Installed("pulse")) GTEST_SKIP() << "PulseAudio is not installed";
  SoundServer server("pulse", "pulseaudio", /*start=*/false);
  SdlWaveOut backend(toolkit());  // starts SDL's audio while no server runs
  BackendScope installed(backend);
  LoadTone();
  PlayCommand();
  EXPECT_EQ(Player().DeviceHandle, 0u);
  Deliver();
  // Nothing claims to play: the status says why not.
  EXPECT_EQ(toolkit().status,
            "Impossibile riprodurre il file \"tone.wav\": nessun dispositivo audio disponibile");

  server.Start();
  PlayCommand();
  ASSERT_NE(Player().DeviceHandle, 0u);
  ASSERT_TRUE(StatusIs("Riproduzione in corso..."));
  ASSERT_TRUE(PlaysOn(8));
  PauseCommand();
}

TEST_F(SoundServerTest, PipeWireWithoutItsSessionManagerCannotFreezeTheWindow) {
  if (!Installed("pipewire")) GTEST_SKIP() << "PipeWire is not installed";
  SoundServer server("pipewire-bare", "pipewire");
  // A hang anywhere here, ending the backend included, fails the test by its time limit.
  SdlWaveOut backend(toolkit());
  BackendScope installed(backend);
  LoadTone();
  for (int press = 0; press < 3; ++press) {
    PlayCommand();
    EXPECT_EQ(Player().DeviceHandle, 0u);
    StopCommand();
  }
  Deliver();
  // Nothing claims to play: the status says why not.
  EXPECT_EQ(toolkit().status,
            "Impossibile riprodurre il file \"tone.wav\": nessun dispositivo audio disponibile");
}

}  // namespace
}  // namespace corvane
