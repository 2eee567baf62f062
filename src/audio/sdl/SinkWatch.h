#pragma once
// Whether the sound server's default sink is suspended (by pasuspender, `pactl suspend-sink`
// or a session manager), asked of any server that speaks PulseAudio's protocol: PulseAudio
// itself, or PipeWire through pipewire-pulse. SDL's drivers say nothing when it happens, and
// their streams go on taking frames at the clock's pace for a sink that plays none, so the
// watch on a device's progress cannot see it.

#include <chrono>

struct pa_context;
struct pa_mainloop;

namespace corvane {

class SinkWatch {
 public:
  SinkWatch() = default;
  ~SinkWatch();
  SinkWatch(const SinkWatch&) = delete;
  SinkWatch& operator=(const SinkWatch&) = delete;

  /// True when the server answers within `bound` that its default sink is suspended; false
  /// when it runs, or when no server answers (nothing is known then, and nothing started: a
  /// server is never spawned for the question). Connects on the first call, and again after a
  /// lost connection at most every few seconds.
  bool Suspended(std::chrono::milliseconds bound);

 private:
  using Clock = std::chrono::steady_clock;
  bool Connect(Clock::time_point deadline);
  void Disconnect();
  // Runs the loop until `done` or `deadline`; false when the deadline came first.
  template <typename Done>
  bool Iterate(Done done, Clock::time_point deadline);

  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  Clock::time_point nextConnect_{};
};

}  // namespace corvane
