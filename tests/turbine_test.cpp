// Turbine generator: run-up, synchronisation, breaker closure, load set, trips and coast-down, on a
// virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/sim_fixture.h"
#include "plant/protection.h"
#include "plant/turbine.h"

namespace oxa {
namespace {

using oxa::testing::TestSim;

// The turbine at rest, off line, with 40 percent bypass opening (enough for any run-up).
void AtRest(PlantState& s) {
  s.BypassDemand = 10;
  s.TurbineSpeed = 0;
  s.GeneratorBreakerClosed = 0;
  s.TurbineTargetSpeed = 0;
  s.TickCount = 100;
}

int CountLines(TestSim& t, const std::string& text) {
  // Counts alarm-display lines that begin with the given text. It uses a prefix match, so anything
  // after the alarm text on a line does not affect the count.
  const auto& items = t.view("frmPanel.lstAlarmDisplay").items;
  return static_cast<int>(std::count_if(items.begin(), items.end(),
                                        [&](const std::string& line) { return line.starts_with(text); }));
}

std::string TopLine(TestSim& t) {
  const auto& items = t.view("frmPanel.lstAlarmDisplay").items;
  // Takes the first alarm-display line and drops its last eight characters, so expectations
  // compare only the alarm text and its padding. An empty display gives an empty string. The
  // run-up test shows the newest line is at the front: the first message it reads there is "SPEED
  // INCREASING", and later "AT SELECTED SPEED".
  return items.empty() ? std::string() : items.front().substr(0, items.front().size() - 8);
}

// Runs the loop until the pending speed request has been taken (or the loop has ended).
void RunUntilRequestTaken(TestSim& t) {
  // Advances in 0.05 s slices, at most 100 of them (5 s of virtual time). It stops as soon as the
  // request string is cleared or the scheduler has nothing left, for example after a trip has
  // ended the loop.
  for (int i = 0; i < 100 && !t.s().SpeedAdjustRequest.empty() && t.sim.scheduler.HasActivities(); ++i) {
    t.RunFor(0.05);
  }
}

// Rolls from rest to 1800 rpm at FAST and enters the synchronisation loop.
void RollToSynchronisation(TestSim& t) {
  AtRest(t.s());
  t.Click("cmdRateFast");
  t.Click("cmdTermSpeed1800");
  // 72.1 s is 360 × 0.2 s, plus 0.1 s that reaches the first synchronisation step.
  t.RunFor(72.1);  // 360 steps of 0.2 s, then the first synchronisation step
  ASSERT_EQ(t.s().TurbineSpeed, 1800);
  // A scheduled activity remaining at 1800 rpm is what shows that the synchronisation loop, not
  // idleness, followed the run-up.
  ASSERT_TRUE(t.sim.scheduler.HasActivities()) << "synchronising";
}

TEST(RunUp, FastFromRestReaches900After180StepsOfAFifthOfASecond) {
  TestSim t;
  AtRest(t.s());
  t.Click("cmdRateFast");
  // In these tests FAST gives RunupRate 4 with 0.2 s steps, and SLOW gives 8 with 0.4 s steps.
  // Each step adds 5 rpm: 179 steps reach 895, and the 180th reaches 900.
  EXPECT_EQ(t.s().RunupRate, 4);
  EXPECT_EQ(t.view("frmPanel.cmdRateFast").backColor, kSelectedColor);
  t.Click("cmdTermSpeed900");
  EXPECT_EQ(TopLine(t), "TURBINE SPEED INCREASING    ");
  EXPECT_EQ(t.s().Reactivity, 1e-18);
  EXPECT_EQ(t.view("frmPanel.lblPeriod").caption, "*****");
  EXPECT_EQ(t.view("frmPanel.lblBypassPos").caption, "37");
  EXPECT_EQ(t.view("frmPanel.cmdTermSpeed900").backColor, kSelectedColor);

  // 35.7 s covers 178.5 step periods, so 179 steps have run by then. The extra 0.4 s takes in the
  // 180th step and nothing beyond it.
  t.RunFor(35.7);  // 179 steps taken
  EXPECT_EQ(t.s().TurbineSpeed, 895);
  t.RunFor(0.4);
  EXPECT_EQ(t.s().TurbineSpeed, 900);
  EXPECT_EQ(TopLine(t), "TURBINE AT SELECTED SPEED - 900 RPM    ");
  EXPECT_EQ(t.view("frmPanel.lblSpeedLoad").caption, "900");
  // Reaching the selected speed clears the target and returns both selection buttons to the face
  // colour, although RunupRate keeps its value.
  EXPECT_EQ(t.s().TurbineTargetSpeed, 0);
  EXPECT_EQ(t.s().RunupRate, 4) << "the rate is not reset at 900 rpm";
  EXPECT_EQ(t.view("frmPanel.cmdTermSpeed900").backColor, kButtonFace);
  EXPECT_EQ(t.view("frmPanel.cmdRateFast").backColor, kButtonFace);
  // The plant clock advanced by the 36 s of the run-up, in place of the tick.
  EXPECT_DOUBLE_EQ(t.s().ElapsedSeconds, 136);
  // 100 + 180 steps × 0.2 s = 136, so both the elapsed seconds and TickCount equal the base plus
  // the run-up time.
  EXPECT_EQ(t.s().TickCount, 136);
  EXPECT_FALSE(t.sim.scheduler.HasActivities());

  // 900 RPM is refused at 900 rpm; FAST (or SLOW) and 1800 RPM continue another 180 steps.
  t.Click("cmdRateSlow");
  // The second 900 click schedules nothing, because the turbine is already at 900. Only the later
  // FAST and 1800 clicks start another roll.
  t.Click("cmdTermSpeed900");
  EXPECT_FALSE(t.sim.scheduler.HasActivities());
  t.Click("cmdRateFast");
  t.Click("cmdTermSpeed1800");
  t.RunFor(35.7);
  EXPECT_EQ(t.s().TurbineSpeed, 1795);
  t.RunFor(0.4);
  EXPECT_EQ(t.s().TurbineSpeed, 1800);
  EXPECT_EQ(TopLine(t), "TURBINE AT SELECTED SPEED - 1800 RPM   ");
}

TEST(RunUp, SlowTakesTwiceAsLong) {
  TestSim t;
  AtRest(t.s());
  t.Click("cmdRateSlow");
  EXPECT_EQ(t.s().RunupRate, 8);
  t.Click("cmdTermSpeed900");
  // 71.5 s covers 178.75 step periods of 0.4 s, so 179 steps have run, giving 895 rpm. One more
  // step reaches 900.
  t.RunFor(71.5);  // 179 steps of 0.4 s taken
  EXPECT_EQ(t.s().TurbineSpeed, 895);
  t.RunFor(0.4);
  EXPECT_EQ(t.s().TurbineSpeed, 900);
}

TEST(RunUp, DirectlyFromRestTo1800AndTheGeneratorIndications) {
  TestSim t;
  RollToSynchronisation(t);
  EXPECT_EQ(t.view("frmPanel.lblSpeedLoad").caption, "1800");
  // These are the off-line generator indications at exactly 1800 rpm, checked right after the
  // first synchronisation step.
  EXPECT_EQ(t.view("frmPanel.lblGenVolts").caption, "22.0");
  EXPECT_EQ(t.view("frmPanel.lblGenFreq").caption, "60.00");
  EXPECT_EQ(t.view("frmPanel.lblGenSynch").caption, "360");
  EXPECT_EQ(TopLine(t), "TURBINE AT SELECTED SPEED - 1800 RPM   ");
  // Below 1801 rpm the synchroscope turns backwards, one 10-degree step per 0.5 s at 1 rpm deviation.
  EXPECT_EQ(t.s().SynchroscopeAngle, 350);
  t.RunFor(1.0);
  // At 1800 rpm the deviation from 1801 is 1 rpm, so each step takes 0.5 s. One more second gives
  // two more steps: 350 → 330.
  EXPECT_EQ(t.s().SynchroscopeAngle, 330);
}

TEST(RunUp, TicksDoNotRunWhileTheTurbineRolls) {
  TestSim t;
  t.Start(3);
  t.RunTicks(2);
  AtRest(t.s());
  t.Click("cmdRateFast");  // the tick that is due runs after the click
  // The bypass demand is set again here because the tick that was due ran after the FAST click,
  // between AtRest and the 900 click.
  t.s().BypassDemand = 10;
  t.Click("cmdTermSpeed900");
  const long long ticks = t.sim.ticksCompleted;
  const int tickCount = t.s().TickCount;
  // 19.9 s at 0.2 s per step gives the 100 steps. Their 20 s of plant time is what the TickCount
  // check expects.
  t.RunFor(19.9);  // 100 steps of 0.2 s
  EXPECT_EQ(t.sim.ticksCompleted, ticks) << "the run-up suspends the tick";
  EXPECT_EQ(t.s().TickCount, tickCount + 20) << "and advances the clock itself";
  t.RunFor(20);
  // A further 20 s passes the 180-step mark, so the run-up has finished and normal ticks count
  // again.
  EXPECT_GT(t.sim.ticksCompleted, ticks) << "the tick resumes after 900 rpm";
}

// One case for the FAST button. It gives the state before the click (bypass demand, trip flag,
// speed) and the expected rate, beep count and whether the insufficiency line is posted.
struct RateCase {
  const char* name;
  int bypassDemand;
  int tripped;
  double speed;
  int expectedRate;
  int beeps;
  bool insufficientLine;
};

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo(const RateCase& c, std::ostream* os) {
  *os << c.name;
}

class RateButton : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateButton, ChecksBypassAndCoastDown) {
  const RateCase& c = GetParam();
  TestSim t;
  AtRest(t.s());
  // A starting rate of 8 (SLOW) shows whether the click changed it: 8 means refused or ignored, 4
  // means accepted, 0 means cleared.
  t.s().RunupRate = 8;
  t.s().BypassDemand = c.bypassDemand;
  t.s().TurbineTripped = c.tripped;
  t.s().TurbineSpeed = c.speed;
  t.Click("cmdRateFast");
  EXPECT_EQ(t.s().RunupRate, c.expectedRate);
  EXPECT_EQ(t.sim.beepCount, c.beeps);
  EXPECT_EQ(CountLines(t, "BYPASS VALVE OPENING INSUFFICIENT   "), c.insufficientLine ? 1 : 0);
}

// Bypass 0 is ignored silently. Bypass 7 is refused with a beep and clears the rate. Bypass 8 is
// accepted unless the turbine is tripped and still turning at 100 rpm, which is refused with a
// beep. A tripped turbine at 5 rpm is accepted.
INSTANTIATE_TEST_SUITE_P(Turbine, RateButton,
                         ::testing::Values(RateCase{"BypassShutDoesNothing", 0, 0, 0, 8, 0, false},
                                           RateCase{"BypassBelow30Percent", 7, 0, 0, 0, 1, true},
                                           RateCase{"StillCoastingDown", 8, 1, 100, 8, 1, false},
                                           RateCase{"OnTurningGear", 8, 1, 5, 4, 0, false},
                                           RateCase{"Accepted", 8, 0, 0, 4, 0, false}),
                         [](const ::testing::TestParamInfo<RateCase>& info) {
                           // The case name becomes the test-name suffix, so each name must be a
                           // valid gtest identifier.
                           return std::string(info.param.name);
                         });

TEST(RunUp, NineHundredWithTooLittleBypassPostsTheInsufficiencyLine) {
  TestSim t;
  AtRest(t.s());
  t.Click("cmdRateFast");
  // Setting the demand after the FAST click means the refusal here comes from the 900 click
  // itself.
  t.s().BypassDemand = 5;  // 20 percent
  t.Click("cmdTermSpeed900");
  EXPECT_EQ(TopLine(t), "BYPASS VALVE OPENING INSUFFICIENT   ");
  EXPECT_EQ(t.s().RunupRate, 0);
  EXPECT_EQ(t.s().TurbineTargetSpeed, 0);
  // The refusal clears the rate, the target and RunupRateFast, and schedules no run-up.
  EXPECT_EQ(t.s().RunupRateFast, 0);
  EXPECT_FALSE(t.sim.scheduler.HasActivities());
}

// One call to BreakerClosureCheck with a CLOSE already pending. It gives the synchroscope angle,
// the speed, and whether the breaker should close.
struct ClosureCase {
  const char* name;
  int angle;
  double speed;
  bool closes;
};

void PrintTo(const ClosureCase& c, std::ostream* os) {
  *os << c.name;
}

class BreakerClosure : public ::testing::TestWithParam<ClosureCase> {};

TEST_P(BreakerClosure, OnlyWithinOneStepOfInPhaseAtOrAbove1801) {
  const ClosureCase& c = GetParam();
  TestSim t;
  PlantState& s = t.s();
  s.SynchroscopeAngle = c.angle;
  s.TurbineSpeed = c.speed;
  // The command is set directly, because the CLOSE button ignores speeds below 1800 (see the last
  // test). Starting tripped shows that a successful closure clears the trip flag.
  s.BreakerCommand = "CloseBreaker";
  s.TurbineTripped = 1;
  BreakerClosureCheck(t.sim);
  EXPECT_EQ(s.GeneratorBreakerClosed, c.closes ? 1 : 0);
  EXPECT_EQ(s.OutOfPhaseSynch, c.closes ? 0 : 1);
  // The synchroscope caption reads 360 whichever way the check goes.
  EXPECT_EQ(t.view("frmPanel.lblGenSynch").caption, "360");
  if (c.closes) {
    EXPECT_EQ(s.TurbineTripped, 0);
    EXPECT_EQ(static_cast<double>(s.LoadSet), 7);
    EXPECT_EQ(t.view("frmPanel.lblLoadSet").caption, "7");
    EXPECT_EQ(t.view("frmPanel.lblGenFreq").caption, "60.01");
    EXPECT_EQ(t.view("frmPanel.lblRPMTag").caption, "MWE");
    EXPECT_EQ(t.view("frmPanel.cmdBreakerClose").backColor, kSelectedColor);
    EXPECT_EQ(t.view("frmPanel.cmdBreakerOpen").backColor, kButtonFace);
  } else {
    EXPECT_EQ(s.TurbineTripped, 1);
    EXPECT_TRUE(s.BreakerCommand.empty());
    EXPECT_EQ(TopLine(t), "TURBINE GENERATOR TRIP    ");
    EXPECT_EQ(t.view("frmPanel.cmdBreakerOpen").backColor, kSelectedColor);
  }
}

// The accepted angles are 350, 360 and 10, which is one 10-degree step either side of in phase, at
// 1801 rpm or a little above. Twenty degrees either way fails, and so does exact phase at 1800.
INSTANTIATE_TEST_SUITE_P(Turbine, BreakerClosure,
                         ::testing::Values(ClosureCase{"InPhase", 360, 1801, true},
                                           ClosureCase{"TenDegreesEarly", 350, 1801, true},
                                           ClosureCase{"TenDegreesLate", 10, 1801.4, true},
                                           ClosureCase{"TwentyDegreesLate", 20, 1801, false},
                                           ClosureCase{"TwentyDegreesEarly", 340, 1801, false},
                                           ClosureCase{"InPhaseButAt1800", 360, 1800, false}),
                         [](const ::testing::TestParamInfo<ClosureCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Synchronisation, BreakerClosesAfterTrimmingTo1801InPhase) {
  TestSim t;
  RollToSynchronisation(t);
  // Five RAISE requests, one per step, bring the speed to 1801; at exactly 1801 the request stays
  // pending one step more.
  while (t.s().TurbineSpeed < 1801) {
    t.Click("cmdLoadRaise");
    RunUntilRequestTaken(t);
  }
  ASSERT_GE(t.s().TurbineSpeed, 1801);
  ASSERT_LT(t.s().TurbineSpeed, 1803);
  // Wait for the synchroscope to come round within one step of in phase, then CLOSE.
  for (int i = 0; i < 2000; ++i) {
    const int angle = t.s().SynchroscopeAngle;
    if (angle == 350 || angle == 360 || angle == 10) break;
    t.RunFor(0.05);
  }
  t.Click("cmdBreakerClose");
  // Two seconds is enough for the pending CLOSE to be taken at the next synchronisation step.
  t.RunFor(2);
  EXPECT_EQ(t.s().GeneratorBreakerClosed, 1);
  EXPECT_EQ(t.s().OutOfPhaseSynch, 0);
  EXPECT_FALSE(t.sim.scheduler.HasActivities()) << "on line: the synchronisation loop has returned";
}

TEST(Synchronisation, CloseAt1800FailsOutOfPhase) {
  TestSim t;
  RollToSynchronisation(t);
  // At 1800 rpm a CLOSE fails even in phase, so the synchronisation loop trips the turbine and
  // ends.
  t.Click("cmdBreakerClose");
  t.RunFor(2);
  EXPECT_EQ(t.s().GeneratorBreakerClosed, 0);
  EXPECT_EQ(t.s().OutOfPhaseSynch, 1);
  EXPECT_EQ(t.s().TurbineTripped, 1);
  EXPECT_FALSE(t.sim.scheduler.HasActivities());
}

TEST(Synchronisation, RaisingFrom1800TripsOnOverspeed) {
  TestSim t;
  RollToSynchronisation(t);
  int presses = 0;
  // Pressing continues while the loop runs, up to 25 presses. The trip at 1805 rpm or more ends
  // the loop, and that ends the pressing.
  while (t.sim.scheduler.HasActivities() && presses < 25) {
    t.Click("cmdLoadRaise");
    ++presses;
    RunUntilRequestTaken(t);
    t.RunFor(0.05);
  }
  EXPECT_FALSE(t.sim.scheduler.HasActivities());
  EXPECT_GE(t.s().TurbineSpeed, 1805);
  EXPECT_EQ(CountLines(t, "TURBINE OVERSPEED TRIP   "), 1);
  // The overspeed line appears once, and the generator-trip line is posted after it, so the trip
  // line is on top.
  EXPECT_EQ(TopLine(t), "TURBINE GENERATOR TRIP    ");
  EXPECT_EQ(t.s().TurbineTripped, 1);
}

TEST(Synchronisation, StepTimeNeverVanishes) {
  struct Case {
    double deviation;
    double seconds;
  };
  // Every pair fits 1 − 0.5 × deviation seconds, with 2 rpm and beyond held at
  // kMinSynchStepSeconds, so the step time never falls to zero.
  for (const Case c : {Case{0, 1.0}, Case{0.2, 0.9}, Case{1, 0.5}, Case{1.8, 0.1},
                       Case{2, kMinSynchStepSeconds}, Case{12, kMinSynchStepSeconds}}) {
    EXPECT_NEAR(SynchStepSeconds(c.deviation), c.seconds, 1e-12) << c.deviation << " rpm";
  }
}

TEST(Synchronisation, LoweringFarBelow1801KeepsTheClockRunningForward) {
  TestSim t;
  RollToSynchronisation(t);
  double lastClock = t.s().ElapsedSeconds;
  const double lastNow = t.clock.Now();
  // Seventy LOWER presses go well past the floor. Each press must leave the plant clock no earlier
  // than before.
  for (int i = 0; i < 70; ++i) {
    t.Click("cmdLoadLower");
    RunUntilRequestTaken(t);
    EXPECT_GE(static_cast<double>(t.s().ElapsedSeconds), lastClock);
    lastClock = t.s().ElapsedSeconds;
  }
  // At 1789 rpm the deviation from 1801 is 12 rpm, which is the minimum-step case above. The loop
  // therefore keeps stepping, and both clocks keep advancing.
  EXPECT_NEAR(t.s().TurbineSpeed, 1789, 1e-9) << "LOWER stops at 1789 rpm";
  const double clockBefore = t.s().ElapsedSeconds;
  t.RunFor(1.0);
  EXPECT_GT(static_cast<double>(t.s().ElapsedSeconds), clockBefore);
  EXPECT_GT(t.clock.Now(), lastNow);
  EXPECT_TRUE(t.sim.scheduler.HasActivities());
}

TEST(Synchronisation, QuitEndsTheLoops) {
  TestSim t;
  RollToSynchronisation(t);
  // A posted End command ends the synchronisation loop within two seconds.
  PostCommand(t.sim, "End");
  t.RunFor(2);
  EXPECT_FALSE(t.sim.scheduler.HasActivities());

  TestSim rolling;
  AtRest(rolling.s());
  rolling.Click("cmdRateFast");
  rolling.Click("cmdTermSpeed1800");
  rolling.RunFor(10);
  // The second case stops a run-up part way. After 10 s at 5 rpm per 0.2 s, about 250 rpm has been
  // reached, so the speed is still under 300.
  rolling.sim.stopRequested = [] { return true; };
  rolling.RunFor(1);
  EXPECT_FALSE(rolling.sim.scheduler.HasActivities());
  EXPECT_LT(rolling.s().TurbineSpeed, 300);
}

TEST(Synchronisation, CloseRememberedFromBeforeFailsAtTheFirstStep) {
  TestSim t;
  PlantState& s = t.s();
  // On line, the breaker opened: the turbine trips from 1800 rpm and a CLOSE is remembered.
  s.GeneratorBreakerClosed = 1;
  s.TurbineSpeed = 1700;
  t.Click("cmdBreakerOpen");
  // Opening the breaker from on line sets the speed to 1800, which lets the CLOSE click below be
  // accepted.
  EXPECT_EQ(s.TurbineSpeed, 1800);
  t.Click("cmdBreakerClose");
  EXPECT_EQ(s.BreakerCommand, "CloseBreaker");
  // Later, from rest, a new run-up to 1800 rpm fails at its first synchronisation step.
  AtRest(s);
  // The trip flag is cleared so that the trip seen at the end can only come from the failed
  // closure.
  s.TurbineTripped = 0;
  t.Click("cmdRateFast");
  t.Click("cmdTermSpeed1800");
  t.RunFor(73);
  EXPECT_FALSE(t.sim.scheduler.HasActivities());
  EXPECT_EQ(s.OutOfPhaseSynch, 1);
  EXPECT_EQ(s.TurbineTripped, 1);
  EXPECT_EQ(s.SynchroscopeAngle, 360) << "no synchroscope step was taken";
}

TEST(Synchronisation, OutOfPhaseAlarmAtMostOncePerRun) {
  TestSim t;
  PlantState& s = t.s();
  s.ModeSwitch = 2;
  s.RPVLevel = 195;
  s.RPVPressure = 900;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Angle and speed are restored on every pass, so each of the three checks starts from the same
    // out-of-phase state.
    s.SynchroscopeAngle = 180;
    s.TurbineSpeed = 1801;
    BreakerClosureCheck(t.sim);
    UpdateProtectionAndAlarms(t.sim);
  }
  EXPECT_EQ(CountLines(t, "GENERATOR SYNCH'D OUT OF PHASE    "), 1);
  // Each failed closure posts a trip line, but the out-of-phase line is posted only once.
  EXPECT_EQ(CountLines(t, "TURBINE GENERATOR TRIP    "), 3);
}

TEST(Turbine, TripFromOnLineSetsEverythingOff) {
  TestSim t;
  PlantState& s = t.s();
  s.GeneratorBreakerClosed = 1;
  s.RecircLoadFollow = 1;
  s.LoadSet = 80;
  s.TurbineSpeed = 1800;
  t.Click("cmdBreakerOpen");
  EXPECT_EQ(s.TurbineTripped, 1);
  EXPECT_EQ(s.GeneratorBreakerClosed, 0);
  EXPECT_EQ(s.RecircLoadFollow, 0);
  EXPECT_EQ(static_cast<double>(s.LoadSet), 0);
  EXPECT_EQ(t.view("frmPanel.lblLoadSet").caption, "0");
  EXPECT_EQ(t.view("frmPanel.lblGenVolts").caption, "0");
  EXPECT_EQ(t.view("frmPanel.lblRPMTag").caption, "RPM");
  EXPECT_EQ(TopLine(t), "TURBINE GENERATOR TRIP    ");
  // OPEN from on line turns off load follow and the load set, and posts the trip line without a
  // beep.
  EXPECT_EQ(t.sim.beepCount, 0) << "the trip line has no beep of its own";
  // OPEN with the breaker already open does nothing.
  t.Click("cmdBreakerOpen");
  // The line count stays at one, which shows the second OPEN posted nothing.
  EXPECT_EQ(CountLines(t, "TURBINE GENERATOR TRIP    "), 1);
}

TEST(Turbine, CoastDownFromOnLineReachesTurningGearOnThe49thTick) {
  TestSim t;
  t.Start(6);
  t.Click("cmdBreakerOpen");  // before the first tick, which runs right after the click
  ASSERT_EQ(t.sim.ticksCompleted, 1);
  // shown[i] holds the speed caption after tick i + 1. Index 48 is therefore the 49th tick, and
  // index 0 the first.
  std::vector<std::string> shown{t.view("frmPanel.lblSpeedLoad").caption};
  for (int tick = 2; tick <= 50; ++tick) {
    t.RunTicks(1);
    shown.push_back(t.view("frmPanel.lblSpeedLoad").caption);
  }
  // The first two ticks each lose 37 rpm from 1800. The last tick shown goes from 24 to 3.
  EXPECT_EQ(shown[0], "1763");
  EXPECT_EQ(shown[1], "1726");
  EXPECT_EQ(shown[47], "24");
  EXPECT_EQ(shown[48], "3");
  EXPECT_EQ(t.s().TurbineSpeed, 3);
}

TEST(LoadSet, RaiseAndLowerOnLine) {
  TestSim t;
  PlantState& s = t.s();
  s.GeneratorBreakerClosed = 1;
  s.LoadSet = 105;
  s.RecircLoadFollow = 1;
  t.Click("cmdLoadRaise");
  EXPECT_EQ(static_cast<double>(s.LoadSet), 106);
  EXPECT_EQ(t.view("frmPanel.lblLoadSet").caption, "106");
  // With load follow on, each RAISE step on line also queues a core-flow command.
  EXPECT_EQ(s.PendingCommand, "CoreFlowInc");
  t.Click("cmdLoadRaise");
  // The load set is capped at 106 percent, so the second RAISE leaves it unchanged.
  EXPECT_EQ(static_cast<double>(s.LoadSet), 106) << "no higher than 106 percent";

  s.LoadSet = 1;
  t.Click("cmdLoadLower");
  EXPECT_EQ(s.LoadSetLowerPressed, 1);
  EXPECT_EQ(s.PendingCommand, "CoreFlowDec");
  t.Click("cmdLoadLower");
  // The load set is floored at 0. On line neither button touches the speed-trim request.
  EXPECT_EQ(static_cast<double>(s.LoadSet), 0) << "no lower than 0";
  EXPECT_TRUE(s.SpeedAdjustRequest.empty());
}

TEST(LoadSet, OffLineTheButtonsRequestASpeedTrim) {
  TestSim t;
  t.s().LoadSet = 0;
  t.Click("cmdLoadRaise");
  // Off line, each press overwrites the speed-trim request, leaves the load set unchanged and does
  // not mark LOWER as pressed.
  EXPECT_EQ(t.s().SpeedAdjustRequest, "RaiseSpeed");
  t.Click("cmdLoadLower");
  EXPECT_EQ(t.s().SpeedAdjustRequest, "LowerSpeed");
  EXPECT_EQ(static_cast<double>(t.s().LoadSet), 0);
  EXPECT_EQ(t.s().LoadSetLowerPressed, 0);
}

TEST(LoadSet, CloseIsIgnoredBelow1800) {
  TestSim t;
  // At 1799.8 rpm a CLOSE is ignored. At 1800 it is stored, as the remembered-CLOSE test shows.
  t.s().TurbineSpeed = 1799.8;
  t.Click("cmdBreakerClose");
  EXPECT_TRUE(t.s().BreakerCommand.empty());
}

}  // namespace
}  // namespace oxa
