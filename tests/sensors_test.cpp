// The instruments: a sound instrument reads the true value bit for bit, in every tick of every lesson and
// demonstration; a failed one reads its scale's end or its held value, and protection and the level
// controller act on that reading while the physics goes on with the true plant.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cli/headless.h"
#include "core/plant_parameters.h"
#include "fixtures/file_fixtures.h"
#include "fixtures/sim_fixture.h"
#include "physics/sensors.h"

namespace oxa {
namespace {

using testing::TestSim;

// ---- The sensing function ----

struct SenseCase {
  const char* name;
  SensorFault fault;
  double trueValue;
  double expected;
};

void PrintTo(const SenseCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr InstrumentScale kScale{10, 220};
constexpr double kHeld = 187.5;

class SenseValueTest : public ::testing::TestWithParam<SenseCase> {};

// Compared by their bits: a sound instrument must not even turn -0.0 into 0.0.
TEST_P(SenseValueTest, GivesTheReadingOfTheFault) {
  const SenseCase& c = GetParam();
  const double reading = SenseValue(c.trueValue, c.fault, kHeld, kScale);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(reading), std::bit_cast<std::uint64_t>(c.expected))
      << reading << " instead of " << c.expected;
}

INSTANTIATE_TEST_SUITE_P(
    Sensors, SenseValueTest,
    ::testing::Values(SenseCase{"SoundPassesTheTrueValue", SensorFault::None, 195.123456789, 195.123456789},
                      SenseCase{"SoundKeepsNegativeZero", SensorFault::None, -0.0, -0.0},
                      SenseCase{"SoundPassesAValueOffTheScale", SensorFault::None, 1e6, 1e6},
                      SenseCase{"FailedHighReadsTheTopOfTheScale", SensorFault::FailHigh, 150, 220},
                      SenseCase{"FailedLowReadsTheBottomOfTheScale", SensorFault::FailLow, 150, 10},
                      SenseCase{"AsIsHoldsItsReading", SensorFault::AsIs, 150, kHeld}),
    [](const ::testing::TestParamInfo<SenseCase>& info) { return std::string(info.param.name); });

TEST(Sensors, UnknownFaultCodeReadsAsSound) {
  PlantState s;
  s.RPVPressure = 1003.25;
  s.InstrumentFault[kRPVPressureInstrument] = 7;
  EXPECT_EQ(FaultOf(s, kRPVPressureInstrument), SensorFault::None);
  SenseInstruments(s);
  EXPECT_EQ(s.SensedRPVPressure, 1003.25);
}

// ---- Sound instruments read the true values, bit for bit ----

// Each reading with the true value it stands for.
struct SensedPair {
  const char* sensed;
  const char* trueValue;
};
constexpr SensedPair kPairs[] = {
    {"SensedRPVLevel", "RPVLevel"},       {"SensedRPVWaterMass", "RPVWaterMass"},
    {"SensedRPVPressure", "RPVPressure"}, {"SensedAPRMPower", "ReactorPower"},
    {"SensedIRMReading", "IRMReading"},   {"SensedSRMCountRate", "SRMCountRate"},
    {"SensedSteamFlow", "SteamFlow"},     {"SensedFeedwaterFlow", "FeedwaterFlow"},
    {"SensedCoreFlow", "CoreFlow"},
};

TEST(Sensors, EveryReadingIsAFieldPairedWithItsTrueValue) {
  std::size_t sensedFields = 0;
  for (const FieldInfo& field : PlantFields()) {
    if (field.name.starts_with("Sensed")) ++sensedFields;
  }
  EXPECT_EQ(sensedFields, std::size(kPairs));
  for (const SensedPair& pair : kPairs) {
    ASSERT_NE(FindField(pair.sensed), nullptr) << pair.sensed;
    ASSERT_NE(FindField(pair.trueValue), nullptr) << pair.trueValue;
    EXPECT_EQ(FindField(pair.sensed)->unit, FindField(pair.trueValue)->unit) << pair.sensed;
  }
}

// A script and where it starts: a lesson from program start, a scenario from its initial condition.
struct ScriptRun {
  const char* name;
  const char* folder;  // under tests/
  int ic;              // 0: from program start
};

void PrintTo(const ScriptRun& c, std::ostream* os) {
  *os << c.name;
}

class SoundInstruments : public ::testing::TestWithParam<ScriptRun> {};

// The lesson, demonstration and scenario scripts drive the plant through start-up, power operation,
// scrams, isolations, breaks and the emergency cooling; after every tick each reading equals its true
// value, bit for bit.
TEST_P(SoundInstruments, ReadTheTrueValuesAfterEveryTick) {
  const ScriptRun& c = GetParam();
  testing::ScratchDir scratch;
  RunOptions options;
  if (c.ic == 0) {
    options.start = true;
    options.screenWidth = 1280;
    options.screenHeight = 1024;
    options.ticks = 5000;
  } else {
    options.ic = c.ic;
    options.ticks = 600;
  }
  options.dataDir = testing::CopyDataFolder(scratch);
  const std::string script = std::string(OXA_SOURCE_DIR) + "/tests/" + c.folder + "/" + c.name + ".txt";
  ASSERT_TRUE(ParseScriptFile(script, options.script).ok) << script;
  long long lastTick = 0;
  long long ticksChecked = 0;
  std::string firstMismatch;
  options.observer = [&](const Sim& sim) {
    // Only after a tick: a handler that starts a run loads true values that the first tick then reads.
    if (sim.ticksCompleted == lastTick || !firstMismatch.empty()) return;
    lastTick = sim.ticksCompleted;
    ++ticksChecked;
    for (const SensedPair& pair : kPairs) {
      const double sensed = FindField(pair.sensed)->read(sim.state, 0);
      const double trueValue = FindField(pair.trueValue)->read(sim.state, 0);
      if (std::bit_cast<std::uint64_t>(sensed) != std::bit_cast<std::uint64_t>(trueValue)) {
        firstMismatch = "tick " + std::to_string(sim.ticksCompleted) + ": " + pair.sensed + " " +
                        std::to_string(sensed) + ", " + pair.trueValue + " " + std::to_string(trueValue);
      }
    }
  };
  HeadlessRunner runner(std::move(options));
  const Status ran = runner.Run();
  ASSERT_TRUE(ran.ok) << ran.message;
  EXPECT_EQ(firstMismatch, "");
  EXPECT_GT(ticksChecked, 50);
}

std::string ScriptRunName(const ::testing::TestParamInfo<ScriptRun>& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), '_', 'X');
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, SoundInstruments,
    ::testing::Values(
        ScriptRun{"criticality", "lessons", 0}, ScriptRun{"heatup", "lessons", 0},
        ScriptRun{"turbine_startup", "lessons", 0}, ScriptRun{"core_flow", "lessons", 0},
        ScriptRun{"full_power", "lessons", 0}, ScriptRun{"introduction", "lessons", 0},
        ScriptRun{"demo_design_basis_loca", "lessons", 0}, ScriptRun{"demo_feed_pump_trip", "lessons", 0},
        ScriptRun{"demo_high_pressure", "lessons", 0}, ScriptRun{"demo_irm_upscale", "lessons", 0},
        ScriptRun{"demo_low_level", "lessons", 0}, ScriptRun{"demo_manual_scram", "lessons", 0},
        ScriptRun{"demo_msiv_closure", "lessons", 0}, ScriptRun{"demo_small_steamline_break", "lessons", 0},
        ScriptRun{"demo_stuck_open_relief_valve", "lessons", 0},
        ScriptRun{"demo_turbine_trip", "lessons", 0}),
    ScriptRunName);

