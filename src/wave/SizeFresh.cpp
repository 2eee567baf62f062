#include "wave/SizeFresh.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace corvane {

#ifdef __linux__
namespace {
// Gives `advice` for the whole pages of `page` bytes inside [data, data + bytes).
[[maybe_unused]] void AdviseWholePages(void* data, std::size_t bytes, std::uintptr_t page,
                                       int advice) {
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + bytes) & ~(page - 1);
  if (data == nullptr || last <= first) return;
  ::madvise(reinterpret_cast<void*>(first), last - first, advice);
}
}  // namespace
#endif

void AdviseHugePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  AdviseWholePages(data, bytes, kHugePageBytes, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void ReleaseZeroPages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_DONTNEED)
  // Private anonymous pages given back read as zeros from then on.
  AdviseWholePages(data, bytes, static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)),
                   MADV_DONTNEED);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace corvane
