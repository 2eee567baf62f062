#include "audio/sdl/BoundedWorker.h"

#include <utility>

namespace corvane {

bool BoundedWorker::Ticket::Claim() {
  int expected = kRunning;
  return state.compare_exchange_strong(expected, kClaimed);
}

BoundedWorker::BoundedWorker(Tick tick) : shared_(std::make_shared<Shared>()) {
  thread_ = std::thread([shared = shared_, tick = std::move(tick)] { Loop(shared, tick); });
}

BoundedWorker::~BoundedWorker() {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  shared_->stopping = true;
  shared_->jobs.clear();
  shared_->wake.notify_all();
  const bool finished =
      shared_->done.wait_for(lock, shutdownBound_, [&] { return !shared_->busy; });
  lock.unlock();
  // A thread stuck in a call is left to finish it on its own; it only touches what it shares.
  if (finished) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

void BoundedWorker::Loop(const std::shared_ptr<Shared>& shared, const Tick& tick) {
  Clock::time_point next = Clock::time_point::max();
  std::unique_lock<std::mutex> lock(shared->mutex);
  for (;;) {
    shared->wake.wait_until(lock, next, [&] {
      return shared->stopping || !shared->jobs.empty() || shared->woken || Clock::now() >= next;
    });
    if (shared->stopping) return;
    shared->busy = true;
    shared->busySince = Clock::now();
    if (!shared->jobs.empty()) {
      Entry entry = std::move(shared->jobs.front());
      shared->jobs.pop_front();
      int expected = Ticket::kPending;
      const bool start = entry.ticket->state.compare_exchange_strong(expected, Ticket::kRunning) ||
                         entry.late == Late::Finish;
      if (start) {
        lock.unlock();
        entry.job(*entry.ticket);
        // A late job's caller has gone; it keeps the state it gave up with.
        int running = Ticket::kRunning, claimed = Ticket::kClaimed;
        if (!entry.ticket->state.compare_exchange_strong(running, Ticket::kDone))
          entry.ticket->state.compare_exchange_strong(claimed, Ticket::kDone);
        lock.lock();
      }
    } else {
      shared->woken = false;
      lock.unlock();
      next = tick();
      lock.lock();
    }
    shared->busy = false;
    shared->done.notify_all();
  }
}

bool BoundedWorker::Run(Job job, std::chrono::milliseconds bound, Late late) {
  auto ticket = std::make_shared<Ticket>();
  std::unique_lock<std::mutex> lock(shared_->mutex);
  const auto now = Clock::now();
  // A worker already stuck past the bound will not answer in time: do not make the window
  // wait for nothing.
  const bool stuck = shared_->busy && now - shared_->busySince > bound;
  shared_->jobs.push_back({std::move(job), ticket, late});
  shared_->wake.notify_all();
  const auto deadline = stuck ? now : now + bound;
  shared_->done.wait_until(lock, deadline, [&] { return ticket->state.load() == Ticket::kDone; });
  // Give up, unless the job has already claimed its result: then it is about to finish.
  for (int state = ticket->state.load(); state != Ticket::kDone;) {
    if (state == Ticket::kClaimed) {
      shared_->done.wait(lock, [&] { return ticket->state.load() == Ticket::kDone; });
      return true;
    }
    if (ticket->state.compare_exchange_strong(state, Ticket::kAbandoned)) return false;
  }
  return true;
}

void BoundedWorker::Post(Job job) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->jobs.push_back({std::move(job), std::make_shared<Ticket>()});
  shared_->wake.notify_all();
}

BoundedWorker::Clock::duration BoundedWorker::BusyFor() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->busy ? Clock::now() - shared_->busySince : Clock::duration::zero();
}

std::function<void()> BoundedWorker::Waker() const {
  return [shared = shared_] {
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->woken = true;
    shared->wake.notify_all();
  };
}

}  // namespace corvane
