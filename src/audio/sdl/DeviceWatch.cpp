#include "audio/sdl/DeviceWatch.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace corvane {

namespace {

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

}  // namespace

void Say(const std::string& line, Limit limit) {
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

std::string Driver() {
  const char* driver = SDL_GetCurrentAudioDriver();
  return std::string("driver ") + (driver != nullptr ? driver : "nessuno");
}

std::string Reason() {
  const char* error = SDL_GetError();
  return error != nullptr && *error != '\0' ? error : Driver();
}

// What became of the sink SDL's driver plays to: asked of the server when the driver is one
// whose server speaks PulseAudio's protocol, briefly, as the worker waits meanwhile.
SinkWatch::Sink SdlWaveOut::Engine::DefaultSink(bool fresh) {
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver == nullptr ||
      (std::strcmp(driver, "pulseaudio") != 0 && std::strcmp(driver, "pipewire") != 0))
    return SinkWatch::Sink::Unknown;
  return sinks.State(kSinkQueryBound, fresh);
}

bool SdlWaveOut::Engine::StartAudio() {
  // SDL would catch SIGINT and SIGTERM for an event queue that nobody here reads; the program
  // handles them itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_ClearError();
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// Starts SDL's audio if it is not running, and afresh after a failed open, so that a sound
// server that has started since is found; not while another device is open, which a restart
// would close.
bool SdlWaveOut::Engine::EnsureAudio() {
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
SDL_AudioDeviceID SdlWaveOut::Engine::OpenFor(Device& device, const char* name) {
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
  device.openedAt = Clock::now();
  device.openedFrames = device.consumed.load();
  Watch(device);  // paused is not stalled
  return id;
}

// The watch on a device's progress starts afresh from here.
void SdlWaveOut::Engine::Watch(Device& device) {
  device.started = false;
  device.watchFrom = Clock::now();
  device.watchFromFrames = device.consumed.load(std::memory_order_relaxed);
  device.bestLag = 0;
}

// Starts a device's callback; from here on its progress is watched.
void SdlWaveOut::Engine::Unpause(Device& device) {
  Watch(device);
  device.sinkSeenRunning = false;
  SDL_PauseAudioDevice(device.id.load(), 0);
}

// Whether a playing device has stopped taking frames. Until it has taken more than its first
// callback's worth it has not started (a server's sink may take its time to wake: PulseAudio's
// null sink up to 2 s), and it counts as stalled only past kStartLimit. From its start, how
// far the frames it has taken are behind the clock, against the best it has done: a device
// that fills a buffer of the server's first runs ahead of the clock, and stays that far ahead.
bool SdlWaveOut::Engine::Stalled(Device& device, Clock::time_point now) {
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
void SdlWaveOut::Engine::Adopt(const std::shared_ptr<Device>& device, SDL_AudioDeviceID id) {
  std::unique_lock<std::mutex> lock(device->mutex);
  if (device->closing) {
    lock.unlock();
    if (id != 0) CloseSettled(*device, id);
    return;
  }
  watched.push_back(device);
  if (id == 0) {
    device->lost.store(true);
    device->retryAt = Clock::now() + kRetryInterval;
    device->retryFailureSaid = true;
    device->Post(kWomDeviceLost, nullptr);
    lock.unlock();
    Say("impossibile aprire il dispositivo audio (" + Reason() + "); nuovo tentativo ogni secondo");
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
void SdlWaveOut::Engine::Release(const std::shared_ptr<Device>& device) {
  std::erase(watched, device);
  if (const SDL_AudioDeviceID id = device->id.exchange(0); id != 0) CloseSettled(*device, id);
  releases.fetch_add(1, std::memory_order_release);
}

// SDL's PipeWire driver destroys a stream that the server is still setting up while PipeWire's
// own thread works on it, which can crash the process (stack smashing inside libspa) or leave
// the worker stuck: seen with a Pausa within a tenth of a second of Play. So on that driver a
// device closed before it has taken any frames is first let run, silent, until it does, for at
// most kSettleBound after its open; a device that has played is closed at once. Not on the
// others: PulseAudio may take seconds to start a stream, and closes would queue up behind it.
void SdlWaveOut::Engine::CloseSettled(Device& device, SDL_AudioDeviceID id) {
  constexpr auto kSettleBound = std::chrono::milliseconds(500);
  constexpr auto kSettleStep = std::chrono::milliseconds(5);
  const auto settled = [&] { return device.consumed.load() != device.openedFrames; };
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver != nullptr && std::strcmp(driver, "pipewire") == 0 && !settled()) {
    SDL_PauseAudioDevice(id, 0);  // a paused device is never called back
    while (!settled() && Clock::now() < device.openedAt + kSettleBound)
      std::this_thread::sleep_for(kSettleStep);
  }
  SDL_CloseAudioDevice(id);
}

// Runs on the worker after a callback found its device lost, when a retry is due, and every
// kStallCheck while a device plays: some drivers (PipeWire's) report no loss when their
// server dies, and a suspended sink reports nothing at all; they just stop taking frames.
// PipeWire without its session manager keeps the stream but unlinks it and names no default
// sink; SDL's PipeWire driver then goes on taking frames for nothing, so the sink is asked.
Clock::time_point SdlWaveOut::Engine::Tick() {
  using Sink = SinkWatch::Sink;
  Clock::time_point next = Clock::time_point::max();
  // Asked once a tick, and only while a device is watched.
  Sink sink = watched.empty() ? Sink::Unknown : DefaultSink(false);
  // A default sink with nothing to play while a device plays to it may be one that PipeWire's
  // session manager named before it went away: a new connection tells.
  if (sink == Sink::Idle) sink = DefaultSink(true);
  const bool away = sink == Sink::Suspended || sink == Sink::Missing;

  for (const std::shared_ptr<Device>& device : watched) {
    const auto now = Clock::now();
    if (!device->lost.load()) {
      // A sink is taken as away only once it has been seen running under a device that
      // plays: an idle sink waits suspended until a stream wakes it.
      const bool stalled = Stalled(*device, now);
      if (!away && device->started) device->sinkSeenRunning = true;
      if (away && device->sinkSeenRunning) {
        device->sinkAway = sink;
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
      if (device->sinkAway == Sink::Suspended) {
        Say("l'uscita audio è sospesa (" + Driver() +
            "): la riproduzione riprende quando torna attiva");
      } else if (device->sinkAway == Sink::Missing) {
        Say("il sistema audio non ha più un'uscita predefinita (" + Driver() +
            "): la riproduzione riprende quando torna");
      } else if (device->stalled) {
        Say("il dispositivo audio non riceve più suono (" + Driver() + "); nuovo tentativo");
      } else {
        Say("il dispositivo audio non è più disponibile (" + Driver() +
            "); nuovo tentativo ogni secondo");
      }
      device->Notice(kWomDeviceLost);
      // Told first: on a suspended sink the close may wait until the sink runs again; on a
      // missing one, SDL's PulseAudio driver would wait for good but for the stream's end.
      if (device->sinkAway == Sink::Missing) sinks.EndUnlinkedStreams(kSinkQueryBound);
      SDL_CloseAudioDevice(gone);
      // A stalled stream on a server that still answers is opened again at once: a new
      // stream plays as soon as its sink does.
      device->retryAt = device->stalled || device->sinkAway != Sink::Running
                            ? Clock::now()
                            : Clock::now() + kRetryInterval;
      device->stalled = false;
      device->retryFailureSaid = false;
    }
    // A suspended sink is waited for: a stream opened on it would only stall again. So is a
    // missing one, and a server that does not answer meanwhile (a session manager that starts
    // keeps it busy, and an open then waits in SDL for half a minute), but only until there
    // is a sink again, suspended or not: a session manager that comes back may suspend it at
    // once for want of a stream.
    const bool waits = device->sinkAway == Sink::Missing
                           ? sink == Sink::Missing || sink == Sink::Unknown
                           : device->sinkAway == Sink::Suspended &&
                                 (sink == Sink::Suspended || sink == Sink::Missing);
    if (waits) {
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
        device->sinkAway = Sink::Running;
        Unpause(*device);
        next = std::min(next, Clock::now() + kStallCheck);
        Say("il dispositivo audio è di nuovo disponibile: la riproduzione riprende", Limit::Always);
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

}  // namespace corvane
