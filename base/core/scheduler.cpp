#include "core/scheduler.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <iterator>
#include <limits>

namespace oxa {

double Clock::TimeOfDay() const {
  // Within a day of the start fmod returns the sum unchanged; it is only needed past midnight.
  const double sinceMidnight = startTimeOfDay_ + Now();
  return std::fabs(sinceMidnight) < 86400.0 ? sinceMidnight : std::fmod(sinceMidnight, 86400.0);
}

double LocalTimeOfDayNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double fraction = duration<double>(now.time_since_epoch()).count() - static_cast<double>(seconds);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

ScaledRealClock::ScaledRealClock(std::function<double()> wallSeconds, double startTimeOfDaySeconds)
    : Clock(startTimeOfDaySeconds), wallSeconds_(std::move(wallSeconds)) {
  baseWall_ = WallNow();
}

double ScaledRealClock::WallNow() const {
  if (wallSeconds_) return wallSeconds_();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double ScaledRealClock::Now() const {
  if (paused_) return baseSim_;
  return baseSim_ + (WallNow() - baseWall_) * speed_;
}

void ScaledRealClock::SetSpeed(double factor) {
  if (std::isnan(factor)) return;
  baseSim_ = Now();
  baseWall_ = WallNow();
  speed_ = factor < kMinSpeed ? kMinSpeed : (factor > kMaxSpeed ? kMaxSpeed : factor);
}

void ScaledRealClock::SetPaused(bool paused) {
  if (paused == paused_) return;
  baseSim_ = Now();
  baseWall_ = WallNow();
  paused_ = paused;
}

double ScaledRealClock::WallSecondsUntil(double simSeconds) const {
  if (paused_) return std::numeric_limits<double>::infinity();
  const double remaining = simSeconds - Now();
  return remaining <= 0.0 ? 0.0 : remaining / speed_;
}

Scheduler::~Scheduler() {
  Clear();
}

void Scheduler::Clear() {
  // Destroy from the top down, as nested calls unwind.
  while (!frames_.empty()) frames_.pop_back();
  events_.clear();
  current_ = nullptr;
}

void Scheduler::Suspend(std::coroutine_handle<> waiting, double deadline, Signal* signal) {
  if (current_ == nullptr) {
    std::fputs("oxa: a coroutine waited outside any scheduler activity\n", stderr);
    std::terminate();
  }
  current_->waiter = waiting;
  current_->deadline = deadline;
  current_->signal = signal;
}

void Scheduler::Spawn(Task<> task) {
  if (!task.Valid()) return;
  frames_.push_back(std::make_unique<Frame>());
  Frame* frame = frames_.back().get();
  frame->root = std::move(task);
  frame->startedAt = clock_.Now();
  Frame* saved = current_;
  current_ = frame;
  frame->root.GetHandle().resume();
  current_ = saved;
  RemoveFinished();
}

void Scheduler::RemoveFinished() {
  std::exception_ptr failure;
  for (auto it = frames_.begin(); it != frames_.end();) {
    Frame* frame = it->get();
    if (frame != current_ && frame->root.Done()) {
      if (!failure && frame->root.GetHandle().promise().error)
        failure = frame->root.GetHandle().promise().error;
      // The activity below waited meanwhile; its wait goes on for what was left of it when this one began.
      if (it != frames_.begin()) {
        Frame* below = std::prev(it)->get();
        const double took = clock_.Now() - frame->startedAt;
        if (below->waiter && below->signal == nullptr && took > 0) below->deadline += took;
      }
      it = frames_.erase(it);
    } else {
      ++it;
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void Scheduler::RunReady() {
  if (running_) return;
  running_ = true;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{running_};

  for (;;) {
    // An activity whose signal an event has just set (a modal window answered) continues before the
    // next queued event: the answer takes effect before any later input is handled, as it would for a
    // person, who sees the window close before clicking on.
    const bool signalled = TopWaitsForSignal() && frames_.back()->signal->IsSet();
    if (!events_.empty() && !signalled) {
      auto event = std::move(events_.front());
      events_.pop_front();
      event();
      continue;
    }
    if (frames_.empty()) return;
    Frame* top = frames_.back().get();
    if (!top->waiter) return;  // cannot happen: every activity on the stack is suspended here
    const bool ready = signalled || (top->signal == nullptr && clock_.Now() >= top->deadline);
    if (!ready) return;
    std::coroutine_handle<> resume = top->waiter;
    top->waiter = {};
    top->signal = nullptr;
    current_ = top;
    resume.resume();
    current_ = nullptr;
    RemoveFinished();
  }
}

std::optional<double> Scheduler::NextDeadline() const {
  if (frames_.empty()) return std::nullopt;
  const Frame* top = frames_.back().get();
  if (!top->waiter || top->signal != nullptr) return std::nullopt;
  return top->deadline;
}

bool Scheduler::TopWaitsForSignal() const {
  return !frames_.empty() && frames_.back()->waiter && frames_.back()->signal != nullptr;
}

}  // namespace oxa
