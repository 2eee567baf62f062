/*
 * Routes the six waveOut calls through one process-wide pointer to the installed backend and
 * returns its result untouched. Before SetWaveOutBackend is called, or after it is given null, the
 * pointer rests on a built-in backend that refuses everything.
 */
#include "audio/WaveOut.h"

namespace corvane {

namespace {

/// The backend while none is installed: there is no driver, and nothing is done.
class NoDriver final : public WaveOutBackend {
 public:
  // Leaves the caller's handle unwritten, so Player().DeviceHandle stays 0 and the next Play tries
  // again.
  MMRESULT Open(HWAVEOUT*, std::uint32_t, const WAVEFORMATEX*, std::uintptr_t, std::uintptr_t,
                std::uint32_t) override {
    return MMSYSERR_NODRIVER;
  }
  MMRESULT PrepareHeader(HWAVEOUT, WAVEHDR*, std::uint32_t) override { return MMSYSERR_NODRIVER; }
  MMRESULT Write(HWAVEOUT, WAVEHDR*, std::uint32_t) override { return MMSYSERR_NODRIVER; }
  MMRESULT Reset(HWAVEOUT) override { return MMSYSERR_NODRIVER; }
  MMRESULT UnprepareHeader(HWAVEOUT, WAVEHDR*, std::uint32_t) override { return MMSYSERR_NODRIVER; }
  MMRESULT Close(HWAVEOUT) override { return MMSYSERR_NODRIVER; }
};

NoDriver noDriver;
WaveOutBackend* installed = &noDriver;  // never null, so that the calls below need no check

}  // namespace

// The backend is borrowed and must outlive its installation. Close the device before switching, or
// its handle goes to a backend that never opened it.
void SetWaveOutBackend(WaveOutBackend* backend) {
  installed = backend != nullptr ? backend : &noDriver;
}

MMRESULT waveOutOpen(HWAVEOUT* handle, std::uint32_t deviceId, const WAVEFORMATEX* format,
                     std::uintptr_t callback, std::uintptr_t instance, std::uint32_t flags) {
  return installed->Open(handle, deviceId, format, callback, instance, flags);
}
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) {
  return installed->PrepareHeader(device, header, size);
}
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) {
  return installed->Write(device, header, size);
}
MMRESULT waveOutReset(HWAVEOUT device) { return installed->Reset(device); }
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) {
  return installed->UnprepareHeader(device, header, size);
}
// The handle comes by value, so the caller must zero its own copy.
MMRESULT waveOutClose(HWAVEOUT device) { return installed->Close(device); }

}  // namespace corvane
