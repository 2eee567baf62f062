// The sink watch's own libpulse operations, against a real, private PulseAudio
// (tests/support/sound-server.sh): it releases each one it is given, once, whether the server
// answers, hangs or dies meanwhile. libpulse hands the memory of a released operation to the
// process's next request, so a leak checker names an operation's first holder, not the one
// that lost it; this counts the watch's own references instead. The program is linked with
// the calls that hand out and release operations wrapped (see CMakeLists.txt), which reach
// only the calls made from Corvane's code. Skipped where PulseAudio is not installed.

#include <gtest/gtest.h>

#include <pulse/introspect.h>
#include <pulse/operation.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "audio/sdl/SinkWatch.h"
#include "support/WaveFixture.h"

namespace {

// Each operation handed to Corvane's code: +1 when handed out, -1 when released. The sink
// watch runs on the caller's thread, so only the test's thread counts.
std::map<const pa_operation*, int> held;
int handedOut = 0;

pa_operation* Handed(pa_operation* operation) {
  if (operation != nullptr) {
    ++held[operation];
    ++handedOut;
  }
  return operation;
}

}  // namespace

extern "C" {
pa_operation* __real_pa_context_get_sink_info_by_name(pa_context*, const char*, pa_sink_info_cb_t,
                                                      void*);
pa_operation* __real_pa_context_get_sink_input_info_list(pa_context*, pa_sink_input_info_cb_t,
                                                         void*);
pa_operation* __real_pa_context_kill_sink_input(pa_context*, std::uint32_t, pa_context_success_cb_t,
                                                void*);
void __real_pa_operation_unref(pa_operation*);

pa_operation* __wrap_pa_context_get_sink_info_by_name(pa_context* context, const char* name,
                                                      pa_sink_info_cb_t callback, void* userdata) {
  return Handed(__real_pa_context_get_sink_info_by_name(context, name, callback, userdata));
}
pa_operation* __wrap_pa_context_get_sink_input_info_list(pa_context* context,
                                                         pa_sink_input_info_cb_t callback,
                                                         void* userdata) {
  return Handed(__real_pa_context_get_sink_input_info_list(context, callback, userdata));
}
pa_operation* __wrap_pa_context_kill_sink_input(pa_context* context, std::uint32_t index,
                                                pa_context_success_cb_t callback, void* userdata) {
  return Handed(__real_pa_context_kill_sink_input(context, index, callback, userdata));
}
void __wrap_pa_operation_unref(pa_operation* operation) {
  --held[operation];
  __real_pa_operation_unref(operation);
}
}

namespace corvane {
namespace {

using namespace std::chrono_literals;

int Script(const std::string& arguments) {
  const std::string command = std::string(CORVANE_SOUND_SERVER) + " " + arguments;
  return std::system(command.c_str());
}

// The operations handed out and not released once each since the last call, as "address:
// references" words.
std::string Unreleased() {
  std::ostringstream out;
  for (const auto& [operation, references] : held)
    if (references != 0) out << operation << ": " << references << " ";
  held.clear();
  return out.str();
}

class SinkWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Script("available pulse") != 0) GTEST_SKIP() << "PulseAudio is not installed";
    ASSERT_EQ(Script("start pulse " + dir_), 0) << "see " << dir_;
    ::setenv("PULSE_SERVER", ("unix:" + dir_ + "/run/pulse/native").c_str(), 1);
  }
  void TearDown() override { Script("stop " + dir_); }

  void Server(const std::string& command, const std::string& argument = "") {
    ASSERT_EQ(Script(command + " " + dir_ + " " + argument), 0);
  }

  // Runs `ask` and expects it to have been handed operations and to have released each once.
  template <typename Ask>
  void ExpectReleased(const char* what, Ask ask) {
    SCOPED_TRACE(what);
    const int before = handedOut;
    ask();
    EXPECT_GT(handedOut, before) << "no operation was asked for";
    EXPECT_EQ(Unreleased(), "");
  }

  testing::TempDir folder_;
  std::string dir_ = folder_.path().string();
};

TEST_F(SinkWatchTest, ReleasesEachOperationOnceWhetherTheServerAnswersHangsOrDies) {
  using Sink = SinkWatch::Sink;
  SinkWatch watch;
  ExpectReleased("answered", [&] {
    const Sink sink = watch.State(2s);
    EXPECT_TRUE(sink == Sink::Idle || sink == Sink::Running || sink == Sink::Suspended);
  });
  ExpectReleased("the streams listed", [&] { watch.EndUnlinkedStreams(2s); });
  // A server that hangs: the question is cancelled unanswered and the connection dropped with
  // the reply still due.
  ASSERT_NO_FATAL_FAILURE(Server("freeze", "1"));
  ExpectReleased("unanswered", [&] { EXPECT_EQ(watch.State(200ms), Sink::Unknown); });
  ASSERT_NO_FATAL_FAILURE(Server("freeze", "0"));
  ExpectReleased("asked anew", [&] { EXPECT_NE(watch.State(2s, /*fresh=*/true), Sink::Unknown); });
  // A server that dies with the question on its way: the connection fails while it waits.
  ASSERT_NO_FATAL_FAILURE(Server("kill"));
  ExpectReleased("the server gone", [&] { EXPECT_EQ(watch.State(200ms), Sink::Unknown); });
}

}  // namespace
}  // namespace corvane
