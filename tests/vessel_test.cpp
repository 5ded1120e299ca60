// Vessel pressure and temperature: one step at a time on a hand-set state.
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/case_names.h"
#include "fixtures/sim_fixture.h"
#include "physics/vessel.h"

namespace oxa {
namespace {

using oxa::testing::TestSim;

// SaturationTemperature is 137.26 times the fifth root of the pressure, so 1005 psi gives about
// 546.99 deg F. SaturationPressure undoes it as (T / 137.26) to the fifth, so a round trip returns
// 842. A negative pressure gives 0 rather than the NaN of a fractional power of a negative base.
TEST(Saturation, CurveAndItsInverse) {
  EXPECT_NEAR(SaturationTemperature(1005), 546.99, 0.01);
  EXPECT_NEAR(SaturationPressure(SaturationTemperature(842)), 842, 1e-9);
  EXPECT_EQ(SaturationTemperature(-5), 0.0);  // no NaN from a negative base
}

// At 2e-6 percent power an isolated vessel neither heats nor cools. At 100 deg F it sits above the
// 84 deg floor and below 213 deg, so its pressure stays 0.
TEST(UpdateVesselPressureTemperature, ColdIsolatedVesselStaysCold) {
  TestSim t;
  PlantState& s = t.s();
  s.RPVTemperature = 100;
  s.MSIVClosed = 1;
  s.ReactorPower = 2e-6;
  for (int tick = 0; tick < 3; ++tick) UpdateVesselPressureTemperature(t.sim);
  EXPECT_EQ(s.RPVTemperature, 100.0);
  EXPECT_EQ(s.RPVPressure, 0.0);
  EXPECT_EQ(s.HeatupRate, 0.0);
  EXPECT_EQ(t.view("frmPanel.LBLrpvpRESS").caption, "0");
  EXPECT_EQ(t.view("frmPanel.lblRPVTemp").caption, "100");
}

// At 2 percent power with the main steam isolation valves closed, the heat-up rate is 0.072 deg
// per step, so 212.9 becomes 212.972, still cold.
TEST(UpdateVesselPressureTemperature, IsolatedHeatupAtTwoPercent) {
  TestSim t;
  PlantState& s = t.s();
  s.MSIVClosed = 1;
  s.ReactorPower = 2;
  s.RPVTemperature = 212.9;
  UpdateVesselPressureTemperature(t.sim);
  EXPECT_DOUBLE_EQ(s.HeatupRate, 0.072);
  EXPECT_NEAR(s.RPVTemperature, 212.972, 1e-9);
  EXPECT_EQ(s.RPVPressure, 0.0);  // 213 deg F or below: cold vessel
  EXPECT_EQ(t.view("frmPanel.LBLrpvpRESS").caption, "0");

  // A second step passes 213 deg, so pressure now follows the saturation curve: (213.044 / 137.26)
  // to the fifth is about 9 psi.
  UpdateVesselPressureTemperature(t.sim);  // 213.044: now on the saturation curve
  EXPECT_NEAR(s.RPVTemperature, 213.044, 1e-9);
  EXPECT_NEAR(s.RPVPressure, std::pow(213.044 / 137.26, 5), 1e-9);
  EXPECT_NEAR(s.RPVPressure, 9.0, 0.05);
  // The previous pressure was 0, so the whole new pressure counts as this step's change.
  EXPECT_NEAR(s.PressureChange, s.RPVPressure, 1e-12);
  EXPECT_EQ(t.view("frmPanel.LBLrpvpRESS").caption, "9");
  EXPECT_EQ(t.view("frmPanel.lblRPVTemp").caption, "213");
}

// Below 1 percent power a hot vessel cools in proportion to its temperature: 528 deg loses 2e-5 x
// 528. The pressure then follows the new temperature down the saturation curve.
TEST(UpdateVesselPressureTemperature, HotVesselBelowOnePercentCoolsDown) {
  TestSim t;
  PlantState& s = t.s();
  s.RPVTemperature = 528;
  s.RPVPressure = 842;
  s.ReactorPower = 0.98;
  UpdateVesselPressureTemperature(t.sim);
  EXPECT_DOUBLE_EQ(s.HeatupRate, -2e-5 * 528);
  EXPECT_DOUBLE_EQ(s.RPVTemperature, 528 - 2e-5 * 528);
  EXPECT_DOUBLE_EQ(s.RPVPressure, SaturationPressure(528 - 2e-5 * 528));
  // PreviousPressure keeps the pressure from before the step.
  EXPECT_DOUBLE_EQ(s.PreviousPressure, 842);
}

// A vessel set colder than 84 deg is raised to 84 deg in one step, even with no power.
TEST(UpdateVesselPressureTemperature, TemperatureNeverBelow84) {
  TestSim t;
  t.s().RPVTemperature = 60;
  t.s().MSIVClosed = 1;
  UpdateVesselPressureTemperature(t.sim);
  EXPECT_EQ(t.s().RPVTemperature, 84.0);
}

// With the breaker closed, the line holds pressure at 1005 psi and the temperature is read off the
// curve. The caption drops the fraction, so 546.99 shows "546".
TEST(UpdateVesselPressureTemperature, RegulatedLineAtFullPower) {
  TestSim t;
  PlantState& s = t.s();
  s.RPVPressure = 1005;
  s.ReactorPower = 100;
  s.GeneratorBreakerClosed = 1;
  UpdateVesselPressureTemperature(t.sim);
  EXPECT_DOUBLE_EQ(s.RPVPressure, 1005);
  EXPECT_DOUBLE_EQ(s.RPVTemperature, 137.26 * std::pow(1005.0, 0.2));
  EXPECT_NEAR(s.RPVTemperature, 547, 0.1);
  EXPECT_EQ(s.HeatupRate, 0.0);
  EXPECT_EQ(s.PressureChange, 0.0);
  EXPECT_EQ(t.view("frmPanel.LBLrpvpRESS").caption, "1005");
  EXPECT_EQ(t.view("frmPanel.lblRPVTemp").caption, "546");
  // Every control this step writes is a declared one.
  EXPECT_TRUE(t.sim.view.Undeclared().empty());
}

// A single step from a prepared state; `expected` is the pressure after it.
struct PressureCase {
  const char* name;
  double power;
  double pressure;
  double temperature;
  int msivClosed;
  int scram;
  int accident;
  int breakerClosed;
  int bypassDemand;
  double expected;
};

class PressureStep : public ::testing::TestWithParam<PressureCase> {};

// Each case sets only these fields and runs one step. In the table, a stuck-open relief valve
// drops 7 psi from 1000, 3 from 300 and 1.5 from 50. A large break drops 70 from 1000, and from 1
// psi it stops at 0 rather than going negative.
TEST_P(PressureStep, Pressure) {
  const PressureCase& c = GetParam();
  TestSim t;
  PlantState& s = t.s();
  s.ReactorPower = c.power;
  s.RPVPressure = c.pressure;
  s.RPVTemperature = c.temperature;
  s.MSIVClosed = c.msivClosed;
  s.ScramActive = c.scram;
  s.AccidentType = c.accident;
  s.GeneratorBreakerClosed = c.breakerClosed;
  s.BypassDemand = c.bypassDemand;
  UpdateVesselPressureTemperature(t.sim);
  EXPECT_NEAR(s.RPVPressure, c.expected, 1e-9);
  // Pressure must never go below zero in any case.
  EXPECT_GE(s.RPVPressure, 0.0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, PressureStep, ::testing::Values(
    //           name                            P     p       T    MSIV scram acc brk byp expected
    PressureCase{"BreakerOpensAt30Percent",      30,   945.5,  540, 0,   0,    0,  0,  0,  1011.5},
    PressureCase{"BypassShortOfCapacity",        30,   945.5,  540, 0,   0,    0,  1,  30, 945.5 + 6.25},
    PressureCase{"BypassAt25AddsNothing",        30,   945.5,  540, 0,   0,    0,  1,  25, 945.5},
    PressureCase{"IsolatedAt50Percent",          50,   500,    470, 1,   0,    0,  1,  0,  std::pow((470 + 1.8) / 137.26, 5) + 50},
    PressureCase{"SORVAt1000",                   0.01, 1000,   540, 1,   1,    3,  0,  0,  993},
    PressureCase{"SORVAt300",                    0.01, 300,    540, 1,   1,    3,  0,  0,  297},
    PressureCase{"SORVAt50",                     0.01, 50,     540, 1,   1,    3,  0,  0,  48.5},
    PressureCase{"SORVAt0",                      0.01, 0,      540, 1,   1,    3,  0,  0,  0},
    PressureCase{"LargeBreakAt1000",             0.01, 1000,   540, 1,   1,    2,  0,  0,  930},
    PressureCase{"LargeBreakAt50",               0.01, 50,     540, 1,   1,    2,  0,  0,  48.5},
    PressureCase{"LargeBreakNeverNegative",      0.01, 1,      540, 1,   1,    2,  0,  0,  0},
    PressureCase{"SmallBreakAbove305",           0.01, 600,    540, 1,   1,    1,  0,  0,  597},
    PressureCase{"ScrammedIsolatedDecays",       0.01, 800,    540, 1,   1,    0,  0,  0,  799.5},
    PressureCase{"ScrammedIsolatedAt100Holds",   0.01, 100,    540, 1,   1,    0,  0,  0,  100},
    PressureCase{"SafetyReliefAbove1090",        0.01, 1100,   540, 1,   1,    0,  0,  0,  1091.5},
    PressureCase{"ScrammedOpenBypassRelief",     0.01, 1000,   540, 0,   1,    0,  0,  10,
                 std::pow(137.26 * std::pow(1000.0, 0.2) / 137.26, 5) - 0.5 - 2 - 0.1}),
    oxa::testing::CaseName());
// clang-format on

TEST(UpdateVesselPressureTemperature, PressureChangeIsTakenBeforeTheRelief) {
  // The scrammed, isolated decay of 0.5 psi is recorded as PressureChange first. The safety relief
  // then takes 1100 psi down to 1091.5, and that extra drop is left out of the change.
  TestSim t;
  PlantState& s = t.s();
  s.ReactorPower = 0.01;
  s.RPVPressure = 1100;
  s.MSIVClosed = 1;
  s.ScramActive = 1;
  UpdateVesselPressureTemperature(t.sim);
  EXPECT_DOUBLE_EQ(s.PressureChange, -0.5);
  EXPECT_DOUBLE_EQ(s.RPVPressure, 1091.5);
}

// The feed pumps are set running again before every step, and every step trips them. Pressure
// falls 0.5 psi per step: 899.5, 899, then 898.5.
TEST(UpdateVesselPressureTemperature, ScrammedIsolatedVesselTripsTheFeedPumpsEveryTick) {
  TestSim t;
  PlantState& s = t.s();
  s.ReactorPower = 0.01;
  s.RPVTemperature = 540;
  s.RPVPressure = 900;
  s.MSIVClosed = 1;
  s.ScramActive = 1;
  for (int tick = 1; tick <= 3; ++tick) {
    s.FeedPumpsRunning = 2;
    UpdateVesselPressureTemperature(t.sim);
    EXPECT_EQ(s.FeedPumpsRunning, 0);
    EXPECT_DOUBLE_EQ(s.RPVPressure, 900 - 0.5 * tick);
  }
}

}  // namespace
}  // namespace oxa
