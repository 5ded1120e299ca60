// Soak: random panel actions for 100,000 ticks from every built-in initial condition, on virtual time.
// After every tick the plant must stay physical: every number finite, power within its limits,
// pressure >= 0, temperature >= 84 deg F, level within 10..220 inches, and every number within the
// physical range of its field.
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/sim_fixture.h"

namespace oxa {
namespace {

using testing::TestSim;

constexpr long kSoakTicks = 100000;

// Controls the soak presses, with the verb. QUIT is left out: it would end the run.
struct RandomAction {
  const char* control;
  enum Verb { kClick, kPress, kRelease } verb;
};
const RandomAction kActions[] = {
    {"cmdRodOut", RandomAction::kPress},
    {"cmdRodOut", RandomAction::kRelease},
    {"cmdRodIn", RandomAction::kPress},
    {"cmdRodIn", RandomAction::kRelease},
    {"cmdSRMWithdraw", RandomAction::kClick},
    {"cmdSRMInsert", RandomAction::kClick},
    {"cmdIRMRaise", RandomAction::kClick},
    {"cmdIRMLower", RandomAction::kClick},
    {"cmdRecircSpeedInc", RandomAction::kClick},
    {"cmdRecircSpeedDec", RandomAction::kClick},
    {"cmdLevelSetRaise", RandomAction::kClick},
    {"cmdLevelSetLower", RandomAction::kClick},
    {"cmdStartFP", RandomAction::kClick},
    {"cmdStopFP", RandomAction::kClick},
    {"cmdRun", RandomAction::kClick},
    {"cmdStartup", RandomAction::kClick},
    {"cmdMSIVOpen", RandomAction::kClick},
    {"cmdMSIVClose", RandomAction::kClick},
    {"cmdRateFast", RandomAction::kClick},
    {"cmdRateSlow", RandomAction::kClick},
    {"cmdTermSpeed900", RandomAction::kClick},
    {"cmdTermSpeed1800", RandomAction::kClick},
    {"cmdBreakerClose", RandomAction::kClick},
    {"cmdBreakerOpen", RandomAction::kClick},
    {"cmdLoadRaise", RandomAction::kClick},
    {"cmdLoadLower", RandomAction::kClick},
    {"cmdManualScram", RandomAction::kClick},
    {"cmdECCS", RandomAction::kClick},
    {"frmECCS.cmdSmallBreak", RandomAction::kClick},
    {"frmECCS.cmdSORV", RandomAction::kClick},
    {"frmECCS.cmdDBA", RandomAction::kClick},
};

// The first broken invariant of the state, or an empty text.
std::string BrokenInvariant(const PlantState& s) {
  std::string broken;
  s.ForEachField([&](const char* name, const auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, double> || std::is_same_v<T, Number>) {
      if (broken.empty() && !std::isfinite(static_cast<double>(value)))
        broken = std::string(name) + " is not finite";
    }
  });
  if (!broken.empty()) return broken;
  // Every number within the physical range of its field.
  for (const FieldInfo& field : PlantFields()) {
    if (!field.IsNumeric()) continue;
    const std::size_t first = field.elements > 0 ? 1 : 0;
    for (std::size_t i = first; i <= field.elements; ++i) {
      const double value = field.read(s, i);
      if (!field.range.Contains(value)) {
        return std::string(field.name) + (field.elements > 0 ? "(" + std::to_string(i) + ")" : "") + " " +
               std::to_string(value) + " outside its physical range";
      }
    }
  }
  if (s.ReactorPower < 2.12e-8 || s.ReactorPower > 124)
    return "ReactorPower " + std::to_string(s.ReactorPower);
  if (s.RPVPressure < 0) return "RPVPressure " + std::to_string(s.RPVPressure);
  if (s.RPVTemperature < 84) return "RPVTemperature " + std::to_string(s.RPVTemperature);
  if (s.RPVLevel < 10 || s.RPVLevel > 220) return "RPVLevel " + std::to_string(s.RPVLevel);
  return {};
}

class SoakTest : public ::testing::TestWithParam<int> {};

TEST_P(SoakTest, RandomPanelActionsKeepThePlantPhysical) {
  const int ic = GetParam();
  TestSim t;
  std::mt19937 random(static_cast<unsigned>(1000 + ic));
  std::string firstBroken;
  long long brokenAtTick = -1;
  long long runStartTick = 0;
  long long scramTick = -1;
  int runs = 0;
  t.sim.tickCompleted.Add([&] {
    if (brokenAtTick >= 0) return;
    // The first tick of a run may still show start values (the level is set by the first tick).
    if (t.sim.ticksCompleted - runStartTick < 2) return;
    firstBroken = BrokenInvariant(t.s());
    if (!firstBroken.empty()) brokenAtTick = t.sim.ticksCompleted;
    if (scramTick < 0 && t.s().ScramActive == 1) scramTick = t.sim.ticksCompleted;
  });

  // One action on about one round in eight, a rod selection now and then; rounds include the steps of
  // the turbine loops, during which no tick runs. Ten minutes after a scram the trainee quits and starts
  // the initial condition again, so the soak keeps exercising the plant at power.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kActions)) - 1);
  std::uniform_int_distribution<int> rod(0, 184);
  std::uniform_int_distribution<int> chance(0, 99);
  while (t.sim.ticksCompleted < kSoakTicks && brokenAtTick < 0) {
    if (!t.sim.scheduler.HasActivities()) {
      ++runs;
      runStartTick = t.sim.ticksCompleted;
      scramTick = -1;
      t.Start(ic);
    }
    const int roll = chance(random);
    if (scramTick >= 0 && t.sim.ticksCompleted - scramTick > 600) {
      t.Click("cmdExitSim");
    } else if (roll < 12) {
      const RandomAction& action = kActions[pick(random)];
      const std::string control = std::string(action.control).find('.') == std::string::npos
                                      ? std::string("frmPanel.") + action.control
                                      : std::string(action.control);
      if (Actions().Find(control) != nullptr) {
        if (action.verb == RandomAction::kClick) t.Click(control);
        if (action.verb == RandomAction::kPress) t.Press(control);
        if (action.verb == RandomAction::kRelease) t.Release(control);
      }
    } else if (roll < 14) {
      const std::string button = Indexed("frmRodSelect.Command1", rod(random));
      if (Actions().Find(button) != nullptr) t.Click(button);
    }
    if (!t.Step() && t.sim.scheduler.HasActivities()) {
      FAIL() << "the run waits for something no action brings, at tick " << t.sim.ticksCompleted;
    }
  }
  EXPECT_EQ(brokenAtTick, -1) << "IC " << ic << " tick " << brokenAtTick << ": " << firstBroken;
  EXPECT_GE(t.sim.ticksCompleted, kSoakTicks);
  EXPECT_GT(runs, 1) << "no scram in " << kSoakTicks << " ticks of random actions";
  EXPECT_TRUE(t.sim.view.Undeclared().empty()) << *t.sim.view.Undeclared().begin();
}

INSTANTIATE_TEST_SUITE_P(BuiltInICs, SoakTest, ::testing::Values(1, 2, 3, 4, 5, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "IC" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace oxa
