#pragma once
// The waveOut layer on Windows: each of the six calls goes to the system's winmm, which posts
// MM_WOM_OPEN, MM_WOM_DONE and MM_WOM_CLOSE to the callback window itself. Corvane's headers
// are handed to winmm in place (the two records have one layout, checked when this backend
// compiles), so winmm's MM_WOM_DONE carries the address of Corvane's own slot header.
//
// <mmsystem.h> defines most of audio/WaveOut.h's upper-case names as macros. The rule for a
// file that sees both: it includes audio/WaveOut.h before <windows.h>; after that the
// upper-case constants are the system's macros (WinmmWaveOut.cpp checks that their values are
// Corvane's), and Corvane's records and calls are always spelled corvane::WAVEHDR,
// corvane::waveOutOpen and so on, the system's ::WAVEHDR, ::waveOutOpen. No header of
// Corvane's includes <windows.h> or <mmsystem.h>.

#include "audio/WaveOut.h"

namespace corvane {

class WinmmWaveOut final : public WaveOutBackend {
 public:
  MMRESULT Open(HWAVEOUT* handle, std::uint32_t deviceId, const WAVEFORMATEX* format,
                std::uintptr_t callback, std::uintptr_t instance, std::uint32_t flags) override;
  MMRESULT PrepareHeader(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) override;
  MMRESULT Write(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) override;
  MMRESULT Reset(HWAVEOUT device) override;
  MMRESULT UnprepareHeader(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) override;
  MMRESULT Close(HWAVEOUT device) override;
};

}  // namespace corvane
