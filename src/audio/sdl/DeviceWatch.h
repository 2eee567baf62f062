#pragma once
// The SDL backend's insides, shared by its two files: a device as SDL's audio thread plays it
// and the worker watches it, and the engine on the worker that starts SDL's audio, opens the
// devices and watches them: a device that SDL reports lost, that stops taking frames at its
// rate, or whose server's sink is suspended is told lost and opened again until it plays.
// Included by the backend's files only.

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/HeaderQueue.h"
#include "audio/sdl/SdlWaveOut.h"
#include "audio/sdl/SinkWatch.h"

namespace corvane {

using Clock = BoundedWorker::Clock;

// One line on stderr about the sound device. Failures at most one a second: a server that
// stays away must not flood the terminal. The line that says the device is back always goes
// out, as it ends what the failures said. Any thread.
enum class Limit { OneASecond, Always };
void Say(const std::string& line, Limit limit = Limit::OneASecond);
// The driver SDL plays through.
std::string Driver();
// SDL's reason for what just failed on this thread (errors are cleared before each call), or
// the driver when it gives none.
std::string Reason();

struct SdlWaveOut::Device {
  Toolkit* toolkit = nullptr;
  std::atomic<std::uint64_t>* underruns = nullptr;
  std::atomic<std::uint64_t>* callbacks = nullptr;
  std::function<void()> wakeWorker;
  HWAVEOUT handle = 0;
  WindowHandle window = 0;
  bool notify = false;
  SDL_AudioSpec spec{};  // as asked for, to open the device again after a loss
  Uint8 silence = 0;
  // The SDL device now playing; 0 while lost. Written by the worker, read by the callback.
  std::atomic<SDL_AudioDeviceID> id{0};
  // Set by the callback when SDL reports the device stopped on its own, or by the worker when
  // the device has stopped taking frames; the worker clears it once a device plays again.
  std::atomic<bool> lost{false};
  std::atomic<std::uint64_t> consumed{0};  // frames the device has asked the callback for
  // When SDL last opened it, and `consumed` then: see Engine::CloseSettled.
  Clock::time_point openedAt{};
  std::uint64_t openedFrames = 0;
  std::uint32_t frameBytes = 1;
  // The worker's own: when to look for a device again, whether the failure was told, and the
  // watch on the device's progress (see kStallCheck).
  Clock::time_point retryAt{};
  bool retryFailureSaid = false;
  bool stalled = false;  // lost because it stopped taking frames, not by SDL's word
  // Suspended or Missing: lost because of what the server's default sink became, and waited
  // for rather than opened again on a sink that plays nothing.
  SinkWatch::Sink sinkAway = SinkWatch::Sink::Running;
  bool sinkSeenRunning = false;  // the sink ran while this device played
  Clock::time_point watchFrom{};
  std::uint64_t watchFromFrames = 0;
  double bestLag = 0;    // seconds the frames taken are behind the clock, at best
  bool started = false;  // has taken frames past its first callback

  // Shared with the audio thread: the queue, the flags of the headers in it, and the playing
  // position.
  std::mutex mutex;
  HeaderQueue queue;
  bool running = false;    // output has been asked for since the open or the last reset
  bool closing = false;    // Close has begun: the worker tells the window nothing more
  bool announced = false;  // MM_WOM_OPEN has been posted

  void Post(std::uint32_t msg, WAVEHDR* header) noexcept {
    if (!notify) return;
    try {
      toolkit->PostWindowMessage(window, msg, handle, reinterpret_cast<std::intptr_t>(header));
    } catch (...) {
      // A notification that cannot be posted is lost; nothing may unwind into SDL.
    }
  }

  // A notice from the worker, unless Close has begun: the window must not hear that the device
  // plays again after it has heard it closed.
  void Notice(std::uint32_t msg) noexcept {
    std::lock_guard<std::mutex> lock(mutex);
    if (!closing) Post(msg, nullptr);
  }

  // Hands a header the queue has retired back to the window. Caller holds `mutex`.
  void Retired(WAVEHDR* done) noexcept { Post(MM_WOM_DONE, done); }

  // SDL's audio thread: plays the queue in place. It posts under the lock, which keeps the
  // notifications in queue order with those of Reset, and never waits for the window.
  void Feed(Uint8* stream, int length) noexcept {
    const auto wanted = static_cast<std::uint32_t>(std::max(length, 0));
    consumed.fetch_add(wanted / frameBytes, std::memory_order_relaxed);
    // A lost device is still called, at the pace of a clock of SDL's own, for a stream that
    // goes nowhere: it takes nothing, so that play goes on from here once a device is back.
    if (lost.load(std::memory_order_acquire) ||
        SDL_GetAudioDeviceStatus(id.load(std::memory_order_acquire)) == SDL_AUDIO_STOPPED) {
      std::memset(stream, silence, wanted);
      if (!lost.exchange(true)) wakeWorker();
      return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    const std::uint32_t filled =
        queue.Take(stream, wanted, [this](WAVEHDR* done) { Retired(done); });
    if (filled < wanted) {
      std::memset(stream + filled, silence, wanted - filled);
      if (running) underruns->fetch_add(1, std::memory_order_relaxed);
    }
  }
};

// The worker's side: SDL's audio subsystem and the devices it watches. Only the worker thread
// touches the plain fields; the counters are read from any thread.
struct SdlWaveOut::Engine {
  bool audioReady = false;                       // SDL's audio subsystem is started
  bool audioStale = false;                       // an open failed since it was started
  std::vector<std::shared_ptr<Device>> watched;  // open devices, playing or lost
  std::atomic<std::uint64_t> underruns{0};
  std::atomic<std::uint64_t> reopens{0};
  std::atomic<std::uint64_t> callbacks{0};
  std::atomic<std::uint64_t> releases{0};
  SinkWatch sinks;

  SinkWatch::Sink DefaultSink(bool fresh);
  static bool StartAudio();
  bool EnsureAudio();
  SDL_AudioDeviceID OpenFor(Device& device, const char* name);
  static void Watch(Device& device);
  static void Unpause(Device& device);
  static bool Stalled(Device& device, Clock::time_point now);
  void Adopt(const std::shared_ptr<Device>& device, SDL_AudioDeviceID id);
  void Release(const std::shared_ptr<Device>& device);
  static void CloseSettled(Device& device, SDL_AudioDeviceID id);
  Clock::time_point Tick();
};

}  // namespace corvane
