#pragma once
// Sizing of the loader's arrays: each sizing gives a fresh, zero-filled array and drops the
// previous one. Large arrays ask for transparent huge pages, since touching a fresh 4 KiB
// page at a time costs more than reading the file. A header can declare far more data than
// the file holds (a WAV written through a pipe declares about 2 GiB): the zeros that nothing
// will overwrite are handed back to the system as they are set, so they take no memory until
// something reads them, and then only the system's shared zero page.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "player/Failure.h"

namespace corvane {

/// The size of a transparent huge page on the systems that have them.
inline constexpr std::uintptr_t kHugePageBytes = std::uintptr_t{2} << 20;

/// Asks the system to back the whole 2 MiB pages inside [data, data + bytes) with huge pages.
/// Only a hint; does nothing where the system has no such thing.
void AdviseHugePages(void* data, std::size_t bytes);

/// Gives the whole pages inside [data, data + bytes) back to the system; they read as zeros
/// afterwards, as they held. Where the system has no such call the memory simply stays.
void ReleaseZeroPages(void* data, std::size_t bytes);

/// Replaces `values` by `count` zeros, with room for `room` (>= count) elements so that a later
/// lengthening up to `room` keeps the same storage. The caller will overwrite only the first
/// `written` elements; the zeros after them hold no memory. Failure(OutOfMemory) when the
/// memory cannot be had or the size cannot be held at all.
template <typename T>
void SizeFresh(std::vector<T>& values, std::size_t count, std::size_t room, std::size_t written) {
  values = std::vector<T>();  // the old array goes first, so both are never held at once
  Trapped([&] {
    values.reserve(room);
    AdviseHugePages(values.data(), room * sizeof(T));
    values.resize(std::min(written, count));
    // The rest is set a stretch at a time and given back at once, so that no more than one
    // stretch is ever resident. Stretches end on huge-page boundaries, so that no huge page
    // is split between one kept and one given back.
    constexpr std::size_t kStretchBytes = std::size_t{32} << 20;
    const auto base = reinterpret_cast<std::uintptr_t>(values.data());
    while (values.size() < count) {
      const std::size_t from = values.size();
      const std::uintptr_t end = (base + from * sizeof(T) + kStretchBytes) & ~(kHugePageBytes - 1);
      values.resize(std::min(count, static_cast<std::size_t>(end - base) / sizeof(T)));
      ReleaseZeroPages(values.data() + from, (values.size() - from) * sizeof(T));
    }
  });
}

/// All of the array will be overwritten.
template <typename T>
void SizeFresh(std::vector<T>& values, std::size_t count, std::size_t room) {
  SizeFresh(values, count, room, count);
}

}  // namespace corvane
