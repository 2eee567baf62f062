#include "audio/sdl/SdlWaveOut.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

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

bool ValidHeader(const WAVEHDR* header, std::uint32_t size) {
  return header != nullptr && size >= sizeof(WAVEHDR);
}

}  // namespace

struct SdlWaveOut::Device {
  Toolkit* toolkit = nullptr;
  std::atomic<std::uint64_t>* underruns = nullptr;
  HWAVEOUT handle = 0;
  WindowHandle window = 0;
  bool notify = false;
  SDL_AudioDeviceID id = 0;
  Uint8 silence = 0;

  // Shared with the audio thread: the queue (linked through lpNext, as the platform does),
  // the flags of the headers in it, and the playing position.
  std::mutex mutex;
  WAVEHDR* head = nullptr;
  WAVEHDR* tail = nullptr;
  std::uint32_t taken = 0;  // bytes of `head` already played
  bool running = false;     // output has been asked for since the open or the last reset

  void Post(std::uint32_t msg, WAVEHDR* header) noexcept {
    if (!notify) return;
    try {
      toolkit->PostWindowMessage(window, msg, handle, reinterpret_cast<std::intptr_t>(header));
    } catch (...) {
      // A notification that cannot be posted is lost; nothing may unwind into SDL.
    }
  }

  // Takes the oldest queued header off the queue and hands it back. Caller holds `mutex`.
  void Retire() noexcept {
    WAVEHDR* done = head;
    head = done->lpNext;
    if (head == nullptr) tail = nullptr;
    done->lpNext = nullptr;
    SetHeaderFlags(*done, (HeaderFlags(*done) & ~WHDR_INQUEUE) | WHDR_DONE);
    taken = 0;
    Post(MM_WOM_DONE, done);
  }

  // SDL's audio thread: plays the queue in place. It posts under the lock, which keeps the
  // notifications in queue order with those of Reset, and never waits for the window.
  void Feed(Uint8* stream, int length) noexcept {
    const auto wanted = static_cast<std::uint32_t>(std::max(length, 0));
    std::uint32_t filled = 0;
    std::lock_guard<std::mutex> lock(mutex);
    while (filled < wanted && head != nullptr) {
      const std::uint32_t count = std::min(head->dwBufferLength - taken, wanted - filled);
      if (count > 0) std::memcpy(stream + filled, head->lpData + taken, count);
      filled += count;
      taken += count;
      if (taken == head->dwBufferLength) Retire();
    }
    if (filled < wanted) {
      std::memset(stream + filled, silence, wanted - filled);
      if (running) underruns->fetch_add(1, std::memory_order_relaxed);
    }
  }
};

