#include "audio/sdl/SdlWaveOut.h"

#include "audio/sdl/DeviceWatch.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace corvane {

namespace {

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

}  // namespace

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
            Engine::CloseSettled(*device, id);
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
