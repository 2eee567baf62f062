#pragma once
// Helpers for the tests that run the SDL backend: waiting for the messages its audio thread
// posts, with a deadline rather than a fixed sleep, and reading what the disk driver wrote.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/RecordingToolkit.h"

namespace corvane::testing {

using Samples = std::vector<std::int16_t>;

/// The 16-bit little-endian samples of a raw stream that SDL's disk driver wrote.
inline Samples ReadStream(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  Samples samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                           static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
  return samples;
}

/// `captured` must be silence from before the first buffer was queued, then `expected` from its
/// start for at least `mustPlay` values, then silence (a buffer cut short by the reset).
inline void ExpectPlayed(const Samples& captured, const Samples& expected, std::size_t mustPlay) {
  auto firstSound = [](const Samples& s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == 0) ++i;
    return i;
  };
  const std::size_t expectedStart = firstSound(expected);
  const std::size_t capturedStart = firstSound(captured);
  ASSERT_LT(expectedStart, mustPlay) << "the run is too short to hear anything";
  ASSERT_GE(capturedStart, expectedStart) << "sound came before the queued silence";
  const std::size_t lead = capturedStart - expectedStart;
  EXPECT_EQ(lead % 2, 0u) << "the stream is not frame-aligned";
  std::size_t matched = 0;
  while (lead + matched < captured.size() && matched < expected.size() &&
         captured[lead + matched] == expected[matched])
    ++matched;
  EXPECT_GE(matched, mustPlay) << "first difference at value " << matched << " of the stream";
  for (std::size_t i = lead + matched; i < captured.size(); ++i)
    ASSERT_EQ(captured[i], 0) << "unexpected sound at value " << i - lead;
}

/// Collects posted messages into `into` until `done(into)` holds or `seconds` have passed;
/// returns whether it held.
inline bool CollectUntil(RecordingToolkit& toolkit, std::vector<WindowMessage>& into,
                         const std::function<bool(const std::vector<WindowMessage>&)>& done,
                         double seconds = 5.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    for (const WindowMessage& m : toolkit.TakePosted()) into.push_back(m);
    if (done(into)) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace corvane::testing
