#pragma once
// Helpers for the tests that run the SDL backend: waiting for a condition or for the messages
// its threads post, with a deadline rather than a fixed sleep, and reading what the disk driver
// wrote.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "player/LittleEndian.h"
#include "support/RecordingToolkit.h"

namespace corvane::testing {

using Samples = std::vector<std::int16_t>;

/// The 16-bit little-endian samples of a raw stream that SDL's disk driver wrote.
inline Samples ReadStream(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  Samples samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = LoadLittleEndian<std::int16_t>(&bytes[2 * i]);
  return samples;
}

/// `captured` must be `expected` from its start, at least `mustPlay` values of it, with nothing
/// but silence before, between and after: before the first buffer was queued, wherever the
/// device found its queue empty (a window late to refill a slot, which a loaded machine may
/// be), and after the reset cut the stream short.
inline void ExpectPlayed(const Samples& captured, const Samples& expected, std::size_t mustPlay) {
  std::size_t matched = 0;
  for (std::size_t i = 0; i < captured.size(); ++i) {
    if (matched < expected.size() && captured[i] == expected[matched]) {
      // Silence cannot tell the channels apart, but a sound must come on its own channel.
      if (captured[i] != 0) {
        ASSERT_EQ((i - matched) % 2, 0u) << "value " << i << " of the stream is not frame-aligned";
      }
      ++matched;
    } else {
      ASSERT_EQ(captured[i], 0) << "value " << i << " of the stream is neither silence nor value "
                                << matched << " of what was queued";
    }
  }
  EXPECT_GE(matched, mustPlay) << "the stream ends at value " << matched << " of what was queued";
}

/// Whether `done()` holds within `seconds`, asked every millisecond: a test waits for what it
/// judges, never for a time, and the bound is far beyond what any machine needs.
template <typename Predicate>
bool Eventually(Predicate done, double seconds = 10.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

/// Collects posted messages into `into` until `done(into)` holds or `seconds` have passed;
/// returns whether it held.
inline bool CollectUntil(RecordingToolkit& toolkit, std::vector<WindowMessage>& into,
                         const std::function<bool(const std::vector<WindowMessage>&)>& done,
                         double seconds = 5.0) {
  return Eventually(
      [&] {
        for (const WindowMessage& m : toolkit.TakePosted()) into.push_back(m);
        return done(into);
      },
      seconds);
}

}  // namespace corvane::testing
