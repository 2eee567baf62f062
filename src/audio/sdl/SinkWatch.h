#pragma once
// Whether the sound server's default sink is suspended (by pasuspender, `pactl suspend-sink`
// or a session manager), or gone (PipeWire while its session manager is away: nothing names a
// default and nothing links a stream to a sink), asked of any server that speaks PulseAudio's
// protocol: PulseAudio itself, or PipeWire through pipewire-pulse. SDL's drivers say nothing
// when either happens, and their streams may go on taking frames at the clock's pace for a sink
// that plays none (PipeWire drives an unlinked stream from a clock of its own), so the watch on
// a device's progress cannot see it.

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

  enum class Sink {
    Unknown,    // no server answered within the bound (and none was spawned for the question)
    Running,    // the default sink exists and plays
    Idle,       // the default sink exists and has nothing to play
    Suspended,  // the default sink exists and is suspended
    Missing,    // the server answered: it has no default sink
  };
  /// The default sink as the server tells it within `bound`. Connects on the first call, and
  /// again after a lost connection at most every few seconds; `fresh` asks on a new connection,
  /// since pipewire-pulse keeps telling a connection the default sink it last named to it after
  /// the session manager that named it has gone.
  Sink State(std::chrono::milliseconds bound, bool fresh = false);
  /// Asks the server to end this process's playback streams that play to no sink, and waits
  /// at most `bound` for it. SDL's PulseAudio driver cannot close such a stream: its audio
  /// thread waits for the server to ask for data, which a stream without a sink never is,
  /// and SDL's close joins that thread. An ended stream lets it go.
  void EndUnlinkedStreams(std::chrono::milliseconds bound);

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
