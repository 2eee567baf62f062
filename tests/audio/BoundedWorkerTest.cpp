// The worker that keeps SDL's calls off the window's thread: a caller never waits for a call
// that does not come back, a call that comes back too late undoes itself, and what was asked to
// happen late still happens. A blocked call is a job waiting on a gate the test opens.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "audio/SdlTestSupport.h"
#include "audio/sdl/BoundedWorker.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;
using Ticket = BoundedWorker::Ticket;

/// Shut until Open(); shared with jobs that may outlive the test's scope.
struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  void Open() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    opened.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    opened.wait(lock, [this] { return open; });
  }
};

BoundedWorker::Tick Never() {
  return [] { return BoundedWorker::Clock::time_point::max(); };
}

TEST(BoundedWorker, ACallThatAnswersInTimeHasRunWhenRunReturns) {
  BoundedWorker worker(Never());
  int result = 0;
  bool claimed = false;
  EXPECT_TRUE(worker.Run(
      [&](Ticket& ticket) {
        result = 42;
        claimed = ticket.Claim();
      },
      10s));
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(claimed);
}

TEST(BoundedWorker, ACallThatHangsIsGivenUpAndUndoesItselfWhenItComesBack) {
  BoundedWorker worker(Never());
  auto gate = std::make_shared<Gate>();
  auto claimed = std::make_shared<std::atomic<int>>(-1);
  EXPECT_FALSE(worker.Run(
      [gate, claimed](Ticket& ticket) {
        gate->Wait();
        claimed->store(ticket.Claim() ? 1 : 0);
      },
      50ms));

  // While it hangs, later calls are not waited for: one that may be skipped never runs, one
  // that must happen runs once the worker is free, in order.
  auto order = std::make_shared<std::vector<int>>();
  EXPECT_FALSE(worker.Run([order](Ticket&) { order->push_back(1); }, 50ms));
  EXPECT_FALSE(
      worker.Run([order](Ticket&) { order->push_back(2); }, 50ms, BoundedWorker::Late::Finish));
  gate->Open();
  EXPECT_TRUE(Eventually([&] { return claimed->load() != -1; }));
  EXPECT_EQ(claimed->load(), 0) << "the late call must know that nobody takes its result";
  EXPECT_TRUE(worker.Run([order](Ticket&) { order->push_back(3); }, 10s));
  EXPECT_EQ(*order, (std::vector<int>{2, 3}));
}

TEST(BoundedWorker, TheTickRunsWhenWokenAndWhenItsTimeComes) {
  std::atomic<int> ticks{0};
  BoundedWorker worker([&ticks] {
    // The first tick asks for another soon; later ones only when woken.
    return ticks.fetch_add(1) == 0 ? BoundedWorker::Clock::now() + 20ms
                                   : BoundedWorker::Clock::time_point::max();
  });
  EXPECT_EQ(ticks.load(), 0);
  const auto wake = worker.Waker();
  wake();
  EXPECT_TRUE(Eventually([&] { return ticks.load() == 2; }));
  wake();
  EXPECT_TRUE(Eventually([&] { return ticks.load() == 3; }));
}

TEST(BoundedWorker, EndingLeavesAHungCallBehindInsteadOfWaitingForIt) {
  auto gate = std::make_shared<Gate>();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  auto skipped = std::make_shared<std::atomic<bool>>(true);
  auto started = std::make_shared<std::atomic<bool>>(false);
  {
    BoundedWorker worker(Never());
    worker.SetShutdownBound(50ms);
    worker.Post([gate, finished, started](Ticket&) {
      started->store(true);
      gate->Wait();
      finished->store(true);
    });
    worker.Post([skipped](Ticket&) { skipped->store(false); });
    ASSERT_TRUE(Eventually([&] { return started->load(); }));
  }  // returns although the call hangs (a hang here fails the test by its time limit)
  gate->Open();
  EXPECT_TRUE(Eventually([&] { return finished->load(); }));
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(skipped->load()) << "a job after the hung one ran after the worker ended";
}

}  // namespace
}  // namespace corvane
