#pragma once
// The queue of a window's message loop, for the doubles: messages posted from any thread wait
// here until the test (or the soak's loop) takes them and runs them through its procedure.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "ui/Toolkit.h"

namespace corvane::testing {

class PostedMessages {
 public:
  /// Queues `message`, from any thread, and wakes a waiter.
  void Post(const WindowMessage& message) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(message);
    }
    arrived_.notify_one();
  }

  /// Takes the messages posted so far, oldest first.
  std::vector<WindowMessage> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<WindowMessage> taken(queue_.begin(), queue_.end());
    queue_.clear();
    return taken;
  }

  /// Returns once a message waits or `until` has passed.
  void WaitUntil(std::chrono::steady_clock::time_point until) {
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait_until(lock, until, [this] { return !queue_.empty(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<WindowMessage> queue_;
};

}  // namespace corvane::testing