namespace {
bool InitAudio() {
  // SDL would catch SIGINT and SIGTERM for an event queue that nobody here reads; the program
  // handles them itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}
}  // namespace

std::uint16_t SdlWaveOut::DeviceFrames(std::uint32_t sampleRate) {
  // The largest power of two whose period fits, since SDL's drivers like powers of two.
  const std::uint32_t fitting = std::max<std::uint32_t>(1, sampleRate * kMaxPeriodMs / 1000);
  std::uint16_t frames = kDeviceFrames;
  while (frames > 1 && frames > fitting) frames /= 2;
  return frames;
}

SdlWaveOut::SdlWaveOut(Toolkit& toolkit) : toolkit_(toolkit), audioReady_(InitAudio()) {}

SdlWaveOut::~SdlWaveOut() {
  for (auto& entry : devices_) SDL_CloseAudioDevice(entry.second->id);
  devices_.clear();
  if (audioReady_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlWaveOut::Device* SdlWaveOut::Find(HWAVEOUT handle) {
  const auto found = devices_.find(handle);
  return found == devices_.end() ? nullptr : found->second.get();
}

MMRESULT SdlWaveOut::Open(HWAVEOUT* handle, std::uint32_t deviceId, const WAVEFORMATEX* format,
                          std::uintptr_t callback, std::uintptr_t, std::uint32_t flags) {
  if (handle == nullptr || format == nullptr) return MMSYSERR_INVALPARAM;
  *handle = 0;
  const std::uint32_t callbackType = flags & kCallbackTypeMask;
  if (flags != callbackType || (callbackType != kCallbackNull && callbackType != CALLBACK_WINDOW))
    return MMSYSERR_INVALFLAG;
  SDL_AudioSpec wanted{};
  if (!ToSdlSpec(*format, wanted)) return WAVERR_BADFORMAT;
  if (!audioReady_) return MMSYSERR_NODRIVER;
  const char* name = nullptr;  // the default device
  if (deviceId != WAVE_MAPPER) {
    if (deviceId >= static_cast<std::uint32_t>(std::max(SDL_GetNumAudioDevices(0), 0)))
      return MMSYSERR_BADDEVICEID;
    name = SDL_GetAudioDeviceName(static_cast<int>(deviceId), 0);
  }

  try {
    auto device = std::make_unique<Device>();
    device->toolkit = &toolkit_;
    device->underruns = &underruns_;
    device->handle = nextHandle_;
    device->window = callback;
    device->notify = callbackType == CALLBACK_WINDOW;
    wanted.userdata = device.get();
    wanted.callback = [](void* userdata, Uint8* stream, int length) {
      static_cast<Device*>(userdata)->Feed(stream, length);
    };
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants, so the callback gets
    // exactly the bytes of the queued buffers.
    device->id = SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0);
    if (device->id == 0) return MMSYSERR_ALLOCATED;
    device->silence = obtained.silence;
    Device& opened = *device;
    try {
      devices_.emplace(opened.handle, std::move(device));
    } catch (...) {
      SDL_CloseAudioDevice(opened.id);
      throw;
    }
    *handle = nextHandle_++;
    opened.Post(MM_WOM_OPEN, nullptr);
    SDL_PauseAudioDevice(opened.id, 0);  // plays silence until the first Write
    return MMSYSERR_NOERROR;
  } catch (const std::bad_alloc&) {
    return MMSYSERR_NOMEM;
  }
}

MMRESULT SdlWaveOut::PrepareHeader(HWAVEOUT handle, WAVEHDR* header, std::uint32_t size) {
  Device* device = Find(handle);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  if (!ValidHeader(header, size)) return MMSYSERR_INVALPARAM;
  if (header->lpData == nullptr && header->dwBufferLength != 0) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(device->mutex);
  SetHeaderFlags(*header, HeaderFlags(*header) | WHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT SdlWaveOut::Write(HWAVEOUT handle, WAVEHDR* header, std::uint32_t size) {
  Device* device = Find(handle);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  if (!ValidHeader(header, size)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(device->mutex);
  const std::uint32_t flags = HeaderFlags(*header);
  if ((flags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
  if ((flags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
  SetHeaderFlags(*header, (flags & ~WHDR_DONE) | WHDR_INQUEUE);
  header->lpNext = nullptr;
  if (device->tail == nullptr) {
    device->head = header;
  } else {
    device->tail->lpNext = header;
  }
  device->tail = header;
  device->running = true;
  return MMSYSERR_NOERROR;
}

MMRESULT SdlWaveOut::Reset(HWAVEOUT handle) {
  Device* device = Find(handle);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> lock(device->mutex);
  while (device->head != nullptr) device->Retire();
  device->running = false;  // the silence that follows was asked for
  return MMSYSERR_NOERROR;
}

MMRESULT SdlWaveOut::UnprepareHeader(HWAVEOUT handle, WAVEHDR* header, std::uint32_t size) {
  Device* device = Find(handle);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  if (!ValidHeader(header, size)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(device->mutex);
  const std::uint32_t flags = HeaderFlags(*header);
  if ((flags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
  SetHeaderFlags(*header, flags & ~WHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT SdlWaveOut::Close(HWAVEOUT handle) {
  const auto found = devices_.find(handle);
  if (found == devices_.end()) return MMSYSERR_INVALHANDLE;
  Device& device = *found->second;
  {
    std::lock_guard<std::mutex> lock(device.mutex);
    if (device.head != nullptr) return WAVERR_STILLPLAYING;
  }
  SDL_CloseAudioDevice(device.id);  // joins the audio thread: no callback runs after this
  device.Post(MM_WOM_CLOSE, nullptr);
  devices_.erase(found);
  return MMSYSERR_NOERROR;
}

}  // namespace corvane
