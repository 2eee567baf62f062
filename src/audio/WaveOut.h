#pragma once
// A stand-in for winmm's waveform-audio output (waveOut), the API this layer imitates: its
// records, constants and six calls, with winmm's argument order. Each call forwards unchanged
// to the installed backend, which decides what is valid (handle 0 or a closed handle:
// MMSYSERR_INVALHANDLE).
//
// Backend contract: Open writes a non-zero handle and posts MM_WOM_OPEN to the callback window;
// Write appends a prepared header to the queue; the device reads a queued buffer in place and,
// once it has taken all of it, marks it done and posts MM_WOM_DONE (wParam the handle, lParam
// the header's address); Reset stops output and returns every queued header as done, in queue
// order, each with its MM_WOM_DONE; Close posts MM_WOM_CLOSE.

#include <atomic>
#include <cstdint>

namespace corvane {

using HWAVEOUT = std::uintptr_t;
using MMRESULT = std::uint32_t;

struct WAVEFORMATEX {
  std::uint16_t wFormatTag, nChannels;
  std::uint32_t nSamplesPerSec, nAvgBytesPerSec;
  std::uint16_t nBlockAlign, wBitsPerSample, cbSize;
};
struct WAVEHDR {
  char* lpData;
  std::uint32_t dwBufferLength, dwBytesRecorded;
  std::uintptr_t dwUser;
  std::uint32_t dwFlags, dwLoops;
  WAVEHDR* lpNext;
  std::uintptr_t reserved;
};

inline constexpr std::uint32_t WAVE_MAPPER = 0xFFFFFFFFu;
inline constexpr std::uint32_t CALLBACK_WINDOW = 0x00010000u;
inline constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

inline constexpr std::uint32_t MM_WOM_OPEN = 0x3BB;
inline constexpr std::uint32_t MM_WOM_CLOSE = 0x3BC;
inline constexpr std::uint32_t MM_WOM_DONE = 0x3BD;

/// Not winmm's: a backend whose device can vanish under it (a sound server that stops)
/// posts these to the callback window, wParam the handle, lParam 0. From kWomDeviceLost on the
/// device takes no buffer and hands none back; from kWomDeviceBack on it plays again, from the
/// buffer it stopped at. Reset and Close work as ever in between. Numbers from the range that
/// winmm leaves to applications.
inline constexpr std::uint32_t kWomDeviceLost = 0x83BE;
inline constexpr std::uint32_t kWomDeviceBack = 0x83BF;

inline constexpr std::uint32_t WHDR_DONE = 0x00000001u;
inline constexpr std::uint32_t WHDR_PREPARED = 0x00000002u;
inline constexpr std::uint32_t WHDR_BEGINLOOP = 0x00000004u;
inline constexpr std::uint32_t WHDR_ENDLOOP = 0x00000008u;
inline constexpr std::uint32_t WHDR_INQUEUE = 0x00000010u;

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_STILLPLAYING = 33;
inline constexpr MMRESULT WAVERR_UNPREPARED = 34;
inline constexpr MMRESULT WAVERR_SYNC = 35;

/// The size argument of the header calls: the header record's size in this layout.
inline constexpr std::uint32_t kWaveHdrSize = sizeof(WAVEHDR);

/// A header's flags as the device last set them. A device changes them on a thread of its own,
/// so they are read and written as one atomic word.
inline std::uint32_t HeaderFlags(const WAVEHDR& header) {
  return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(header.dwFlags))
      .load(std::memory_order_acquire);
}
inline void SetHeaderFlags(WAVEHDR& header, std::uint32_t flags) {
  std::atomic_ref<std::uint32_t>(header.dwFlags).store(flags, std::memory_order_release);
}

class WaveOutBackend {
 public:
  virtual ~WaveOutBackend() = default;
  virtual MMRESULT Open(HWAVEOUT* handle, std::uint32_t deviceId, const WAVEFORMATEX* format,
                        std::uintptr_t callback, std::uintptr_t instance, std::uint32_t flags) = 0;
  virtual MMRESULT PrepareHeader(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) = 0;
  virtual MMRESULT Write(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) = 0;
  virtual MMRESULT Reset(HWAVEOUT device) = 0;
  virtual MMRESULT UnprepareHeader(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) = 0;
  virtual MMRESULT Close(HWAVEOUT device) = 0;
};

/// Installs the backend the six calls forward to; with none installed every call returns
/// MMSYSERR_NODRIVER and does nothing.
void SetWaveOutBackend(WaveOutBackend* backend);

MMRESULT waveOutOpen(HWAVEOUT* handle, std::uint32_t deviceId, const WAVEFORMATEX* format,
                     std::uintptr_t callback, std::uintptr_t instance, std::uint32_t flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, std::uint32_t size);
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, std::uint32_t size);
MMRESULT waveOutReset(HWAVEOUT device);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, std::uint32_t size);
MMRESULT waveOutClose(HWAVEOUT device);

}  // namespace corvane
