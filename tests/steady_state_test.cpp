// The built-in initial conditions left alone through the whole driver: the power conditions hold, the
// turbine start-up condition cools down slowly and its reactivity creeps upward.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "fixtures/sim_fixture.h"

namespace oxa {
namespace {

using oxa::testing::TestSim;

// Ticks allowed for the state to settle before the period has to be long: the first tick starts
// from the cleared transient values (PressureError, SteamFlow) of the start of the run.
constexpr int kSettleTicks = 5;
constexpr int kHoldTicks = 3600;

struct HoldCase {
  const char* name;
  int ic;
  double power;
};

class SteadyStateHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(SteadyStateHold, HoldsPowerForAnHour) {
  const HoldCase& c = GetParam();
  TestSim t;
  t.Start(c.ic);
  ASSERT_EQ(t.s().ReactorPower, c.power);

  double shortestPeriod = std::numeric_limits<double>::infinity();
  double largestPowerError = 0;
  int tick = 0;
  t.sim.tickCompleted.Add([&] {
    ++tick;
    const PlantState& s = t.s();
    largestPowerError = std::max(largestPowerError, std::fabs(s.ReactorPower / c.power - 1));
    if (tick > kSettleTicks) shortestPeriod = std::min(shortestPeriod, std::fabs(s.ReactorPeriod));
  });
  t.RunTicks(kHoldTicks);

  ASSERT_EQ(tick, kHoldTicks);
  EXPECT_GT(shortestPeriod, 1000);
  EXPECT_LT(largestPowerError, 1e-9);
  EXPECT_EQ(t.s().ScramActive, 0);
  EXPECT_EQ(t.s().RodWithdrawalBlock, 0);
  EXPECT_EQ(t.view("frmPanel.lblPeriod").caption, "*****");
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, SteadyStateHold,
                         ::testing::Values(HoldCase{"SourceRange", 1, 2e-6},
                                           HoldCase{"IntermediateRange", 2, 0.2}, HoldCase{"Power20", 4, 20},
                                           HoldCase{"Power40", 5, 40}, HoldCase{"Power100", 6, 100}),
                         [](const ::testing::TestParamInfo<HoldCase>& info) { return info.param.name; });

TEST(SteadyState, FullPowerKeepsPressureAndLevel) {
  TestSim t;
  t.Start(6);
  double lowestLevel = 1e9;
  double highestLevel = 0;
  double pressureError = 0;
  t.sim.tickCompleted.Add([&] {
    const PlantState& s = t.s();
    lowestLevel = std::min(lowestLevel, static_cast<double>(s.RPVLevel));
    highestLevel = std::max(highestLevel, static_cast<double>(s.RPVLevel));
    pressureError = std::max(pressureError, std::fabs(s.RPVPressure - 1005));
  });
  t.RunTicks(kHoldTicks);
  EXPECT_LT(pressureError, 1e-6);
  // The feedwater controller rings once after the start (the steam flow starts from 0) and settles.
  EXPECT_GE(lowestLevel, 193);
  EXPECT_LE(highestLevel, 196);
  EXPECT_EQ(t.s().RPVLevel, 195);
  EXPECT_NEAR(t.s().FeedwaterFlow, 3900, 1);
  EXPECT_EQ(t.view("frmPanel.LBLrpvpRESS").caption, "1005");
  EXPECT_EQ(t.view("frmPanel.lblRPVLevelWR").caption, "195");
  EXPECT_EQ(t.view("frmPanel.lblAPRM").caption, "100");
  EXPECT_EQ(t.view("frmPanel.lblSteamFlow").caption, "14.0");
  EXPECT_EQ(t.view("frmPanel.lblBypassPos").caption, "0");
  EXPECT_EQ(t.s().GeneratorLoad, 1150);
}

TEST(SteadyState, TurbineStartupReactivityCreepsUpward) {
  // 528 deg F, below 1 percent power: the cool-down term -2e-5 x T deg F per tick feeds back
  // (0.019 x 528 + 5.38) x 5e-6 x 2e-5 x 528, about 8.1e-7 per tick.
  TestSim t;
  t.Start(3);
  std::vector<double> reactivity;
  t.sim.tickCompleted.Add([&] { reactivity.push_back(t.s().Reactivity); });
  t.RunTicks(6);
  ASSERT_EQ(reactivity.size(), 6u);
  const double expected = (0.019 * 528 + 5.38) * 5e-6 * 2e-5 * 528;
  EXPECT_NEAR(reactivity[0], expected, 0.01 * expected);
  for (std::size_t i = 1; i < reactivity.size(); ++i) {
    EXPECT_NEAR(reactivity[i] - reactivity[i - 1], expected, 0.01 * expected) << "tick " << i + 1;
  }
  EXPECT_LT(t.s().RPVTemperature, 528);
}

}  // namespace
}  // namespace oxa
