#include "audio/sdl/SinkWatch.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

#include <algorithm>

namespace corvane {

namespace {

// A server that is not there is asked again only this often: each try is a connect that fails.
constexpr auto kReconnectInterval = std::chrono::seconds(3);

struct SinkAnswer {
  bool done = false;
  bool suspended = false;
};

void OnSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
  auto* answer = static_cast<SinkAnswer*>(userdata);
  if (eol != 0) {
    answer->done = true;
    return;
  }
  if (info != nullptr) answer->suspended = info->state == PA_SINK_SUSPENDED;
}

}  // namespace

SinkWatch::~SinkWatch() { Disconnect(); }

template <typename Done>
bool SinkWatch::Iterate(Done done, Clock::time_point deadline) {
  while (!done()) {
    const auto now = Clock::now();
    if (now >= deadline) return false;
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
    if (pa_mainloop_prepare(loop_, static_cast<int>(std::max<long long>(left.count(), 1))) < 0 ||
        pa_mainloop_poll(loop_) < 0 || pa_mainloop_dispatch(loop_) < 0)
      return false;
  }
  return true;
}

bool SinkWatch::Connect(Clock::time_point deadline) {
  if (Clock::now() < nextConnect_) return false;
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

bool SinkWatch::Suspended(std::chrono::milliseconds bound) {
  const auto deadline = Clock::now() + bound;
  if (context_ != nullptr && pa_context_get_state(context_) != PA_CONTEXT_READY) Disconnect();
  if (context_ == nullptr && !Connect(deadline)) return false;
  SinkAnswer answer;
  pa_operation* operation =
      pa_context_get_sink_info_by_name(context_, "@DEFAULT_SINK@", OnSinkInfo, &answer);
  if (operation == nullptr) {
    Disconnect();
    return false;
  }
  const bool answered = Iterate([&] { return answer.done; }, deadline);
  // Cancelled unanswered, so that a late answer finds no caller.
  if (!answered) pa_operation_cancel(operation);
  pa_operation_unref(operation);
  if (!answered) {
    Disconnect();
    return false;
  }
  return answer.suspended;
}

}  // namespace corvane
