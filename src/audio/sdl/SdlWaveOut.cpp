#include "audio/sdl/SdlWaveOut.h"

#include "audio/HeaderQueue.h"
#include "audio/sdl/SinkWatch.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace corvane {

namespace {

using Clock = BoundedWorker::Clock;

// A playing device must keep taking frames at its rate. The watch compares the frames it has
// taken with the clock every kStallCheck; once it is kStallLag behind its best, it no longer
// plays (a suspended sink, a server that stopped calling back) and is opened again. A device
// may run slower than the clock by kDriftAllowance without ever counting as behind.
constexpr auto kStallCheck = std::chrono::milliseconds(250);
constexpr double kStallLagSeconds = 1.0;
constexpr double kDriftAllowance = 0.01;
constexpr std::chrono::duration<double> kStartLimit{3.0};
// How long the worker waits for the server to say whether its sink is suspended.
constexpr auto kSinkQueryBound = std::chrono::milliseconds(100);

constexpr std::uint32_t kCallbackTypeMask = 0x00070000u;
constexpr std::uint32_t kCallbackNull = 0x00000000u;

// The format as SDL's callback will see it; false when the device cannot play it.
bool ToSdlSpec(const WAVEFORMATEX& format, SDL_AudioSpec& spec) {
  if (format.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (format.nChannels != 1 && format.nChannels != 2) return false;
  if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return false;
  if (format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8) return false;
  if (format.nSamplesPerSec < SdlWaveOut::kMinSampleRate ||
      format.nSamplesPerSec > SdlWaveOut::kMaxSampleRate)
    return false;
  spec.freq = static_cast<int>(format.nSamplesPerSec);
  spec.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;  // PCM: unsigned 8-bit
  spec.channels = static_cast<Uint8>(format.nChannels);
  spec.samples = SdlWaveOut::DeviceFrames(format.nSamplesPerSec);
  return true;
}

// One line on stderr about the sound device. Failures at most one a second: a server that
// stays away must not flood the terminal. The line that says the device is back always goes
// out, as it ends what the failures said. Any thread.
enum class Limit { OneASecond, Always };
void Say(const std::string& line, Limit limit = Limit::OneASecond) {
  static std::mutex mutex;
  static Clock::time_point last{};
  static bool said = false;
  std::lock_guard<std::mutex> lock(mutex);
  const auto now = Clock::now();
  if (limit == Limit::OneASecond && said && now - last < std::chrono::seconds(1)) return;
  said = true;
  last = now;
  std::fprintf(stderr, "corvane: %s\n", line.c_str());
}

// The driver SDL plays through.
std::string Driver() {
  const char* driver = SDL_GetCurrentAudioDriver();
  return std::string("driver ") + (driver != nullptr ? driver : "nessuno");
}

// SDL's reason for what just failed on this thread (errors are cleared before each call), or
// the driver when it gives none.
std::string Reason() {
  const char* error = SDL_GetError();
  return error != nullptr && *error != '\0' ? error : Driver();
}

}  // namespace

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
  std::uint32_t frameBytes = 1;
  // The worker's own: when to look for a device again, whether the failure was told, and the
  // watch on the device's progress (see kStallCheck).
  Clock::time_point retryAt{};
  bool retryFailureSaid = false;
  bool stalled = false;          // lost because it stopped taking frames, not by SDL's word
  bool suspended = false;        // lost because the server's sink is suspended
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

