#pragma once
// A thread of its own for calls that may block without a bound: a sound server that never
// answers leaves SDL waiting forever inside an open. The caller waits for a call at most a fixed
// time and then goes on without it; the worker finishes it whenever it can, and a call that comes
// back after its caller has given up cleans up after itself (see Ticket::Claim).
//
// Between calls the worker runs a tick of its owner's (retries, for example) at the times the
// tick asks for, and as soon as it is free after a call of its Waker().

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace corvane {

class BoundedWorker {
 public:
  using Clock = std::chrono::steady_clock;

  /// One call's state, shared by its caller and the worker.
  class Ticket {
   public:
    /// Called by a job once it has its result and before it makes it visible: true when the
    /// caller still waits and will take the result; false when the caller has given up, and
    /// the job must undo what it did (close what it opened).
    bool Claim();

   private:
    friend class BoundedWorker;
    enum State { kPending, kRunning, kClaimed, kDone, kAbandoned };
    std::atomic<int> state{kPending};
  };
  using Job = std::function<void(Ticket&)>;
  /// Runs on the worker when woken or when its time has come; returns when it wants to run
  /// next (Clock::time_point::max() for not until woken).
  using Tick = std::function<Clock::time_point()>;

  explicit BoundedWorker(Tick tick);
  /// Ends the worker: waits up to `bound` for the job in hand, then leaves a stuck thread to
  /// itself. Jobs not yet started never run, and the tick never runs again.
  ~BoundedWorker();
  BoundedWorker(const BoundedWorker&) = delete;
  BoundedWorker& operator=(const BoundedWorker&) = delete;

  /// What becomes of a job that its caller stopped waiting for before it started.
  enum class Late { Skip, Finish };
  /// Runs `job` after the jobs before it and waits for it at most `bound`, and not at all
  /// while a job in hand is already past the bound (the worker is stuck). True when the job
  /// has run; false when it has not: then, if it had started, it finishes on its own with
  /// Claim() false, and if it had not, it runs later or never, as `late` says.
  bool Run(Job job, std::chrono::milliseconds bound, Late late = Late::Skip);
  /// Runs `job` after the jobs before it, without waiting for it.
  void Post(Job job);
  /// A call that runs the tick as soon as the worker is free. Safe from any thread, also SDL's
  /// audio thread, and for as long as anybody holds it.
  std::function<void()> Waker() const;
  /// How long the job or tick in hand has run so far; zero while the worker is idle.
  Clock::duration BusyFor() const;
  /// How long ~BoundedWorker waits for a job in hand.
  void SetShutdownBound(std::chrono::milliseconds bound) { shutdownBound_ = bound; }

 private:
  struct Entry {
    Job job;
    std::shared_ptr<Ticket> ticket;
    Late late = Late::Skip;
  };
  // What the thread needs, shared with it so that a thread left stuck at the end still has it.
  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;  // the worker waits on it for jobs, a wake or its time
    std::condition_variable done;  // callers wait on it for their job
    std::deque<Entry> jobs;
    bool woken = false;
    bool stopping = false;
    bool busy = false;
    Clock::time_point busySince{};
    std::chrono::milliseconds stuckAfter{0};
  };

  static void Loop(const std::shared_ptr<Shared>& shared, const Tick& tick);

  std::shared_ptr<Shared> shared_;
  std::chrono::milliseconds shutdownBound_{2000};
  std::thread thread_;
};

}  // namespace corvane
