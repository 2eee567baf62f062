#pragma once
// The SDL2 backend of the waveOut layer. Each open device is an SDL audio device whose
// callback, on SDL's audio thread, plays the queued headers in place and posts every header it
// has taken in full back to the callback window as MM_WOM_DONE.
//
// Every call into SDL but the callback's own runs on a worker thread, and the window waits for
// none of them longer than kOpenWait: a close goes on without the window, and an open that
// takes longer (behind a close still under way, or on a slow server) goes on too, the device
// counting as open and telling the window once it plays. A worker stuck in a call for
// kCallBound makes an open fail, not the window freeze. A device that SDL reports lost, that
// stops taking frames at its rate (a suspended sink, a server that stopped calling back), or
// whose server names no default sink (PipeWire while its session manager is away) takes no
// more buffers, the window hears kWomDeviceLost, and the worker opens the system's
// default device again until it plays (kWomDeviceBack) or the device is closed. An open that
// fails starts SDL's audio afresh before the next, so that a sound server started later is
// found.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

#include "audio/WaveOut.h"
#include "audio/sdl/BoundedWorker.h"
#include "ui/Toolkit.h"

namespace corvane {

class SdlWaveOut : public WaveOutBackend {
 public:
  /// The highest rate a device is opened at; anything above is taken as a broken header.
  static constexpr std::uint32_t kMaxSampleRate = 768000;
  /// The longest a device period may last. SDL's audio thread sleeps a period at a time and
  /// closing waits for it, so a period must stay short.
  static constexpr std::uint32_t kMaxPeriodMs = 25;
  /// The lowest rate a device is opened at: below it even a single frame lasts longer than
  /// kMaxPeriodMs, and the device stays closed as for a rate of 0.
  static constexpr std::uint32_t kMinSampleRate = 1000 / kMaxPeriodMs;
  /// Frames the device asks for per callback at the usual rates: two slots. The callback then
  /// takes two slots at once and the window gets both back together, with 46 ms at 44.1 kHz to
  /// refill them before the device needs them again (35 ms with a smaller callback), and the
  /// program wakes a quarter as often as with 256 frames. Lower rates take fewer frames, so
  /// that a period never lasts longer than kMaxPeriodMs.
  static constexpr std::uint16_t kDeviceFrames = 1024;
  static std::uint16_t DeviceFrames(std::uint32_t sampleRate);
  /// The longest the window waits for SDL to open a device; past it the open goes on without
  /// the window.
  static constexpr std::chrono::milliseconds kOpenWait{60};
  /// A call into SDL that has run this long is taken as stuck: an open made meanwhile fails.
  static constexpr std::chrono::milliseconds kCallBound{2000};
  /// How often a lost device is looked for again.
  static constexpr std::chrono::milliseconds kRetryInterval{1000};

  /// Notifications are posted through `toolkit`, which must outlive the backend.
  explicit SdlWaveOut(Toolkit& toolkit);
  ~SdlWaveOut() override;  // closes whatever is still open, without notifications
  SdlWaveOut(const SdlWaveOut&) = delete;
  SdlWaveOut& operator=(const SdlWaveOut&) = delete;

  MMRESULT Open(HWAVEOUT* handle, std::uint32_t deviceId, const WAVEFORMATEX* format,
                std::uintptr_t callback, std::uintptr_t instance, std::uint32_t flags) override;
  MMRESULT PrepareHeader(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) override;
  MMRESULT Write(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) override;
  MMRESULT Reset(HWAVEOUT device) override;
  MMRESULT UnprepareHeader(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) override;
  MMRESULT Close(HWAVEOUT device) override;

  /// Audio callbacks that found the queue empty and padded their buffer with silence, counted
  /// only while output runs (from a device's first Write until its Reset), over all devices.
  std::uint64_t Underruns() const;
  /// Attempts to open a lost device again, over all devices.
  std::uint64_t Reopens() const;
  /// Devices that SDL has closed since Close, over all devices: what a caller waits on to know
  /// that a closed device's stream has ended.
  std::uint64_t Releases() const;
  /// Audio callbacks that have run to their end, over all devices: what a caller waits on to
  /// know the device has played on, rather than a time. Whatever a callback did is visible once
  /// it is counted.
  std::uint64_t Callbacks() const;

 private:
  struct Device;
  struct Engine;
  Device* Find(HWAVEOUT handle);

  Toolkit& toolkit_;
  std::shared_ptr<Engine> engine_;  // the worker's side, shared with it
  BoundedWorker worker_;
  HWAVEOUT nextHandle_ = 1;  // never reused, so a closed handle stays invalid
  std::map<HWAVEOUT, std::shared_ptr<Device>> devices_;
};

}  // namespace corvane
