// audio/WaveOut.h first: from <mmsystem.h> on, its upper-case names are the system's macros
// (see WinmmWaveOut.h). The values they must share are taken here, before the macros exist.
#include "audio/winmm/WinmmWaveOut.h"

namespace {
namespace ours {
// Once WAVE_MAPPER is a macro, even the qualified name corvane::WAVE_MAPPER gets expanded and no
// longer compiles, so these copies have to stay above <windows.h>. Later checks can then compare
// both values side by side.
constexpr auto kWaveMapper = corvane::WAVE_MAPPER;
constexpr auto kCallbackWindow = corvane::CALLBACK_WINDOW;
constexpr auto kFormatPcm = corvane::WAVE_FORMAT_PCM;
constexpr auto kOpen = corvane::MM_WOM_OPEN;
constexpr auto kClose = corvane::MM_WOM_CLOSE;
constexpr auto kDone = corvane::MM_WOM_DONE;
constexpr auto kHeaderDone = corvane::WHDR_DONE;
constexpr auto kHeaderPrepared = corvane::WHDR_PREPARED;
constexpr auto kHeaderInQueue = corvane::WHDR_INQUEUE;
constexpr auto kNoError = corvane::MMSYSERR_NOERROR;
constexpr auto kInvalidHandle = corvane::MMSYSERR_INVALHANDLE;
constexpr auto kStillPlaying = corvane::WAVERR_STILLPLAYING;
constexpr auto kUnprepared = corvane::WAVERR_UNPREPARED;
}  // namespace ours
}  // namespace

#include <windows.h>

#include <mmsystem.h>

#include <cstddef>

// The window procedure compares winmm's messages and flags with Corvane's names.
static_assert(ours::kWaveMapper == WAVE_MAPPER && ours::kCallbackWindow == CALLBACK_WINDOW);
static_assert(ours::kFormatPcm == WAVE_FORMAT_PCM);
static_assert(ours::kOpen == MM_WOM_OPEN && ours::kClose == MM_WOM_CLOSE &&
              ours::kDone == MM_WOM_DONE);
// winmm sets and clears these bits in the dwFlags of Corvane's own header, so a differing bit
// would make a finished slot look queued, or the reverse.
static_assert(ours::kHeaderDone == WHDR_DONE && ours::kHeaderPrepared == WHDR_PREPARED &&
              ours::kHeaderInQueue == WHDR_INQUEUE);
// The methods below return winmm's result untranslated; these are the codes whose numbers are
// checked to agree.
static_assert(ours::kNoError == MMSYSERR_NOERROR && ours::kInvalidHandle == MMSYSERR_INVALHANDLE &&
              ours::kStillPlaying == WAVERR_STILLPLAYING && ours::kUnprepared == WAVERR_UNPREPARED);

// Headers pass in place: winmm reads and writes Corvane's slot headers as its own.
#define CORVANE_SAME_FIELD(field)                                                  \
  static_assert(offsetof(corvane::WAVEHDR, field) == offsetof(::WAVEHDR, field) && \
                sizeof(corvane::WAVEHDR::field) == sizeof(::WAVEHDR::field))
static_assert(sizeof(corvane::WAVEHDR) == sizeof(::WAVEHDR));
// Greater is enough here: pointers are only cast from Corvane's record to the system's, so a
// stricter alignment on Corvane's side still satisfies winmm.
static_assert(alignof(corvane::WAVEHDR) >= alignof(::WAVEHDR));
// Offset and size are both compared, because a narrower field followed by padding could keep every
// offset and the total size equal.
CORVANE_SAME_FIELD(lpData);
CORVANE_SAME_FIELD(dwBufferLength);
CORVANE_SAME_FIELD(dwBytesRecorded);
CORVANE_SAME_FIELD(dwUser);
CORVANE_SAME_FIELD(dwFlags);
CORVANE_SAME_FIELD(dwLoops);
CORVANE_SAME_FIELD(lpNext);
CORVANE_SAME_FIELD(reserved);
#undef CORVANE_SAME_FIELD
// The handle travels as Corvane's integer and as the window message's wParam.
static_assert(sizeof(::HWAVEOUT) == sizeof(corvane::HWAVEOUT));
static_assert(sizeof(::MMRESULT) == sizeof(corvane::MMRESULT));

