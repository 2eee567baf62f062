#pragma once
// Sizing of the loader's arrays: each sizing gives a fresh, zero-filled array and drops the
// previous one. Large arrays ask for transparent huge pages, since touching a fresh 4 KiB
// page at a time costs more than reading the file.

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "player/Failure.h"

namespace corvane {

/// Asks the system to back the whole 2 MiB pages inside [data, data + bytes) with huge pages.
/// Only a hint; does nothing where the system has no such thing.
void AdviseHugePages(void* data, std::size_t bytes);

/// Replaces `values` by `count` zeros, with room for `room` (>= count) elements so that a later
/// lengthening up to `room` keeps the same storage. Failure(OutOfMemory) when the memory cannot
/// be had or the size cannot be held at all.
template <typename T>
void SizeFresh(std::vector<T>& values, std::size_t count, std::size_t room) {
  values = std::vector<T>();  // the old array goes first, so both are never held at once
  try {
    MemoryChecked([&] {
      values.reserve(room);
      AdviseHugePages(values.data(), room * sizeof(T));
      values.resize(count);
    });
  } catch (const std::length_error&) {
    throw Failure(FailureKind::OutOfMemory);
  }
}

}  // namespace corvane
