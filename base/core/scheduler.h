// The scheduler: one thread, one stack of activities, a clock that is real in the GUI and virtual in
// tests and the headless runner.
//
// An activity is a root coroutine: a run of the driver, or a button handler that waits (an MSIV stroke,
// the turbine run-up). Activities stack like nested calls: a handler started while the driver sleeps
// between ticks goes on top of it, and only the top activity may continue. So a tick lasts at least its
// second, a handler that waits lengthens it, and a modal sequence suspends the tick until it returns,
// without any nested event loop.
//
// User-interface events (clicks, script actions) are queued with Post and run whenever every activity
// is suspended: between ticks and inside every wait. An event handler runs to completion at once; one
// that needs to wait starts an activity with Spawn.
//
// RunReady() does all the work that is due now and returns. The GUI calls it from its event loop and
// arms a timer for NextDeadline(); the headless runner advances a VirtualClock to NextDeadline() and
// calls it again, so a nine-hour run takes well under a second.
#pragma once

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/task.h"

namespace oxa {

// The time of day of a run is its start time plus the simulated time: TIME on the panel, the alarm
// lines' stamps and the random seeds all follow plant time, so a run is reproduced by its start time and
// its inputs, runs fifty times faster at 50x and stands still while frozen.
class Clock {
 public:
  explicit Clock(double startTimeOfDaySeconds) : startTimeOfDay_(startTimeOfDaySeconds) {}
  virtual ~Clock() = default;
  // Simulated seconds since the clock started; never runs backwards.
  virtual double Now() const = 0;
  // Time of day in seconds since midnight, 0 <= t < 86400: the start time plus Now().
  double TimeOfDay() const;
  // Seconds since midnight when the clock started.
  double StartTimeOfDay() const { return startTimeOfDay_; }

 private:
  double startTimeOfDay_;
};

// The computer's local time of day now, in seconds since midnight (with the fraction of a second): the
// start time the desktop program gives a run.
double LocalTimeOfDayNow();

// Virtual time: stands still until advanced.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double startTimeOfDaySeconds = 12 * 3600.0) : Clock(startTimeOfDaySeconds) {}
  double Now() const override { return now_; }
  void AdvanceTo(double seconds) {
    if (seconds > now_) now_ = seconds;
  }
  // Sets the time, backwards too: only for a simulator whose scheduler holds nothing (a checkpoint
  // being restored), since every deadline waited for would move.
  void JumpTo(double seconds) { now_ = seconds; }

 private:
  double now_ = 0.0;
};

// Wall-clock time scaled by a speed factor that can be paused: how far a run on the real clock should
// have come. The desktop program moves the simulator's virtual clock up to it.
class ScaledRealClock final : public Clock {
 public:
  static constexpr double kMinSpeed = 0.25;
  static constexpr double kMaxSpeed = 50.0;

  // `wallSeconds` reads the wall clock in seconds (a fake one in tests); empty: the steady clock.
  explicit ScaledRealClock(std::function<double()> wallSeconds = {}, double startTimeOfDaySeconds = 0.0);
  double Now() const override;
  // Clamped to kMinSpeed..kMaxSpeed. Simulated time stays continuous across the change.
  void SetSpeed(double factor);
  double Speed() const { return speed_; }
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  // Wall seconds until the simulated clock reaches `simSeconds`; infinity while paused.
  double WallSecondsUntil(double simSeconds) const;

 private:
  double WallNow() const;
  std::function<double()> wallSeconds_;
  double baseSim_ = 0.0;   // simulated time at baseWall_
  double baseWall_ = 0.0;  // wall seconds of the last rebase
  double speed_ = 1.0;
  bool paused_ = false;
};

// A one-shot flag an activity can wait for (a modal window closing).
class Signal {
 public:
  void Set() { set_ = true; }
  void Reset() { set_ = false; }
  bool IsSet() const { return set_; }

 private:
  bool set_ = false;
};

class Scheduler {
 public:
  explicit Scheduler(Clock& clock) : clock_(clock) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  Clock& GetClock() const { return clock_; }
  double Now() const { return clock_.Now(); }

  struct WaitAwaiter {
    Scheduler* scheduler;
    double deadline;
    Signal* signal;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) { scheduler->Suspend(waiting, deadline, signal); }
    void await_resume() const noexcept {}
  };
  // Suspends the current activity for `seconds` of simulated time; pending events run meanwhile.
  WaitAwaiter Sleep(double seconds) { return {this, clock_.Now() + seconds, nullptr}; }
  // Suspends the current activity until simulated time `deadline`.
  WaitAwaiter SleepUntil(double deadline) { return {this, deadline, nullptr}; }
  // Lets every pending event run, then continues.
  WaitAwaiter Yield() { return {this, clock_.Now(), nullptr}; }
  // Suspends the current activity until `signal` is set.
  WaitAwaiter WaitFor(Signal& signal) { return {this, 0.0, &signal}; }

  // Starts `task` as a new activity on top of the stack and runs it up to its first wait. An activity that
  // takes time lengthens the wait of the one below it by that time, as a nested call would: a handler
  // that waits 2 s during the pause between ticks delays the next tick by 2 s.
  void Spawn(Task<> task);
  // Queues a user-interface event.
  void Post(std::function<void()> event) { events_.push_back(std::move(event)); }
  // Runs queued events and resumes the top activity while it is due. Not re-entrant: a call made while
  // it is already running returns at once.
  void RunReady();

  bool HasActivities() const { return !frames_.empty(); }
  bool HasPendingEvents() const { return !events_.empty(); }
  std::size_t Depth() const { return frames_.size(); }
  // When the top activity waits for time: its deadline. Empty when there is none or it waits for a signal.
  std::optional<double> NextDeadline() const;
  bool TopWaitsForSignal() const;
  // Destroys every activity without resuming it.
  void Clear();

 private:
  struct Frame {
    Task<> root;
    std::coroutine_handle<> waiter;  // innermost coroutine to resume, empty while running
    double deadline = 0.0;
    Signal* signal = nullptr;
    double startedAt = 0.0;  // simulated time the activity was spawned
  };
  void Suspend(std::coroutine_handle<> waiting, double deadline, Signal* signal);
  void RemoveFinished();

  Clock& clock_;
  std::vector<std::unique_ptr<Frame>> frames_;
  std::deque<std::function<void()>> events_;
  Frame* current_ = nullptr;
  bool running_ = false;
};

}  // namespace oxa
