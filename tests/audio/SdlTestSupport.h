#pragma once
// Helpers for the tests that run the SDL backend: waiting for the messages its audio thread
// posts, with a deadline rather than a fixed sleep.

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "support/RecordingToolkit.h"

namespace corvane::testing {

/// Collects posted messages into `into` until `done(into)` holds or `seconds` have passed;
/// returns whether it held.
inline bool CollectUntil(RecordingToolkit& toolkit, std::vector<PostedMessage>& into,
                         const std::function<bool(const std::vector<PostedMessage>&)>& done,
                         double seconds = 5.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    for (const PostedMessage& m : toolkit.TakePosted()) into.push_back(m);
    if (done(into)) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace corvane::testing
