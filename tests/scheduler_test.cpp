// The scheduler: stacked activities (only the top one runs, so a handler that waits holds the tick),
// events that run inside waits, signals, exceptions that surface, and the scaled real clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/headless.h"
#include "core/scheduler.h"
#include "core/task.h"
#include "fixtures/sim_fixture.h"

namespace oxa {
namespace {

using oxa::testing::TestSim;

// Advances `clock` to each deadline of `scheduler` up to `until`, running what is due.
void RunUntil(Scheduler& scheduler, VirtualClock& clock, double until) {
  for (;;) {
    scheduler.RunReady();
    const auto next = scheduler.NextDeadline();
    if (!next || *next > until) break;
    clock.AdvanceTo(*next);
  }
  clock.AdvanceTo(until);
  scheduler.RunReady();
}

Task<> Sleeper(Scheduler& scheduler, double seconds, std::vector<std::string>& log, std::string name) {
  log.push_back(name + " start");
  co_await scheduler.Sleep(seconds);
  log.push_back(name + " end");
}

TEST(Scheduler, OnlyTheTopActivityRuns) {
  VirtualClock clock;
  Scheduler scheduler(clock);
  std::vector<std::string> log;
  scheduler.Spawn(Sleeper(scheduler, 1, log, "lower"));
  scheduler.Spawn(Sleeper(scheduler, 3, log, "upper"));
  EXPECT_EQ(scheduler.Depth(), 2u);
  EXPECT_EQ(scheduler.NextDeadline(), 3.0);  // the top activity's deadline
  RunUntil(scheduler, clock, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"lower start", "upper start"}));  // lower is due but held
  RunUntil(scheduler, clock, 3);
  EXPECT_EQ(log, (std::vector<std::string>{"lower start", "upper start", "upper end"}));
  // The upper activity took 3 s, so the lower one's 1 s wait ends 3 s later, as after a nested call.
  EXPECT_EQ(scheduler.NextDeadline(), 4.0);
  RunUntil(scheduler, clock, 4);
  EXPECT_EQ(log, (std::vector<std::string>{"lower start", "upper start", "upper end", "lower end"}));
  EXPECT_FALSE(scheduler.HasActivities());
}

TEST(Scheduler, HandlerThatWaitsLengthensTheTick) {
  TestSim t;
  std::vector<double> tickTimes;
  t.sim.tickCompleted.Add([&] { tickTimes.push_back(t.clock.Now()); });
  t.Start(6);
  t.RunTicks(2);
  ASSERT_EQ(tickTimes, (std::vector<double>{0, 1}));
  ASSERT_EQ(t.clock.Now(), 2.0);  // tick 3 is due now
  // Before tick 3 runs, a handler starts an activity that waits three seconds.
  bool handlerDone = false;
  t.sim.scheduler.Post([&] {
    t.sim.scheduler.Spawn([](Sim& sim, bool& done) -> Task<> {
      co_await WaitSeconds(sim, 3);
      done = true;
    }(t.sim, handlerDone));
  });
  t.RunFor(2.5);  // past the driver's deadline: the tick is held
  EXPECT_EQ(tickTimes.size(), 2u);
  EXPECT_FALSE(handlerDone);
  EXPECT_EQ(t.sim.scheduler.Depth(), 2u);
  t.RunTicks(2);
  EXPECT_TRUE(handlerDone);
  ASSERT_EQ(tickTimes.size(), 4u);
  EXPECT_EQ(tickTimes[2], 5.0);  // the tick ran when the handler finished, 3 s late
  EXPECT_EQ(tickTimes[3], 6.0);
}

// A handler that waits during the pause between ticks lengthens that pause by its whole wait: the next
// tick comes a second after the wait ends, as if the handler had run at the tick's yield.
struct WaitCase {
  const char* name;
  const char* script;
  const char* endTime;  // lblTime after the tenth tick
};

class HandlerWaitTiming : public ::testing::TestWithParam<WaitCase> {};

TEST_P(HandlerWaitTiming, NextTickComesASecondAfterTheWait) {
  std::vector<oxa::ScriptAction> script;
  std::istringstream in(GetParam().script);
  ASSERT_TRUE(oxa::ParseScript(in, script).ok);
  oxa::RunOptions options;
  options.ic = 1;
  options.ticks = 10;
  options.script = script;
  oxa::HeadlessRunner runner(options);
  ASSERT_TRUE(runner.Run().ok);
  EXPECT_EQ(runner.sim().view["frmPanel.lblTime"].caption, GetParam().endTime);
}

