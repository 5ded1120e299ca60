// Recirculation: flow worth, flow steps, load following, runback and the minimum core-flow line.
#include <gtest/gtest.h>

#include "fixtures/case_names.h"
#include "fixtures/sim_fixture.h"
#include "physics/recirc.h"

namespace oxa {
namespace {

using oxa::testing::TestSim;

// One row of the flow-worth table, with core flow and APRM power as input and the expected worth
// as output; name only labels the generated test.
struct WorthCase {
  const char* name;
  double flow;
  double aprm;
  double worth;
};

class FlowWorthTable : public ::testing::TestWithParam<WorthCase> {};

// Worth is read from flow and APRM bands, and each band includes its lower bound. Flow 52 at APRM
// 45 falls in the upper band and gives 230, while flow 51 falls in the band below and gives 276.
// Flow under 35 or from 110, APRM under 20 or from 110, and a cell with no entry such as flow 50
// at APRM 65 all give 0. EXPECT_EQ compares exactly because every worth is a table value.
TEST_P(FlowWorthTable, BandsIncludeTheirLowerBound) {
  const WorthCase& c = GetParam();
  EXPECT_EQ(FlowWorth(c.flow, c.aprm), c.worth);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, FlowWorthTable, ::testing::Values(
    WorthCase{"Rated",               99,  100,  330},
    WorthCase{"Flow52Aprm45",        52,  45,   230},
    WorthCase{"Flow51Aprm45",        51,  45,   276},
    WorthCase{"LowestCell",          35,  20,   180},
    WorthCase{"BelowFlowBands",      34,  45,   0},
    WorthCase{"FlowFrom110",         110, 100,  0},
    WorthCase{"AprmBelow20",         60,  19.9, 0},
    WorthCase{"AprmFrom110",         100, 110,  0},
    WorthCase{"EmptyCell",           50,  65,   0},
    WorthCase{"Flow60Aprm60",        60,  60,   301},
    WorthCase{"Flow89Aprm32",        89,  32,   146}),
    oxa::testing::CaseName());
// clang-format on

TEST(IncreaseCoreFlow, StepWorthAndSpeed) {
  // One step from 51 to 52. The worth is looked up at the new flow, so it is the 230 of the 52
  // band, not the 276 of 51. The reactivity step is worth × 1e-6 × 0.103, and the pump speed
  // follows as 0.88 × flow.
  TestSim t;
  PlantState& s = t.s();
  s.CoreFlow = 51;
  s.APRMPower = 45;
  s.PendingCommand = "CoreFlowInc";
  IncreaseCoreFlow(t.sim);
  EXPECT_EQ(s.CoreFlow, 52.0);
  // The flow stays a whole number after the step.
  EXPECT_TRUE(s.CoreFlow.IsWhole());
  EXPECT_DOUBLE_EQ(s.FlowReactivityStep, 230 * 1e-6 * 0.103);
  EXPECT_DOUBLE_EQ(s.RecircPumpSpeed, 0.88 * 52);
  EXPECT_EQ(t.view("frmPanel.lblCoreFlow").caption, "52");
  // 0.88 × 52 = 45.76 shows as 45, so the caption drops the fraction rather than rounding it.
  EXPECT_EQ(t.view("frmPanel.lblRecircSpeed").caption, "45");
  EXPECT_TRUE(t.sim.view.Undeclared().empty());
  // A step that is carried out clears the pending command.
  EXPECT_EQ(s.PendingCommand, "");
}

// Below 40 the speed is not recomputed. 0.88 × 31 = 27.28 would fall under the 35 minimum, so the
// speed stays at 35 while the flow still rises.
TEST(IncreaseCoreFlow, BelowFortyPercentTheSpeedStaysAtMinimum) {
  TestSim t;
  t.s().CoreFlow = 30;
  t.s().RecircPumpSpeed = 35;
  IncreaseCoreFlow(t.sim);
  EXPECT_EQ(t.s().CoreFlow, 31.0);
  EXPECT_EQ(t.s().RecircPumpSpeed, 35.0);
  EXPECT_EQ(t.view("frmPanel.lblRecircSpeed").caption, "35");
}

// At APRM 100 the new flow 99 has worth 330, giving a step of −330 × 1e-6 × 0.103 = −3.399e-5. The
// speed 0.88 × 99 = 87.12 shows as 87.
TEST(DecreaseCoreFlow, RatedStep) {
  TestSim t;
  PlantState& s = t.s();
  s.CoreFlow = 100;
  s.RecircPumpSpeed = 88;
  s.APRMPower = 100;
  s.PendingCommand = "CoreFlowDec";
  DecreaseCoreFlow(t.sim);
  EXPECT_EQ(s.CoreFlow, 99.0);
  EXPECT_NEAR(s.FlowReactivityStep, -3.399e-5, 1e-18);
  EXPECT_DOUBLE_EQ(s.RecircPumpSpeed, 87.12);
  EXPECT_EQ(t.view("frmPanel.lblRecircSpeed").caption, "87");
  EXPECT_EQ(t.view("frmPanel.lblCoreFlow").caption, "99");
  EXPECT_EQ(s.PendingCommand, "");
}

// Under 20 percent APRM the worth is 0. Flow and speed still move in both directions, but no
// reactivity step is produced.
TEST(FlowSteps, NoWorthBelowTwentyPercentAPRM) {
  TestSim t;
  PlantState& s = t.s();
  s.CoreFlow = 60;
  s.RecircPumpSpeed = 0.88 * 60;
  s.APRMPower = 15;
  IncreaseCoreFlow(t.sim);
  EXPECT_EQ(s.CoreFlow, 61.0);
  EXPECT_EQ(s.FlowReactivityStep, 0.0);
  DecreaseCoreFlow(t.sim);
  EXPECT_EQ(s.CoreFlow, 60.0);
  EXPECT_DOUBLE_EQ(s.RecircPumpSpeed, 0.88 * 60);
  EXPECT_EQ(s.FlowReactivityStep, 0.0);
}

// At flow 39 with the speed already at its 35 minimum, a decrease is refused: flow, step and
// caption are untouched and the command stays pending.
TEST(DecreaseCoreFlow, AtMinimumSpeedNothingHappensAndTheCommandStays) {
  TestSim t;
  PlantState& s = t.s();
  s.CoreFlow = 39;
  s.RecircPumpSpeed = 35;
  s.APRMPower = 45;
  s.PendingCommand = "CoreFlowDec";
  t.view("frmPanel.lblCoreFlow").caption = "39";
  DecreaseCoreFlow(t.sim);
  EXPECT_EQ(s.CoreFlow, 39.0);
  EXPECT_EQ(s.FlowReactivityStep, 0.0);
  EXPECT_EQ(s.PendingCommand, "CoreFlowDec");
  EXPECT_EQ(t.view("frmPanel.lblCoreFlow").caption, "39");
}

// From 40 the step is allowed. 0.88 × 39 = 34.32 is below the minimum, so the speed is held at 35.
TEST(DecreaseCoreFlow, FromFortyReachesMinimumSpeed) {
  TestSim t;
  t.s().CoreFlow = 40;
  t.s().RecircPumpSpeed = 35.2;
  DecreaseCoreFlow(t.sim);
  EXPECT_EQ(t.s().CoreFlow, 39.0);
  EXPECT_EQ(t.s().RecircPumpSpeed, 35.0);
}

// Flow 60 to 59 at APRM 45 has worth 230. An active runback multiplies the step by 1.2, a rod
// withdrawal block by 0.6, and both together by 0.72.
TEST(DecreaseCoreFlow, RunbackAndWithdrawalBlockScaleTheStep) {
  struct Case {
    int runback;
    int block;
    double scale;
  };
  for (const Case& c : {Case{0, 0, 1.0}, Case{1, 0, 1.2}, Case{0, 1, 0.6}, Case{1, 1, 1.2 * 0.6}}) {
    TestSim t;
    PlantState& s = t.s();
    s.CoreFlow = 60;
    s.RecircPumpSpeed = 52.8;
    s.APRMPower = 45;
    s.RecircRunback = c.runback;
    s.RodWithdrawalBlock = c.block;
    DecreaseCoreFlow(t.sim);
    EXPECT_NEAR(s.FlowReactivityStep, -230 * 1e-6 * 0.103 * c.scale, 1e-18) << c.runback << c.block;
  }
}

// ---- Runback ----

// Runs the runback check and the command it posts, as consecutive ticks do, until nothing is posted.
std::vector<double> RunBack(TestSim& t) {
  std::vector<double> steps;
  // Capped at 100 ticks so a runback that never ends shows up as a wrong step count instead of an
  // endless loop.
  for (int tick = 0; tick < 100; ++tick) {
    RecircRunbackCheck(t.sim);
    if (t.s().PendingCommand != "CoreFlowDec") break;
    // Cleared before each step so a tick whose decrease changes nothing records 0, not the
    // previous tick's step.
    t.s().FlowReactivityStep = 0;
    DecreaseCoreFlow(t.sim);
    steps.push_back(t.s().FlowReactivityStep);
  }
  return steps;
}

// Level 185 with one feed pump starts a runback that lowers flow by 1 per tick from 60 to 50, ten
// steps in all, after which the check clears the flag. With or without a withdrawal block, the
// first step lands in the 52–60 band (230) and the last in the 35–52 band (276), each scaled by
// the runback factor.
TEST(RecircRunbackCheck, LowLevelWithOnePumpRunsFlowBackTo50) {
  for (int block = 0; block < 2; ++block) {
    TestSim t;
    PlantState& s = t.s();
    s.RPVLevel = 185;
    s.FeedPumpsRunning = 1;
    s.CoreFlow = 60;
    s.RecircPumpSpeed = 52.8;
    s.APRMPower = 45;
    s.RodWithdrawalBlock = block;
    const std::vector<double> steps = RunBack(t);
    ASSERT_EQ(steps.size(), 10u) << "block " << block;
    EXPECT_EQ(s.CoreFlow, 50.0);
    EXPECT_EQ(s.RecircRunback, 0);
    const double scale = block == 1 ? 1.2 * 0.6 : 1.2;
    EXPECT_NEAR(steps.front(), -230 * 1e-6 * 0.103 * scale, 1e-18);  // to 59: 52-60 band
    EXPECT_NEAR(steps.back(), -276 * 1e-6 * 0.103 * scale, 1e-18);   // to 50: 35-52 band
  }
}

TEST(RecircRunbackCheck, NoRunbackWithNormalLevelOrTwoPumps) {
  struct Case {
    double level;
    int pumps;
    double flow;
  };
  // Level 191, two pumps, or flow already at 50 each stop the runback on their own, and the check
  // also clears a flag that was left set.
  for (const Case& c : {Case{191, 1, 60}, Case{185, 2, 60}, Case{185, 1, 50.0}}) {
    TestSim t;
    t.s().RPVLevel = c.level;
    t.s().FeedPumpsRunning = c.pumps;
    t.s().CoreFlow = c.flow;
    t.s().RecircRunback = 1;
    RecircRunbackCheck(t.sim);
    EXPECT_EQ(t.s().RecircRunback, 0);
    EXPECT_EQ(t.s().PendingCommand, "");
  }
}

// The level limit is inclusive, zero running pumps count as fewer than two, and flow 51 is still
// above the 50 target.
TEST(RecircRunbackCheck, LevelAt190StillRunsBack) {
  TestSim t;
  t.s().RPVLevel = 190;
  t.s().FeedPumpsRunning = 0;
  t.s().CoreFlow = 51;
  RecircRunbackCheck(t.sim);
  EXPECT_EQ(t.s().RecircRunback, 1);
  EXPECT_EQ(t.s().PendingCommand, "CoreFlowDec");
}

// ---- Load following ----

struct FollowCase {
  const char* name;
  double power;
  double loadSet;
  double flow;
  double level;
  int pumps;
  const char* posted;
  int followAfter;
  bool interlockLine;
};

class LoadFollowTable : public ::testing::TestWithParam<FollowCase> {};

// Power 0.5 under the load set posts nothing, power further below posts an increase, and power
// above posts a decrease. Level 190 with one pump still posts the increase but ends load
// following. Flow 49 or power 19 ends it with nothing posted, and only the low-power case adds the
// interlock alarm line.
TEST_P(LoadFollowTable, PostsAStepOrEnds) {
  const FollowCase& c = GetParam();
  TestSim t;
  PlantState& s = t.s();
  s.RecircLoadFollow = 1;
  s.ReactorPower = c.power;
  s.LoadSet = c.loadSet;
  s.CoreFlow = c.flow;
  s.RPVLevel = c.level;
  s.FeedPumpsRunning = c.pumps;
  RecircLoadFollowControl(t.sim);
  EXPECT_EQ(s.PendingCommand, c.posted);
  EXPECT_EQ(s.RecircLoadFollow, c.followAfter);
  const auto& alarms = t.view("frmPanel.lstAlarmDisplay").items;
  if (c.interlockLine) {
    ASSERT_EQ(alarms.size(), 1u);
    // Only the start of the alarm line is compared; the rest of its text is not checked here.
    EXPECT_TRUE(alarms[0].starts_with("RECIRC MODE LOW POWER INTERLOCK   ")) << alarms[0];
  } else {
    EXPECT_TRUE(alarms.empty());
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, LoadFollowTable, ::testing::Values(
    //         name                 P     LS    flow level pumps posted         follow line
    FollowCase{"AtTheLoadSet",      60,   60.5, 70,  195,  2,    "",            1,     false},
    FollowCase{"BelowLoadSet",      60,   70,   70,  195,  2,    "CoreFlowInc", 1,     false},
    FollowCase{"AboveLoadSet",      70,   60,   70,  195,  2,    "CoreFlowDec", 1,     false},
    FollowCase{"LowLevelOnePump",   60,   70,   70,  190,  1,    "CoreFlowInc", 0,     false},
    FollowCase{"LowFlowEnds",       60,   70,   49,  195,  2,    "",            0,     false},
    FollowCase{"LowPowerEnds",      19,   70,   70,  195,  2,    "",            0,     true}),
    oxa::testing::CaseName());
// clang-format on

TEST(RecircLoadFollowControl, InactiveDoesNothing) {
  // RecircLoadFollow is left unset, so even power 10, which would trip the interlock while
  // following, posts nothing and raises no alarm.
  TestSim t;
  t.s().ReactorPower = 10;
  t.s().LoadSet = 70;
  RecircLoadFollowControl(t.sim);
  EXPECT_EQ(t.s().PendingCommand, "");
  EXPECT_TRUE(t.view("frmPanel.lstAlarmDisplay").items.empty());
}

// ---- Minimum core-flow line ----

struct MinimumFlowCase {
  const char* name;
  double power;
  double flow;
  double expected;
};

class MinimumFlow : public ::testing::TestWithParam<MinimumFlowCase> {};

// Below 20 percent power the flow is raised to the minimum line: 37 at power 10 and 26 at
// near-zero power. Flow already above the line (38), and any power of 20 or more, leave it
// unchanged.
TEST_P(MinimumFlow, RaisesFlowToTheLine) {
  const MinimumFlowCase& c = GetParam();
  TestSim t;
  t.s().ReactorPower = c.power;
  t.s().CoreFlow = c.flow;
  t.s().RecircPumpSpeed = 35;
  MinimumCoreFlowLine(t.sim);
  EXPECT_EQ(t.s().CoreFlow, c.expected);
  EXPECT_EQ(t.s().RecircPumpSpeed, 35.0);  // the speed is not changed
}

INSTANTIATE_TEST_SUITE_P(
    Table, MinimumFlow,
    ::testing::Values(MinimumFlowCase{"P10Flow25", 10, 25, 37}, MinimumFlowCase{"P10Flow30", 10, 30, 37},
                      MinimumFlowCase{"P10Flow38", 10, 38, 38}, MinimumFlowCase{"ZeroPower", 2.12e-8, 25, 26},
                      MinimumFlowCase{"P25Untouched", 25, 30, 30},
                      MinimumFlowCase{"P20Untouched", 20, 30, 30}),
    [](const ::testing::TestParamInfo<MinimumFlowCase>& info) { return info.param.name; });

}  // namespace
}  // namespace oxa
