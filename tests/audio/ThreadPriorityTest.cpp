// The window's thread asks for raised priority: granted, it lowers the nice value of that
// thread alone; refused, it changes nothing and says so.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>
#include <cstdlib>
#include <thread>

#include "audio/sdl/ThreadPriority.h"

namespace corvane {
namespace {

int NiceOfThisThread() { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); }

// RaiseThreadPriority on a new thread, with that thread's nice value before and after.
bool RaiseOnAThreadOfItsOwn(int& before, int& after) {
  bool granted = false;
  std::thread([&] {
    before = NiceOfThisThread();
    granted = RaiseThreadPriority();
    after = NiceOfThisThread();
  }).join();
  return granted;
}

TEST(ThreadPriority, ARequestChangesOnlyTheCallingThreadAndOnlyWhenGranted) {
  const int callerBefore = NiceOfThisThread();
  int before = 0, after = 0;
  const bool granted = RaiseOnAThreadOfItsOwn(before, after);
  if (granted) {
    EXPECT_LT(after, before);
  } else {
    EXPECT_EQ(after, before);
  }
  EXPECT_EQ(NiceOfThisThread(), callerBefore);
}

TEST(ThreadPriority, AnUnprivilegedProcessIsRefusedAndKeepsItsPriority) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // No right to lower the nice value, and no real-time kit to ask in its place.
    const rlimit none{0, 0};
    setrlimit(RLIMIT_NICE, &none);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/corvane", 1);
    if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(3);
    const int before = NiceOfThisThread();
    const bool granted = RaiseThreadPriority();
    _exit(granted ? 1 : NiceOfThisThread() != before ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: granted, 2: refused but changed, 3: no drop";
}

// Where the desktop runs its real-time kit (rtkit), a user without the right to lower a nice
// value is granted the priority through it, over D-Bus. Run by tests/audio/rtkit-priority.sh,
// which starts the kit on a system bus of its own and this test as an unprivileged user.
TEST(ThreadPriority, TheDesktopsRealtimeKitGrantsItWhereItRuns) {
  if (std::getenv("CORVANE_RTKIT_BUS") == nullptr)
    GTEST_SKIP() << "run by tests/audio/rtkit-priority.sh";
  rlimit nice{};
  ASSERT_EQ(getrlimit(RLIMIT_NICE, &nice), 0);
  ASSERT_EQ(nice.rlim_cur, 0u) << "the nice value must be out of reach by itself";
  int before = 0, after = 0;
  const bool granted = RaiseOnAThreadOfItsOwn(before, after);
  EXPECT_TRUE(granted);
  EXPECT_LT(after, before);
}

}  // namespace
}  // namespace corvane