namespace corvane {

namespace {
::HWAVEOUT System(corvane::HWAVEOUT device) { return reinterpret_cast<::HWAVEOUT>(device); }
::WAVEHDR* System(corvane::WAVEHDR* header) { return reinterpret_cast<::WAVEHDR*>(header); }
}  // namespace

// Null pointers for the handle or the format reach winmm as null, so it decides the result. winmm
// stores the handle in a local of its own type, which is converted to Corvane's integer after the
// call returns.
corvane::MMRESULT WinmmWaveOut::Open(corvane::HWAVEOUT* handle, std::uint32_t deviceId,
                                     const corvane::WAVEFORMATEX* format, std::uintptr_t callback,
                                     std::uintptr_t instance, std::uint32_t flags) {
  // The system's record is packed (18 bytes, Corvane's has tail padding): copied field by field.
  ::WAVEFORMATEX system{};
  ::WAVEFORMATEX* systemFormat = nullptr;
  if (format != nullptr) {
    system.wFormatTag = format->wFormatTag;
    system.nChannels = format->nChannels;
    system.nSamplesPerSec = format->nSamplesPerSec;
    system.nAvgBytesPerSec = format->nAvgBytesPerSec;
    system.nBlockAlign = format->nBlockAlign;
    system.wBitsPerSample = format->wBitsPerSample;
    // cbSize counts extra bytes behind the record, and none are copied here; PCM has none.
    system.cbSize = format->cbSize;
    systemFormat = &system;
  }
  ::HWAVEOUT opened = nullptr;
  const ::MMRESULT result = ::waveOutOpen(handle != nullptr ? &opened : nullptr, deviceId,
                                          systemFormat, callback, instance, flags);
  // This also runs when opening fails: the caller's handle then becomes 0 unless winmm stored
  // something, so the result code is what tells success.
  if (handle != nullptr) *handle = reinterpret_cast<corvane::HWAVEOUT>(opened);
  return result;
}

// Has to succeed before the header's first Write. The header and its sample buffer must then stay
// at the same address until UnprepareHeader.
corvane::MMRESULT WinmmWaveOut::PrepareHeader(corvane::HWAVEOUT device, corvane::WAVEHDR* header,
                                              std::uint32_t size) {
  return ::waveOutPrepareHeader(System(device), System(header), size);
}

// Returns without waiting for the sound: the block is queued, and winmm keeps using the header and
// samples until it sets WHDR_DONE.
corvane::MMRESULT WinmmWaveOut::Write(corvane::HWAVEOUT device, corvane::WAVEHDR* header,
                                      std::uint32_t size) {
  return ::waveOutWrite(System(device), System(header), size);
}

// Stops playback and hands every queued block back as done, which lets UnprepareHeader and Close
// succeed without waiting for the ring to play out.
corvane::MMRESULT WinmmWaveOut::Reset(corvane::HWAVEOUT device) {
  return ::waveOutReset(System(device));
}

// Gives WAVERR_STILLPLAYING while the block is still queued. It has to come before the buffer is
// freed and before the device is closed.
corvane::MMRESULT WinmmWaveOut::UnprepareHeader(corvane::HWAVEOUT device, corvane::WAVEHDR* header,
                                                std::uint32_t size) {
  return ::waveOutUnprepareHeader(System(device), System(header), size);
}

// Fails with WAVERR_STILLPLAYING while blocks are queued, so the shutdown order is Reset,
// UnprepareHeader for each header, then Close. After success the handle is no longer valid.
corvane::MMRESULT WinmmWaveOut::Close(corvane::HWAVEOUT device) {
  return ::waveOutClose(System(device));
}

}  // namespace corvane
