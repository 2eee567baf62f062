// The two traps: one that reports what a step threw as the Failure it stands for, one that
// swallows it.

#include "player/Failure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

namespace corvane {
namespace {

TEST(Traps, TrappedTurnsWhatWasThrownIntoItsFailureAndSwallowedEndsIt) {
  // reserve(SIZE_MAX) exceeds max_size and throws std::length_error, not std::bad_alloc, yet must
  // also count as out of memory. The thrown int is no std::exception, so a trap that catches only
  // those would miss it.
  const struct {
    const char* name;
    void (*step)();
    FailureKind kind;
  } cases[] = {
      {"a failure", [] { throw Failure(FailureKind::Overflow); }, FailureKind::Overflow},
      {"no memory", [] { throw std::bad_alloc(); }, FailureKind::OutOfMemory},
      {"a size no allocator holds", [] { std::vector<int>().reserve(SIZE_MAX); },
       FailureKind::OutOfMemory},
      {"anything else", [] { throw 7; }, FailureKind::InvalidOperation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Trapped(c.step);
      ADD_FAILURE() << "nothing came out";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Kind(), c.kind);
      EXPECT_EQ(failure.what(), StandardDescription(c.kind));
    }
    // The same step runs a second time: Swallowed must answer false and let nothing out.
    EXPECT_FALSE(Swallowed(c.step));
  }

  int ran = 0;
  EXPECT_EQ(Trapped([&] { return ++ran; }), 1) << "a result passes through";
  EXPECT_TRUE(Swallowed([&] { ++ran; }));
  // One run under each trap: neither skips its step nor repeats it.
  EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace corvane
