// Reactivity balance, period and power: each model procedure on a hand-set state.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "fixtures/sim_fixture.h"
#include "physics/reactivity.h"

namespace oxa {
namespace {

using oxa::testing::TestSim;

// Reactivity whose period (without scram term and noise) is `periodSeconds`: for |rho| < 0.006 the
// period is 1e-4 / rho + (0.006 - rho) / (0.8 rho) = 0.0076 / rho - 1.25.
double ReactivityForPeriod(double periodSeconds) {
  // Inverts the period formula above: T = 0.0076 / rho - 1.25 gives rho = 0.0076 / (T + 1.25). For
  // T = 500 that is 0.0076 / 501.25, about 1.516e-5. For T = -30 it is 0.0076 / -28.75, about
  // -2.643e-4, which stays inside the |rho| < 0.006 range the formula needs.
  return 0.0076 / (periodSeconds + 1.25);
}

// ---- UpdateReactivity ----

TEST(UpdateReactivity, ColdStartupNotchReachesReactivityUnchanged) {
  // 100 deg F, 0 psig, low power: a group 3 notch worth 5.4e-5 is added as it is (no heat-up boost
  // below 102 deg F, no feedback without heat-up, power change or pressure change).
  TestSim t;
  t.s().RPVTemperature = 100;
  t.s().ReactorPower = 2e-6;
  t.s().RodGroup = 3;
  // A tiny nonzero start value, so the sum shows the step added on top of existing reactivity
  // rather than replacing it.
  t.s().Reactivity = 1.291829e-18;
  t.s().RodReactivityStep = 5.4e-5;
  UpdateReactivity(t.sim);
  EXPECT_DOUBLE_EQ(t.s().Reactivity, 1.291829e-18 + 5.4e-5);
  // The step itself is left unscaled, because 100 deg F lies below the boost band.
  EXPECT_DOUBLE_EQ(t.s().RodReactivityStep, 5.4e-5);
}

TEST(UpdateReactivity, FeedbackTermsOfTheFirstPass) {
  TestSim t;
  PlantState& s = t.s();
  s.RPVTemperature = 540;  // above the boost band
  s.ReactorPower = 50;
  s.HeatupRate = 0.5;
  s.PowerChange = 2;
  s.PressureError = 10;
  s.PressureChange = 3;
  s.FlowReactivityStep = 1e-5;
  UpdateReactivity(t.sim);
  // Worked numbers: moderator -(10.26 + 5.38) * 2.5e-6 = -3.91e-5, void -8e-5, flow +1e-5,
  // pressure 2.25e-6, giving about -1.0685e-4 from a zero start.
  const double expected = -(0.019 * 540 + 5.38) * 5e-6 * 0.5  // moderator
                          - 4e-5 * 2                          // void
                          + 1e-5                              // flow
                          + 1.5e-8 * 3 * 50;                  // pressure
  EXPECT_NEAR(s.Reactivity, expected, 1e-18);
}

// The -1200 * PowerChange term applies at 3.0e-6 power but not at 3.165e-6, so its limit lies
// between those two powers.
TEST(UpdateReactivity, LowPowerFeedbackOnlyBelowItsLimit) {
  TestSim t;
  t.s().RPVTemperature = 100;
  t.s().PowerChange = 1e-8;
  t.s().ReactorPower = 3.0e-6;
  t.s().Reactivity = 1e-3;
  UpdateReactivity(t.sim);
  // 1e-3 - 1.2e-5 = 9.88e-4.
  EXPECT_DOUBLE_EQ(t.s().Reactivity, 1e-3 - 1200 * 1e-8);

  t.s().ReactorPower = 3.165e-6;
  t.s().Reactivity = 1e-3;
  UpdateReactivity(t.sim);
  EXPECT_DOUBLE_EQ(t.s().Reactivity, 1e-3);
}

// A rod step that exactly cancels the reactivity gives 0, which must be stored as exactly 1e-18,
// not as zero.
TEST(UpdateReactivity, ZeroIsStoredAsTinyPositive) {
  TestSim t;
  t.s().RPVTemperature = 100;
  t.s().Reactivity = -5.4e-5;
  t.s().RodReactivityStep = 5.4e-5;
  UpdateReactivity(t.sim);
  EXPECT_EQ(t.s().Reactivity, 1e-18);
}

// One row of the damping table: the selected rod, its notch, and the expected factor on
// PowerChange.
struct DampingCase {
  const char* name;
  int rod;
  int notch;
  double factor;
};

class SpecialRodDamping : public ::testing::TestWithParam<DampingCase> {};

// HeatupRate and PressureChange stay at zero, so only the void term -4e-5 * PowerChange remains.
// For rod 179 at notch 12 (factor 0.4), PowerChange becomes 0.8 and Reactivity becomes -3.2e-5.
TEST_P(SpecialRodDamping, ScalesThePowerFeedback) {
  const DampingCase& c = GetParam();
  TestSim t;
  PlantState& s = t.s();
  s.RPVTemperature = 540;
  s.ReactorPower = 30;
  s.SelectedRod = c.rod;
  s.RodPosition[c.rod] = c.notch;
  s.PowerChange = 2;
  s.PressureError = 1;  // the void term shows the damped change
  UpdateReactivity(t.sim);
  EXPECT_DOUBLE_EQ(s.PowerChange, 2 * c.factor);
  EXPECT_DOUBLE_EQ(s.Reactivity, -4e-5 * 2 * c.factor);
}

// The factor depends on both the rod and its exact notch: rod 179 at notch 18 and rod 183 at notch
// 11 are undamped, and rod 73 is never damped.
INSTANTIATE_TEST_SUITE_P(
    Table, SpecialRodDamping,
    ::testing::Values(DampingCase{"Rod179Notch12", 179, 12, 0.4}, DampingCase{"Rod179Notch18", 179, 18, 1.0},
                      DampingCase{"Rod179Notch10", 179, 10, 0.5}, DampingCase{"Rod131Notch10", 131, 10, 1.0},
                      DampingCase{"Rod131Notch14", 131, 14, 0.95},
                      DampingCase{"Rod159Notch16", 159, 16, 0.65}, DampingCase{"Rod183Notch12", 183, 12, 0.3},
                      DampingCase{"Rod183Notch11", 183, 11, 1.0}, DampingCase{"OtherRod", 73, 12, 1.0}),
    [](const ::testing::TestParamInfo<DampingCase>& info) { return info.param.name; });

// Boost band: state for a tick at `temperatureF` with heat-up, a rod step in `group` and a flow step.
void SetBoostState(PlantState& s, double temperatureF, int group) {
  // One percent power and a 0.1 heat-up rate keep the moderator term small. The 1e-4 rod step
  // makes the boost factor easy to read back from RodReactivityStep.
  s.RPVTemperature = temperatureF;
  s.ReactorPower = 1;
  s.HeatupRate = 0.1;
  s.RodGroup = group;
  s.RodReactivityStep = 1e-4;
}

struct BoostCase {
  const char* name;
  double temperatureF;
  int group;
  double rodFactor;  // 0: no boost
};

class HeatupBoostTable : public ::testing::TestWithParam<BoostCase> {};

// Inside the band the rod step is multiplied, and a second pass is added with smaller moderator
// coefficients (0.008 and 5e-7 instead of 0.019 and 5e-6). At 300 deg F the first pass is -5.54e-6
// + 1e-4 and the second is -3.89e-7 + 1e-4 * factor.
TEST_P(HeatupBoostTable, MultipliesTheRodStepAndCountsTheTermsTwice) {
  const BoostCase& c = GetParam();
  TestSim t;
  PlantState& s = t.s();
  SetBoostState(s, c.temperatureF, c.group);
  UpdateReactivity(t.sim);
  const double firstPass = -(0.019 * c.temperatureF + 5.38) * 5e-6 * 0.1 + 1e-4;
  if (c.rodFactor == 0) {
    EXPECT_DOUBLE_EQ(s.Reactivity, firstPass);
    EXPECT_DOUBLE_EQ(s.RodReactivityStep, 1e-4);
  } else {
    EXPECT_NEAR(s.RodReactivityStep, 1e-4 * c.rodFactor, 1e-19);
    const double secondPass = -(0.008 * c.temperatureF + 5.38) * 5e-7 * 0.1 + 1e-4 * c.rodFactor;
    EXPECT_NEAR(s.Reactivity, firstPass + secondPass, 1e-18);
  }
}

// Both 102 and 520 get no boost, so each edge of the band is excluded. Every group gets 1.4, group
// 6 gets another 1.4, and groups 5 and 8 get another 1.9.
INSTANTIATE_TEST_SUITE_P(Table, HeatupBoostTable,
                         ::testing::Values(BoostCase{"At102NoBoost", 102, 4, 0},
                                           BoostCase{"At520NoBoost", 520, 4, 0},
                                           BoostCase{"At300Group4", 300, 4, 1.4},
                                           BoostCase{"At300Group6", 300, 6, 1.4 * 1.4},
                                           BoostCase{"At300Group5", 300, 5, 1.4 * 1.9},
                                           BoostCase{"At300Group8", 300, 8, 1.4 * 1.9}),
                         [](const ::testing::TestParamInfo<BoostCase>& info) { return info.param.name; });

TEST(HeatupBoost, Group5At300MatchesHandValue) {
  TestSim t;
  SetBoostState(t.s(), 300, 5);
  UpdateReactivity(t.sim);
  // First pass -5.54e-6 + 1e-4; second pass -3.89e-7 + 2.66e-4.
  EXPECT_NEAR(t.s().Reactivity, 3.60071e-4, 1e-12);
}

// Inside the band, with 251 psig and no pump running, one feed pump starts and its label is
// updated. Undeclared() being empty shows that only declared controls were touched.
TEST(HeatupBoost, StartsAFeedPumpAbove250Psig) {
  TestSim t;
  t.s().RPVTemperature = 300;
  t.s().RPVPressure = 251;
  UpdateReactivity(t.sim);
  EXPECT_EQ(t.s().FeedPumpsRunning, 1);
  EXPECT_EQ(t.view("frmPanel.lblFeedPumps").caption, "1");
  EXPECT_TRUE(t.sim.view.Undeclared().empty());
}

// Exactly 250 psig does not start a pump. With two pumps already running, both the count and the
// caption stay the same.
TEST(HeatupBoost, NoPumpStartAt250PsigOrWithAPumpRunning) {
  TestSim t;
  t.s().RPVTemperature = 300;
  t.s().RPVPressure = 250;
  UpdateReactivity(t.sim);
  EXPECT_EQ(t.s().FeedPumpsRunning, 0);

  t.s().RPVPressure = 400;
  t.s().FeedPumpsRunning = 2;
  t.view("frmPanel.lblFeedPumps").caption = "2";
  UpdateReactivity(t.sim);
  EXPECT_EQ(t.s().FeedPumpsRunning, 2);
  EXPECT_EQ(t.view("frmPanel.lblFeedPumps").caption, "2");
}

// Mode 0 sets a tutorial and mode 1 sets an objective. In both, the boost and the pump start are
// skipped, even at 400 psig inside the band.
TEST(HeatupBoost, NeverInTutorialsOrObjectives) {
  for (int mode = 0; mode < 2; ++mode) {
    TestSim t;
    SetBoostState(t.s(), 300, 5);
    t.s().RPVPressure = 400;
    if (mode == 0) t.s().TutorialActive = 1;
    if (mode == 1) t.s().ObjectiveNumber = 2;
    UpdateReactivity(t.sim);
    EXPECT_DOUBLE_EQ(t.s().RodReactivityStep, 1e-4) << "mode " << mode;
    EXPECT_EQ(t.s().FeedPumpsRunning, 0) << "mode " << mode;
  }
}

// ---- ComputeReactorPeriod ----

TEST(ComputeReactorPeriod, ReactivityOf1e4GivesAbout75Seconds) {
  // 0.0076 / 1e-4 - 1.25 = 74.75 s, and the caption rounds it to "75". Tick 1 is not a multiple of
  // three, so no noise is added.
  TestSim t;
  t.s().Reactivity = 1e-4;
  t.s().ReactorPower = 1e-5;
  t.s().TickCount = 1;  // no noise
  t.s().RodGroup = 4;
  ComputeReactorPeriod(t.sim);
  EXPECT_NEAR(t.s().ReactorPeriod, 74.75, 1e-9);
  EXPECT_EQ(t.s().PreviousPower, 1e-5);
  EXPECT_EQ(t.view("frmPanel.lblPeriod").caption, "75");
  EXPECT_TRUE(t.sim.view.Undeclared().empty());
}

// A reactivity is chosen to give periodBeforeClamp, then the case checks the period after the
// clamp and the scram term.
struct PeriodCase {
  const char* name;
  double periodBeforeClamp;
  int rodGroup;
  int scram;
  double previousPeriod;
  double expected;
};

class NegativePeriod : public ::testing::TestWithParam<PeriodCase> {};

// Tick 4 carries no noise. Per the table: -30 is raised to -80, -90 is kept, and a scram adds -80
// (giving -170). A previous period below -80 also adds -80 with no clamp afterwards (-30 becomes
// -110). Group 1 never adds -80, and positive periods pass through unchanged.
TEST_P(NegativePeriod, ScramTermAndClamp) {
  const PeriodCase& c = GetParam();
  TestSim t;
  t.s().Reactivity = ReactivityForPeriod(c.periodBeforeClamp);
  t.s().RodGroup = c.rodGroup;
  t.s().ScramActive = c.scram;
  t.s().ReactorPeriod = c.previousPeriod;
  t.s().ReactorPower = 1;
  t.s().TickCount = 4;
  ComputeReactorPeriod(t.sim);
  EXPECT_NEAR(t.s().ReactorPeriod, c.expected, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, NegativePeriod,
                         ::testing::Values(PeriodCase{"Minus30UsedAsMinus80", -30, 4, 0, 0, -80},
                                           PeriodCase{"Minus90Stays", -90, 4, 0, 0, -90},
                                           PeriodCase{"ScramAddsMinus80", -90, 4, 1, 0, -170},
                                           PeriodCase{"PreviousBelowMinus80AddsMinus80", -30, 4, 0, -80.5,
                                                      -110},
                                           PeriodCase{"PreviousAtMinus80AddsNothing", -30, 4, 0, -80, -80},
                                           PeriodCase{"Group1NeverAddsMinus80", -90, 1, 1, -200, -90},
                                           PeriodCase{"PositiveUntouched", 50, 4, 0, 0, 50}),
                         [](const ::testing::TestParamInfo<PeriodCase>& info) { return info.param.name; });

// Each clock time is 8 h plus 17.25 s * i. The test reseeds its own Rng from that time of day and
// draws k = floor(4 * Next()), so the expected noise k - 2 lies in -2..1. Ticks 3i get the noise
// and ticks 3i + 1 get none. Over the 60 times, all four noise values must appear.
TEST(ComputeReactorPeriod, NoiseOnlyOnEveryThirdTickAndDrawnFromTheReseededClock) {
  std::set<int> seen;
  for (int i = 0; i < 60; ++i) {
    TestSim t(8 * 3600.0 + 17.25 * i);
    t.s().Reactivity = ReactivityForPeriod(500);
    t.s().ReactorPower = 1;
    t.s().RodGroup = 4;

    Rng expectedRng;
    expectedRng.Reseed(t.clock.TimeOfDay());
    const int k = static_cast<int>(std::floor(4 * expectedRng.Next()));

    t.s().TickCount = static_cast<int>(3 * i);
    ComputeReactorPeriod(t.sim);
    EXPECT_EQ(static_cast<double>(t.s().PeriodNoise), k - 2);
    EXPECT_NEAR(t.s().ReactorPeriod, 500 + (k - 2), 1e-9);
    seen.insert(k - 2);

    t.s().TickCount = static_cast<int>(3 * i + 1);
    ComputeReactorPeriod(t.sim);
    EXPECT_EQ(static_cast<double>(t.s().PeriodNoise), 0.0);
    EXPECT_NEAR(t.s().ReactorPeriod, 500, 1e-9);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1}));
}

// 0.0076 / 1e-320 exceeds the double range, yet the period must come out finite and above 1e300.
// After that, e^(1 / period) rounds to exactly 1, so power stays at 1.0.
TEST(ComputeReactorPeriod, SubnormalReactivityGivesAFinitePeriod) {
  TestSim t;
  t.s().Reactivity = 1e-320;
  t.s().ReactorPower = 1;
  t.s().TickCount = 1;
  ComputeReactorPeriod(t.sim);
  EXPECT_TRUE(std::isfinite(t.s().ReactorPeriod));
  EXPECT_GT(t.s().ReactorPeriod, 1e300);
  UpdateReactorPower(t.sim);
  EXPECT_EQ(t.s().ReactorPower, 1.0);
}

// ---- UpdateReactorPower ----

TEST(UpdateReactorPower, GrowsByEToTheInversePeriodAndRefreshesTheAPRM) {
  // The new power is 50 * e^(1/80), about 50.63. PowerChange is measured from PreviousPower, and
  // APRMPower copies the new power.
  TestSim t;
  t.s().ReactorPower = 50;
  t.s().PreviousPower = 50;
  t.s().ReactorPeriod = 80;
  UpdateReactorPower(t.sim);
  EXPECT_DOUBLE_EQ(t.s().ReactorPower, 50 * std::exp(1.0 / 80));
  EXPECT_DOUBLE_EQ(t.s().PowerChange, 50 * std::exp(1.0 / 80) - 50);
  EXPECT_EQ(t.view("frmPanel.lblAPRM").caption, "50");
  EXPECT_DOUBLE_EQ(t.s().APRMPower, t.s().ReactorPower);
}

// A period of 0.5 gives 100 * e^2, about 739. A period of 1e-3 overflows e^1000, and 0.0 divides
// by zero. All three cap at 124, and PowerChange is taken from the capped value: 124 - 100 = 24.
TEST(UpdateReactorPower, NeverAbove124EvenWhenTheGrowthOverflows) {
  for (double period : {0.5, 1e-3, 0.0}) {
    TestSim t;
    t.s().ReactorPower = 100;
    t.s().PreviousPower = 100;
    t.s().ReactorPeriod = period;
    UpdateReactorPower(t.sim);
    EXPECT_EQ(t.s().ReactorPower, 124.0) << period;
    EXPECT_EQ(t.s().PowerChange, 24.0) << period;
    EXPECT_EQ(t.view("frmPanel.lblAPRM").caption, "124") << period;
  }
}

// 3e-8 * e^-1 is about 1.10e-8, below the 2.12e-8 floor. PowerChange keeps the unfloored -1.90e-8,
// so the floor is applied after the change is computed.
TEST(UpdateReactorPower, FloorAfterThePowerChange) {
  TestSim t;
  t.s().ReactorPower = 3e-8;
  t.s().PreviousPower = 3e-8;
  t.s().ReactorPeriod = -1;
  UpdateReactorPower(t.sim);
  EXPECT_EQ(t.s().ReactorPower, 2.12e-8);
  EXPECT_DOUBLE_EQ(t.s().PowerChange, 3e-8 * std::exp(-1.0) - 3e-8);  // unfloored
}

// Zero power times an overflowing e^1000 must still end on the 2.12e-8 floor with zero change, not
// a non-finite value.
TEST(UpdateReactorPower, ZeroPowerWithOverflowingGrowthStaysFinite) {
  TestSim t;
  t.s().ReactorPower = 0;
  t.s().ReactorPeriod = 1e-3;
  UpdateReactorPower(t.sim);
  EXPECT_EQ(t.s().ReactorPower, 2.12e-8);
  EXPECT_EQ(t.s().PowerChange, 0.0);
}

// While scrammed with 329 counts, power, PowerChange and APRMPower are held for three ticks and
// the period label shows "*****". At 330 counts the e^(1 / period) growth resumes.
TEST(UpdateReactorPower, HeldWhileScrammedBelow330Counts) {
  TestSim t;
  PlantState& s = t.s();
  s.ScramActive = 1;
  s.SRMCountRate = 329;
  s.ReactorPower = 0.005;
  s.PreviousPower = 0.006;
  s.PowerChange = -0.25;
  s.APRMPower = 7;
  s.ReactorPeriod = -80;
  for (int tick = 0; tick < 3; ++tick) UpdateReactorPower(t.sim);
  EXPECT_EQ(s.ReactorPower, 0.005);
  EXPECT_EQ(s.PowerChange, -0.25);
  EXPECT_EQ(s.APRMPower, 7.0);
  EXPECT_EQ(t.view("frmPanel.lblPeriod").caption, "*****");

  s.SRMCountRate = 330;
  UpdateReactorPower(t.sim);
  EXPECT_DOUBLE_EQ(s.ReactorPower, 0.005 * std::exp(-1.0 / 80));
}

}  // namespace
}  // namespace oxa
