// The driver: the start of a run, the order of a tick, the command word, the objective penalty and the
// end of an objective, the minimum core-flow line, the turbine coast-down, the free snapshot slot,
// leaving a run through QUIT and a run nested in another.
//
// The models are the real ones. Where a test needs the plant in a given state for the driver's own
// rules, it pins the values just before the last model of the tick (emergency cooling, which does not
// touch them), so the rules that follow the models see exactly the pinned values.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/driver.h"
#include "core/format.h"
#include "core/snapshot.h"
#include "fixtures/file_fixtures.h"
#include "fixtures/sim_fixture.h"

namespace oxa {
namespace {

using namespace oxa::testing;

const std::vector<std::string> kExpectedOrder = {
    "UpdateVesselPressureTemperature",
    "UpdateReactivity",
    "UpdateSteamDemand",
    "UpdateLevelAndFeedwater",
    "ComputeReactorPeriod",
    "UpdateReactorPower",
    "UpdateSRM",
    "UpdateIRM",
    "RecircLoadFollowControl",
    "RecircRunbackCheck",
    "UpdateProtectionAndAlarms",
    "AdvanceTutorial",
    "UpdateEmergencyCooling",
};

// Applies `pin` in every tick just before the last model runs.
void PinBeforeLastModel(TestSim& t, std::function<void(PlantState&)> pin) {
  // The hook replaces any earlier onModelCall, holds `t` by reference and `pin` by value, and
  // fires on every tick; a pin meant to act once must keep its own flag, as ObjectiveEndTest does.
  t.sim.onModelCall = [&t, pin](const char* model) {
    if (std::string(model) == "UpdateEmergencyCooling") pin(t.s());
  };
}

// Runs until no activity is left (the run has ended), at most `limit` rounds.
void RunToEnd(TestSim& t, int limit = 1000) {
  // Step() returning false means no activity is left; `limit` stops a run that never ends from
  // hanging the test, and the empty body is intended because the condition does all the work.
  for (int i = 0; i < limit && t.Step(); ++i) {
  }
}

// Matches a whole log line exactly, so a "show <window>" entry must be spelled exactly as the host
// writes it.
bool Logged(const TestSim& t, const std::string& line) {
  return std::find(t.host.log.begin(), t.host.log.end(), line) != t.host.log.end();
}

// Three ticks must give 39 calls (3 × 13), and call i must name entry i mod 13, so each tick
// repeats the same sequence from its start.
TEST(Driver, ModelsRunInTheirOrderInEveryTick) {
  TestSim t;
  std::vector<std::string> calls;
  t.sim.onModelCall = [&](const char* model) { calls.emplace_back(model); };
  t.Start(6);
  EXPECT_TRUE(calls.empty());  // no model runs before the first tick
  t.RunTicks(3);
  // ASSERT rather than EXPECT, because the loop below indexes `calls` and would read past its end
  // on a short log.
  ASSERT_EQ(calls.size(), 3 * kExpectedOrder.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i], kExpectedOrder[i % kExpectedOrder.size()]) << "call " << i;
  }
}

// The click only posts "End"; the next tick acts on it before any model, so the model calls,
// ticksCompleted and TickCount all stay at their values after two ticks, and the run ends with
// reason "End".
TEST(Driver, QuitEndsTheRunAtTheNextTickWithoutModels) {
  TestSim t;
  int calls = 0;
  t.sim.onModelCall = [&](const char*) { ++calls; };
  t.Start(6);
  t.RunTicks(2);
  const int callsBefore = calls;
  const long long ticksBefore = t.sim.ticksCompleted;
  const Int16 tickCountBefore = t.s().TickCount;
  t.Click("cmdExitSim");
  EXPECT_EQ(t.s().PendingCommand, "End");
  RunToEnd(t);
  EXPECT_EQ(t.sim.activeRuns, 0);
  EXPECT_FALSE(t.sim.scheduler.HasActivities());
  EXPECT_EQ(t.sim.endReason, "End");
  EXPECT_EQ(calls, callsBefore);
  EXPECT_EQ(t.sim.ticksCompleted, ticksBefore);
  EXPECT_EQ(t.s().TickCount, tickCountBefore);
}

// Once "End" is posted, a later PostCommand does not replace it and ClearCommand does not clear
// it, so the run still ends.
TEST(Driver, NothingPostedAfterQuitKeepsTheRunAlive) {
  TestSim t;
  t.Start(6);
  t.RunTicks(1);
  t.Click("cmdExitSim");
  PostCommand(t.sim, "ContinuousOut");
  ClearCommand(t.sim);
  EXPECT_EQ(t.s().PendingCommand, "End");
  RunToEnd(t);
  EXPECT_EQ(t.sim.activeRuns, 0);
}

// `nextWindow` names the one window, of the four checked, that must be visible after quitting.
struct QuitCase {
  const char* name;
  int ic, objective, lesson, tutorialActive, tutorialStep;
  const char* nextWindow;
};

class QuitTest : public ::testing::TestWithParam<QuitCase> {};