  // Whether the sink SDL's driver plays to is suspended: asked of the server when the driver
  // is one whose server speaks PulseAudio's protocol, briefly, as the worker waits meanwhile.
  bool SinkSuspended() {
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr ||
        (std::strcmp(driver, "pulseaudio") != 0 && std::strcmp(driver, "pipewire") != 0))
      return false;
    return sinks.Suspended(kSinkQueryBound);
  }

  static bool StartAudio() {
    // SDL would catch SIGINT and SIGTERM for an event queue that nobody here reads; the program
    // handles them itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_ClearError();
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }

  // Starts SDL's audio if it is not running, and afresh after a failed open, so that a sound
  // server that has started since is found; not while another device is open, which a restart
  // would close.
  bool EnsureAudio() {
    const bool othersOpen = std::any_of(watched.begin(), watched.end(),
                                        [](const auto& device) { return device->id.load() != 0; });
    if (audioReady && audioStale && !othersOpen) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      audioReady = false;
    }
    if (!audioReady) {
      audioReady = StartAudio();
      audioStale = false;
    }
    return audioReady;
  }

  // Opens an SDL device for `device`, paused; 0 when SDL cannot.
  SDL_AudioDeviceID OpenFor(Device& device, const char* name) {
    SDL_AudioSpec obtained{};
    SDL_ClearError();
    // A sound server up without its session manager (PipeWire without WirePlumber, as while it
    // restarts) lists no output, and an open would wait for one forever: wait for it to show.
    if (name == nullptr && SDL_GetNumAudioDevices(0) == 0) {
      SDL_SetError("il sistema audio non elenca alcuna uscita");
      audioStale = true;
      return 0;
    }
    // No changes allowed: SDL converts to whatever the hardware wants, so the callback gets
    // exactly the bytes of the queued buffers.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(name, 0, &device.spec, &obtained, 0);
    if (id == 0) {
      audioStale = true;
      return 0;
    }
    device.silence = obtained.silence;
    Watch(device);  // paused is not stalled
    return id;
  }

  // The watch on a device's progress starts afresh from here.
  static void Watch(Device& device) {
    device.started = false;
    device.watchFrom = Clock::now();
    device.watchFromFrames = device.consumed.load(std::memory_order_relaxed);
    device.bestLag = 0;
  }

  // Starts a device's callback; from here on its progress is watched.
  static void Unpause(Device& device) {
    Watch(device);
    device.sinkSeenRunning = false;
    SDL_PauseAudioDevice(device.id.load(), 0);
  }

  // Whether a playing device has stopped taking frames. Until it has taken more than its first
  // callback's worth it has not started (a server's sink may take its time to wake: PulseAudio's
  // null sink up to 2 s), and it counts as stalled only past kStartLimit. From its start, how
  // far the frames it has taken are behind the clock, against the best it has done: a device
  // that fills a buffer of the server's first runs ahead of the clock, and stays that far ahead.
  static bool Stalled(Device& device, Clock::time_point now) {
    const double elapsed = std::chrono::duration<double>(now - device.watchFrom).count();
    const std::uint64_t taken =
        device.consumed.load(std::memory_order_relaxed) - device.watchFromFrames;
    if (!device.started) {
      if (taken <= device.spec.samples) return std::chrono::duration<double>(elapsed) > kStartLimit;
      Watch(device);
      device.started = true;
      return false;
    }
    const double lag = elapsed - static_cast<double>(taken) / device.spec.freq;
    // The best is let go of slowly, so that a device whose clock runs a little slow is never
    // taken for a stalled one, however long it plays.
    device.bestLag = std::min(lag, device.bestLag + kDriftAllowance * kStallCheck.count() / 1000.0);
    return lag - device.bestLag > kStallLagSeconds;
  }

  // A device whose open the window did not wait for (a close was still under way before it,
  // or the server was slow): the window has taken it as open, so it is told here that it plays,
  // or, if SDL could not open it, that it is lost and looked for again.
  void Adopt(const std::shared_ptr<Device>& device, SDL_AudioDeviceID id) {
    std::unique_lock<std::mutex> lock(device->mutex);
    if (device->closing) {
      lock.unlock();
      if (id != 0) SDL_CloseAudioDevice(id);
      return;
    }
    watched.push_back(device);
    if (id == 0) {
      device->lost.store(true);
      device->retryAt = Clock::now() + kRetryInterval;
      device->retryFailureSaid = true;
      device->Post(kWomDeviceLost, nullptr);
      lock.unlock();
      Say("impossibile aprire il dispositivo audio (" + Reason() +
          "); nuovo tentativo ogni secondo");
      return;
    }
    device->id.store(id);
    device->announced = true;
    device->Post(MM_WOM_OPEN, nullptr);
    lock.unlock();
    Unpause(*device);
  }

  // Closes a device for good, off the window's thread: SDL's close joins its audio thread and
  // waits on the server (a few hundred ms on PulseAudio), and no callback runs after it.
  void Release(const std::shared_ptr<Device>& device) {
    std::erase(watched, device);
    if (const SDL_AudioDeviceID id = device->id.exchange(0); id != 0) SDL_CloseAudioDevice(id);
    releases.fetch_add(1, std::memory_order_release);
  }

  // Runs on the worker after a callback found its device lost, when a retry is due, and every
  // kStallCheck while a device plays: some drivers (PipeWire's) report no loss when their
  // server dies, and a suspended sink reports nothing at all; they just stop taking frames.
  Clock::time_point Tick() {
    Clock::time_point next = Clock::time_point::max();
    // Asked once a tick, and only while a device is watched.
    const bool suspended = !watched.empty() && SinkSuspended();
    for (const std::shared_ptr<Device>& device : watched) {
      const auto now = Clock::now();
      if (!device->lost.load()) {
        // A sink is taken as suspended only once it has been seen running under a device
        // that plays: an idle sink waits suspended until a stream wakes it.
        const bool stalled = Stalled(*device, now);
        if (!suspended && device->started) device->sinkSeenRunning = true;
        if (suspended && device->sinkSeenRunning) {
          device->suspended = true;
        } else if (stalled) {
          device->stalled = true;
        } else {
          next = std::min(next, now + kStallCheck);
          continue;
        }
        device->lost.store(true);
      }
      if (const SDL_AudioDeviceID gone = device->id.exchange(0); gone != 0) {
        // The server is likely gone with its device: the next open starts SDL's audio afresh,
        // whose drivers keep a connection to the server of their own.
        audioStale = true;
        if (device->suspended) {
          Say("l'uscita audio è sospesa (" + Driver() +
              "): la riproduzione riprende quando torna attiva");
        } else if (device->stalled) {
          Say("il dispositivo audio non riceve più suono (" + Driver() + "); nuovo tentativo");
        } else {
          Say("il dispositivo audio non è più disponibile (" + Driver() +
              "); nuovo tentativo ogni secondo");
        }
        device->Notice(kWomDeviceLost);
        // Told first: on a suspended sink the close may wait until the sink runs again.
        SDL_CloseAudioDevice(gone);
        // A stalled stream on a server that still answers is opened again at once: a new
        // stream plays as soon as its sink does.
        device->retryAt =
            device->stalled || device->suspended ? Clock::now() : Clock::now() + kRetryInterval;
        device->stalled = false;
        device->retryFailureSaid = false;
      }
      // A suspended sink is waited for: a stream opened on it would only stall again.
      if (device->suspended && suspended) {
        next = std::min(next, Clock::now() + kStallCheck);
        continue;
      }
      if (Clock::now() >= device->retryAt) {
        {
          // Counted under the lock that Close takes: a device closed from here on is not
          // looked for again, and one looked for was looked for before it closed.
          std::lock_guard<std::mutex> lock(device->mutex);
          if (device->closing) continue;
          reopens.fetch_add(1);
        }
        // The default device, whichever the lost one was: that is where the sound went.
        const SDL_AudioDeviceID id = EnsureAudio() ? OpenFor(*device, nullptr) : 0;
        if (id != 0) {
          device->id.store(id);
          device->lost.store(false);
          device->suspended = false;
          Unpause(*device);
          next = std::min(next, Clock::now() + kStallCheck);
          Say("il dispositivo audio è di nuovo disponibile: la riproduzione riprende",
              Limit::Always);
          device->Notice(kWomDeviceBack);
          continue;
        }
        if (!device->retryFailureSaid) Say("ancora nessun dispositivo audio (" + Reason() + ")");
        device->retryFailureSaid = true;
        device->retryAt = Clock::now() + kRetryInterval;
      }
      next = std::min(next, device->retryAt);
    }
    return next;
  }
};

