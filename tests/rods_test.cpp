// Rod motion: notch worth, worth divisor, temperature and group factors, blocks and limits, the timed
// move with its half-way display, the command word after a move, and rod withdrawal from IC 1.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/headless.h"
#include "core/core_map.h"
#include "core/format.h"
#include "fixtures/sim_fixture.h"
#include "physics/rods.h"

namespace oxa {
namespace {

using oxa::testing::TestSim;

// ---- Notch worth, divisor and temperature factor ----

struct WorthCase {
  int notch;
  double units;  // W x D x 1e5
};

// Each case checks NotchWorth's second argument as a divisor of the tabled worth, using 1.0 and
// the hot-standby 2.4552.
class NotchWorthTable : public ::testing::TestWithParam<WorthCase> {};

TEST_P(NotchWorthTable, MatchesTheWorthCurve) {
  const WorthCase c = GetParam();
  // Exact decimal products; the tolerance only absorbs binary rounding.
  EXPECT_NEAR(NotchWorth(c.notch, 1.0), c.units * 1e-5, 1e-15);
  EXPECT_NEAR(NotchWorth(c.notch, 2.4552), c.units * 1e-5 / 2.4552, 1e-15);
}

// The table climbs by 6 units every two notches to 48 at notch 16, halves at 18, then falls off
// more slowly out to 2 at notch 48.
INSTANTIATE_TEST_SUITE_P(EvenNotches, NotchWorthTable,
                         ::testing::Values(WorthCase{0, 0}, WorthCase{2, 6}, WorthCase{4, 12},
                                           WorthCase{6, 18}, WorthCase{8, 24}, WorthCase{10, 30},
                                           WorthCase{12, 36}, WorthCase{14, 42}, WorthCase{16, 48},
                                           WorthCase{18, 24}, WorthCase{20, 18}, WorthCase{22, 12},
                                           WorthCase{24, 6}, WorthCase{26, 3.8326}, WorthCase{28, 3.666},
                                           WorthCase{36, 2.9996}, WorthCase{48, 2}),
                         [](const ::testing::TestParamInfo<WorthCase>& info) {
                           // Names the cases after their notch, for example Notch16.
                           return "Notch" + std::to_string(info.param.notch);
                         });

struct DivisorCase {
  const char* name;
  // The plant conditions RodWorthDivisorFor is called with.
  double temperatureF, pressurePsig, powerPercent;
  double divisor;
};

TEST(RodWorthDivisor, SumsTheTermsThatApply) {
  // At 1000 psig and 550 deg F, 10 percent gives 5 and 5 percent gives 2.5 + 1.108 = 3.608; the 20
  // percent low-pressure case is the hot-standby 2.4552 plus 5.
  const DivisorCase cases[] = {
      {"hot standby below rated pressure", 528, 842, 1, 2.4552},
      {"cold start-up", 100, 0, 2e-6, 1.0},
      {"vessel floor temperature", 84, 0, 0, 0.9456},
      {"rated pressure at 5 percent", 550, 1000, 5, 2.5 + 0.277 * 4},
      {"rated pressure at 10 percent", 550, 1000, 10, 5},
      {"low pressure at 20 percent", 528, 842, 20, 2.4552 + 5},
      {"exactly 920 psig counts as low", 200, 920, 1, 1.34},
  };
  for (const DivisorCase& c : cases) {
    EXPECT_NEAR(RodWorthDivisorFor(c.temperatureF, c.pressurePsig, c.powerPercent), c.divisor, 1e-12)
        << c.name;
  }
}

TEST(RodTemperatureFactor, StepsAt170And500) {
  const struct {
    double temperatureF;
    double factor;
  } cases[] = {{528, 0.4}, {500.5, 0.4}, {500, 0.27}, {171, 0.27}, {170, 0.15}, {100, 0.15}, {80, 0.15}};
  for (const auto& c : cases) EXPECT_EQ(RodTemperatureFactor(c.temperatureF), c.factor) << c.temperatureF;
}

// ---- One move, outside the tick ----

// A plant at cold start-up (100 deg F, 0 psig, 2e-6 percent) with the IC 1 rod pattern: group 4, rod 131
// selected at notch 10, limits 8..16.
class RodMove : public ::testing::Test {
 protected:
  // Cold start-up makes the divisor 1.0 and the temperature factor 0.15, so a step is simply worth
  // x 0.15.
  void SetUp() override {
    PlantState& s = t.s();
    InitRodIDs(t.sim);
    s.RodGroup = 4;
    BuildRodPattern(s);
    s.RodWithdrawLimit = 16;
    s.RodInsertLimit = 8;
    s.SelectedRod = 131;
    s.RodPosition[131] = 10;
    s.RPVTemperature = 100;
    s.RPVPressure = 0;
    s.ReactorPower = 2e-6;
  }