INSTANTIATE_TEST_SUITE_P(Scheduler, HandlerWaitTiming,
                         ::testing::Values(WaitCase{"NoAction", "", "12:00:09"},
                                           // A rod of the current group: the selection waits 1 s.
                                           WaitCase{"Selection", "3 select 02-35\n", "12:00:10"},
                                           // A rod of no neighbouring group: "SELECT ERROR" waits 2 s.
                                           WaitCase{"SelectionError", "3 select 30-31\n", "12:00:11"}),
                         [](const ::testing::TestParamInfo<WaitCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Scheduler, EventsRunInsideWaits) {
  VirtualClock clock;
  Scheduler scheduler(clock);
  std::vector<std::string> log;
  scheduler.Spawn(Sleeper(scheduler, 5, log, "wait"));
  RunUntil(scheduler, clock, 1);
  scheduler.Post([&] { log.push_back("click at " + std::to_string(static_cast<int>(clock.Now()))); });
  EXPECT_TRUE(scheduler.HasPendingEvents());
  RunUntil(scheduler, clock, 1.5);
  EXPECT_FALSE(scheduler.HasPendingEvents());
  RunUntil(scheduler, clock, 5);
  EXPECT_EQ(log, (std::vector<std::string>{"wait start", "click at 1", "wait end"}));
}

TEST(Scheduler, EventsQueuedWhileAnActivityRunsWaitForItsNextWait) {
  VirtualClock clock;
  Scheduler scheduler(clock);
  std::vector<std::string> log;
  scheduler.Spawn([](Scheduler& s, std::vector<std::string>& out) -> Task<> {
    s.Post([&out] { out.emplace_back("event"); });
    out.emplace_back("before yield");
    co_await s.Yield();
    out.emplace_back("after yield");
  }(scheduler, log));
  EXPECT_EQ(log, (std::vector<std::string>{"before yield"}));
  scheduler.RunReady();
  EXPECT_EQ(log, (std::vector<std::string>{"before yield", "event", "after yield"}));
}

TEST(Scheduler, ActivityWaitsForASignal) {
  VirtualClock clock;
  Scheduler scheduler(clock);
  Signal closed;
  bool resumed = false;
  scheduler.Spawn([](Scheduler& s, Signal& signal, bool& done) -> Task<> {
    co_await s.WaitFor(signal);
    done = true;
  }(scheduler, closed, resumed));
  EXPECT_TRUE(scheduler.TopWaitsForSignal());
  EXPECT_FALSE(scheduler.NextDeadline().has_value());
  clock.AdvanceTo(1000);
  scheduler.RunReady();
  EXPECT_FALSE(resumed);  // time does not end a wait for a signal
  scheduler.Post([&closed] { closed.Set(); });
  scheduler.RunReady();
  EXPECT_TRUE(resumed);
  EXPECT_FALSE(scheduler.HasActivities());
  closed.Reset();
  EXPECT_FALSE(closed.IsSet());
}

TEST(Scheduler, ASignalledActivityContinuesBeforeTheNextQueuedEvent) {
  // Two inputs queued at one moment: the answer to a modal window, then a click on the window it
  // blocked. The click must find the window as the answer's continuation leaves it.
  VirtualClock clock;
  Scheduler scheduler(clock);
  Signal closed;
  std::vector<std::string> log;
  scheduler.Spawn([](Scheduler& s, Signal& signal, std::vector<std::string>& out) -> Task<> {
    co_await s.WaitFor(signal);
    out.emplace_back("continuation");
  }(scheduler, closed, log));
  scheduler.Post([&] {
    log.emplace_back("answer");
    closed.Set();
  });
  scheduler.Post([&] { log.emplace_back("next input"); });
  scheduler.RunReady();
  EXPECT_EQ(log, (std::vector<std::string>{"answer", "continuation", "next input"}));
}

TEST(Scheduler, QueuedEventsStillRunBeforeAnActivityDueByTime) {
  // Only a signal jumps the queue: an activity that yields waits for every queued event, so that
  // input queued before the first tick of a run still comes before that tick.
  VirtualClock clock;
  Scheduler scheduler(clock);
  std::vector<std::string> log;
  scheduler.Spawn([](Scheduler& s, std::vector<std::string>& out) -> Task<> {
    co_await s.Yield();
    out.emplace_back("tick");
  }(scheduler, log));
  scheduler.Post([&] { log.emplace_back("first"); });
  scheduler.Post([&] { log.emplace_back("second"); });
  scheduler.RunReady();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "tick"}));
}

Task<int> Fails() {
  co_await std::suspend_never{};
  throw std::runtime_error("model failed");
}