// The mode fields are set before Start because Start reads them; cmdSORV is disabled first so the
// lesson-7 case can prove that quitting re-enables it.
TEST_P(QuitTest, ShowsTheNextWindow) {
  const QuitCase& c = GetParam();
  TestSim t;
  t.s().ObjectiveNumber = c.objective;
  t.s().LessonNumber = c.lesson;
  t.s().TutorialActive = c.tutorialActive;
  t.s().TutorialStep = c.tutorialStep;
  t.s().CarriedScore = 100;
  Ctl(t.sim, "frmECCS.cmdSORV").enabled = false;
  t.Start(c.ic);
  t.RunTicks(2);
  t.s().Score = 93;
  t.Click("cmdExitSim");
  RunToEnd(t);
  EXPECT_EQ(t.sim.activeRuns, 0);
  // Exactly the named window is shown and the other three stay hidden.
  for (const char* window : {"frmScore", "frmAccidents", "frmTutorial", "frmInit"}) {
    EXPECT_EQ(t.view(window).visible, std::string(window) == c.nextWindow) << window;
  }
  EXPECT_TRUE(t.view("frmBlank").visible);
  EXPECT_FALSE(t.view("frmPanel").visible);
  EXPECT_EQ(t.s().TutorialActive, 0);
  // TutorialStep is checked only for runs that had a tutorial or lesson; the objective and
  // free-run cases leave it unconstrained.
  if (c.tutorialActive == 1 || c.lesson > 0) {
    EXPECT_EQ(t.s().TutorialStep, 0);
  }
  if (c.objective != 0) {
    // The score screen counted the run's 93 points, and its 5-point bonus after two ticks.
    EXPECT_EQ(t.s().ExamTotalPoints.Value(), 98);
  }
  // Only the lesson-7 case, the demonstration, resets LessonNumber to 0 and turns cmdSORV back on.
  if (c.lesson == 7) {
    EXPECT_EQ(t.s().LessonNumber.Value(), 0);
    EXPECT_TRUE(t.view("frmECCS.cmdSORV").enabled);
  }
}

// The cases map objective 2 to the score screen, lesson 7 to the accidents window, lesson 3 to the
// tutorial window, and a run with neither to the init window; the name field becomes the test-name
// suffix.
INSTANTIATE_TEST_SUITE_P(Driver, QuitTest,
                         ::testing::Values(QuitCase{"Objective", 2, 2, 0, 0, 0, "frmScore"},
                                           QuitCase{"Demonstration", 6, 0, 7, 1, 615, "frmAccidents"},
                                           QuitCase{"Lesson", 3, 0, 3, 1, 301, "frmTutorial"},
                                           QuitCase{"FreeRun", 6, 0, 0, 0, 0, "frmInit"}),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return info.param.name; });

// afterFirstTick and afterSecondTick are rod 131's position after each tick; pendingAfter is the
// command word expected after each of the two ticks.
struct CommandCase {
  const char* name;
  const char* command;
  int afterFirstTick, afterSecondTick;
  const char* pendingAfter;
};

class CommandWordTest : public ::testing::TestWithParam<CommandCase> {};

// IC 1: the selected rod 131 stands at 10 in group 4 (insert limit 8, withdraw limit 16).
TEST_P(CommandWordTest, RodCommandsMoveOneNotchPerTick) {
  // One notch is two positions here: RodOut takes 10 to 12 and is cleared, while ContinuousOut
  // stays posted and takes it on to 14; RodIn and ContinuousIn mirror this downward.
  const CommandCase& c = GetParam();
  TestSim t;
  t.Start(1);
  ASSERT_EQ(t.s().RodPosition[131], 10);
  PostCommand(t.sim, c.command);
  t.RunTicks(1);
  EXPECT_EQ(t.s().RodPosition[131], c.afterFirstTick);
  EXPECT_EQ(t.s().PendingCommand, c.pendingAfter);
  t.RunTicks(1);
  EXPECT_EQ(t.s().RodPosition[131], c.afterSecondTick);
  EXPECT_EQ(t.s().PendingCommand, c.pendingAfter);
}