std::uint16_t SdlWaveOut::DeviceFrames(std::uint32_t sampleRate) {
  // The largest power of two whose period fits, since SDL's drivers like powers of two.
  const std::uint32_t fitting = std::max<std::uint32_t>(1, sampleRate * kMaxPeriodMs / 1000);
  std::uint16_t frames = kDeviceFrames;
  while (frames > 1 && frames > fitting) frames /= 2;
  return frames;
}

SdlWaveOut::SdlWaveOut(Toolkit& toolkit)
    : toolkit_(toolkit),
      engine_(std::make_shared<Engine>()),
      worker_([engine = engine_] { return engine->Tick(); }) {
  // Started on the worker, since starting may wait on a sound server too; the first open
  // comes after it.
  worker_.Post([engine = engine_](BoundedWorker::Ticket&) { engine->EnsureAudio(); });
}

SdlWaveOut::~SdlWaveOut() {
  std::vector<std::shared_ptr<Device>> open;
  for (auto& entry : devices_) {
    std::lock_guard<std::mutex> lock(entry.second->mutex);
    entry.second->notify = false;
    entry.second->closing = true;
    open.push_back(entry.second);
  }
  const bool done = worker_.Run(
      [engine = engine_, open](BoundedWorker::Ticket&) {
        for (const auto& device : engine->watched)
          if (const SDL_AudioDeviceID id = device->id.exchange(0); id != 0)
            SDL_CloseAudioDevice(id);
        engine->watched.clear();
        if (engine->audioReady) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        engine->audioReady = false;
      },
      kCallBound);
  if (!done) {
    // SDL does not answer: its audio threads may still call the devices' callbacks, so the
    // devices stay where they are until the process ends.
    new std::vector<std::shared_ptr<Device>>(std::move(open));
    worker_.SetShutdownBound(std::chrono::milliseconds(0));
  }
}