TEST(Scheduler, ExceptionBeforeTheFirstWaitSurfacesFromSpawn) {
  VirtualClock clock;
  Scheduler scheduler(clock);
  EXPECT_THROW(scheduler.Spawn([]() -> Task<> { co_await Fails(); }()), std::runtime_error);
  EXPECT_FALSE(scheduler.HasActivities());
}

TEST(Scheduler, ExceptionAfterAWaitSurfacesFromRunReady) {
  VirtualClock clock;
  Scheduler scheduler(clock);
  bool outerResumed = false;
  scheduler.Spawn([](Scheduler& s, bool& resumed) -> Task<> {
    co_await s.Sleep(10);
    resumed = true;
  }(scheduler, outerResumed));
  scheduler.Spawn([](Scheduler& s) -> Task<> {
    co_await s.Sleep(1);
    const int value = co_await Fails();  // a nested procedure's exception reaches the root
    (void)value;
  }(scheduler));
  clock.AdvanceTo(1);
  try {
    scheduler.RunReady();
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "model failed");
  }
  // The failed activity is gone; the one below goes on, its wait lengthened by the second it took.
  EXPECT_EQ(scheduler.Depth(), 1u);
  RunUntil(scheduler, clock, 11);
  EXPECT_TRUE(outerResumed);
}

TEST(Scheduler, AwaitedTaskReturnsItsValue) {
  VirtualClock clock;
  Scheduler scheduler(clock);
  int result = 0;
  scheduler.Spawn([](Scheduler& s, int& out) -> Task<> {
    out = co_await [](Scheduler& inner) -> Task<int> {
      co_await inner.Sleep(2);
      co_return 42;
    }(s);
  }(scheduler, result));
  RunUntil(scheduler, clock, 1);
  EXPECT_EQ(result, 0);
  RunUntil(scheduler, clock, 2);
  EXPECT_EQ(result, 42);
}

TEST(Scheduler, ClearDestroysSuspendedActivities) {
  TestSim t;
  t.Start(6);
  t.RunTicks(1);
  EXPECT_EQ(t.sim.activeRuns, 1);
  t.sim.scheduler.Clear();
  EXPECT_EQ(t.sim.activeRuns, 0);  // the run's locals were destroyed
  EXPECT_FALSE(t.sim.scheduler.HasActivities());
}

TEST(Scheduler, VirtualClockNeverRunsBackwards) {
  VirtualClock clock(23 * 3600 + 59 * 60 + 59.5);
  clock.AdvanceTo(5);
  clock.AdvanceTo(2);
  EXPECT_EQ(clock.Now(), 5);
  EXPECT_DOUBLE_EQ(clock.TimeOfDay(), 4.5);  // past midnight
}

TEST(Scheduler, ScaledRealClockClampsItsSpeed) {
  ScaledRealClock clock;
  EXPECT_EQ(clock.Speed(), 1.0);
  clock.SetSpeed(0.1);
  EXPECT_EQ(clock.Speed(), ScaledRealClock::kMinSpeed);
  EXPECT_EQ(clock.Speed(), 0.25);
  clock.SetSpeed(100);
  EXPECT_EQ(clock.Speed(), 50.0);
  clock.SetSpeed(-3);
  EXPECT_EQ(clock.Speed(), 0.25);
  clock.SetSpeed(std::numeric_limits<double>::infinity());
  EXPECT_EQ(clock.Speed(), 50.0);
  clock.SetSpeed(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(clock.Speed(), 50.0);  // ignored
  clock.SetSpeed(4);
  EXPECT_EQ(clock.Speed(), 4.0);
}

TEST(Scheduler, PausedClockStandsStill) {
  ScaledRealClock clock;
  clock.SetSpeed(50);
  clock.SetPaused(true);
  EXPECT_TRUE(clock.Paused());
  const double first = clock.Now();
  volatile double spin = 0;
  for (int i = 0; i < 200000; ++i) spin = spin + std::sqrt(static_cast<double>(i));  // some wall time
  EXPECT_EQ(clock.Now(), first);
  EXPECT_TRUE(std::isinf(clock.WallSecondsUntil(first + 1)));
  clock.SetSpeed(2);  // a speed change while paused does not move the time either
  EXPECT_EQ(clock.Now(), first);
  clock.SetPaused(false);
  EXPECT_GE(clock.Now(), first);
  EXPECT_EQ(clock.WallSecondsUntil(clock.Now() - 1), 0.0);   // a deadline already past
  EXPECT_LE(clock.WallSecondsUntil(clock.Now() + 10), 5.0);  // 10 simulated seconds at speed 2
  const double tod = clock.TimeOfDay();
  EXPECT_GE(tod, 0.0);
  EXPECT_LT(tod, 86400.0);
}

}  // namespace
}  // namespace oxa
