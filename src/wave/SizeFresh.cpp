#include "wave/SizeFresh.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace corvane {

#ifdef __linux__
namespace {

std::uintptr_t PageBytes() {
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

// Gives `advice` for the whole pages of `page` bytes inside [data, data + bytes).
[[maybe_unused]] void AdviseWholePages(void* data, std::size_t bytes, std::uintptr_t page,
                                       int advice) {
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + bytes) & ~(page - 1);
  if (data == nullptr || last <= first) return;
  ::madvise(reinterpret_cast<void*>(first), last - first, advice);
}

#ifdef MFD_CLOEXEC
// One mapping of the run covers this much of an array. The run lives in memory of its own (a
// memory file) for the whole process: a mapping is a region of the process, and 4 MiB keeps
// the regions of a 4 GiB array in the low thousands, far below the system's limit.
constexpr std::size_t kRunBytes = std::size_t{4} << 20;
// Shorter stretches are written: a mapping costs a system call and a region of its own, more
// than a few pages of memory are worth (the same measure as for giving zeros back). Past the end
// of a file the decoding comes a percent of the declared size at a time, so the runs are mapped
// for declarations from about 13 MiB (8-bit mono) or 26 MiB (stereo) on.
constexpr std::size_t kMapAtLeast = kReleaseAtLeast;

// The memory file that holds kRunBytes of -32768 values, made at the first use; -1 when the
// system would not make it.
int LowestRun() {
  static const int run = [] {
    const int fd = ::memfd_create("corvane-lowest", MFD_CLOEXEC);
    if (fd < 0) return -1;
    void* map = ::ftruncate(fd, static_cast<off_t>(kRunBytes)) == 0
                    ? ::mmap(nullptr, kRunBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                    : MAP_FAILED;
    if (map == MAP_FAILED) {
      ::close(fd);
      return -1;
    }
    std::fill_n(static_cast<std::int16_t*>(map), kRunBytes / sizeof(std::int16_t),
                std::int16_t{-32768});
    ::munmap(map, kRunBytes);
    return fd;
  }();
  return run;
}

// Maps the run over the whole pages [first, last), a run at a time; returns where it stopped
// (`last` unless the system refused a mapping).
std::uintptr_t MapLowest(std::uintptr_t first, std::uintptr_t last) {
  const int run = LowestRun();
  if (run < 0) return first;
  while (first < last) {
    const std::size_t length = std::min<std::size_t>(kRunBytes, last - first);
    // Private: a write into the array copies the page it touches and never reaches the run.
    void* at = ::mmap(reinterpret_cast<void*>(first), length, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_FIXED, run, 0);
    if (at == MAP_FAILED) {
      // A refused fixed mapping may already have taken the old pages away; fresh zero pages
      // put the range back before it is written.
      ::mmap(reinterpret_cast<void*>(first), length, PROT_READ | PROT_WRITE,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
      return first;
    }
    first += length;
  }
  return last;
}
#endif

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
#ifdef __linux__
  // Fresh anonymous pages in place of the old ones, rather than the old ones given back: the
  // memory may have held a mapped run of -32768 for an array freed since (the allocator keeps
  // what it reuses), and a mapped page given back reads as the run again, not as zeros.
  const std::uintptr_t page = PageBytes();
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + bytes) & ~(page - 1);
  if (data == nullptr || last <= first) return;
  // Refused, the pages keep the zeros just written into them, and their memory.
  ::mmap(reinterpret_cast<void*>(first), last - first, PROT_READ | PROT_WRITE,
         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
#else
  (void)data;
  (void)bytes;
#endif
}

void FillLowest(std::int16_t* first, std::int16_t* last) {
#if defined(__linux__) && defined(MFD_CLOEXEC)
  const std::uintptr_t page = PageBytes();
  const auto begin = reinterpret_cast<std::uintptr_t>(first);
  const auto end = reinterpret_cast<std::uintptr_t>(last);
  const std::uintptr_t pagesBegin = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t pagesEnd = end & ~(page - 1);
  if (first != nullptr && pagesEnd > pagesBegin && pagesEnd - pagesBegin >= kMapAtLeast) {
    const std::uintptr_t mapped = MapLowest(pagesBegin, pagesEnd);
    std::fill(first, reinterpret_cast<std::int16_t*>(pagesBegin), std::int16_t{-32768});
    std::fill(reinterpret_cast<std::int16_t*>(mapped), last, std::int16_t{-32768});
    return;
  }
#endif
  std::fill(first, last, std::int16_t{-32768});
}

}  // namespace corvane