SdlWaveOut::Device* SdlWaveOut::Find(HWAVEOUT handle) {
  const auto found = devices_.find(handle);
  return found == devices_.end() ? nullptr : found->second.get();
}

std::uint64_t SdlWaveOut::Underruns() const {
  return engine_->underruns.load(std::memory_order_relaxed);
}

std::uint64_t SdlWaveOut::Reopens() const { return engine_->reopens.load(); }

std::uint64_t SdlWaveOut::Releases() const {
  return engine_->releases.load(std::memory_order_acquire);
}

std::uint64_t SdlWaveOut::Callbacks() const {
  return engine_->callbacks.load(std::memory_order_acquire);
}

MMRESULT SdlWaveOut::Open(HWAVEOUT* handle, std::uint32_t deviceId, const WAVEFORMATEX* format,
                          std::uintptr_t callback, std::uintptr_t, std::uint32_t flags) {
  if (handle == nullptr || format == nullptr) return MMSYSERR_INVALPARAM;
  *handle = 0;
  const std::uint32_t callbackType = flags & kCallbackTypeMask;
  if (flags != callbackType || (callbackType != kCallbackNull && callbackType != CALLBACK_WINDOW))
    return MMSYSERR_INVALFLAG;
  SDL_AudioSpec wanted{};
  if (!ToSdlSpec(*format, wanted)) {
    // The rate comes from the file's header; the window names the file, this line the rates
    // there are. One line a press, so not through Say's limit. 0 Hz is the rate before any
    // file, which the window says instead.
    if (format->nSamplesPerSec != 0 &&
        (format->nSamplesPerSec < kMinSampleRate || format->nSamplesPerSec > kMaxSampleRate))
      std::fprintf(stderr,
                   "corvane: il dispositivo audio non accetta %u Hz (SampleRate del file), ma "
                   "solo da %u a %u Hz: nessun suono\n",
                   static_cast<unsigned>(format->nSamplesPerSec),
                   static_cast<unsigned>(kMinSampleRate), static_cast<unsigned>(kMaxSampleRate));
    return WAVERR_BADFORMAT;
  }

  try {
    auto device = std::make_shared<Device>();
    device->toolkit = &toolkit_;
    device->underruns = &engine_->underruns;
    device->callbacks = &engine_->callbacks;
    device->wakeWorker = worker_.Waker();
    device->handle = nextHandle_;
    device->window = callback;
    device->notify = callbackType == CALLBACK_WINDOW;
    wanted.userdata = device.get();
    wanted.callback = [](void* userdata, Uint8* stream, int length) {
      Device* fed = static_cast<Device*>(userdata);
      fed->Feed(stream, length);
      fed->callbacks->fetch_add(1, std::memory_order_release);  // publishes what Feed did
    };
    device->spec = wanted;
    device->frameBytes = std::max<std::uint32_t>(1, format->nBlockAlign);

    // A worker stuck in a call for this long does not answer: say so rather than queue behind it.
    if (worker_.BusyFor() > kCallBound) {
      Say("il sistema audio non ha risposto entro " + std::to_string(kCallBound.count() / 1000) +
          " s: nessun suono");
      return MMSYSERR_NOTENABLED;
    }
    auto result = std::make_shared<MMRESULT>(MMSYSERR_ERROR);
    const bool answered = worker_.Run(
        [engine = engine_, device, deviceId, result](BoundedWorker::Ticket& ticket) {
          const bool ready = engine->EnsureAudio();
          const char* name = nullptr;  // the default device
          if (ready && deviceId != WAVE_MAPPER) {
            if (deviceId >= static_cast<std::uint32_t>(std::max(SDL_GetNumAudioDevices(0), 0))) {
              if (ticket.Claim()) *result = MMSYSERR_BADDEVICEID;
              return;
            }
            name = SDL_GetAudioDeviceName(static_cast<int>(deviceId), 0);
          }
          const SDL_AudioDeviceID id = ready ? engine->OpenFor(*device, name) : 0;
          if (!ticket.Claim()) {  // the window went on without waiting: it counts as open
            engine->Adopt(device, id);
            return;
          }
          if (!ready) {
            Say("nessun sistema audio disponibile (" + Reason() + ")");
            *result = MMSYSERR_NODRIVER;
            return;
          }
          if (id == 0) {
            Say("impossibile aprire il dispositivo audio (" + Reason() + ")");
            *result = MMSYSERR_ALLOCATED;
            return;
          }
          device->id.store(id);
          engine->watched.push_back(device);
          *result = MMSYSERR_NOERROR;
        },
        kOpenWait, BoundedWorker::Late::Finish);
    if (answered && *result != MMSYSERR_NOERROR) return *result;

    Device& opened = *device;
    try {
      devices_.emplace(opened.handle, device);
    } catch (...) {
      {
        std::lock_guard<std::mutex> lock(opened.mutex);
        opened.closing = true;  // a late open closes it again at once
      }
      worker_.Post([engine = engine_, device](BoundedWorker::Ticket&) { engine->Release(device); });
      throw;
    }
    *handle = nextHandle_++;
    if (!answered) return MMSYSERR_NOERROR;  // the worker tells the window once it plays
    {
      std::lock_guard<std::mutex> lock(opened.mutex);
      opened.announced = true;
      opened.Post(MM_WOM_OPEN, nullptr);
    }
    // Plays silence until the first Write. Watched from then on.
    worker_.Post([device](BoundedWorker::Ticket&) { Engine::Unpause(*device); });
    device->wakeWorker();
    return MMSYSERR_NOERROR;
  } catch (const std::bad_alloc&) {
    return MMSYSERR_NOMEM;
  }
}

