// The instructor's malfunctions: each one's signature run headless from an initial condition that shows
// it (the alarm lines in order and the direction of the key readings), clearing where it is physical,
// the triggers, and the words a script or the instructor writes.
#include "core/malfunctions.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/headless.h"
#include "core/plant_state.h"
#include "fixtures/case_names.h"

namespace oxa {
namespace {

using Lines = std::vector<std::string>;

// The panel's alarm lines, oldest first, without their time and trailing blanks.
Lines PostedLines(const Sim& sim) {
  // The list holds the newest line first, so reading it backwards gives the oldest first. The last
  // eight characters of each item are dropped, then any trailing blanks.
  Lines lines;
  const Control* list = sim.view.Find("frmPanel.lstAlarmDisplay");
  // Without the alarm list the result is empty, so a case expecting alarms fails on its first
  // alarm instead of crashing.
  if (list == nullptr) return lines;
  for (auto it = list->items.rbegin(); it != list->items.rend(); ++it) {
    std::string line = it->substr(0, it->size() - 8);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The direction compares a reading at the insertion tick with the same reading at the last tick of
// the run.
enum class Direction { Rises, Falls, Steady };

struct Reading {
  const char* field;
  Direction direction;  // from the tick the malfunction is inserted to the end of the run
};

// The first four characters of a case's name must be the identifier of the malfunction it shows,
// because EveryMalfunctionHasASignatureCase matches cases to the library by that prefix. `ic`
// selects the initial condition and `ticks` is the length of the run.
struct Signature {
  const char* name;
  int ic;
  long ticks;
  const char* script;  // inserts the malfunction at tick kInsertTick
  std::vector<const char*> alarmsInOrder;
  std::vector<Reading> readings;
};

// Each signature script starts with a line at this tick, and the "before" value of every reading
// is taken at it.
constexpr long kInsertTick = 5;

// Runs `script` from `ic` for `ticks` and keeps every numeric value named in `fields` at each tick.
struct RecordedRun {
  // The constructor plays the whole run at once, with the clock set to 6.5 hours. A field that is
  // unknown or not numeric is silently never recorded, so a later At() or values.at() on it throws
  // std::out_of_range.
  RecordedRun(int ic, long ticks, const std::string& script, const std::vector<std::string>& fields) {
    RunOptions options;
    options.ic = ic;
    options.ticks = ticks;
    options.clockSeconds = 6.5 * 3600;
    const Status parsed = ParseScriptText(script, options.script);
    EXPECT_TRUE(parsed.ok) << parsed.message;
    // Values are keyed by ticks completed. If the observer runs more than once within a tick, the
    // last value seen in that tick wins.
    options.observer = [this, fields](const Sim& sim) {
      for (const std::string& name : fields) {
        const FieldInfo* field = FindField(name);
        if (field != nullptr && field->IsNumeric())
          values[name][sim.ticksCompleted] = field->read(sim.state, 0);
      }
    };
    // The runner is kept so that tests can inspect the final Sim, such as its alarm list, faults
    // and malfunction entries.
    runner = std::make_unique<HeadlessRunner>(options);
    status = runner->Run();
  }
  // Returns the value at the last recorded tick at or before `tick`, or the first recorded value
  // if `tick` comes earlier. With entries at ticks 3, 4 and 6, At(5) gives tick 4's value and
  // At(1) gives tick 3's.
  double At(const std::string& field, long tick) const {
    const auto& series = values.at(field);
    auto it = series.upper_bound(tick);
    return it == series.begin() ? series.begin()->second : std::prev(it)->second;
  }
  std::unique_ptr<HeadlessRunner> runner;
  Status status;
  // Field name, then tick, then value.
  std::map<std::string, std::map<long long, double>> values;
};

// Script lines read "tick command". Some cases insert a second malfunction to bring the first one
// out. NI06 adds RD02 so the true IRM reading falls while the sensed one holds. RD06 adds TC05 so
// pressure rises with no scram. The EC cases add a break so that the failed system stays at zero
// flow while its backup starts.
const Signature kSignatures[] = {
    {"RD01_RodDriftsOut",
     2,
     200,
     "5 malfunction RD01 rod=18-51 rate=5\n",
     {"IRM UPSCALE ALARM", "IRM UPSCALE SCRAM"},
     {{"IRMReading", Direction::Falls}, {"ScramActive", Direction::Rises}}},
    {"RD02_RodDriftsIn",
     2,
     200,
     "5 malfunction RD02 rod=18-51 rate=5\n",
     {"IRM DOWNSCALE"},
     {{"ReactorPower", Direction::Falls}}},
    {"RD03_RodStuck",
     2,
     60,
     "5 malfunction RD03 rod=18-51\n8 select 18-51\n10 click cmdRodOut\n",
     {},
     {{"ReactorPower", Direction::Steady}}},
    {"RD04_RodDrop",
     2,
     30,
     "5 malfunction RD04 rod=18-51\n",
     {"IRM UPSCALE ALARM", "IRM UPSCALE SCRAM"},
     {{"ScramActive", Direction::Rises}}},
    {"RD05_ScramFailsToInsert",
     6,
     60,
     "5 malfunction RD05\n10 click cmdManualScram\n",
     {"REACTOR MANUAL SCRAM"},
     {{"ScramActive", Direction::Rises}}},
    {"RD06_AutomaticScramFails",
     6,
     60,
     "5 malfunction RD06\n8 malfunction TC05\n",
     {"TURBINE GENERATOR TRIP", "REACTOR HIGH PRESSURE SCRAM"},
     {{"ScramActive", Direction::Steady}, {"RPVPressure", Direction::Rises}}},
    {"NI01_SRMUpscale",
     1,
     30,
     "5 malfunction NI01\n",
     {"SRM UPSCALE", "CONTROL ROD WITHDRAWL BLOCK"},
     {{"SensedSRMCountRate", Direction::Rises}, {"SRMCountRate", Direction::Steady}}},
    {"NI02_SRMDownscale",
     1,
     30,
     "5 malfunction NI02\n",
     {"SRM DOWNSCALE", "CONTROL ROD WITHDRAWL BLOCK"},
     {{"SensedSRMCountRate", Direction::Falls}, {"SRMCountRate", Direction::Steady}}},
    {"NI03_SRMAsIs",
     1,
     60,
     "5 malfunction NI03\n6 select 18-51\n8 click cmdRodOut\n",
     {},
     {{"SensedSRMCountRate", Direction::Steady}}},
    {"NI04_IRMUpscale",
     2,
     30,
     "5 malfunction NI04\n",
     {"IRM UPSCALE ALARM", "IRM UPSCALE SCRAM"},
     {{"SensedIRMReading", Direction::Rises}, {"ScramActive", Direction::Rises}}},
    {"NI05_IRMDownscale",
     2,
     30,
     "5 malfunction NI05\n",
     {"IRM DOWNSCALE", "CONTROL ROD WITHDRAWL BLOCK"},
     {{"SensedIRMReading", Direction::Falls}, {"ReactorPower", Direction::Steady}}},
    {"NI06_IRMAsIs",
     2,
     200,
     "5 malfunction NI06\n6 malfunction RD02 rod=18-51 rate=5\n",
     {},
     {{"SensedIRMReading", Direction::Steady}, {"IRMReading", Direction::Falls}}},
    {"NI07_APRMUpscale",
     6,
     30,
     "5 malfunction NI07\n",
     {"APRM UPSCALE SCRAM"},
     {{"SensedAPRMPower", Direction::Rises}, {"ScramActive", Direction::Rises}}},
    {"NI08_APRMDownscale",
     6,
     30,
     "5 malfunction NI08\n",
     {"APRM DOWNSCALE"},
     {{"SensedAPRMPower", Direction::Falls}}},
    {"NI09_APRMAsIs",
     6,
     120,
     "5 malfunction NI09\n6 malfunction RR03\n",
     {},
     {{"SensedAPRMPower", Direction::Steady}, {"ReactorPower", Direction::Falls}}},
    {"VI01_LevelFailsHigh",
     6,
     120,
     "5 malfunction VI01\n",
     {"REACTOR HIGH WATER LEVEL", "REACTOR HIGH HIGH WATER LEVEL", "TURBINE GENERATOR TRIP"},
     {{"SensedRPVLevel", Direction::Rises}, {"RPVLevel", Direction::Falls}}},
    {"VI02_LevelFailsLow",
     6,
     60,
     "5 malfunction VI02\n",
     {"REACTOR LOW LEVEL SCRAM", "HPCI LOW LEVEL INITIATION"},
     {{"SensedRPVLevel", Direction::Falls}, {"ScramActive", Direction::Rises}}},
    {"VI03_PressureFailsHigh",
     6,
     30,
     "5 malfunction VI03\n",
     {"REACTOR HIGH PRESSURE SCRAM"},
     {{"SensedRPVPressure", Direction::Rises}, {"ScramActive", Direction::Rises}}},
    {"VI04_PressureFailsLow",
     6,
     30,
     "5 malfunction VI04\n",
     {"LOW STEAMLINE PRESSURE MSIV ISOL", "MSIV CLOSURE SCRAM"},
     {{"SensedRPVPressure", Direction::Falls}, {"MSIVClosed", Direction::Rises}}},
    {"FW01_OneFeedPumpTrips",
     6,
     120,
     "5 malfunction FW01\n",
     {"REACTOR LOW LEVEL RECIRC RUNBACK", "REACTOR LOW WATER LEVEL"},
     {{"FeedPumpsRunning", Direction::Falls},
      {"CoreFlow", Direction::Falls},
      {"ScramActive", Direction::Steady}}},
    {"FW02_BothFeedPumpsTrip",
     6,
     120,
     "5 malfunction FW02\n",
     {"REACTOR LOW WATER LEVEL", "REACTOR LOW LEVEL SCRAM"},
     {{"FeedwaterFlow", Direction::Falls}, {"RPVLevel", Direction::Falls}}},
    {"FW03_FeedControllerFailsHigh",
     6,
     120,
     "5 malfunction FW03\n",
     {"REACTOR HIGH WATER LEVEL", "REACTOR HIGH HIGH WATER LEVEL", "TURBINE GENERATOR TRIP"},
     {{"RPVLevel", Direction::Rises}, {"ScramActive", Direction::Rises}}},
    {"FW04_FeedControllerFailsLow",
     6,
     120,
     "5 malfunction FW04\n",
     {"REACTOR LOW WATER LEVEL", "REACTOR LOW LEVEL SCRAM"},
     {{"RPVLevel", Direction::Falls}, {"ScramActive", Direction::Rises}}},
    {"RR01_RecircPumpTrip",
     6,
     120,
     "5 malfunction RR01\n",
     {"APRM FLOW BIASED UPSCALE ALARM"},
     {{"CoreFlow", Direction::Falls},
      {"RecircPumpSpeed", Direction::Falls},
      {"ReactorPower", Direction::Falls}}},
    {"RR02_FlowControllerFailsUp",
     6,
     120,
     "5 malfunction RR02\n",
     {"RECIRC PUMP HIGH SPEED LIMIT"},
     {{"CoreFlow", Direction::Rises}, {"ReactorPower", Direction::Rises}}},
    {"RR03_FlowControllerFailsDown",
     6,
     120,
     "5 malfunction RR03\n",
     {},
     {{"CoreFlow", Direction::Falls}, {"ReactorPower", Direction::Falls}}},
    {"TC01_RegulatorFailsHigh",
     6,
     120,
     "5 malfunction TC01\n",
     {"LOW STEAMLINE PRESSURE MSIV ISOL", "MSIV CLOSURE SCRAM"},
     {{"RPVPressure", Direction::Falls}, {"MSIVClosed", Direction::Rises}}},
    {"TC02_RegulatorFailsLow",
     6,
     120,
     "5 malfunction TC02\n",
     {"REACTOR HIGH PRESSURE", "REACTOR HIGH PRESSURE SCRAM"},
     {{"ScramActive", Direction::Rises}}},
    {"TC03_BypassFailsClosed",
     6,
     60,
     "5 malfunction TC03\n6 malfunction TC06\n",
     {"REACTOR HIGH PRESSURE SCRAM"},
     {{"ScramActive", Direction::Rises}}},
    {"TC04_BypassStuckOpen",
     6,
     120,
     "5 malfunction TC04\n",
     {"BYPASS VALVE OPEN"},
     {{"BypassDemand", Direction::Rises},
      {"RPVPressure", Direction::Falls},
      {"ScramActive", Direction::Steady}}},
    {"TC05_TurbineTrip",
     6,
     60,
     "5 malfunction TC05\n",
     {"TURBINE GENERATOR TRIP", "REACTOR HIGH PRESSURE SCRAM"},
     {{"TurbineTripped", Direction::Rises}, {"ScramActive", Direction::Rises}}},
    {"TC06_GeneratorBreakerTrip",
     6,
     60,
     "5 malfunction TC06\n",
     {"REACTOR HIGH PRESSURE SCRAM"},
     {{"GeneratorBreakerClosed", Direction::Falls}, {"ScramActive", Direction::Rises}}},
    {"TC07_LossOfVacuum",
     6,
     60,
     "5 malfunction TC07\n",
     {"TURBINE GENERATOR TRIP", "MSIV CLOSURE SCRAM"},
     {{"MSIVClosed", Direction::Rises}, {"RPVPressure", Direction::Rises}}},
    {"TC08_MSIVClosure",
     6,
     60,
     "5 malfunction TC08\n",
     {"MSIV CLOSURE SCRAM", "SAFETY RELIEF VALVE OPEN"},
     {{"MSIVClosed", Direction::Rises}, {"ScramActive", Direction::Rises}}},
    {"TC09_ReliefValveStuckOpen",
     6,
     200,
     "5 malfunction TC09\n",
     {"REACTOR LOW WATER LEVEL", "REACTOR LOW LEVEL SCRAM", "LOW STEAMLINE PRESSURE MSIV ISOL"},
     {{"RPVPressure", Direction::Falls}, {"RPVLevel", Direction::Falls}}},
    {"TC10_SmallSteamLineBreak",
     6,
     120,
     "5 malfunction TC10\n",
     {"DRYWELL HIGH PRESSURE SCRAM"},
     {{"RPVPressure", Direction::Falls}, {"RPVLevel", Direction::Falls}}},
    {"TC11_DesignBasisLOCA",
     6,
     120,
     "5 malfunction TC11\n",
     {"DRYWELL HIGH PRESSURE SCRAM", "LPCI INJ VALVE OPEN PERMISSIVE"},
     {{"RPVPressure", Direction::Falls}, {"LPCIFlow", Direction::Rises}}},
    {"EC01_HPCIFails",
     6,
     120,
     "5 malfunction EC01\n6 malfunction TC10\n",
     {"HPCI LOW LEVEL INITIATION"},
     {{"HPCIFlow", Direction::Steady}, {"RCICFlow", Direction::Rises}}},
    {"EC02_RCICFails",
     6,
     40,
     "5 malfunction EC02\n6 malfunction TC10\n",
     {"DRYWELL HIGH PRESSURE SCRAM"},
     {{"RCICFlow", Direction::Steady}, {"HPCIFlow", Direction::Rises}}},
    {"EC03_LPCIFails",
     6,
     120,
     "5 malfunction EC03\n6 malfunction TC11\n",
     {"DRYWELL HIGH PRESSURE SCRAM"},
     {{"LPCIFlow", Direction::Steady}, {"CoreSprayFlow", Direction::Rises}}},
    {"EC04_CoreSprayFails",
     6,
     120,
     "5 malfunction EC04\n6 malfunction TC11\n",
     {"DRYWELL HIGH PRESSURE SCRAM"},
     {{"CoreSprayFlow", Direction::Steady}, {"LPCIFlow", Direction::Rises}}},
};

class MalfunctionSignature : public ::testing::TestWithParam<Signature> {};

// The alarms must appear as a subsequence of the posted lines in the listed order; other lines may
// come between them. Each reading must move in its stated direction between the insertion tick and
// the last tick.
TEST_P(MalfunctionSignature, GivesItsAlarmsAndReadings) {
  const Signature& c = GetParam();
  std::vector<std::string> fields;
  for (const Reading& r : c.readings) fields.emplace_back(r.field);
  RecordedRun run(c.ic, c.ticks, c.script, fields);
  ASSERT_TRUE(run.status.ok) << run.status.message;

  const Lines posted = PostedLines(run.runner->sim());
  // Each expected alarm is searched for only after the previous match, which is what enforces
  // their order. A repeated line can be matched by a later expectation.
  auto from = posted.begin();
  for (const char* expected : c.alarmsInOrder) {
    const auto found = std::find(from, posted.end(), std::string(expected));
    ASSERT_NE(found, posted.end()) << "missing or out of order: \"" << expected << "\"\n"
                                   << ::testing::PrintToString(posted);
    from = found + 1;
  }
  for (const Reading& r : c.readings) {
    const double before = run.At(r.field, kInsertTick);
    const double after = run.At(r.field, c.ticks);
    switch (r.direction) {
      case Direction::Rises:
        EXPECT_GT(after, before) << r.field;
        break;
      case Direction::Falls:
        EXPECT_LT(after, before) << r.field;
        break;
      case Direction::Steady:
        // Unchanged but for the last bits of a long sum.
        EXPECT_NEAR(after, before, 1e-9 * std::max(1.0, std::abs(before))) << r.field;
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Library, MalfunctionSignature, ::testing::ValuesIn(kSignatures),
                         testing::CaseName());

// After a load rejection the regulator opens the bypass valves; failed shut, they stay shut and say so:
// BYPASS VALVES reads 0 and no BYPASS VALVE OPEN line comes in, while the demand is there all the same.
TEST(MalfunctionBypassFailsClosed, ShowsTheValvesShutWhileTheRegulatorDemandsThem) {
  // The working run shows that the generator breaker trip does bring in BYPASS VALVE OPEN. Without
  // it, the missing line in the failed run would prove nothing about TC03, which is inserted at
  // tick 4, one tick before the trip.
  for (const bool failed : {false, true}) {
    SCOPED_TRACE(failed ? "bypass failed closed" : "bypass working");
    RecordedRun run(6, 30, std::string(failed ? "4 malfunction TC03\n" : "") + "5 malfunction TC06\n",
                    {"BypassDemand"});
    ASSERT_TRUE(run.status.ok) << run.status.message;
    double demand = 0;
    // The largest demand over the whole run must reach 1 in both runs, so the valves are shown
    // shut while they are being demanded.
    for (const auto& [tick, value] : run.values.at("BypassDemand")) demand = std::max(demand, value);
    EXPECT_GE(demand, 1);
    const Lines posted = PostedLines(run.runner->sim());
    // The line must be present in the working run and absent in the failed one.
    EXPECT_EQ(std::count(posted.begin(), posted.end(), "BYPASS VALVE OPEN") > 0, !failed)
        << ::testing::PrintToString(posted);
  }
}

TEST(MalfunctionLibrary, EveryMalfunctionHasASignatureCase) {
  std::set<std::string> tested;
  // "RD01_RodDriftsOut" gives "RD01". The check therefore relies on every library identifier being
  // four characters long.
  for (const Signature& c : kSignatures) tested.insert(std::string(c.name).substr(0, 4));
  std::set<std::string> ids;
  for (const MalfunctionDefinition& d : MalfunctionLibrary()) {
    // A repeated identifier is reported, as is a library entry with no case, and an entry with an
    // empty name, effect, indications or response text.
    EXPECT_TRUE(ids.insert(std::string(d.id)).second) << "two malfunctions " << d.id;
    EXPECT_TRUE(tested.contains(std::string(d.id))) << d.id << " has no signature case";
    EXPECT_FALSE(d.name.empty() || d.effect.empty() || d.indications.empty() || d.response.empty()) << d.id;
  }
  EXPECT_GE(ids.size(), 30u);
}

// Clearing a malfunction whose effect can end: it acted, then no more.
struct Clearing {
  const char* name;
  int ic;
  const char* script;  // inserts it at tick kInsertTick and clears it at tick kClearTick
  const char* field;
};

// Matches the "20 clear" lines of the clearing scripts.
constexpr long kClearTick = 20;

const Clearing kClearings[] = {
    {"RD01_DriftStops", 2, "5 malfunction RD01 rod=18-51 rate=5\n20 clear RD01\n", "ReactorPeriod"},
    {"RR02_FlowRampStops", 6, "5 malfunction RR02\n20 clear RR02\n", "CoreFlow"},
    {"RR03_FlowRampStops", 6, "5 malfunction RR03 rate=1\n20 clear RR03\n", "CoreFlow"},
};

class MalfunctionClearing : public ::testing::TestWithParam<Clearing> {};

// After 80 ticks, the fault set must equal a default PlantFaults and every inserted entry must be
// in the Cleared phase. The field must differ between insertion and clearing to prove the
// malfunction acted. For CoreFlow, the value one tick after clearing must equal the value at the
// end of the run.
TEST_P(MalfunctionClearing, EndsItsEffect) {
  const Clearing& c = GetParam();
  RecordedRun run(c.ic, 80, c.script, {c.field});
  ASSERT_TRUE(run.status.ok);
  const Sim& sim = run.runner->sim();
  EXPECT_EQ(sim.malfunctions.faults, PlantFaults{});
  for (const InsertedMalfunction& m : sim.malfunctions.entries)
    EXPECT_EQ(m.phase, MalfunctionPhase::Cleared) << m.id;
  EXPECT_NE(run.At(c.field, kClearTick), run.At(c.field, kInsertTick)) << "it never acted";
  if (std::string(c.field) == "CoreFlow") {
    EXPECT_EQ(run.At(c.field, kClearTick + 1), run.At(c.field, 80));
  }
}

INSTANTIATE_TEST_SUITE_P(Library, MalfunctionClearing, ::testing::ValuesIn(kClearings), testing::CaseName());

TEST(MalfunctionClearing, StopsADriftAndRestoresAnInstrument) {
  // Three notches in from notch 10 in 15 s at 5 s a notch, then no more.
  RecordedRun drift(2, 80, "5 malfunction RD02 rod=18-51 rate=5\n20 clear RD02\n", {"ScramActive"});
  ASSERT_TRUE(drift.status.ok);
  // RD02 at rate=5 runs from tick 5 to the clear at tick 20. That is 15 s at 5 s a notch, so three
  // notches, each two position units: 10 − 3 × 2 = 4.
  EXPECT_EQ(drift.runner->sim().state.RodPosition[19], 10 - 3 * 2);
  // A frozen APRM reads the true power again once repaired.
  RecordedRun aprm(6, 60, "5 malfunction NI09\n6 malfunction RR03\n30 clear NI09\n", {"SensedAPRMPower"});
  ASSERT_TRUE(aprm.status.ok);
  EXPECT_EQ(aprm.At("SensedAPRMPower", 29), aprm.At("SensedAPRMPower", kInsertTick));
  EXPECT_EQ(aprm.runner->sim().state.SensedAPRMPower, aprm.runner->sim().state.ReactorPower);
}

TEST(MalfunctionTrigger, FiresAfterItsDelayAndOnAPlantValue) {
  // A turbine trip armed on core flow, with the flow controller failed down one percent a second.
  RecordedRun flow(6, 60, "1 malfunction TC05 when CoreFlow < 90\n1 malfunction RR03 rate=1\n",
                   {"TurbineTripped", "CoreFlow"});
  ASSERT_TRUE(flow.status.ok);
  // The first tick at which TurbineTripped reads 1, or −1 if it never does.
  long trippedAt = -1;
  for (const auto& [tick, value] : flow.values["TurbineTripped"]) {
    if (value == 1 && trippedAt < 0) trippedAt = static_cast<long>(tick);
  }
  ASSERT_GT(trippedAt, 0);
  // Flow is below 90 one tick before the trip and still at or above 90 two ticks before it, so the
  // trip follows within one tick of the flow first crossing below the mark.
  EXPECT_LT(flow.At("CoreFlow", trippedAt - 1), 90);
  EXPECT_GE(flow.At("CoreFlow", trippedAt - 2), 90);

  // Both feed pumps trip 10 s after they were armed at tick 5: not before tick 14, by tick 17.
  RecordedRun delay(6, 30, "5 malfunction FW02 after 10\n", {"FeedPumpsRunning"});
  ASSERT_TRUE(delay.status.ok);
  // Armed at tick 5 with a 10 s delay: both pumps must still run at tick 14 and both be stopped by
  // tick 17.
  EXPECT_EQ(delay.At("FeedPumpsRunning", 14), 2);
  EXPECT_EQ(delay.At("FeedPumpsRunning", 17), 0);
}

struct Words {
  const char* name;
  const char* words;
  // An empty error means the words must be accepted.
  const char* error;  // a part of the error text; "" when the words are right
};

const Words kWords[] = {
    {"NoTrigger", "FW03", ""},
    {"RodRateAndDelay", "RD01 rod=18-51 rate=20 after 60", ""},
    {"PlantValueAbove", "TC05 when ReactorPower > 90", ""},
    {"PlantValueBelow", "FW02 when RPVLevel < 190", ""},
    {"AtATime", "TC08 at 3600", ""},
    {"Severity", "RD05 severity=0.5", ""},
    {"UnknownId", "XX99", "no malfunction XX99"},
    {"RodMissing", "RD01", "needs rod="},
    {"NotARod", "RD03 rod=99-99", "no rod 99-99"},
    {"ParameterNotTaken", "FW03 rate=5", "takes no rate"},
    {"RateOutOfRange", "RD01 rod=18-51 rate=0", "rate 0"},
    {"SeverityOutOfRange", "RD05 severity=2", "severity 2"},
    {"UnknownValue", "TC05 when Nothing > 5", "no plant value Nothing"},
    {"ArrayValue", "TC05 when RodPosition > 5", "no plant value RodPosition"},
    {"BadComparison", "TC05 when ReactorPower = 5", "> or <"},
    {"BadTime", "TC05 at soon", "needs a time"},
    {"TrailingWords", "TC05 at 5 and more", "a trigger is"},
};

class MalfunctionWordsTest : public ::testing::TestWithParam<Words> {};

// Accepted words must survive a round trip: MalfunctionWords of the parsed entry must parse again
// to an equal entry. Refused words must give an error that contains the listed fragment.
TEST_P(MalfunctionWordsTest, AreReadOrRefusedWithAReason) {
  const Words& c = GetParam();
  InsertedMalfunction m;
  const std::string error = ParseMalfunction(c.words, m);
  if (std::string(c.error).empty()) {
    EXPECT_EQ(error, "");
    // Written back, the words read as the same malfunction.
    InsertedMalfunction again;
    EXPECT_EQ(ParseMalfunction(MalfunctionWords(m), again), "") << MalfunctionWords(m);
    EXPECT_EQ(again, m) << MalfunctionWords(m);
  } else {
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(Library, MalfunctionWordsTest, ::testing::ValuesIn(kWords), testing::CaseName());

TEST(MalfunctionInsertion, IsRefusedDuringAnExaminationAndWithoutARun) {
  RunOptions options;
  options.ic = 1;
  // With an objective set, the scripted insertion at tick 2 must leave the malfunction list empty.
  // After the run has ended, a direct insertion must be refused too, again leaving the list empty.
  options.objective = 1;
  options.ticks = 10;
  ASSERT_TRUE(ParseScriptText("2 malfunction FW03\n", options.script).ok);
  HeadlessRunner runner(options);
  ASSERT_TRUE(runner.Run().ok);
  Sim& sim = runner.sim();
  EXPECT_TRUE(sim.malfunctions.empty());
  // The run is over: nothing to insert into.
  EXPECT_NE(InsertMalfunction(sim, "FW03"), "");
  EXPECT_TRUE(sim.malfunctions.empty());
}

TEST(MalfunctionInsertion, ATripCannotBeClearedOnceItActed) {
  RecordedRun run(6, 10, "5 malfunction FW01\n", {"FeedPumpsRunning"});
  ASSERT_TRUE(run.status.ok);
  // FW01 has acted by tick 10, so clearing it is refused. Clearing FW03, which was never inserted,
  // is also refused.
  EXPECT_NE(ClearMalfunction(run.runner->sim(), "FW01"), "");
  EXPECT_NE(ClearMalfunction(run.runner->sim(), "FW03"), "");  // not inserted
}

}  // namespace
}  // namespace oxa
