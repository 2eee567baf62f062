// Playback over a long run and under a storm of transport presses, on SDL's disk driver (or
// whatever SDL_AUDIODRIVER names). Prints underruns, blocks and the process's CPU share; exits
// non-zero when the ring starves in steady playback or does not turn after the storm.
//
//   corvane_playback_soak [steady seconds = 60] [presses = 1000] [seed = 1]

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "audio/Playback.h"
#include "audio/WaveOut.h"
#include "audio/sdl/SdlWaveOut.h"
#include "player/PlayerState.h"
#include "support/PostedMessages.h"
#include "support/WaveFixture.h"
#include "ui/NoOpToolkit.h"
#include "ui/StartUp.h"
#include "wave/WaveLoader.h"

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;

// A window that does nothing visible but runs posted messages through its installed
// procedure, as a message loop would, waking when one arrives.
class LoopToolkit : public NoOpToolkit {
 public:
  // Counted as RunUntil hands messages on, not when they are posted, so a message still in the
  // queue is in none of these totals.
  std::uint64_t dones = 0, opens = 0, closes = 0;

  WindowHandle Handle() override { return 1; }
  WindowProc ReplaceWindowProc(WindowHandle, WindowProc proc) override {
    // Hands back the procedure it replaces, so the caller can chain to it or put it back later.
    return std::exchange(proc_, proc);
  }
  void PostWindowMessage(WindowHandle window, std::uint32_t msg, std::uintptr_t wParam,
                         std::intptr_t lParam) override {
    posted_.Post({window, msg, wParam, lParam});
  }

  /// Runs the loop until `until`.
  void RunUntil(Clock::time_point until) {
    // The queue is taken once before the clock is looked at, so even a deadline already reached,
    // such as a storm gap of 0 ms, runs what is waiting.
    for (;;) {
      for (const WindowMessage& m : posted_.Take()) {
        dones += m.msg == MM_WOM_DONE;
        opens += m.msg == MM_WOM_OPEN;
        closes += m.msg == MM_WOM_CLOSE;
        // proc_ is read afresh for each message, so a procedure installed while one is being
        // handled gets the next.
        proc_(m.window, m.msg, m.wParam, m.lParam);
      }
      if (Clock::now() >= until) return;
      posted_.WaitUntil(until);
    }
  }

 private:
  // Fills proc_ until a real procedure is installed, so RunUntil can call it without a null check.
  static std::intptr_t Nothing(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) {
    return 0;
  }
  WindowProc proc_ = &Nothing;
  testing::PostedMessages posted_;
};

// User plus system time of the whole process, its threads together, so work on an audio thread
// counts too; 1 s and 250000 us give 1.25.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Ten seconds of a stereo tone at 44100 Hz, canonical header.
void WriteTone(const std::string& path) {
  std::vector<std::int16_t> samples;
  for (std::int32_t i = 0; i < 441000; ++i) {
    const double t = i / 44100.0;
    // The peak of 9000 is well inside the 16-bit range, so the cast cannot overflow. The left
    // sample goes first in each frame.
    samples.push_back(static_cast<std::int16_t>(9000 * std::sin(2 * std::numbers::pi * 440 * t)));
    samples.push_back(static_cast<std::int16_t>(9000 * std::sin(2 * std::numbers::pi * 660 * t)));
  }
  testing::WaveSpec spec;
  spec.data = testing::Bytes16(samples);
  testing::WriteFile(path, testing::WaveBytes(spec));
}

