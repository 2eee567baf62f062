#pragma once
// A waveOut backend that records every call with its arguments, for the order and arguments
// of the program's calls. Headers of the ring are named by slot ("slot2"), others by "hdr?".

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/BufferRing.h"
#include "audio/HeaderQueue.h"
#include "audio/WaveOut.h"
#include "player/PlayerState.h"

namespace corvane::testing {

struct PreparedHeader {  // what a header held when it was prepared
  char* lpData;
  std::uint32_t dwBufferLength;
  std::uintptr_t dwUser;
  std::uint32_t dwFlags;
};

class RecordingWaveOut : public WaveOutBackend {
 public:
  std::vector<std::string>* log;  // shared with other doubles so that one order is seen
  std::vector<WAVEFORMATEX> formats;
  std::vector<PreparedHeader> prepared;
  std::vector<std::vector<std::int16_t>> written;  // the slot's samples at each write
  HWAVEOUT handleToGive = 0x77;
  MMRESULT result = MMSYSERR_NOERROR;  // what every call answers
  // The headers as a device keeps them, for calls that succeed on a handle other than 0: a
  // header written is queued until a reset hands it back.
  HeaderQueue queue;

  explicit RecordingWaveOut(std::vector<std::string>& sharedLog) : log(&sharedLog) {}

  MMRESULT Open(HWAVEOUT* handle, std::uint32_t deviceId, const WAVEFORMATEX* format,
                std::uintptr_t callback, std::uintptr_t, std::uint32_t flags) override {
    formats.push_back(*format);
    log->push_back("open:" + Hex(deviceId) + ":" + Hex(callback) + ":" + Hex(flags) +
                   (handle == &Player().DeviceHandle ? ":DeviceHandle" : ":elsewhere"));
    if (result == MMSYSERR_NOERROR) *handle = handleToGive;
    return result;
  }
  MMRESULT PrepareHeader(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) override {
    prepared.push_back({header->lpData, header->dwBufferLength, header->dwUser, header->dwFlags});
    log->push_back("prepare:" + Hex(device) + ":" + Name(header) + ":" + std::to_string(size));
    return Played(device) ? HeaderQueue::Prepare(header, size) : result;
  }
  MMRESULT Write(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) override {
    const std::ptrdiff_t slot = header - Ring().SlotHeaders.data();
    if (slot >= 0 && slot < kSlotCount) {
      const auto& samples = Ring().SlotSamples[static_cast<std::size_t>(slot)];
      written.emplace_back(samples.begin(), samples.end());
    }
    log->push_back("write:" + Hex(device) + ":" + Name(header) + ":" + std::to_string(size));
    return Played(device) ? queue.Write(header, size) : result;
  }
  MMRESULT Reset(HWAVEOUT device) override {
    log->push_back("reset:" + Hex(device));
    if (Played(device)) queue.Reset([](WAVEHDR*) {});
    return result;
  }
  MMRESULT UnprepareHeader(HWAVEOUT device, WAVEHDR* header, std::uint32_t size) override {
    log->push_back("unprepare:" + Hex(device) + ":" + Name(header) + ":" + std::to_string(size));
    return Played(device) ? HeaderQueue::Unprepare(header, size) : result;
  }
  MMRESULT Close(HWAVEOUT device) override {
    log->push_back("close:" + Hex(device));
    return result;
  }

  // Whether a call reaches the queue: one that succeeds, on a device that was opened.
  bool Played(HWAVEOUT device) const { return result == MMSYSERR_NOERROR && device != 0; }

  static std::string Hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
  }
  static std::string Name(const WAVEHDR* header) {
    const std::ptrdiff_t slot = header - Ring().SlotHeaders.data();
    if (slot >= 0 && slot < kSlotCount) return "slot" + std::to_string(slot);
    return "hdr?";
  }
};

/// What Pausa asks of the device 0x77 while it plays, as RecordingWaveOut logs it: reset,
/// unprepare the ring's four slots, close.
inline std::vector<std::string> PausaCallsOf77() {
  const std::string size = std::to_string(sizeof(WAVEHDR));
  std::vector<std::string> calls{"reset:77"};
  for (int i = 0; i < kSlotCount; ++i)
    calls.push_back("unprepare:77:slot" + std::to_string(i) + ":" + size);
  calls.push_back("close:77");
  return calls;
}

/// Installs a backend for the scope of a test and removes it after.
class BackendScope {
 public:
  explicit BackendScope(WaveOutBackend& backend) { SetWaveOutBackend(&backend); }
  ~BackendScope() { SetWaveOutBackend(nullptr); }
  BackendScope(const BackendScope&) = delete;
  BackendScope& operator=(const BackendScope&) = delete;
};

}  // namespace corvane::testing
