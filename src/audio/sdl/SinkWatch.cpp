/*
 * Asks the sound server about its default sink and ends this process's streams that are linked to
 * none, by running libpulse's main loop by hand on the calling thread. State and
 * EndUnlinkedStreams each turn their bound into one deadline, connect if need be, start an
 * operation and run the loop through Iterate until a callback marks its struct done. The loop and
 * context are kept between calls and dropped when the connection is found not ready. No lock
 * guards them, so calls must not overlap.
 */
#include "audio/sdl/SinkWatch.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace corvane {

namespace {

// A server that is not there is asked again only this often: each try is a connect that fails.
constexpr auto kReconnectInterval = std::chrono::seconds(3);

struct SinkAnswer {
  bool done = false;
  SinkWatch::Sink sink = SinkWatch::Sink::Unknown;
};

// Called with eol 0 for a sink, then once more with eol above 0 at the end of the list, or with
// eol below 0 on an error. Only the closing call sets `done`, so the sink is already filled in
// when the wait ends.
void OnSinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* userdata) {
  auto* answer = static_cast<SinkAnswer*>(userdata);
  if (eol < 0) {
    // "No such entity": the server resolves no default sink. Any other error tells nothing.
    if (pa_context_errno(context) == PA_ERR_NOENTITY) answer->sink = SinkWatch::Sink::Missing;
    answer->done = true;
    return;
  }
  if (eol > 0) {
    answer->done = true;
    return;
  }
  if (info != nullptr)
    answer->sink = info->state == PA_SINK_SUSPENDED ? SinkWatch::Sink::Suspended
                   : info->state == PA_SINK_IDLE    ? SinkWatch::Sink::Idle
                                                    : SinkWatch::Sink::Running;
}

struct UnlinkedStreams {
  bool done = false;
  std::string pid;
  std::vector<std::uint32_t> found;
};

void OnSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
  auto* streams = static_cast<UnlinkedStreams*>(userdata);
  if (eol != 0) {
    streams->done = true;
    return;
  }
  // An invalid sink index marks a stream linked to no sink; streams that are playing to one are
  // left alone.
  if (info == nullptr || info->sink != PA_INVALID_INDEX) return;
  const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
  if (pid != nullptr && streams->pid == pid) streams->found.push_back(info->index);
}

}  // namespace

SinkWatch::~SinkWatch() { Disconnect(); }

template <typename Done>
bool SinkWatch::Iterate(Done done, Clock::time_point deadline) {
  while (!done()) {
    const auto now = Clock::now();
    if (now >= deadline) return false;
    // Less than a microsecond left truncates to 0, which would make the poll return at once, so at
    // least 1 is passed.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
    if (pa_mainloop_prepare(loop_, static_cast<int>(std::max<long long>(left.count(), 1))) < 0 ||
        pa_mainloop_poll(loop_) < 0 || pa_mainloop_dispatch(loop_) < 0)
      return false;
  }
  return true;
}

bool SinkWatch::Connect(Clock::time_point deadline) {
  if (Clock::now() < nextConnect_) return false;
  // Set before the attempt, so a failed try counts too: after one at 10 s, calls before 13 s
  // return false without touching the server.
  nextConnect_ = Clock::now() + kReconnectInterval;
  loop_ = pa_mainloop_new();
  if (loop_ == nullptr) return false;
  context_ = pa_context_new(pa_mainloop_get_api(loop_), "Corvane");
  if (context_ == nullptr ||
      pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    Disconnect();
    return false;
  }
  const bool settled = Iterate(
      [&] {
        const pa_context_state_t state = pa_context_get_state(context_);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
      },
      deadline);
  if (!settled || pa_context_get_state(context_) != PA_CONTEXT_READY) {
    Disconnect();
    return false;
  }
  return true;
}

void SinkWatch::Disconnect() {
  // The context goes first, since it runs on the loop's API.
  if (context_ != nullptr) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  if (loop_ != nullptr) {
    pa_mainloop_free(loop_);
    loop_ = nullptr;
  }
}

SinkWatch::Sink SinkWatch::State(std::chrono::milliseconds bound, bool fresh) {
  const auto deadline = Clock::now() + bound;
  // Clearing the time lets this connect go ahead even within the reconnect interval.
  if (fresh) {
    Disconnect();
    nextConnect_ = Clock::time_point{};
  }
  if (context_ != nullptr && pa_context_get_state(context_) != PA_CONTEXT_READY) Disconnect();
  if (context_ == nullptr && !Connect(deadline)) return Sink::Unknown;
  SinkAnswer answer;
  pa_operation* operation =
      pa_context_get_sink_info_by_name(context_, "@DEFAULT_SINK@", OnSinkInfo, &answer);
  if (operation == nullptr) {
    Disconnect();
    return Sink::Unknown;
  }
  const bool answered = Iterate([&] { return answer.done; }, deadline);
  // Cancelled unanswered, so that a late answer finds no caller.
  if (!answered) pa_operation_cancel(operation);
  pa_operation_unref(operation);
  if (!answered) {
    // The next call starts on a new connection, or returns Unknown at once if the last connect was
    // under three seconds ago.
    Disconnect();
    return Sink::Unknown;
  }
  return answer.sink;
}

void SinkWatch::EndUnlinkedStreams(std::chrono::milliseconds bound) {
  const auto deadline = Clock::now() + bound;
  if (context_ != nullptr && pa_context_get_state(context_) != PA_CONTEXT_READY) Disconnect();
  if (context_ == nullptr && !Connect(deadline)) return;
  UnlinkedStreams streams;
  streams.pid = std::to_string(::getpid());
  pa_operation* listing = pa_context_get_sink_input_info_list(context_, OnSinkInput, &streams);
  if (listing == nullptr) return;
  const bool listed = Iterate([&] { return streams.done; }, deadline);
  if (!listed) pa_operation_cancel(listing);
  pa_operation_unref(listing);
  std::vector<pa_operation*> kills;
  for (const std::uint32_t index : streams.found)
    if (pa_operation* kill = pa_context_kill_sink_input(context_, index, nullptr, nullptr))
      kills.push_back(kill);
  // With no kills the condition holds at once. An operation leaves RUNNING when answered or
  // cancelled, so a refused kill ends the wait too.
  Iterate(
      [&] {
        return std::all_of(kills.begin(), kills.end(), [](pa_operation* operation) {
          return pa_operation_get_state(operation) != PA_OPERATION_RUNNING;
        });
      },
      deadline);
  for (pa_operation* kill : kills) pa_operation_unref(kill);
}

}  // namespace corvane
