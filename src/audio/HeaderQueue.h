#pragma once
// The header rules of a waveOut device, as winmm keeps them and whatever plays the buffers:
// the queue linked through lpNext in the order of the writes, the PREPARED/INQUEUE/DONE flags
// that Prepare, Write, Reset and Unprepare set, the answer to each misuse, and the device
// taking bytes from the oldest buffer in place, handing back each one it has taken in full.
// Handle checks are the backend's: it calls these once it knows the device. Not thread-safe: a
// backend that plays on a thread of its own guards its queue with a lock of its own.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "audio/WaveOut.h"

namespace corvane {

class HeaderQueue {
 public:
  /// Marks `header` prepared. MMSYSERR_INVALPARAM for no header, a size below the record's,
  /// or a non-empty buffer without data.
  static MMRESULT Prepare(WAVEHDR* header, std::uint32_t size);
  /// Appends a prepared header that is not queued already, clearing its DONE.
  /// MMSYSERR_INVALPARAM as for Prepare (the data is not looked at), WAVERR_UNPREPARED,
  /// WAVERR_STILLPLAYING.
  MMRESULT Write(WAVEHDR* header, std::uint32_t size);
  /// Clears PREPARED; WAVERR_STILLPLAYING while the header is queued.
  static MMRESULT Unprepare(WAVEHDR* header, std::uint32_t size);

  bool Empty() const { return head_ == nullptr; }

  /// Copies up to `wanted` bytes from the queue into `out`, from where the last take stopped;
  /// each header taken in full leaves the queue marked done, in queue order, and goes to
  /// `retired`. Returns the bytes copied: fewer than `wanted` once the queue runs dry.
  template <typename Retired>
  std::uint32_t Take(void* out, std::uint32_t wanted, Retired&& retired) {
    auto* bytes = static_cast<char*>(out);
    std::uint32_t filled = 0;
    while (filled < wanted && head_ != nullptr) {
      const std::uint32_t count = std::min(head_->dwBufferLength - taken_, wanted - filled);
      if (count > 0) std::memcpy(bytes + filled, head_->lpData + taken_, count);
      filled += count;
      taken_ += count;
      if (taken_ == head_->dwBufferLength) retired(Retire());
    }
    return filled;
  }

  /// Hands back every queued header as done, in queue order, each to `retired`.
  template <typename Retired>
  void Reset(Retired&& retired) {
    while (head_ != nullptr) retired(Retire());
  }

 private:
  // Takes the oldest header off the queue and marks it done; the next starts from its first
  // byte.
  WAVEHDR* Retire() noexcept;

  WAVEHDR* head_ = nullptr;
  WAVEHDR* tail_ = nullptr;
  std::uint32_t taken_ = 0;  // bytes of `head_` already played
};

}  // namespace corvane