INSTANTIATE_TEST_SUITE_P(
    Scenarios, SoundInstruments,
    ::testing::Values(
        ScriptRun{"ic1_withdraw", "scenarios", 1}, ScriptRun{"irm_upscale_scram", "scenarios", 2},
        ScriptRun{"demo", "scenarios", 6}, ScriptRun{"manual_scram", "scenarios", 6},
        ScriptRun{"high_pressure_scram", "scenarios", 6}, ScriptRun{"low_level_scram", "scenarios", 6},
        ScriptRun{"feed_pump_trip", "scenarios", 6}, ScriptRun{"turbine_trip", "scenarios", 6},
        ScriptRun{"msiv_closure", "scenarios", 6}, ScriptRun{"small_steam_line_break", "scenarios", 6},
        ScriptRun{"stuck_open_relief_valve", "scenarios", 6}, ScriptRun{"large_break", "scenarios", 6}),
    ScriptRunName);

// ---- A failed level transmitter ----

bool Posted(TestSim& t, const std::string& line) {
  const auto& items = t.view("frmPanel.lstAlarmDisplay").items;
  return std::any_of(items.begin(), items.end(),
                     [&](const std::string& item) { return item.starts_with(line); });
}

// At 100 percent power the level transmitter fails high (220 inches, the top of its scale). The level
// controller, seeing far too much water, cuts the feed; protection answers the reading with the high-high
// level trip while the true level is normal, and then misses the true level as it falls: no low water
// level line. The panel shows the failed reading.
TEST(FailedLevelTransmitter, CutsTheFeedAndProtectionActsOnTheReading) {
  TestSim sound;
  TestSim failed;
  sound.Start(6);
  failed.Start(6);
  SetInstrumentFault(failed.s(), kRPVLevelInstrument, SensorFault::FailHigh);
  sound.RunTicks(1);
  failed.RunTicks(1);

  // The controller cut the feed in the first tick, by its gain on the false inventory error.
  EXPECT_LT(failed.s().FeedwaterFlow, sound.s().FeedwaterFlow - 250);
  // Protection tripped on the reading while the true level stood well below the trip.
  EXPECT_TRUE(Posted(failed, "REACTOR HIGH HIGH WATER LEVEL"));
  EXPECT_LT(failed.s().RPVLevel, kPlant.protection.highHighWaterLevel);
  EXPECT_FALSE(Posted(sound, "REACTOR HIGH HIGH WATER LEVEL"));
  EXPECT_EQ(failed.s().SensedRPVLevel, 220);

  // With no feed the true level falls below the low level set points unseen.
  failed.RunTicks(600);
  EXPECT_LT(failed.s().RPVLevel, kPlant.protection.lowLevelScram);
  EXPECT_EQ(failed.s().SensedRPVLevel, 220);
  EXPECT_EQ(failed.view("frmPanel.lblRPVLevelWR").caption, "220");
  EXPECT_FALSE(Posted(failed, "REACTOR LOW WATER LEVEL"));
}

}  // namespace
}  // namespace oxa
