// The two traps: one that reports what a step threw as the Failure it stands for, one that
// swallows it.

#include "player/Failure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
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

TEST(PrintableName, KeepsUtf8AndEscapesOnlyTheBytesThatAreNone) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"così più.wav", "così più.wav"},
      {"cos\xEC.wav", "cos\\xEC.wav"},                          // Latin-1's ì, alone
      {"\xC3", "\\xC3"},                                        // a sequence cut short at the end
      {"\xC0\xAF", "\\xC0\\xAF"},                               // an overlong '/'
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                      // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},             // past U+10FFFF
      {"\xF0\x9F\x8E\xB5 e \xFF", "\xF0\x9F\x8E\xB5 e \\xFF"},  // a valid 4-byte one stays
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableName(c.name), c.shown) << c.shown;
  // The message around the name keeps its own words.
  EXPECT_STREQ(FileOpenFailure("/tmp/cos\xEC.wav", "File non trovato").what(),
               "Impossibile aprire il file \"/tmp/cos\\xEC.wav\": File non trovato");
}

}  // namespace
}  // namespace corvane
