#pragma once
// The memory of the loader's arrays. Each sizing gives a fresh, zero-filled array and drops the
// previous one. Large arrays ask for transparent huge pages, since touching a fresh 4 KiB page
// at a time costs more than reading the file. A header can declare far more data than the file
// holds (a WAV written through a pipe declares about 2 GiB): the zeros that nothing will
// overwrite are handed back to the system as they are set, so they take no memory until
// something reads them, and then only the system's shared zero page. Past the end of an 8-bit
// file every sample is -32768, not zero: those runs are mapped from one prepared run of
// -32768 values instead of written, for the same reason.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "player/Failure.h"

namespace corvane {

/// The size of a transparent huge page on the systems that have them.
inline constexpr std::uintptr_t kHugePageBytes = std::uintptr_t{2} << 20;

/// Bytes of an array set in one step of a sizing: well under a millisecond of touching fresh
/// memory, so that the window is pumped on time between steps. A multiple of kHugePageBytes.
inline constexpr std::size_t kSizingStepBytes = kHugePageBytes;

/// Zeros that nothing will overwrite are given back only in stretches of at least this many
/// bytes: giving back costs a system call, a region of its own and a page fault at every later
/// use of the memory, which a few pages kept are not worth.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// A fuzzing build gives back every whole page, so that the small declarations a fuzzer can
// afford many of a second still reach these paths.
inline constexpr std::size_t kReleaseAtLeast = 4096;
#else
inline constexpr std::size_t kReleaseAtLeast = std::size_t{256} << 10;
#endif

/// Asks the system to back the whole 2 MiB pages inside [data, data + bytes) with huge pages.
/// Only a hint; does nothing where the system has no such thing.
void AdviseHugePages(void* data, std::size_t bytes);

/// Gives the whole pages inside [data, data + bytes) back to the system; they read as zeros
/// afterwards, as they held. Where the system has no such call the memory simply stays.
void ReleaseZeroPages(void* data, std::size_t bytes);

/// Sets every element of [first, last) to -32768. The whole pages inside are mapped
/// copy-on-write from one prepared run of -32768 values rather than written, so they cost no
/// memory until something writes into them; the mappings go when the array's memory is freed.
/// The range must lie inside the storage of one allocation (a vector's). Where the system has
/// no such mappings or refuses one, the values are written.
void FillLowest(std::int16_t* first, std::int16_t* last);

/// Replaces `values` by `count` zeros, with room for `room` (>= count) elements so that a later
/// lengthening up to `room` keeps the same storage. The caller will overwrite only the first
/// `written` elements; the zeros after them hold no memory. The elements are set a step of
/// kSizingStepBytes at a time and `between()` runs after each step; when it returns false the
/// sizing stops there and leaves `values` alone (the loader's pump has started a newer load,
/// which owns them now), and SizeFresh returns false. Failure(OutOfMemory) when the memory
/// cannot be had or the size cannot be held at all.
template <typename T, typename Between>
bool SizeFresh(std::vector<T>& values, std::size_t count, std::size_t room, std::size_t written,
               Between&& between) {
  values = std::vector<T>();  // the old array goes first, so both are never held at once
  return Trapped([&] {
    values.reserve(room);
    AdviseHugePages(values.data(), room * sizeof(T));
    const std::size_t kept = std::min(written, count);
    // Steps end on huge-page boundaries, so that no huge page but the one that holds the last
    // kept element is split between kept and given back.
    const auto base = reinterpret_cast<std::uintptr_t>(values.data());
    while (values.size() < count) {
      const std::size_t from = values.size();
      const std::uintptr_t end =
          (base + from * sizeof(T) + kSizingStepBytes) & ~(kHugePageBytes - 1);
      values.resize(std::min(count, static_cast<std::size_t>(end - base) / sizeof(T)));
      const std::size_t release = std::max(from, kept);
      const std::size_t zeroBytes = (values.size() - std::min(values.size(), release)) * sizeof(T);
      if (zeroBytes >= kReleaseAtLeast) ReleaseZeroPages(values.data() + release, zeroBytes);
      if (!between()) return false;
    }
    return true;
  });
}

/// The same without a pump; all of the array will be overwritten.
template <typename T>
void SizeFresh(std::vector<T>& values, std::size_t count, std::size_t room) {
  SizeFresh(values, count, room, count, [] { return true; });
}

}  // namespace corvane
