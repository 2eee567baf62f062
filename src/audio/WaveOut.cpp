#include "audio/WaveOut.h"

namespace corvane {

namespace {
WaveOutBackend* installed = nullptr;
}

void SetWaveOutBackend(WaveOutBackend* backend) { installed = backend; }

MMRESULT waveOutOpen(HWAVEOUT* handle, std::uint32_t deviceId, const WAVEFORMATEX* format,
                     std::uintptr_t callback, std::uintptr_t instance, std::uint32_t flags) {
  if (installed == nullptr) return MMSYSERR_NODRIVER;
  return installed->Open(handle, deviceId, format, callback, instance, flags);
}
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) {
  if (installed == nullptr) return MMSYSERR_NODRIVER;
  return installed->PrepareHeader(device, header, size);
}
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) {
  if (installed == nullptr) return MMSYSERR_NODRIVER;
  return installed->Write(device, header, size);
}
MMRESULT waveOutReset(HWAVEOUT device) {
  if (installed == nullptr) return MMSYSERR_NODRIVER;
  return installed->Reset(device);
}
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) {
  if (installed == nullptr) return MMSYSERR_NODRIVER;
  return installed->UnprepareHeader(device, header, size);
}
MMRESULT waveOutClose(HWAVEOUT device) {
  if (installed == nullptr) return MMSYSERR_NODRIVER;
  return installed->Close(device);
}

}  // namespace corvane
