// The Windows half of the loader's page hints (the POSIX one is SizeFresh.cpp).
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "wave/SizeFresh.h"

namespace corvane {

void AdviseHugePages(void* data, std::size_t bytes) {
  // Large pages on Windows need a privilege and memory allocated for them; nothing to ask.
  (void)data;
  (void)bytes;
}

void ReleaseZeroPages(void* data, std::size_t bytes) {
  // Decommitting drops the pages; committing them again at once gives pages that read as
  // zeros and take no memory until they are touched. Large heap blocks are the heap's own
  // virtual allocations, so the range stays usable whichever way the call goes.
  SYSTEM_INFO system{};
  ::GetSystemInfo(&system);
  const std::uintptr_t page = system.dwPageSize;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + bytes) & ~(page - 1);
  if (data == nullptr || last <= first) return;
  auto* range = reinterpret_cast<void*>(first);
  if (!::VirtualFree(range, last - first, MEM_DECOMMIT)) return;
  if (!::VirtualAlloc(range, last - first, MEM_COMMIT, PAGE_READWRITE))
    Fail(FailureKind::OutOfMemory);
}

void FillLowest(std::int16_t* first, std::int16_t* last) {
  // Written out: Windows has no mapped runs of a value here, so an 8-bit file's tail past
  // its end costs its memory.
  std::fill(first, last, std::int16_t{-32768});
}

}  // namespace corvane