// The word match is case-sensitive: "rodout" is not recognised, leaves the rod at 10 and stays
// posted, as any unknown word does.
INSTANTIATE_TEST_SUITE_P(
    Driver, CommandWordTest,
    ::testing::Values(CommandCase{"RodOutOnce", "RodOut", 12, 12, ""},
                      CommandCase{"ContinuousOutStays", "ContinuousOut", 12, 14, "ContinuousOut"},
                      CommandCase{"RodInOnce", "RodIn", 8, 8, ""},
                      CommandCase{"ContinuousInStays", "ContinuousIn", 8, 6, "ContinuousIn"},
                      CommandCase{"CaseMatters", "rodout", 10, 10, "rodout"},
                      CommandCase{"UnknownWordStaysPosted", "Bogus", 10, 10, "Bogus"}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

// An unknown word does not stop the tick: all 13 models still run and the word stays posted.
TEST(Driver, UnknownCommandWordStillRunsTheModels) {
  TestSim t;
  int calls = 0;
  t.sim.onModelCall = [&](const char*) { ++calls; };
  t.Start(6);
  PostCommand(t.sim, "Bogus");
  t.RunTicks(1);
  EXPECT_EQ(calls, 13);
  EXPECT_EQ(t.s().PendingCommand, "Bogus");
}

// `penalised` says whether the driver's own rule should take a point in each tick; `level` is
// pinned into RPVLevel and the int fields into the matching flags.
struct PenaltyCase {
  const char* name;
  int objective;
  double level;
  int rodBlock, scram, insertPast, withdrawPast;
  bool penalised;
};

class PenaltyTest : public ::testing::TestWithParam<PenaltyCase> {};

// The pin snapshots Score and beepCount just before the last model, and the end-of-tick handler
// adds the difference, so only what follows the models is counted; three ticks give three points
// and three beeps.
TEST_P(PenaltyTest, CostsAtMostOnePointATickAndBeeps) {
  const PenaltyCase& c = GetParam();
  TestSim t;
  t.s().ObjectiveNumber = c.objective;
  t.s().CarriedScore = 100;
  // Points and beeps from the pin to the end of the tick: the driver's penalty alone (the models'
  // own penalties come earlier in the tick).
  double scoreAtPin = 0;
  int beepsAtPin = 0;
  double points = 0;
  int beeps = 0;
  t.sim.onModelCall = [&](const char* model) {
    if (std::string(model) != "UpdateEmergencyCooling") return;
    PlantState& s = t.s();
    s.RPVLevel = c.level;
    s.RodWithdrawalBlock = c.rodBlock;
    s.ScramActive = c.scram;
    s.InsertPastLimit = c.insertPast;
    s.WithdrawPastLimit = c.withdrawPast;
    // Turbine trip and out-of-phase are cleared because, as ObjectiveEndTest shows, they end the
    // objective, which would stop the ticks being counted.
    s.TurbineTripped = 0;
    s.OutOfPhaseSynch = 0;
    scoreAtPin = s.Score;
    beepsAtPin = t.sim.beepCount;
  };
  // tickCompleted handlers fire after each tick, once the driver's rules have run.
  t.sim.tickCompleted.Add([&] {
    points += scoreAtPin - t.s().Score;
    beeps += t.sim.beepCount - beepsAtPin;
  });
  t.Start(4);
  t.RunTicks(3);
  // Three, not more, even in EveryConditionAtOnce: several conditions in one tick still cost one
  // point and one beep.
  EXPECT_EQ(points, c.penalised ? 3 : 0);
  EXPECT_EQ(beeps, c.penalised ? 3 : 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Driver, PenaltyTest,
    ::testing::Values(
        PenaltyCase{"NormalLevel", 4, 200, 0, 0, 0, 0, false},
        PenaltyCase{"Level190InObjective4", 4, 190, 0, 0, 0, 0, true},
        PenaltyCase{"Level191InObjective4", 4, 191, 0, 0, 0, 0, false},
        PenaltyCase{"Level205InObjective4", 4, 205, 0, 0, 0, 0, false},
        PenaltyCase{"Level206InObjective4", 4, 206, 0, 0, 0, 0, true},
        PenaltyCase{"Level190InObjective3", 3, 190, 0, 0, 0, 0, false},
        PenaltyCase{"Level220InObjective5", 5, 220, 0, 0, 0, 0, true},
        PenaltyCase{"RodBlock", 1, 200, 1, 0, 0, 0, true},
        PenaltyCase{"InsertPastLimit", 2, 200, 0, 0, 1, 0, true},
        PenaltyCase{"WithdrawPastLimit", 2, 200, 0, 0, 0, 1, true},
        PenaltyCase{"EveryConditionAtOnce", 4, 190, 1, 0, 1, 1, true},
        PenaltyCase{"NoObjective", 0, 190, 1, 0, 1, 1, false}),
    [](const ::testing::TestParamInfo<PenaltyCase>& info) { return info.param.name; });
// clang-format on

TEST(Driver, RodBlockDuringAScramCostsNothing) {
  // Both flags are pinned every tick; the scram ends the objective, and the rod block costs
  // nothing while the scram is active, so Score stays at 100 and the score screen adds its 5-point
  // bonus to reach 105.
  TestSim t;
  t.s().ObjectiveNumber = 1;
  t.s().CarriedScore = 100;
  PinBeforeLastModel(t, [](PlantState& s) {
    s.RodWithdrawalBlock = 1;
    s.ScramActive = 1;
  });
  t.Start(1);
  t.RunTicks(1);
  t.RunFor(6);  // the scram ends the objective after its message
  EXPECT_EQ(t.s().Score.Value(), 100);
  EXPECT_EQ(t.s().ExamTotalPoints.Value(), 105);  // all 100 points reached the score screen
}

// `expected` is the CoreFlow the driver must leave after one tick with `power` and `coreFlow`
// pinned.
struct CoreFlowCase {
  const char* name;
  double power, coreFlow, expected;
};

class MinimumCoreFlowTest : public ::testing::TestWithParam<CoreFlowCase> {};

// The rule only raises flow and only below 20% power: 10% with flow 30 becomes 37 and 0% with flow
// 20 becomes 26, while 10% with flow 40 stays at 40, and 20% or 25% stays at 30; the label must
// show the same value unrounded, for example 87.12.
TEST_P(MinimumCoreFlowTest, RaisesCoreFlowToTheLineBelowTwentyPercent) {
  const CoreFlowCase& c = GetParam();
  TestSim t;
  PinBeforeLastModel(t, [&c](PlantState& s) {
    s.ReactorPower = c.power;
    s.CoreFlow = c.coreFlow;
  });
  t.Start(4);
  t.RunTicks(1);
  EXPECT_EQ(t.s().CoreFlow.Value(), c.expected);
  EXPECT_EQ(t.view("frmPanel.lblCoreFlow").caption, NumberText(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Driver, MinimumCoreFlowTest,
                         ::testing::Values(CoreFlowCase{"TenPercent", 10, 30, 37},
                                           CoreFlowCase{"TwentyFivePercentLeftAlone", 25, 30, 30},
                                           CoreFlowCase{"ZeroPower", 0, 20, 26},
                                           CoreFlowCase{"JustBelowTwenty", 19.9, 30, 41},
                                           CoreFlowCase{"AboveTheLine", 10, 40, 40},
                                           CoreFlowCase{"TwentyPercentLeftAlone", 20, 30, 30},
                                           CoreFlowCase{"IndicatorUnrounded", 100, 87.12, 87.12}),
                         [](const ::testing::TestParamInfo<CoreFlowCase>& info) { return info.param.name; });

// With level pinned at 90 the recirc speed label reads "0", and the speed/load label shows the
// pinned generator load of 777, both set by the driver after the models.
TEST(Driver, TickRulesForRecircSpeedAndGeneratorLoad) {
  TestSim t;
  PinBeforeLastModel(t, [](PlantState& s) {
    s.RPVLevel = 90;
    s.GeneratorLoad = 777;
  });
  t.Start(6);
  t.RunTicks(1);
  EXPECT_EQ(t.view("frmPanel.lblRecircSpeed").caption, "0");
  EXPECT_EQ(t.view("frmPanel.lblSpeedLoad").caption, "777");
}

// Each of the 45 listed members is made nonzero, along with every alarm latch and the command
// word; Start must zero them, empty the alarm list, and set Score from CarriedScore (42, not the
// stale 7).
TEST(Driver, StartOfRunClearsTheTransientValues) {
  // clang-format off
  const std::vector<Int16 PlantState::*> int16s = {
      &PlantState::SynchroscopeAngle, &PlantState::ECCSInitiationTime, &PlantState::BypassDemand,
      &PlantState::CoreSprayInitiated, &PlantState::TickCount, &PlantState::DrywellHighPressure,
      &PlantState::TurbineTripped, &PlantState::InsertPastLimit, &PlantState::WithdrawPastLimit,
      &PlantState::GeneratorLoad, &PlantState::HPCIRunning, &PlantState::AccidentType, &PlantState::LPCIInitiated,
      &PlantState::ManualScram, &PlantState::MSIVOpenPressed, &PlantState::MSIVClosePressed,
      &PlantState::LoadSetLowerPressed, &PlantState::LevelSetLowerPressed, &PlantState::RCICRunning,
      &PlantState::RWMBlockState, &PlantState::RodWithdrawalBlock, &PlantState::RecircRunback,
      &PlantState::ScramActive, &PlantState::RunupRate, &PlantState::RunupRateSlow, &PlantState::RunupRateFast,
      &PlantState::RecircRaisePressed, &PlantState::ECCSPanelOpened};
  const std::vector<double PlantState::*> doubles = {
      &PlantState::SynchSpeedDeviation, &PlantState::PowerChange, &PlantState::PressureChange,
      &PlantState::HeatupRate, &PlantState::PaceTimerStart, &PlantState::PreviousPower,
      &PlantState::PreviousPressure, &PlantState::RodReactivityStep, &PlantState::RodWorthDivisor,
      &PlantState::LevelError, &PlantState::SteamFlow, &PlantState::SteamFlowIndicated, &PlantState::TurbineSpeed};
  const std::vector<Number PlantState::*> numbers = {&PlantState::APRMPower, &PlantState::IRMReading,
                                                     &PlantState::PressureError, &PlantState::SRMCountRate};
  // clang-format on
  EXPECT_EQ(int16s.size() + doubles.size() + numbers.size(), 45u);
  TestSim t;
  PlantState& s = t.s();
  // Member pointers let one loop set and check each field of a type through `s.*m`.
  for (auto m : int16s) s.*m = 1;
  for (auto m : doubles) s.*m = 1.5;
  for (auto m : numbers) s.*m = 2.5;
  for (int a = 1; a <= kAlarmCount; ++a) s.AlarmLatch[a] = 1;
  s.PendingCommand = "RodOut";
  s.CarriedScore = 42;
  s.Score = 7;
  t.view("frmPanel.lstAlarmDisplay").items = {"OLD LINE 11:59:59"};
  t.Start(6);
  for (auto m : int16s) EXPECT_EQ(s.*m, 0);
  for (auto m : doubles) EXPECT_EQ(s.*m, 0.0);
  for (auto m : numbers) EXPECT_EQ((s.*m).Value(), 0.0);
  for (int a = 1; a <= kAlarmCount; ++a) ASSERT_EQ(s.AlarmLatch[a], 0) << "alarm " << a;
  EXPECT_EQ(s.PendingCommand, "");
  EXPECT_EQ(s.Score.Value(), 42);
  EXPECT_TRUE(t.view("frmPanel.lstAlarmDisplay").items.empty());
}

// Every value the field list marks transient is cleared by the start of a run, whatever it held.
TEST(Driver, StartOfRunClearsEveryFieldMarkedTransient) {
  // Walks every field, sets each transient one to a nonzero value chosen by its type, and fails on
  // a type it cannot set, so a new transient field of another type is caught here.
  TestSim t;
  PlantState& s = t.s();
  std::vector<std::string> transient;
  s.ForEachField([&](const char* name, auto& value) {
    if (!FindField(name)->Has(kTransient)) return;
    transient.emplace_back(name);
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, std::string>) {
      value = "RodOut";
    } else if constexpr (std::is_same_v<T, Int16> || std::is_same_v<T, double> || std::is_same_v<T, Number>) {
      value = 1;
    } else if constexpr (std::is_same_v<T, AlarmLatchArray>) {
      for (Int16& element : value) element = 1;
    } else {
      ADD_FAILURE() << name << " is transient but the test cannot set it";
    }
  });
  // The field list must mark at least the 45 fields the previous test names.
  ASSERT_GE(transient.size(), 45u);
  t.Start(6);
  for (const std::string& name : transient) {
    const FieldInfo& field = *FindField(name);
    // Only numeric fields are compared to 0; the command word, a string, is checked separately
    // below.
    if (!field.IsNumeric()) continue;
    // A field with elements is read at indexes 1 through `elements`, while a scalar, with elements
    // 0, is read once at index 0.
    const std::size_t first = field.elements > 0 ? 1 : 0;
    for (std::size_t i = first; i <= field.elements; ++i) {
      ASSERT_EQ(field.read(s, i), 0.0) << name << " element " << i;
    }
  }
  EXPECT_EQ(s.PendingCommand, "");
}

// Stale colours are set before Start so the test proves Start repaints them; IC 6 shows rod 10-35
// at 12 in group 7 with cmdRun selected and rod button 72 highlighted, and nothing may land in the
// view's Undeclared list.
TEST(Driver, StartOfRunShowsThePlantOnThePanel) {
  TestSim t;
  t.view("frmPanel.LBLrpvpRESS").foreColor = kWhite;
  t.view("frmPanel.cmdRodOut").backColor = kRed;
  t.view("frmPanel.cmdRateFast").backColor = kRed;
  t.view("frmPanel.cmdShutdown").backColor = kSelectedColor;
  t.Start(6);
  EXPECT_EQ(t.view("frmPanel.LBLrpvpRESS").foreColor, kRed);
  EXPECT_EQ(t.view("frmPanel.cmdRodOut").backColor, kButtonFace);
  EXPECT_EQ(t.view("frmPanel.cmdRateFast").backColor, kButtonFace);
  EXPECT_EQ(t.view("frmPanel.cmdRun").backColor, kSelectedColor);
  EXPECT_EQ(t.view("frmPanel.cmdShutdown").backColor, kButtonFace);
  EXPECT_EQ(t.view("frmPanel.cmdStartup").backColor, kButtonFace);
  EXPECT_EQ(t.view("frmPanel.lblSelected").caption, "10-35");
  EXPECT_EQ(t.view("frmPanel.lblPosition").caption, "12");
  EXPECT_EQ(t.view("frmPanel.lblGroupNum").caption, "7");
  EXPECT_EQ(t.view("frmPanel.lblRange").caption, "10");
  EXPECT_EQ(t.view("frmPanel.lblRecircSpeed").caption, "88");
  EXPECT_EQ(t.view("frmPanel.lblCoreFlow").caption, "100");
  EXPECT_EQ(t.view("frmPanel.lblLevelSetpoint").caption, "195");
  EXPECT_EQ(t.view("frmPanel.lblFeedPumps").caption, "2");
  EXPECT_EQ(t.view("frmPanel.lblLoadSet").caption, "105");
  EXPECT_EQ(t.view("frmRodSelect.Command1(72)").backColor, kSelectedColor);
  EXPECT_TRUE(t.sim.view.Undeclared().empty());
}

struct ModeCase {
  const char* name;
  int ic, objective, lesson, tutorialActive, tutorialStep;
  const char* quitCaption;
  bool eccsVisible, saveVisible;
};

class StartOfRunModeTest : public ::testing::TestWithParam<ModeCase> {};

// The ECCS button and save menu start in the opposite state, so each case proves that Start sets
// them.
TEST_P(StartOfRunModeTest, QuitCaptionEccsButtonAndSaveMenu) {
  const ModeCase& c = GetParam();
  TestSim t;
  t.s().ObjectiveNumber = c.objective;
  t.s().LessonNumber = c.lesson;
  t.s().TutorialActive = c.tutorialActive;
  t.s().TutorialStep = c.tutorialStep;
  t.s().CarriedScore = 100;
  t.view("frmPanel.cmdECCS").visible = !c.eccsVisible;
  t.view("frmPanel.mnuSaveIC").visible = !c.saveVisible;
  t.Start(c.ic);
  EXPECT_EQ(t.view("frmPanel.cmdExitSim").caption, c.quitCaption);
  EXPECT_EQ(t.view("frmPanel.cmdECCS").visible, c.eccsVisible);
  EXPECT_EQ(t.view("frmPanel.mnuSaveIC").visible, c.saveVisible);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Driver, StartOfRunModeTest,
    ::testing::Values(
        ModeCase{"FreeRunFullPower", 6, 0, 0, 0, 0, "EXIT SIMULATOR", true, true},
        ModeCase{"FreeRunFortyPercent", 5, 0, 0, 0, 0, "EXIT SIMULATOR", false, true},
        ModeCase{"Objective", 2, 2, 0, 0, 0, "EXIT OBJECTIVE", false, false},
        ModeCase{"Introduction", 6, 0, 9, 1, 901, "EXIT TUTORIAL", false, false},
        ModeCase{"Demonstration", 6, 0, 7, 1, 613, "EXIT TUTORIAL", false, false},
        ModeCase{"LessonFamilyFiveAtFullPower", 6, 0, 5, 1, 501, "EXIT TUTORIAL", true, false},
        ModeCase{"StepOutsideATutorial", 6, 0, 0, 0, 5, "EXIT TUTORIAL", true, true}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });
// clang-format on

TEST(Driver, TimeDisplayOutsideAndInsideAnObjective) {
  // The constructor argument sets the clock to 10:59:59, so two ticks must roll the free-run
  // display over the hour to 11:00:00.
  TestSim freeRun(10 * 3600 + 59 * 60 + 59.0);
  freeRun.Start(6);
  freeRun.RunTicks(2);
  EXPECT_EQ(freeRun.view("frmPanel.lblTime").caption, "11:00:00");
  EXPECT_EQ(freeRun.view("frmPanel.fraTime").caption, "TIME");
  EXPECT_FALSE(freeRun.view("frmPanel.lblScore").visible);
  EXPECT_FALSE(freeRun.view("frmPanel.fraScore").visible);
  EXPECT_FALSE(freeRun.view("frmPanel.cmdObjective").visible);

  TestSim objective;
  objective.s().ObjectiveNumber = 4;
  objective.s().CarriedScore = 100;
  objective.Start(4);
  objective.RunTicks(2);
  // Inside an objective the frame is retitled, the score controls appear, and the time label joins
  // the three Clock*Text fields, with ClockSeconds counting two seconds after two ticks.
  EXPECT_EQ(objective.view("frmPanel.fraTime").caption, "TIME IN OBJECTIVE");
  EXPECT_TRUE(objective.view("frmPanel.lblScore").visible);
  EXPECT_TRUE(objective.view("frmPanel.fraScore").visible);
  EXPECT_TRUE(objective.view("frmPanel.cmdObjective").visible);
  EXPECT_EQ(objective.view("frmPanel.lblScore").caption, NumberText(objective.s().Score));
  const PlantState& s = objective.s();
  EXPECT_EQ(objective.view("frmPanel.lblTime").caption,
            s.ClockHoursText + ":" + s.ClockMinutesText + ":" + s.ClockSecondsText);
  EXPECT_EQ(s.ClockSeconds.Value(), 2);
}

// penaltyDuringMessageCounts says whether a score loss during the end message still reaches
// CarriedScore.
struct ObjectiveEndCase {
  const char* name;
  int scram, turbineTripped, outOfPhase;
  const char* message;
  bool penaltyDuringMessageCounts;
};

class ObjectiveEndTest : public ::testing::TestWithParam<ObjectiveEndCase> {};

// The `pinned` flag applies the end condition in the first tick only; by the time the message
// appears, CarriedScore already equals Score, and the run stays active until the message has shown
// for 5 seconds.
TEST_P(ObjectiveEndTest, EndsAfterTheFiveSecondMessage) {
  const ObjectiveEndCase& c = GetParam();
  TestSim t;
  t.s().ObjectiveNumber = 3;
  t.s().CarriedScore = 100;
  bool pinned = false;
  PinBeforeLastModel(t, [&](PlantState& s) {
    if (pinned) return;
    pinned = true;
    s.ScramActive = c.scram;
    s.TurbineTripped = c.turbineTripped;
    s.OutOfPhaseSynch = c.outOfPhase;
    s.RodWithdrawalBlock = 0;
    s.InsertPastLimit = 0;
    s.WithdrawPastLimit = 0;
  });
  t.Start(3);
  t.RunFor(0);  // the first tick, up to the message
  EXPECT_TRUE(t.view(c.message).visible);
  EXPECT_FALSE(t.view("frmScore").visible);
  EXPECT_EQ(t.sim.activeRuns, 1);
  const double score = t.s().Score;
  EXPECT_EQ(t.s().CarriedScore.Value(), score);
  // Another part's penalty taken while the message shows.
  t.sim.scheduler.Post([&] { t.s().Score = t.s().Score - 10; });
  // At 4.9 s the message is still shown; after another 0.2 s it is gone, the score screen is up
  // and the run has ended.
  t.RunFor(4.9);
  EXPECT_TRUE(t.view(c.message).visible);
  EXPECT_EQ(t.sim.activeRuns, 1);
  t.RunFor(0.2);
  EXPECT_FALSE(t.view(c.message).visible);
  EXPECT_TRUE(t.view("frmScore").visible);
  EXPECT_TRUE(t.view("frmBlank").visible);
  EXPECT_FALSE(t.view("frmPanel").visible);
  EXPECT_EQ(t.sim.activeRuns, 0);
  // A scram fixes the carried score when its message appears, while a trip or out-of-phase end
  // takes it at the close, including the -10.
  EXPECT_EQ(t.s().CarriedScore.Value(), c.penaltyDuringMessageCounts ? score - 10 : score);
  EXPECT_FALSE(Logged(t, "show frmPointsZeroMessage"));
}

// When all three conditions are set, the scram wins: its message is shown and the later penalty is
// not counted.
INSTANTIATE_TEST_SUITE_P(
    Driver, ObjectiveEndTest,
    ::testing::Values(ObjectiveEndCase{"Scram", 1, 0, 0, "frmScramMessageCert", false},
                      ObjectiveEndCase{"TurbineTrip", 0, 1, 0, "frmOutofPhaseMessageCert", true},
                      ObjectiveEndCase{"OutOfPhase", 0, 0, 1, "frmOutofPhaseMessageCert", true},
                      ObjectiveEndCase{"ScramBeforeTrip", 1, 1, 1, "frmScramMessageCert", false}),
    [](const ::testing::TestParamInfo<ObjectiveEndCase>& info) { return info.param.name; });

// With no points carried in, a scram still shows the scram message rather than the points-zero one
// and ends at the score screen with 0.
TEST(Driver, ScramWithNoPointsLeftShowsTheScramMessage) {
  TestSim t;
  t.s().ObjectiveNumber = 1;
  t.s().CarriedScore = 0;
  PinBeforeLastModel(t, [](PlantState& s) { s.ScramActive = 1; });
  t.Start(1);
  RunToEnd(t);
  EXPECT_TRUE(Logged(t, "show frmScramMessageCert"));
  EXPECT_FALSE(Logged(t, "show frmPointsZeroMessage"));
  EXPECT_TRUE(t.view("frmScore").visible);
  EXPECT_EQ(t.s().CarriedScore.Value(), 0);
}

// The single carried point goes in the first tick; the message stays hidden at 2.9 s and shows by
// 3.1 s, stays through 7.9 s and is gone by 8.1 s, and then the score screen follows with the
// stated end reason.
TEST(Driver, AllPointsLostWaitsThreeSecondsThenShowsTheMessageForFive) {
  TestSim t;
  t.s().ObjectiveNumber = 1;
  t.s().CarriedScore = 1;
  PinBeforeLastModel(t, [](PlantState& s) {
    s.ScramActive = 0;
    s.TurbineTripped = 0;
    s.OutOfPhaseSynch = 0;
    s.InsertPastLimit = 1;  // the last point goes
  });
  t.Start(1);
  t.RunFor(0);
  EXPECT_EQ(t.s().Score.Value(), 0);
  EXPECT_FALSE(t.view("frmPointsZeroMessage").visible);
  t.RunFor(2.9);
  EXPECT_FALSE(t.view("frmPointsZeroMessage").visible);
  t.RunFor(0.2);
  EXPECT_TRUE(t.view("frmPointsZeroMessage").visible);
  EXPECT_FALSE(t.view("frmScore").visible);
  t.RunFor(4.8);
  EXPECT_TRUE(t.view("frmPointsZeroMessage").visible);
  t.RunFor(0.2);
  EXPECT_FALSE(t.view("frmPointsZeroMessage").visible);
  EXPECT_TRUE(t.view("frmScore").visible);
  EXPECT_FALSE(t.view("frmPanel").visible);
  EXPECT_EQ(t.sim.activeRuns, 0);
  EXPECT_EQ(t.s().CarriedScore.Value(), 0);
  EXPECT_EQ(t.sim.endReason, "objective ended: all points lost");
}

// The trip and speed are set after Start and before the first tick; each tick then takes 37 off,
// so tick 1 gives 1763 and tick 48 gives 24, and from tick 49 the speed holds at 3, with the label
// showing the integer text.
TEST(Driver, TurbineCoastsDownToTurningGear) {
  TestSim t;
  std::vector<double> speeds;
  std::vector<std::string> shown;
  t.sim.tickCompleted.Add([&] {
    speeds.push_back(t.s().TurbineSpeed);
    shown.push_back(t.view("frmPanel.lblSpeedLoad").caption);
  });
  t.Start(3);
  t.s().TurbineTripped = 1;
  t.s().TurbineSpeed = 1800;
  t.RunTicks(52);
  ASSERT_EQ(speeds.size(), 52u);
  for (std::size_t k = 0; k < 48; ++k) {
    const double expected = 1800 - 37.0 * static_cast<double>(k + 1);
    EXPECT_EQ(speeds[k], expected) << "tick " << k + 1;
    EXPECT_EQ(shown[k], IntText(expected)) << "tick " << k + 1;
  }
  EXPECT_EQ(speeds[47], 24);
  for (std::size_t k = 48; k < 52; ++k) {
    EXPECT_EQ(speeds[k], 3) << "tick " << k + 1;
    EXPECT_EQ(shown[k], "3") << "tick " << k + 1;
  }
  EXPECT_EQ(shown[0], "1763");
  EXPECT_EQ(shown[1], "1726");
}

// Slot descriptions go into a copied data folder, so each TestSim below reads the prepared slots;
// with slots 1 and 2 used, the lowest free slot is 3.
TEST(Driver, FreeSnapshotSlotIsTheLowestEmptyOne) {
  ScratchDir dir;
  const auto data = CopyDataFolder(dir);
  ASSERT_TRUE(WriteSlotDescription(data, 1, "FIRST  (1/2/2024)").ok);
  ASSERT_TRUE(WriteSlotDescription(data, 2, "SECOND  (1/2/2024)").ok);
  {
    TestSim t;
    t.sim.dataDir = data;
    t.Start(6);
    t.RunTicks(1);
    EXPECT_EQ(t.s().FreeICSlot, 3);
    EXPECT_EQ(t.view("frmCustomIC.lblCustomICName(1)").caption, "FIRST  (1/2/2024)");
  }
  // Once every slot from 3 to kSlotCount is used, FreeICSlot reads 0 for none.
  for (int slot = 3; slot <= kSlotCount; ++slot) ASSERT_TRUE(WriteSlotDescription(data, slot, "USED").ok);
  {
    TestSim t;
    t.sim.dataDir = data;
    t.Start(6);
    t.RunTicks(1);
    EXPECT_EQ(t.s().FreeICSlot, 0);
    // The labels, read once per program run, decide: a slot freed in the window counts at the next tick.
    t.view("frmCustomIC.lblCustomICName(7)").caption = "EMPTY";
    t.RunTicks(1);
    EXPECT_EQ(t.s().FreeICSlot, 7);
  }
}

struct PositionCase {
  int notch;
  const char* shown;
};

// Called directly with no Start; single-digit notches are padded to two digits, and each case uses
// a fresh sim so one cannot affect the next.
TEST(Driver, ShowSelectedRodPositionUsesTwoDigits) {
  for (const PositionCase& c :
       {PositionCase{0, "00"}, PositionCase{8, "08"}, PositionCase{10, "10"}, PositionCase{48, "48"}}) {
    TestSim t;
    t.s().SelectedRod = 140;
    t.s().RodPosition[140] = c.notch;
    t.view("frmPanel.lblPosition").caption = "??";
    ShowSelectedRodPosition(t.sim);
    EXPECT_EQ(t.view("frmPanel.lblPosition").caption, c.shown) << "notch " << c.notch;
  }
  TestSim none;
  none.view("frmPanel.lblPosition").caption = "??";
  // With no rod selected the position label is blank.
  ShowSelectedRodPosition(none.sim);  // no rod selected yet: blank, no out-of-range read
  EXPECT_EQ(none.view("frmPanel.lblPosition").caption, "");
}

// TickCount is an Int16, so it stops at 32767 instead of wrapping, while the 64-bit ticksCompleted
// counts all 20 ticks and the run keeps going.
TEST(Driver, TickCountStopsAt32767AndTheRunGoesOn) {
  TestSim t;
  t.Start(6);
  t.s().TickCount = 32760;
  t.RunTicks(20);
  EXPECT_EQ(t.s().TickCount, 32767);
  EXPECT_EQ(t.sim.ticksCompleted, 20);
  EXPECT_EQ(t.sim.activeRuns, 1);
  EXPECT_TRUE(t.sim.scheduler.HasActivities());
}

// A posted handler starts a second run at IC 1 while the first waits between ticks; both count as
// active, but the outer run ends at its next tick without running a model, so only the inner run
// moves TickCount, which restarts from 0.
TEST(Driver, NestedRunEndsTheOuterRunAtItsNextTick) {
  TestSim t;
  int modelCalls = 0;
  t.sim.onModelCall = [&](const char*) { ++modelCalls; };
  t.Start(6);
  t.RunTicks(2);
  // A handler restarts at another IC while the run sleeps between ticks.
  const long long outerTicks = t.sim.ticksCompleted;
  t.sim.scheduler.Post([&] {
    t.s().ICNumber = 1;
    t.sim.scheduler.Spawn(StartInitialCondition(t.sim));
  });
  t.RunFor(0);
  EXPECT_EQ(t.sim.activeRuns, 2);
  EXPECT_EQ(t.s().ICName, "SOURCE RANGE");
  const long long before = t.sim.ticksCompleted;
  t.RunTicks(3);
  EXPECT_EQ(t.sim.ticksCompleted, before + 3);
  EXPECT_EQ(t.s().TickCount, t.sim.ticksCompleted - outerTicks);  // only the inner run ticks
  const int callsBeforeQuit = modelCalls;
  t.Click("cmdExitSim");
  RunToEnd(t);
  EXPECT_EQ(t.sim.activeRuns, 0);
  EXPECT_FALSE(t.sim.scheduler.HasActivities());
  // Quitting ends the inner run too, before either run calls another model, leaving no activity
  // and the reason "End".
  EXPECT_EQ(modelCalls, callsBeforeQuit);  // neither run executed another model
  EXPECT_EQ(t.sim.endReason, "End");
}

}  // namespace
}  // namespace oxa
