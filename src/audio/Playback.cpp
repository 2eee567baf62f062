#include "audio/Playback.h"

#include <string>
#include <utility>

#include "audio/BufferRing.h"
#include "audio/WaveOut.h"
#include "player/Checked.h"
#include "player/Failure.h"
#include "player/LoadedFile.h"
#include "player/PlayerState.h"
#include "ui/Toolkit.h"

namespace corvane {

namespace {

void (*firstPlayNotice)() = nullptr;

// What the window is told when Play cannot open the device: the file and the cause, as a
// failed load says them. Nothing else would tell why Play stays silent.
void ReportUnopenable(const std::string& cause) {
  const LoadedFile& file = CurrentFile();
  const std::string text =
      file.Path.empty()
          ? std::string("Nessun file caricato: scegli un file con Apri")
          : "Impossibile riprodurre il file \"" + FileNameOf(file.Path) + "\": " + cause;
  // If the status bar fails too, nothing else can show it.
  Swallowed([&] { CurrentToolkit().SetStatusText(text); });
}

std::string RateText(std::int32_t sampleRate) {
  return "il dispositivo audio non accetta " + std::to_string(sampleRate) +
         " Hz (SampleRate del file)";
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
    // No 32-bit byte rate for an absurd SampleRate (a text file's header, say): opening with
    // a made-up one would only fail later and silently, so the device stays closed.
    ReportUnopenable("SampleRate " + std::to_string(sampleRate) +
                     " Hz, troppo alto: SampleRate × 4 va in " + CurrentFailure().what());
    return;
  }
  format.nBlockAlign = 4;
  format.wBitsPerSample = 16;
  format.cbSize = 0;
  const WindowHandle window = CurrentToolkit().Handle();
  const MMRESULT opened =
      waveOutOpen(&Player().DeviceHandle, WAVE_MAPPER, &format, window, 0, CALLBACK_WINDOW);
  // Only told, never acted on: the steps after the open run whatever it said.
  if (Player().DeviceHandle == 0)
    ReportUnopenable(opened == WAVERR_BADFORMAT
                         ? RateText(sampleRate)
                         : std::string("nessun dispositivo audio disponibile"));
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
void PlayCommand() {
  Swallowed(StartPlayback);
  if (Player().DeviceHandle != 0 && firstPlayNotice != nullptr)
    std::exchange(firstPlayNotice, nullptr)();
}

void SayAtFirstPlay(void (*notice)()) { firstPlayNotice = notice; }

void PauseCommand() { Swallowed(StopPlayback); }

void StopCommand() {
  PauseCommand();
  Player().FramePos = 0;
}

}  // namespace corvane