int Run(double steadySeconds, int presses, unsigned seed) {
  // The process id keeps two runs at the same time out of each other's files.
  const auto folder =
      std::filesystem::temp_directory_path() / ("corvane-soak-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string stream = (folder / "stream.raw").string();
  // The last argument decides: 0 leaves a driver the caller has already named, 1 replaces the file
  // name regardless. Both are set before the backend exists, so SDL finds them when it opens its
  // audio.
  setenv("SDL_AUDIODRIVER", "disk", 0);
  setenv("SDL_DISKAUDIOFILE", stream.c_str(), 1);

  // Declared outside the block below so that it outlives the backend, which is constructed on it.
  LoopToolkit window;
  const std::string tone = (folder / "tone.wav").string();
  WriteTone(tone);
  SetToolkit(&window);
  int failed = 0;
  {
    SdlWaveOut backend(window);
    SetWaveOutBackend(&backend);
    RunStartUp();
    OpenPath(tone);
    std::printf("driver %s, file %d frames at %d Hz\n", std::getenv("SDL_AUDIODRIVER"),
                Player().FrameCount, Player().Header.SampleRate);

    // Steady playback.
    const double cpuBefore = CpuSeconds();
    const auto start = Clock::now();
    PlayCommand();
    window.RunUntil(start + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>(steadySeconds)));
    PauseCommand();
    window.RunUntil(Clock::now() + std::chrono::milliseconds(50));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuBefore;
    const auto streamBytes = std::filesystem::file_size(stream);
    // At 4 bytes a frame, 1764000 stream bytes are 10 s of sound; 0.6 s of CPU over 60 s of wall
    // time prints as 1%.
    std::printf(
        "steady: %.1f s, %llu blocks, %llu underruns, stream %.2f s, CPU %.3f s = %.2f%% "
        "of one core\n",
        wall, static_cast<unsigned long long>(window.dones),
        static_cast<unsigned long long>(backend.Underruns()),
        static_cast<double>(streamBytes) / (44100.0 * 4), cpu, 100.0 * cpu / wall);
    if (backend.Underruns() != 0) failed = 1;

    // The storm: presses in random order with random gaps, the loop running in between.
    std::mt19937 random(seed);
    // Both bounds are included, so the gaps average 10 ms and 1000 presses take about 10 s.
    std::uniform_int_distribution<int> pick(0, 2), gapMs(0, 20);
    int counts[3] = {0, 0, 0};
    // Underruns during the storm are only printed; what can fail the run is starving before it or
    // after it.
    const std::uint64_t underrunsBefore = backend.Underruns();
    for (int i = 0; i < presses; ++i) {
      const int which = pick(random);
      ++counts[which];
      if (which == 0) PlayCommand();
      if (which == 1) PauseCommand();
      if (which == 2) StopCommand();
      window.RunUntil(Clock::now() + std::chrono::milliseconds(gapMs(random)));
    }
    std::printf(
        "storm: %d Play, %d Pause, %d Stop; %llu underruns meanwhile; opens %llu, "
        "closes %llu\n",
        counts[0], counts[1], counts[2],
        static_cast<unsigned long long>(backend.Underruns() - underrunsBefore),
        static_cast<unsigned long long>(window.opens),
        static_cast<unsigned long long>(window.closes));

    // Afterwards the ring must turn as before.
    PlayCommand();
    const std::uint64_t donesBefore = window.dones, underrunsAfterStorm = backend.Underruns();
    window.RunUntil(Clock::now() + std::chrono::seconds(2));
    const std::uint64_t blocks = window.dones - donesBefore;
    const std::uint64_t starved = backend.Underruns() - underrunsAfterStorm;
    std::printf("after the storm: %llu blocks in 2 s, %llu underruns\n",
                static_cast<unsigned long long>(blocks), static_cast<unsigned long long>(starved));
    // At 44100 Hz and 512 frames a block, 2 s hold about 172 blocks; 150 leaves some room for the
    // start.
    if (blocks < 150 || starved != 0) failed = 1;
    StopCommand();
    window.RunUntil(Clock::now() + std::chrono::milliseconds(50));
    // The 50 ms above give the last close message time to be run; after that the two totals must
    // agree over the whole session.
    if (window.opens != window.closes) failed = 1;
    // Withdrawn before the block ends and destroys the backend, so that no pointer to it is left
    // behind.
    SetWaveOutBackend(nullptr);
  }
  SetToolkit(nullptr);
  std::filesystem::remove_all(folder);
  std::puts(failed ? "FAILED" : "ok");
  return failed;
}

}  // namespace
}  // namespace corvane

int main(int argc, char* argv[]) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
  const int presses = argc > 2 ? std::atoi(argv[2]) : 1000;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1u;
  return corvane::Run(seconds, presses, seed);
}