  // Starts a move as the tick's command step would and lets it finish.
  void Withdraw() {
    // Five seconds outlasts both the 1.8 s withdrawal and the 2 s insertion.
    t.sim.scheduler.Spawn(WithdrawSelectedRod(t.sim));
    t.RunFor(5);
  }
  void Insert() {
    t.sim.scheduler.Spawn(InsertSelectedRod(t.sim));
    t.RunFor(5);
  }
  // Reads whatever rod is selected now, not necessarily the rod that last moved.
  int Position() { return t.s().RodPosition[t.s().SelectedRod]; }

  TestSim t;
};

TEST_F(RodMove, ColdStartupNotchOfGroup3AddsTheExampleWorth) {
  // Group 3 adds no group factor, so 10 to 12 adds notch 12's 36 units x 0.15.
  t.s().RodGroup = 3;
  Withdraw();
  EXPECT_EQ(Position(), 12);
  EXPECT_EQ(t.s().MovedRodPosition, 12);
  EXPECT_DOUBLE_EQ(t.s().RodWorthDivisor, 1.0);
  // 36e-5 x 0.15 (cold core).
  EXPECT_NEAR(t.s().RodReactivityStep, 5.4e-5, 1e-18);
}

TEST_F(RodMove, HotStandbyWorthUsesTheDivisorAndFactor) {
  t.s().RPVTemperature = 528;
  t.s().RPVPressure = 842;
  t.s().ReactorPower = 1;
  Withdraw();
  EXPECT_NEAR(t.s().RodWorthDivisor, 2.4552, 1e-12);
  // 36e-5 x 0.4 / 2.4552 comes to about 5.865e-5.
  EXPECT_NEAR(t.s().RodReactivityStep, 36e-5 / 2.4552 * 0.4, 1e-18);
}

struct GroupFactorCase {
  const char* name;
  int group;
  int rod;
  bool withdraw;
  double expected;  // RodReactivityStep from notch 10 at 100 deg F
};

// The expected values show the worth is taken at the notch the rod ends on: 36 units at 12 on the
// way out, a negative 24 at 8 on the way in.
TEST_F(RodMove, GroupFactorsAndRodsWithoutWorth) {
  const GroupFactorCase cases[] = {
      {"group 4 withdrawal", 4, 131, true, 36e-5 * 0.15},
      {"group 5 withdrawal x 0.6", 5, 131, true, 36e-5 * 0.6 * 0.15},
      {"group 6 withdrawal x 0.9", 6, 181, true, 36e-5 * 0.9 * 0.15},
      {"group 5 insertion has no factor", 5, 131, false, -24e-5 * 0.15},
      {"group 2 rod 91 withdrawal", 2, 91, true, 36e-5 * 0.15},
      {"group 2 rod 123 insertion x 0.4", 2, 123, false, -24e-5 * 0.4 * 0.15},
      {"group 2 other rod", 2, 8, true, 0.0},
      {"group 1 rod out", 1, 10, true, 0.0},
      {"group 1 rod in", 1, 10, false, 0.0},
  };
  for (const GroupFactorCase& c : cases) {
    PlantState& s = t.s();
    s.RodGroup = c.group;
    s.SelectedRod = c.rod;
    s.RodPosition[c.rod] = 10;
    // An insert limit of 0 keeps the insertion from 10 to 8 unhindered.
    s.RodInsertLimit = 0;
    // A seed of 99 proves that even the zero-worth cases overwrite the step.
    s.RodReactivityStep = 99;
    if (c.withdraw) {
      Withdraw();
    } else {
      Insert();
    }
    EXPECT_EQ(Position(), c.withdraw ? 12 : 8) << c.name;
    EXPECT_NEAR(s.RodReactivityStep, c.expected, 1e-18) << c.name;
  }
}

TEST_F(RodMove, BlockedWithdrawalMovesNothingAndDropsEvenContinuousOut) {
  const struct {
    const char* name;
    int notch;
    int block;
  } cases[] = {{"fully withdrawn", 48, 0}, {"withdrawal block", 10, 1}};
  for (const auto& c : cases) {
    t.s().RodPosition[131] = c.notch;
    t.s().RodWithdrawalBlock = c.block;
    t.s().PendingCommand = "ContinuousOut";
    // The placeholder caption shows whether the refusal touched the position label.
    SetCaption(t.sim, "frmPanel.lblPosition", "xx");
    t.sim.scheduler.Spawn(WithdrawSelectedRod(t.sim));
    // Nothing waits: the refusal is immediate.
    EXPECT_FALSE(t.sim.scheduler.HasActivities()) << c.name;
    EXPECT_EQ(Position(), c.notch) << c.name;
    EXPECT_EQ(t.s().PendingCommand, "") << c.name;
    EXPECT_EQ(t.view("frmPanel.lblPosition").caption, "xx") << c.name;
  }
}

TEST_F(RodMove, InsertionStopsOneNotchPastTheInsertLimit) {
  // Starting at the insert limit, one insertion goes to 06 and sets InsertPastLimit; the next is
  // refused and clears even ContinuousIn.
  t.s().RodPosition[131] = 8;
  t.s().RodWithdrawalBlock = 1;  // does not stop insertion
  Insert();
  EXPECT_EQ(Position(), 6);
  EXPECT_EQ(t.s().InsertPastLimit, 1);
  EXPECT_EQ(t.s().WithdrawPastLimit, 0);

  t.s().PendingCommand = "ContinuousIn";
  Insert();
  EXPECT_EQ(Position(), 6);
  EXPECT_EQ(t.s().PendingCommand, "");
}

TEST_F(RodMove, FullyInsertedRodDoesNotMove) {
  // A rod at 00 is refused like a blocked withdrawal: no move, and the pending command is cleared.
  t.s().RodInsertLimit = 0;
  t.s().RodPosition[131] = 0;
  t.s().PendingCommand = "RodIn";
  Insert();
  EXPECT_EQ(Position(), 0);
  EXPECT_EQ(t.s().PendingCommand, "");
}

TEST_F(RodMove, WithdrawPastLimitFlagFollowsTheLastMove) {
  // The flag is set when a move ends above the withdraw limit and cleared by a move that ends at
  // or under it.
  t.s().RodPosition[131] = 14;
  Withdraw();  // ends at the limit
  EXPECT_EQ(t.s().WithdrawPastLimit, 0);
  Withdraw();  // 18 > 16
  EXPECT_EQ(t.s().WithdrawPastLimit, 1);
  // Selecting another rod does not touch the flag; only a move does.
  t.s().SelectedRod = 159;
  EXPECT_EQ(t.s().WithdrawPastLimit, 1);
  t.s().SelectedRod = 131;
  Insert();  // back to 16
  EXPECT_EQ(Position(), 16);
  EXPECT_EQ(t.s().WithdrawPastLimit, 0);
}

TEST_F(RodMove, WithdrawalShowsTheHalfWayNotchAndTakes1point8Seconds) {
  // Timeline: blank label at the start, half-way "11" at 0.5 s with the rod already at 11, blank
  // at 1.0 s, "12" at 1.5 s, done at 1.8 s.
  t.sim.scheduler.Spawn(WithdrawSelectedRod(t.sim));
  const Control& label = t.view("frmPanel.lblPosition");
  EXPECT_EQ(label.caption, "");
  t.RunFor(0.5);
  EXPECT_EQ(label.caption, "11");
  EXPECT_EQ(Position(), 11);
  t.RunFor(0.5);
  EXPECT_EQ(label.caption, "");
  t.RunFor(0.5);
  EXPECT_EQ(label.caption, "12");
  t.RunFor(0.29);
  EXPECT_TRUE(t.sim.scheduler.HasActivities());
  t.RunFor(0.01);
  EXPECT_FALSE(t.sim.scheduler.HasActivities());
  EXPECT_EQ(t.s().MovedRodPosition, 12);
}

TEST_F(RodMove, InsertionShowsTheHalfWayNotchAndTakes2Seconds) {
  // Insertion runs 0.2 s longer than withdrawal: "11" at 0.5 s, "10" at 1.5 s, done at 2.0 s.
  t.s().RodPosition[131] = 12;
  t.sim.scheduler.Spawn(InsertSelectedRod(t.sim));
  const Control& label = t.view("frmPanel.lblPosition");
  t.RunFor(0.5);
  EXPECT_EQ(label.caption, "11");
  t.RunFor(1.0);
  EXPECT_EQ(label.caption, "10");
  t.RunFor(0.49);
  EXPECT_TRUE(t.sim.scheduler.HasActivities());
  t.RunFor(0.01);
  EXPECT_FALSE(t.sim.scheduler.HasActivities());
}

TEST_F(RodMove, CommandPostedDuringTheMove) {
  const struct {
    const char* name;
    bool withdraw;
    const char* posted;
    const char* remaining;
  } cases[] = {
      {"continuous out survives a withdrawal", true, "ContinuousOut", "ContinuousOut"},
      {"the release's RodOut ends the motion", true, "RodOut", ""},
      {"continuous in does not survive a withdrawal", true, "ContinuousIn", ""},
      {"a flow step posted meanwhile is lost", true, "CoreFlowInc", ""},
      {"QUIT still ends the run", true, "End", "End"},
      {"continuous in survives an insertion", false, "ContinuousIn", "ContinuousIn"},
      {"the release's RodIn ends the motion", false, "RodIn", ""},
      {"QUIT during an insertion", false, "End", "End"},
  };
  for (const auto& c : cases) {
    // Each case spawns one move from 12, replaces the pending command a second in, and checks what
    // is left afterwards; with nothing else running, even a surviving command moves the rod only
    // one notch pair.
    t.s().RodPosition[131] = 12;
    t.s().PendingCommand = c.withdraw ? "ContinuousOut" : "ContinuousIn";
    t.sim.scheduler.Spawn(c.withdraw ? WithdrawSelectedRod(t.sim) : InsertSelectedRod(t.sim));
    t.RunFor(1.0);
    t.s().PendingCommand = c.posted;
    t.RunFor(5);
    EXPECT_EQ(t.s().PendingCommand, c.remaining) << c.name;
    EXPECT_EQ(Position(), c.withdraw ? 14 : 10) << c.name;
  }
}

// The move keeps the rod it started with; rod 159 gains nothing from being selected part-way
// through.
TEST_F(RodMove, RodSelectedDuringTheMoveDoesNotInheritIt) {
  t.s().RodPosition[159] = 8;
  t.sim.scheduler.Spawn(WithdrawSelectedRod(t.sim));
  t.RunFor(0.6);
  t.s().SelectedRod = 159;  // a selection finishing inside the move
  t.RunFor(5);
  EXPECT_EQ(t.s().RodPosition[131], 12);
  EXPECT_EQ(t.s().RodPosition[159], 8);
}

TEST_F(RodMove, RodRestoredAtAnOddNotchStopsAtTheEnds) {
  t.s().RodWithdrawLimit = 48;
  // From the odd notch 47 the rod stops at 48 rather than 49, and from 1 it stops at 0.
  t.s().RodPosition[131] = 47;
  Withdraw();
  EXPECT_EQ(Position(), 48);
  t.s().RodInsertLimit = 0;
  t.s().RodPosition[131] = 1;
  Insert();
  EXPECT_EQ(Position(), 0);
}

// ---- Through the driver and the panel, from IC 1 ----

TEST(RodMotionInTheRun, RodOutMovesOneNotchInOneTickContinuousOutEveryTick) {
  TestSim t;
  t.Start(1);
  const int rod = t.s().SelectedRod;
  ASSERT_EQ(t.s().RodPosition[rod], 10);
  t.s().PendingCommand = "RodOut";
  // RodOut moves one notch pair and is then cleared; ContinuousOut stays posted and moves a pair
  // every tick, so two ticks go from 12 to 16.
  t.RunTicks(3);
  EXPECT_EQ(t.s().RodPosition[rod], 12);
  EXPECT_EQ(t.s().PendingCommand, "");

  t.s().PendingCommand = "ContinuousOut";
  t.RunTicks(2);
  EXPECT_EQ(t.s().RodPosition[rod], 16);
  EXPECT_EQ(t.s().PendingCommand, "ContinuousOut");
}

TEST(RodMotionInTheRun, HoldingOutMovesANotchPerTickAndReleaseStopsAfterTheMove) {
  TestSim t;
  t.Start(1);
  const int rod = t.s().SelectedRod;
  t.Press("cmdRodOut");
  t.RunTicks(2);
  EXPECT_EQ(t.s().RodPosition[rod], 14);
  // Release inside the third tick's move: that move completes, nothing follows.
  t.RunFor(0.6);
  EXPECT_EQ(t.s().RodPosition[rod], 15);
  t.Release("cmdRodOut");
  // The release posts RodOut, which lets the current move finish and then ends the motion, so
  // later ticks add nothing.
  EXPECT_EQ(t.s().PendingCommand, "RodOut");
  t.RunTicks(4);
  EXPECT_EQ(t.s().RodPosition[rod], 16);
  EXPECT_EQ(t.s().PendingCommand, "");
  EXPECT_EQ(t.view("frmPanel.lblPosition").caption, "16");
}

// The scripted withdrawal of the selected rod at IC 1 (source range, 2e-6 percent power, SRM detector
// fully in): three notches give a positive period on the period meter and a rising SRM count rate.
TEST(RodMotionInTheRun, ScriptedWithdrawalFromIC1GivesAPositivePeriod) {
  RunOptions options;
  options.ic = 1;
  options.ticks = 5;
  ASSERT_TRUE(ParseScriptFile(OXA_SOURCE_DIR "/tests/scenarios/ic1_withdraw.txt", options.script).ok);
  // Each trace row has these two fields after its first comma-separated column.
  options.traceFields = {"SRMCountRate", "ReactorPeriod"};
  std::ostringstream trace;
  options.trace = &trace;
  HeadlessRunner runner(options);
  ASSERT_TRUE(runner.Run().ok);
  const PlantState& s = runner.sim().state;
  EXPECT_EQ(s.RodPosition[s.SelectedRod], 16);

  // Period positive and short enough for the meter; the meter shows it.
  EXPECT_GT(s.ReactorPeriod, 0.0);
  EXPECT_LT(s.ReactorPeriod, 1000.0);
  EXPECT_EQ(runner.sim().view["frmPanel.lblPeriod"].caption, FormatHashes(s.ReactorPeriod));
  // SRM: 1800 counts per second at 2e-6 percent with the detector in, rising every tick.
  std::istringstream rows(trace.str());
  std::string line;
  std::getline(rows, line);  // header
  // The count rate before the first tick: 9e8 x 2e-6 = 1800 counts per second.
  double previous = 9e8 * 2e-6;
  int ticks = 0;
  while (std::getline(rows, line)) {
    // Takes the first field after the leading column, which is SRMCountRate.
    const double srm = std::stod(line.substr(line.find(',') + 1));
    EXPECT_GT(srm, previous) << "tick " << ticks + 1;
    previous = srm;
    ++ticks;
  }
  // One trace row per tick, five in all.
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(runner.sim().view["frmPanel.lblSRM"].caption, FormatScientific(s.SRMCountRate));
}

}  // namespace
}  // namespace oxa
