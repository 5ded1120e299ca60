// Steam demand, generator load and bypass; feedwater control, injection, inventory, level and their
// indications.
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/case_names.h"
#include "fixtures/sim_fixture.h"
#include "physics/feedwater.h"

namespace oxa {
namespace {

using oxa::testing::TestSim;

// Pressure (psig) that gives the steam demand `demand` (percent) with the steam lines open.
double PressureForDemand(double demand) {
  return 920 + demand / 1.176;
}

// ---- UpdateSteamDemand ----

struct DemandCase {
  const char* name;
  double demand;
  int msivClosed;
  int breakerClosed;
  // In the rows with the breaker closed and the steam lines open, the expected load is 11.5 times
  // the smaller of demand and load set: a demand of 20 gives 230, and a load set of 25 gives
  // 287.5, expected as 288.
  double loadSet;
  int loadFollow;
  int generatorLoad;
  // Expected bypass demand: the demand left over after the load set (40 - 25 = 15), 4 less with
  // load following (11), and the whole demand with the breaker open (30.4 expected as 30).
  int bypassDemand;
};

// Each row sets the five inputs on a fresh simulator, runs UpdateSteamDemand once, and checks the
// pressure error, load and bypass.
class SteamDemandTable : public ::testing::TestWithParam<DemandCase> {};

TEST_P(SteamDemandTable, LoadAndBypass) {
  const DemandCase& c = GetParam();
  TestSim t;
  PlantState& s = t.s();
  s.RPVPressure = PressureForDemand(c.demand);
  s.MSIVClosed = c.msivClosed;
  s.GeneratorBreakerClosed = c.breakerClosed;
  s.LoadSet = c.loadSet;
  s.RecircLoadFollow = c.loadFollow;
  UpdateSteamDemand(t.sim);
  // With the steam lines open, the pressure error must give back the demand that the pressure was
  // derived from; with them closed it must be 0.
  EXPECT_NEAR(s.PressureError, c.msivClosed == 0 ? c.demand : 0.0, 1e-9);
  EXPECT_EQ(s.GeneratorLoad, c.generatorLoad);
  EXPECT_EQ(s.BypassDemand, c.bypassDemand);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, SteamDemandTable, ::testing::Values(
    //         name                      demand  MSIV brk LS   follow load  bypass
    DemandCase{"LoadSetLimitsHalfToEven", 40,    0,   1,  25,  0,     288,  15},
    DemandCase{"AllToTheGenerator",       20,    0,   1,  25,  0,     230,  0},
    DemandCase{"BreakerOpenAllToBypass",  30.4,  0,   0,  25,  0,     0,    30},
    DemandCase{"LoadFollowingTakesFour",  40,    0,   1,  25,  1,     288,  11},
    DemandCase{"MSIVsClosed",             40,    1,   1,  25,  0,     0,    0},
    DemandCase{"NegativeBypassIsZero",    -10,   0,   0,  25,  0,     0,    0}),
    oxa::testing::CaseName());
// clang-format on

TEST(UpdateSteamDemand, ObjectivePenaltyForBypassWhileLoaded) {
  struct Case {
    double loadSet;  // load = 11.5 x load set with a demand of 40
    double penalty;
  };
  for (const Case& c : {Case{25, 1}, Case{13.05, 0}}) {  // 288 MWe costs a point; 150 MWe does not
    TestSim t;
    PlantState& s = t.s();
    // Objective 4 and a score of 100 make any penalty show up both as a drop in Score and as a
    // matching beep count.
    s.ObjectiveNumber = 4;
    s.Score = 100;
    s.RPVPressure = PressureForDemand(40);
    s.GeneratorBreakerClosed = 1;
    s.LoadSet = c.loadSet;
    UpdateSteamDemand(t.sim);
    // This checks the premise: without open bypass the penalty check would say nothing.
    ASSERT_GT(s.BypassDemand, 0);
    EXPECT_EQ(s.Score, 100 - c.penalty) << c.loadSet;
    EXPECT_EQ(t.sim.beepCount, c.penalty) << c.loadSet;
  }
}

// ---- UpdateLevelAndFeedwater ----

// A plant at `power` percent with its steam lines open and no level error.
void SetAtPower(PlantState& s, double power, int feedPumps) {
  s.ReactorPower = power;
  s.RPVPressure = 920 + 0.85 * power;
  // This matches the pressure above: 920 + 0.85 x power is the pressure for a demand of 0.85 x
  // power x 1.176, which is 99.96 at 100 percent.
  s.PressureError = 0.85 * power * 1.176;
  s.FeedPumpsRunning = feedPumps;
  s.LevelSetpoint = 195;
  // The inventory is 2589 per inch times the set point of 195 inches, so the level error starts at
  // zero.
  s.RPVWaterMass = 2589 * 195;
  // Feed and steam are both 39 per percent of power, 3900 at full power, so the inventory
  // balances.
  s.FeedwaterFlow = 39 * power;
  s.SteamFlow = 39 * power;
  s.GeneratorBreakerClosed = 1;
}

struct LevelCase {
  const char* name;
  double mass;
  double level;
};

class LevelFromInventory : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelFromInventory, WholeInchesWithinTheWideRange) {
  const LevelCase& c = GetParam();
  TestSim t;
  PlantState& s = t.s();
  s.MSIVClosed = 1;
  s.RPVWaterMass = c.mass;
  // With the set point at mass/2589, nothing drives the level, so only the conversion from
  // inventory to inches is tested.
  s.LevelSetpoint = c.mass / 2589;  // no level error, so no feed flow
  UpdateLevelAndFeedwater(t.sim);
  EXPECT_NEAR(s.RPVWaterMass, c.mass, 1e-6);
  // 505000/2589 = 195.05 gives 195, and 465000/2589 = 179.6 gives 179, so the fraction is dropped.
  // 10000 and 600000 fall outside the range and show the limits 10 and 220.
  EXPECT_EQ(s.RPVLevel, c.level);
  EXPECT_EQ(t.view("frmPanel.lblRPVLevelWR").caption, std::to_string(static_cast<int>(c.level)));
}

INSTANTIATE_TEST_SUITE_P(Table, LevelFromInventory,
                         ::testing::Values(LevelCase{"Normal", 505000, 195}, LevelCase{"LowLimit", 10000, 10},
                                           LevelCase{"HighLimit", 600000, 220},
                                           LevelCase{"Floor", 465000, 179}),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

TEST(LevelBar, WaterShapeGrowsFrom160To220Inches) {
  TestSim t;
  PlantState& s = t.s();
  s.MSIVClosed = 1;
  const double frameHeight = t.view("frmPanel.fraRPVLevelNR").height;
  // The shape sizes are compared as fractions of the frame height, so a zero height would make
  // every comparison trivial.
  ASSERT_GT(frameHeight, 0);
  const Control& top = t.view("frmPanel.shaRPVLevelTop");
  const Control& bottom = t.view("frmPanel.shaRPVLevelBottom");
  auto stepAt = [&](double mass) {
    s.RPVWaterMass = mass;
    s.LevelSetpoint = mass / 2589;
    UpdateLevelAndFeedwater(t.sim);
  };

  stepAt(505000);  // 195 inches
  // At 195 inches the water fills (195 - 160)/(220 - 160) = 35/60 of the bar. The bar spans 0.854
  // of the frame height and starts 0.07 of it below the frame top.
  const double water = 35.0 / 60 * 0.854 * frameHeight;
  EXPECT_TRUE(top.visible);
  EXPECT_TRUE(bottom.visible);
  // The bottom shape is the water and ends at the foot of the bar; the top shape fills the rest of
  // the span from the head of the bar.
  EXPECT_NEAR(bottom.height, water, 1e-9);
  EXPECT_NEAR(bottom.top, 0.07 * frameHeight + 0.854 * frameHeight - water, 1e-9);
  EXPECT_NEAR(top.height, 0.854 * frameHeight - water, 1e-9);
  EXPECT_NEAR(top.top, 0.07 * frameHeight, 1e-9);

  // 410000/2589 = 158.4 is below 160, so no water shows and the top shape covers the whole span.
  stepAt(410000);  // 158 inches
  EXPECT_FALSE(bottom.visible);
  EXPECT_TRUE(top.visible);
  EXPECT_NEAR(top.height, 0.854 * frameHeight, 1e-9);

  // 600000 reaches the 220 limit, so the water covers the span and the top shape is hidden.
  stepAt(600000);  // 220 inches
  EXPECT_FALSE(top.visible);
  EXPECT_TRUE(bottom.visible);
  EXPECT_NEAR(bottom.top, 0.07 * frameHeight, 1e-9);
  EXPECT_NEAR(bottom.height, 0.854 * frameHeight, 1e-9);
  // Every control name that the update touched must be one the view declares.
  EXPECT_TRUE(t.sim.view.Undeclared().empty());
}

TEST(UpdateLevelAndFeedwater, FullPowerBalance) {
  TestSim t;
  PlantState& s = t.s();
  SetAtPower(s, 100, 2);
  UpdateLevelAndFeedwater(t.sim);
  // 3900 is 39 x 100, and 3900/278 = 14.03 shows as 14.0.
  EXPECT_DOUBLE_EQ(s.SteamFlow, 3900);
  EXPECT_EQ(t.view("frmPanel.lblSteamFlow").caption, "14.0");
  EXPECT_NEAR(s.FeedwaterFlow, 3900, 1e-9);
  EXPECT_NEAR(s.RPVWaterMass, 2589 * 195, 1e-6);
  EXPECT_EQ(t.view("frmPanel.lblFeedFlow").caption, "13.7");  // 14.03 - 0.3
}

TEST(UpdateLevelAndFeedwater, OnePumpLimitsTheFlow) {
  TestSim t;
  PlantState& s = t.s();
  SetAtPower(s, 60, 1);
  // Reaching the set point inventory of 504855 from 400000 would need more than one pump gives, so
  // the flow sits at the one-pump limit of 2330.
  s.RPVWaterMass = 400000;  // far below the set point
  UpdateLevelAndFeedwater(t.sim);
  EXPECT_EQ(s.FeedwaterFlow, 2330);
  EXPECT_DOUBLE_EQ(s.FeedwaterFlowIndicated, 2330.0 / 278);
  // 2330/278 = 8.38, and the caption shows 0.3 less, 8.08, which is 8.1 to one decimal.
  EXPECT_EQ(t.view("frmPanel.lblFeedFlow").caption, "8.1");
}

TEST(UpdateLevelAndFeedwater, NoPumpNoAccidentHasNoLimit) {
  TestSim t;
  PlantState& s = t.s();
  s.MSIVClosed = 0;
  s.ReactorPower = 2;
  s.LevelSetpoint = 195;
  s.RPVWaterMass = 400000;
  UpdateLevelAndFeedwater(t.sim);
  // With no pump and no accident the flow is the shortfall divided by 200, (504855 - 400000)/200 =
  // 524.275, with no pump cap.
  EXPECT_NEAR(s.FeedwaterFlow, (2589 * 195 - 400000) / 200.0, 1e-9);
}

TEST(UpdateLevelAndFeedwater, SteamLinesIsolated) {
  TestSim t;
  PlantState& s = t.s();
  SetAtPower(s, 100, 2);
  s.MSIVClosed = 1;
  s.PressureError = 0;
  UpdateLevelAndFeedwater(t.sim);
  EXPECT_EQ(s.SteamFlow, 0.0);
  EXPECT_EQ(s.FeedwaterFlow, 0.0);  // the controller restarts from 0 next tick
  EXPECT_EQ(t.view("frmPanel.lblSteamFlow").caption, "0.0");
  EXPECT_EQ(t.view("frmPanel.lblFeedFlow").caption, "0.0");
  // The inventory saw this tick's controller flow: 3900 + 0 + (3900 - 3900) / 20.
  EXPECT_NEAR(s.RPVWaterMass, 2589 * 195 + 3900, 1e-6);
}

TEST(UpdateLevelAndFeedwater, LossOfFeedReadsTheShownSteamFlow) {
  // "0.0" shown after the previous tick disables the rule; any other text enables it.
  for (const char* shown : {"14.0", "0.0"}) {
    TestSim t;
    PlantState& s = t.s();
    SetAtPower(s, 100, 0);
    t.view("frmPanel.lblSteamFlow").caption = shown;
    UpdateLevelAndFeedwater(t.sim);
    // With "0.0" shown, the feed stays at the controller's 3900. Otherwise it drops to 0, and the
    // inventory loses the tick's 3900 of steam.
    if (std::string(shown) == "0.0") {
      EXPECT_NEAR(s.FeedwaterFlow, 3900, 1e-9) << shown;
    } else {
      EXPECT_EQ(s.FeedwaterFlow, 0.0) << shown;
      EXPECT_NEAR(s.RPVWaterMass, 2589 * 195 - 3900, 1e-6);
    }
    EXPECT_EQ(t.view("frmPanel.lblFeedPumps").caption, "0");
  }
}

TEST(UpdateLevelAndFeedwater, SmallBreakTakes4900PerTickAtAnyPressure) {
  for (double pressure : {0.0, 50.0, 1000.0}) {
    TestSim t;
    PlantState& s = t.s();
    s.MSIVClosed = 1;
    s.AccidentType = 1;
    s.FeedPumpsRunning = 1;
    s.RPVPressure = pressure;
    s.RPVWaterMass = 505000;
    // The set point matches the inventory, so the break flow is the only change.
    s.LevelSetpoint = 505000.0 / 2589;
    UpdateLevelAndFeedwater(t.sim);
    EXPECT_NEAR(s.RPVWaterMass, 505000 - 4900, 1e-6) << pressure;
  }
}

TEST(UpdateLevelAndFeedwater, BreakFlowsOfTheOtherAccidents) {
  struct Case {
    int accident;
    double pressure;
    double loss;
  };
  // Accident 2 removes 40000 at 1000 psig. Accident 3 removes 3000 at 51 psig but nothing at 50,
  // so it needs a pressure above 50.
  for (const Case& c : {Case{2, 1000, 40000}, Case{3, 51, 3000}, Case{3, 50, 0}}) {
    TestSim t;
    PlantState& s = t.s();
    s.MSIVClosed = 1;
    s.AccidentType = c.accident;
    s.RPVPressure = c.pressure;
    s.RPVWaterMass = 505000;
    s.LevelSetpoint = 505000.0 / 2589;
    UpdateLevelAndFeedwater(t.sim);
    EXPECT_NEAR(s.RPVWaterMass, 505000 - c.loss, 1e-6) << c.accident << " at " << c.pressure;
  }
}

TEST(UpdateLevelAndFeedwater, EmergencyInjectionAroundThePumpLimit) {
  TestSim t;
  PlantState& s = t.s();
  s.MSIVClosed = 1;
  s.AccidentType = 2;  // the limit applies with no pump: the first set is cut to 0
  s.RPVPressure = 400;
  s.HPCIRunning = 1;
  s.RCICRunning = 1;
  s.LPCIInitiated = 1;
  s.CoreSprayInitiated = 1;
  s.ECCSInitiationTime = 5;
  // Eleven ticks have passed since initiation (16 - 5), past both injection delays; the next test,
  // with 10 elapsed, leaves HPCI out.
  s.TickCount = 16;
  s.RPVWaterMass = 505000;
  s.LevelSetpoint = 505000.0 / 2589;
  UpdateLevelAndFeedwater(t.sim);
  // The injections at 400 psig add 64880, less accident 2's 40000, for a net gain of 24880.
  EXPECT_NEAR(s.RPVWaterMass, 505000 + 11000 + 3700 + 50000 + 180 - 40000, 1e-6);
  EXPECT_EQ(s.FeedwaterFlow, 0.0);  // isolated: stopped after the inventory step
}

TEST(UpdateLevelAndFeedwater, InjectionTimingAndPressureLimits) {
  TestSim t;
  PlantState& s = t.s();
  s.MSIVClosed = 1;
  s.RPVPressure = 460;  // below 465, not below 450
  s.HPCIRunning = 1;
  s.RCICRunning = 1;
  s.LPCIInitiated = 1;
  s.CoreSprayInitiated = 1;
  s.ECCSInitiationTime = 5;
  s.TickCount = 15;  // RCIC (after 5 ticks) injects, HPCI (after 10) not yet
  s.RPVWaterMass = 505000;
  s.LevelSetpoint = 505000.0 / 2589;
  UpdateLevelAndFeedwater(t.sim);
  // The gain is 64380 at 460 psig; its terms differ from the previous test with the pressure and
  // with HPCI's delay.
  EXPECT_NEAR(s.RPVWaterMass, 505000 + 5500 + 55000 + 180 + 3700, 1e-6);
}

TEST(UpdateLevelAndFeedwater, PostScramMakeupWithoutFeedPumps) {
  TestSim t;
  PlantState& s = t.s();
  SetAtPower(s, 0.01, 0);
  s.ScramActive = 1;
  s.RPVPressure = 1000;
  // A pressure error of 80 x 1.176 = 94.08 gives a steam flow of 39 x 0.01 + 39 x 94.08 = 3669.51.
  s.PressureError = 80 * 1.176;
  s.BypassDemand = 5;
  s.FeedwaterFlow = 0;
  s.SteamFlow = 0;
  UpdateLevelAndFeedwater(t.sim);
  const double steam = 39 * 0.01 + 39 * 80 * 1.176;
  EXPECT_NEAR(s.SteamFlow, steam, 1e-9);
  // With no feed pumps after the scram, the makeup is 1.15 times the steam flow, about 4219.94.
  EXPECT_NEAR(s.FeedwaterFlow, 1.15 * steam, 1e-9);
}

TEST(UpdateLevelAndFeedwater, ScramWithClosedBypassIsolatesTheSteam) {
  TestSim t;
  PlantState& s = t.s();
  SetAtPower(s, 0.01, 0);
  s.ScramActive = 1;
  s.TurbineTripped = 1;
  // A tripped turbine with the bypass demand at 0 is expected to stop both steam and feed.
  s.BypassDemand = 0;
  UpdateLevelAndFeedwater(t.sim);
  EXPECT_EQ(s.SteamFlow, 0.0);
  EXPECT_EQ(s.FeedwaterFlow, 0.0);  // turbine trip after a scram stops the feedwater
}

struct BypassCase {
  const char* name;
  int bypassDemand;
  int msivClosed;
  const char* shown;
};

class BypassIndicator : public ::testing::TestWithParam<BypassCase> {};

TEST_P(BypassIndicator, PercentOpen) {
  const BypassCase& c = GetParam();
  TestSim t;
  t.s().BypassDemand = c.bypassDemand;
  t.s().MSIVClosed = c.msivClosed;
  UpdateLevelAndFeedwater(t.sim);
  // The caption is the bypass demand as percent open, 4 per unit capped at 100 (15 gives 60, 26
  // gives 100), and 0 with the steam lines closed.
  EXPECT_EQ(t.view("frmPanel.lblBypassPos").caption, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, BypassIndicator,
                         ::testing::Values(BypassCase{"Fifteen", 15, 0, "60"}, BypassCase{"One", 1, 0, "4"},
                                           BypassCase{"TwentyFive", 25, 0, "100"},
                                           BypassCase{"Over", 26, 0, "100"}, BypassCase{"Closed", 0, 0, "0"},
                                           BypassCase{"Isolated", 15, 1, "0"}),
                         [](const ::testing::TestParamInfo<BypassCase>& info) { return info.param.name; });

TEST(UpdateLevelAndFeedwater, SteamFlowShownIsLimitedToBypassCapacityOffLine) {
  TestSim t;
  PlantState& s = t.s();
  SetAtPower(s, 30, 1);
  s.GeneratorBreakerClosed = 0;
  // Off line, a bypass demand above 25 caps the indicated steam flow at 3.8; at 25 it is the
  // actual 39 x 30 / 278 = 4.21.
  s.BypassDemand = 26;
  UpdateLevelAndFeedwater(t.sim);
  EXPECT_DOUBLE_EQ(s.SteamFlowIndicated, 3.8);
  EXPECT_EQ(t.view("frmPanel.lblSteamFlow").caption, "3.8");

  // A second call on the same state shows that the cap no longer applies once the demand is back
  // at 25.
  s.BypassDemand = 25;
  UpdateLevelAndFeedwater(t.sim);
  EXPECT_DOUBLE_EQ(s.SteamFlowIndicated, 39 * 30 / 278.0);
}

TEST(UpdateLevelAndFeedwater, FeedPumpLabelKeptWhilePumpsRun) {
  TestSim t;
  PlantState& s = t.s();
  SetAtPower(s, 100, 2);
  // The caption is set beforehand, so the check shows it is left as it is while pumps run.
  t.view("frmPanel.lblFeedPumps").caption = "2";
  UpdateLevelAndFeedwater(t.sim);
  EXPECT_EQ(t.view("frmPanel.lblFeedPumps").caption, "2");
  // Accident 1 makes the same update show 0 pumps.
  s.AccidentType = 1;
  UpdateLevelAndFeedwater(t.sim);
  EXPECT_EQ(t.view("frmPanel.lblFeedPumps").caption, "0");
}

}  // namespace
}  // namespace oxa
