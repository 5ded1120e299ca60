// Whole-plant transients and accidents: each scripted demonstration, run headless from its initial
// condition, ends in its protective action with the expected alarm lines in order, and keeps every plant
// value finite and within its limits for 1800 ticks after the event.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli/headless.h"

namespace oxa {
namespace {

using Lines = std::vector<std::string>;

// Each Demonstration run takes one of these. `script` is parsed from under tests/scenarios, and
// `ic` is handed to RunOptions::ic. `scrams` is the value ScramActive must hold after the last
// tick: 1 when true, 0 when false.
struct Scenario {
  const char* name;
  const char* script;  // under tests/scenarios/
  int ic;
  bool scrams;
  Lines expectedInOrder;  // alarm lines (without the time) that must appear in this order
  Lines absent;           // lines that must not appear at all
};

// gtest finds this overload by argument-dependent lookup and uses it to print the parameter in
// failure messages, so only the name is shown rather than the two line lists.
void PrintTo(const Scenario& c, std::ostream* os) {
  *os << c.name;
}

// The event happens at tick 10 in every script; 1800 ticks follow it.
constexpr long kTicks = 10 + 1800 + 20;

// Limits every completed tick must respect.
struct Limit {
  // The trace column to check. The name is pushed into traceFields, so the trace carries a column
  // for it.
  const char* field;
  // Inclusive bounds: a value equal to low or high passes the ASSERT_GE and ASSERT_LE below.
  double low;
  double high;
};
// Both the traceFields list and the per-row checks walk this array in order, so cells are matched
// to limits by position. An entry added here is traced and checked with no other change.
constexpr Limit kLimits[] = {
    {"ReactorPower", 2.12e-8, 124},
    {"RPVPressure", 0, 1e9},
    {"RPVTemperature", 84, 1e9},
    {"RPVLevel", 10, 220},
};

// The alarm list, oldest line first, without the time of day that ends every line.
Lines PostedLines(const Sim& sim) {
  Lines lines;
  const Control* list = sim.view.Find("frmPanel.lstAlarmDisplay");
  // With no alarm list the result is empty, and any scenario with an expected line then fails at
  // its first ASSERT_NE.
  if (list == nullptr) return lines;
  // The list holds the newest line first, so walking it backwards gives the oldest first. substr
  // keeps everything but the last 8 characters; a 34-character item keeps 26.
  for (auto it = list->items.rbegin(); it != list->items.rend(); ++it)
    lines.push_back(it->substr(0, it->size() - 8));
  return lines;
}

class Demonstration : public ::testing::TestWithParam<Scenario> {};

TEST_P(Demonstration, EndsInItsProtectiveActionAndStaysWithinLimits) {
  const Scenario& c = GetParam();
  RunOptions options;
  options.ic = c.ic;
  options.ticks = kTicks;
  // Both the plant data and the scripts are read from the source tree named by OXA_SOURCE_DIR.
  options.dataDir = std::string(OXA_SOURCE_DIR) + "/Data";
  ASSERT_TRUE(
      ParseScriptFile(std::string(OXA_SOURCE_DIR) + "/tests/scenarios/" + c.script, options.script).ok);
  // The runner writes the trace here. Below it is read as a header row, then one row per tick: the
  // tick first, then one comma-separated cell per traced field.
  std::ostringstream trace;
  options.trace = &trace;
  for (const Limit& limit : kLimits) options.traceFields.emplace_back(limit.field);

  HeadlessRunner runner(options);
  const Status status = runner.Run();
  ASSERT_TRUE(status.ok) << status.message;
  // Every one of the kTicks ticks must complete, not just the ones up to the protective action.
  EXPECT_EQ(runner.sim().ticksCompleted, kTicks);
  EXPECT_EQ(runner.sim().state.ScramActive, c.scrams ? 1 : 0);

  // The expected lines, in order.
  const Lines posted = PostedLines(runner.sim());
  // Each search starts just past the previous match. For {A, B} in a list A, X, B, A, the search
  // finds A at 0 and B at 2, and the X between them is allowed. For {B, A}, B is found at 2 and A
  // at 3. A duplicated expected line needs two separate postings.
  auto from = posted.begin();
  for (const std::string& expected : c.expectedInOrder) {
    const auto found = std::find(from, posted.end(), expected);
    ASSERT_NE(found, posted.end()) << "missing or out of order: \"" << expected << "\"\n"
                                   << ::testing::PrintToString(posted);
    from = found + 1;
  }
  // Absent lines are searched over the whole list. EXPECT rather than ASSERT reports every
  // unwanted line.
  for (const std::string& line : c.absent) {
    EXPECT_EQ(std::find(posted.begin(), posted.end(), line), posted.end())
        << "unexpected: \"" << line << "\"";
  }

  // Every tick's values are finite and within their limits.
  std::istringstream rows(trace.str());
  std::string row;
  std::getline(rows, row);  // header
  long checked = 0;
  while (std::getline(rows, row)) {
    std::istringstream cells(row);
    std::string cell;
    std::getline(cells, cell, ',');
    // Kept only to name the tick in failure messages.
    const std::string tick = cell;
    for (const Limit& limit : kLimits) {
      // A row with fewer cells than kLimits fails here rather than reading a stale cell.
      ASSERT_TRUE(std::getline(cells, cell, ','));
      // std::stod goes through strtod, so "nan" and "inf" cells parse and are then caught by the
      // isfinite check. A cell with no number throws.
      const double value = std::stod(cell);
      ASSERT_TRUE(std::isfinite(value)) << limit.field << " at tick " << tick;
      ASSERT_GE(value, limit.low) << limit.field << " at tick " << tick;
      ASSERT_LE(value, limit.high) << limit.field << " at tick " << tick;
    }
    ++checked;
  }
  // One row per completed tick, so the count must equal kTicks.
  EXPECT_EQ(checked, kTicks);
  EXPECT_TRUE(runner.sim().view.Undeclared().empty());
}

// The trailing spaces are part of the posted text, since PostedLines cuts only the last 8
// characters. Expected strings must keep their exact padding: four spaces here, but three in "IRM
// UPSCALE ALARM   " and "SAFETY RELIEF VALVE CLOSED   ".
const char* const kTrip = "TURBINE GENERATOR TRIP    ";

// The naming lambda uses Scenario::name as the test name, so names must stay unique and made of
// letters, digits and underscores. Only FeedPumpTrip expects no scram, and it lists the low-level
// scram among its absent lines.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, Demonstration,
    ::testing::Values(
        Scenario{"ManualScram", "manual_scram.txt", 6, true, {kTrip, "REACTOR MANUAL SCRAM    "}, {}},
        Scenario{
            "VesselHighPressureScram",
            "high_pressure_scram.txt",
            6,
            true,
            {"BYPASS VALVE OPEN    ", "REACTOR HIGH PRESSURE    ", kTrip, "REACTOR HIGH PRESSURE SCRAM    "},
            {}},
        Scenario{"VesselLowWaterLevelScram",
                 "low_level_scram.txt",
                 6,
                 true,
                 {"REACTOR LOW WATER LEVEL    ", kTrip, "REACTOR LOW LEVEL SCRAM    "},
                 {}},
        Scenario{"IntermediateRangeMonitorUpscaleScram",
                 "irm_upscale_scram.txt",
                 2,
                 true,
                 {"IRM UPSCALE ALARM   ", "CONTROL ROD WITHDRAWL BLOCK    ", "IRM UPSCALE SCRAM    "},
                 {"APRM DOWNSCALE SCRAM    ", kTrip}},
        Scenario{"FeedPumpTrip",
                 "feed_pump_trip.txt",
                 6,
                 false,
                 {"REACTOR LOW LEVEL RECIRC RUNBACK    ", "REACTOR LOW WATER LEVEL    ",
                  "REACTOR LOW WATER LEVEL CLEAR   "},
                 {"REACTOR LOW LEVEL SCRAM    "}},
        Scenario{"TurbineGeneratorTrip",
                 "turbine_trip.txt",
                 6,
                 true,
                 {kTrip, "REACTOR HIGH PRESSURE SCRAM    ", "SAFETY RELIEF VALVE OPEN    ",
                  "SAFETY RELIEF VALVE CLOSED   ", "MAIN TURBINE ON TURNING GEAR    ",
                  "TURBINE GOVERNOR RESET    "},
                 {}},
        Scenario{"MainSteamIsolationValveClosure",
                 "msiv_closure.txt",
                 6,
                 true,
                 {kTrip, "MSIV CLOSURE SCRAM    ", "SAFETY RELIEF VALVE OPEN    ",
                  "SAFETY RELIEF VALVE CLOSED   "},
                 {"GENERATOR SYNCH'D OUT OF PHASE    "}},
        Scenario{"SmallSteamLineBreak",
                 "small_steam_line_break.txt",
                 6,
                 true,
                 {kTrip, "DRYWELL HIGH PRESSURE SCRAM    ", "LOW STEAMLINE PRESSURE MSIV ISOL   ",
                  "MSIV CLOSURE SCRAM    ", "HPCI LOW LEVEL INITIATION    ",
                  "LPCI INJ VALVE OPEN PERMISSIVE    ", "CSS INJ VALVE OPEN PERMISSIVE    "},
                 {}},
        Scenario{"StuckOpenReliefValve",
                 "stuck_open_relief_valve.txt",
                 6,
                 true,
                 {kTrip, "REACTOR HIGH PRESSURE SCRAM    ", "SAFETY RELIEF VALVE OPEN    ",
                  "HPCI LOW LEVEL INITIATION    ", "HPCI LOW PRESSURE ISOLATION TRIP    "},
                 {"SAFETY RELIEF VALVE CLOSED   "}},
        Scenario{
            "LargeBreak",
            "large_break.txt",
            6,
            true,
            {kTrip, "DRYWELL HIGH PRESSURE SCRAM    ", "LOW STEAMLINE PRESSURE MSIV ISOL   ",
             "MSIV CLOSURE SCRAM    ", "HPCI LOW LEVEL INITIATION    ", "LPCI INJ VALVE OPEN PERMISSIVE    ",
             "CSS INJ VALVE OPEN PERMISSIVE    ", "HPCI LOW PRESSURE ISOLATION TRIP    "},
            {}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oxa
