#include "audio/Playback.h"

#include "audio/BufferRing.h"
#include "audio/WaveOut.h"
#include "player/Checked.h"
#include "player/Failure.h"
#include "player/PlayerState.h"
#include "ui/Toolkit.h"

namespace corvane {

namespace {

// The byte rate has no 32-bit result for an absurd SampleRate. Opening with a made-up rate
// would only fail later and silently, so the device stays closed and the user is told why
// (if the status bar fails too, nothing else can show it).
void ReportUnopenable(const Failure& failure) {
  Swallowed([&] { CurrentToolkit().SetStatusText(failure.what()); });
}

void OpenDevice() {
  const std::int32_t sampleRate = Player().Header.SampleRate;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = static_cast<std::uint32_t>(sampleRate);
  try {
    format.nAvgBytesPerSec = static_cast<std::uint32_t>(Mul32(sampleRate, 4));
  } catch (...) {
    ReportUnopenable(CurrentFailure());
    return;
  }
  format.nBlockAlign = 4;
  format.wBitsPerSample = 16;
  format.cbSize = 0;
  const WindowHandle window = CurrentToolkit().Handle();
  waveOutOpen(&Player().DeviceHandle, WAVE_MAPPER, &format, window, 0, CALLBACK_WINDOW);
}

void PrepareSlots() {
  BufferRing& ring = Ring();
  for (std::size_t i = 0; i < ring.SlotHeaders.size(); ++i) {
    WAVEHDR& header = ring.SlotHeaders[i];
    header.lpData = reinterpret_cast<char*>(ring.SlotSamples[i].data());
    header.dwBufferLength = kSlotBytes;
    header.dwUser = i;
    SetHeaderFlags(header, 0);
    waveOutPrepareHeader(Player().DeviceHandle, &header, kWaveHdrSize);
  }
}

void QueueSlots() {
  for (WAVEHDR& header : Ring().SlotHeaders)
    waveOutWrite(Player().DeviceHandle, &header, kWaveHdrSize);
}

void UnprepareSlots() {
  for (WAVEHDR& header : Ring().SlotHeaders)
    waveOutUnprepareHeader(Player().DeviceHandle, &header, kWaveHdrSize);
}

void CloseDevice() {
  waveOutClose(Player().DeviceHandle);
  // Taken as closed whatever the close said, so that the next Play opens afresh.
  Player().DeviceHandle = 0;
}

}  // namespace

bool StartPlayback() {
  if (Player().DeviceHandle != 0) return false;
  OpenDevice();
  PrepareSlots();
  QueueSlots();
  return true;
}

bool StopPlayback() {
  if (Player().DeviceHandle == 0) return false;
  waveOutReset(Player().DeviceHandle);
  UnprepareSlots();
  CloseDevice();
  return true;
}

// The commands run from button clicks: a failure of the window itself must not reach the
// toolkit's event handling.
void PlayCommand() { Swallowed(StartPlayback); }

void PauseCommand() { Swallowed(StopPlayback); }

void StopCommand() {
  PauseCommand();
  Player().FramePos = 0;
}

}  // namespace corvane