MMRESULT SdlWaveOut::PrepareHeader(HWAVEOUT handle, WAVEHDR* header, std::uint32_t size) {
  Device* device = Find(handle);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> lock(device->mutex);
  return HeaderQueue::Prepare(header, size);
}

MMRESULT SdlWaveOut::Write(HWAVEOUT handle, WAVEHDR* header, std::uint32_t size) {
  Device* device = Find(handle);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> lock(device->mutex);
  const MMRESULT written = device->queue.Write(header, size);
  if (written == MMSYSERR_NOERROR) device->running = true;
  return written;
}

MMRESULT SdlWaveOut::Reset(HWAVEOUT handle) {
  Device* device = Find(handle);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> lock(device->mutex);
  device->queue.Reset([device](WAVEHDR* done) { device->Retired(done); });
  device->running = false;  // the silence that follows was asked for
  return MMSYSERR_NOERROR;
}

MMRESULT SdlWaveOut::UnprepareHeader(HWAVEOUT handle, WAVEHDR* header, std::uint32_t size) {
  Device* device = Find(handle);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> lock(device->mutex);
  return HeaderQueue::Unprepare(header, size);
}

MMRESULT SdlWaveOut::Close(HWAVEOUT handle) {
  const auto found = devices_.find(handle);
  if (found == devices_.end()) return MMSYSERR_INVALHANDLE;
  const std::shared_ptr<Device> device = found->second;
  {
    std::lock_guard<std::mutex> lock(device->mutex);
    if (!device->queue.Empty()) return WAVERR_STILLPLAYING;
    device->closing = true;  // no retry tells the window anything from here on
    // Closed before its late open was told: the window still hears it opened, then closed.
    if (!device->announced) device->Post(MM_WOM_OPEN, nullptr);
    device->announced = true;
  }
  devices_.erase(found);
  // The window does not wait for SDL's close: the device's queue is empty and its handle gone,
  // so nothing it does from here reaches the window, and the close notice goes out at once,
  // after every buffer it handed back. The device lives on the worker until SDL has closed it;
  // an open after this one waits on the worker for it, not on the window.
  worker_.Post([engine = engine_, device](BoundedWorker::Ticket&) { engine->Release(device); });
  device->Post(MM_WOM_CLOSE, nullptr);
  return MMSYSERR_NOERROR;
}

}  // namespace corvane
