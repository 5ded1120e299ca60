// Reactor protection and the annunciator: each alarm's raise and clear lines and effects on a hand-set
// plant, the scram and its actions, and the rod withdrawal block.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/sim_fixture.h"
#include "plant/protection.h"

namespace oxa {
namespace {

using oxa::testing::TestSim;
using Lines = std::vector<std::string>;

// A plant in RUN at 20 percent power on line, with every alarm condition false.
void QuietRun(PlantState& s) {
  // Every alarm input is written explicitly, so calling this again after a raise gives the quiet
  // state the clear checks need. The selected rod's RodID supplies the rod name in the past-limit
  // lines.
  s.ICNumber = 6;
  s.ModeSwitch = 3;
  s.ReactorPower = 20;
  s.CoreFlow = 100;
  s.RecircPumpSpeed = 88;
  s.IRMRange = 10;
  s.IRMReading = 50;
  s.SRMCountRate = 0;
  s.SRMDetectorPosition = 100;
  s.RPVPressure = 1000;
  s.RPVLevel = 195;
  s.RPVWaterMass = 505000;
  s.GeneratorBreakerClosed = 1;
  s.GeneratorLoad = 0;
  s.LoadSet = 50;
  s.BypassDemand = 0;
  s.MSIVClosed = 0;
  s.TurbineTripped = 0;
  s.TurbineSpeed = 1800;
  s.RecircRunback = 0;
  s.WithdrawPastLimit = 0;
  s.InsertPastLimit = 0;
  s.OutOfPhaseSynch = 0;
  s.MSIVTurbineTrip = 0;
  s.DrywellHighPressure = 0;
  s.ManualScram = 0;
  s.AccidentType = 0;
  s.HPCIRunning = 0;
  s.RCICRunning = 0;
  s.HPCIRCICLockout = 0;
  s.SelectedRod = 5;
  s.RodID[5] = "18-43";
}

// The alarm list as posted, oldest first, without the time of day that ends every line.
Lines Posted(TestSim& t) {
  Lines lines;
  for (const std::string& item : t.view("frmPanel.lstAlarmDisplay").items) {
    // Drops the 8 characters of the time of day at the end of each line, so expectations can
    // compare the fixed text as a whole line.
    lines.push_back(item.substr(0, item.size() - 8));
  }
  // The control holds the newest line first; reversing gives the oldest-first order the expected
  // lists use.
  std::reverse(lines.begin(), lines.end());
  return lines;
}

// Lines posted by `calls` evaluations, oldest first.
Lines Evaluate(TestSim& t, int calls = 1) {
  // Lines present before the evaluations. New lines arrive at the front of the newest-first
  // control, so after the reversal they are at the end, which the slice keeps.
  const std::size_t before = t.view("frmPanel.lstAlarmDisplay").items.size();
  // Evaluations run back to back with no ticks between, so only the protection logic changes the
  // plant.
  for (int i = 0; i < calls; ++i) UpdateProtectionAndAlarms(t.sim);
  Lines all = Posted(t);
  return Lines(all.begin() + static_cast<long>(before), all.end());
}

TEST(AlarmList, QuietPlantPostsNothing) {
  TestSim t;
  QuietRun(t.s());
  // The baseline every case below raises from: three evaluations post nothing, scram nothing and
  // beep nothing.
  EXPECT_TRUE(Evaluate(t, 3).empty());
  EXPECT_EQ(t.s().ScramActive, 0);
  EXPECT_EQ(t.sim.beepCount, 0);
}

// ---- Alarms that raise and clear without a scram ----

struct AlarmCase {
  const char* name;
  // Index into AlarmLatch for the alarm under test.
  int alarm;
  void (*raise)(PlantState&);
  Lines raiseLines;  // over two evaluations, oldest first
  Lines clearLines;  // over two evaluations after the quiet plant returns
  // Beeps expected across both raise evaluations; the clear half checks that the count does not
  // grow.
  int raiseBeeps;
  void (*raisedEffects)(const PlantState&, TestSim&);  // may be null
};

void PrintTo(const AlarmCase& c, std::ostream* os) {
  *os << c.name;
}

class AlarmTransition : public ::testing::TestWithParam<AlarmCase> {};

TEST_P(AlarmTransition, RaisesAndClearsOncePerTransition) {
  const AlarmCase& c = GetParam();
  TestSim t;
  QuietRun(t.s());
  // The raise is applied to the quiet plant and changes only the inputs its alarm needs.
  c.raise(t.s());

  Lines posted = Evaluate(t);
  // The latch is set by the first evaluation, even where some of the expected lines come only from
  // the second.
  EXPECT_EQ(t.s().AlarmLatch[c.alarm], 1);
  const Lines following = Evaluate(t);  // a block set late in the first call annunciates now
  posted.insert(posted.end(), following.begin(), following.end());
  EXPECT_EQ(posted, c.raiseLines);
  EXPECT_EQ(t.sim.beepCount, c.raiseBeeps);
  if (c.raisedEffects != nullptr) c.raisedEffects(t.s(), t);
  EXPECT_TRUE(Evaluate(t).empty()) << "a condition that stays true posts nothing more";

  // Restoring the quiet inputs clears the alarm. Two evaluations give a clear that follows late,
  // such as the block clear, time to post.
  QuietRun(t.s());
  EXPECT_EQ(Evaluate(t, 2), c.clearLines);
  EXPECT_EQ(t.s().AlarmLatch[c.alarm], 0);
  EXPECT_EQ(t.sim.beepCount, c.raiseBeeps) << "a clear never beeps";
  EXPECT_TRUE(Evaluate(t).empty());
  // None of these alarms scrams, neither while raised nor after clearing.
  EXPECT_EQ(t.s().ScramActive, 0);
}

// Effect check shared by every alarm that imposes the rod withdrawal block.
void BlockImposed(const PlantState& s, TestSim&) {
  EXPECT_EQ(s.RodWithdrawalBlock, 1);
}

// The block texts with their exact spacing: four trailing spaces on the raise line and three on
// the clear line. A mismatch fails the whole-line compare.
const char* const kBlock = "CONTROL ROD WITHDRAWL BLOCK    ";
const char* const kBlockClear = "CONTROL ROD WITHDRAWL BLOCK CLEAR   ";

INSTANTIATE_TEST_SUITE_P(
    Alarms, AlarmTransition,
    ::testing::Values(
        AlarmCase{"AprmUpscaleInStartup",
                  1,
                  [](PlantState& s) {
                    // STARTUP at 13 percent alarms but stays short of the startup scram, which the
                    // scram cases reach at 15.
                    s.ModeSwitch = 2;
                    s.ReactorPower = 13;
                  },
                  {"APRM UPSCALE ALARM   ", kBlock},
                  {"APRM UPSCALE ALARM CLEAR   ", kBlockClear},
                  2,
                  BlockImposed},
        AlarmCase{"AprmFlowBiasedUpscale",
                  2,
                  [](PlantState& s) {
                    // Against a core flow of 80, a power of 100 raises the flow-biased alarm
                    // without reaching the RUN scram, which the scram cases reach at 118.
                    s.ReactorPower = 100;
                    s.CoreFlow = 80;
                  },
                  {"APRM FLOW BIASED UPSCALE ALARM   ", kBlock},
                  {"APRM FLOW BIASED UPSCALE ALARM CLEAR   ", kBlockClear},
                  2,
                  BlockImposed},
        AlarmCase{"AprmDownscale",
                  3,
                  [](PlantState& s) { s.ReactorPower = 4; },
                  {"APRM DOWNSCALE    ", kBlock},
                  {"APRM DOWNSCALE CLEAR   ", kBlockClear},
                  2,
                  BlockImposed},
        AlarmCase{"IrmUpscale",
                  4,
                  [](PlantState& s) {
                    // An IRM reading of 110 alarms; the scram case uses 120.
                    s.ModeSwitch = 2;
                    s.ReactorPower = 10;
                    s.IRMReading = 110;
                  },
                  {"IRM UPSCALE ALARM   ", kBlock},
                  {"IRM UPSCALE ALARM CLEAR   ", kBlockClear},
                  2,
                  BlockImposed},
        AlarmCase{"IrmDownscale",
                  6,
                  [](PlantState& s) {
                    // IRM range 4 reading 3 is downscale. The rod-block test's range 4 reading 2
                    // would raise the same alarm.
                    s.ModeSwitch = 2;
                    s.ReactorPower = 10;
                    s.IRMRange = 4;
                    s.IRMReading = 3;
                  },
                  {"IRM DOWNSCALE    ", kBlock},
                  {"IRM DOWNSCALE CLEAR   ", kBlockClear},
                  2,
                  BlockImposed},
        AlarmCase{"SrmUpscale",
                  7,
                  [](PlantState& s) {
                    // A count rate of 200000 on IRM range 5 raises the SRM upscale alarm.
                    s.ModeSwitch = 2;
                    s.ReactorPower = 10;
                    s.IRMRange = 5;
                    s.IRMReading = 20;
                    s.SRMCountRate = 200000;
                  },
                  {"SRM UPSCALE    ", kBlock},
                  {"SRM UPSCALE CLEAR   ", kBlockClear},
                  2,
                  BlockImposed},
        AlarmCase{"SrmDownscaleFromTheUnlimitedCountRate",
                  8,
                  [](PlantState& s) {
                    // SRMCountRate stays 0 from QuietRun. The downscale comes from the rate
                    // derived from power with the detector full in, at position 0.
                    s.ModeSwitch = 2;
                    s.ReactorPower = 1e-9;  // 0.9 counts per second with the detector full in
                    s.IRMRange = 2;
                    s.SRMDetectorPosition = 0;
                  },
                  {"SRM DOWNSCALE    ", kBlock},
                  {"SRM DOWNSCALE CLEAR   ", kBlockClear},
                  2,
                  BlockImposed},
        AlarmCase{"SrmDetectorNotFullIn",
                  9,
                  [](PlantState& s) {
                    // The detector left at QuietRun's position 100 is not full in, which alarms on
                    // IRM range 2.
                    s.ModeSwitch = 2;
                    s.ReactorPower = 10;
                    s.IRMRange = 2;
                    s.SRMCountRate = 50;
                  },
                  {"SRM DETECTOR NOT FULL IN    ", kBlock},
                  {"SRM DETECTOR NOT FULL IN CLEAR   ", kBlockClear},
                  2,
                  BlockImposed},
        AlarmCase{"RecircRunback",
                  25,
                  [](PlantState& s) { s.RecircRunback = 1; },
                  {"REACTOR LOW LEVEL RECIRC RUNBACK    "},
                  {},
                  1,
                  nullptr},
        AlarmCase{"LowWaterLevelNeverBeeps",
                  26,
                  [](PlantState& s) { s.RPVLevel = 185; },
                  {"REACTOR LOW WATER LEVEL    "},
                  {"REACTOR LOW WATER LEVEL CLEAR   "},
                  0,
                  nullptr},
        AlarmCase{"WithdrawPastLimitBlocksFromTheNextCall",
                  27,
                  [](PlantState& s) { s.WithdrawPastLimit = 1; },
                  {"ROD 18-43 WITHDRAW PAST LIMIT    ", kBlock},
                  {"ROD 18-43 WITHDRAW PAST LIMIT CLEAR    ", kBlockClear},
                  2,
                  BlockImposed},
        AlarmCase{"InsertPastLimit",
                  28,
                  [](PlantState& s) { s.InsertPastLimit = 1; },
                  {"ROD 18-43 INSERT PAST LIMIT    ", "ROD INSERTION BLOCK    "},
                  {"ROD 18-43 INSERT PAST LIMIT CLEAR    ", "ROD INSERTION BLOCK CLEAR    "},
                  1,
                  nullptr},
        AlarmCase{"BypassValveOpen",
                  31,
                  [](PlantState& s) { s.BypassDemand = 3; },
                  {"BYPASS VALVE OPEN    "},
                  {"BYPASS VALVE OPEN CLEAR    "},
                  1,
                  nullptr},
        AlarmCase{"HighWaterLevel",
                  32,
                  [](PlantState& s) { s.RPVLevel = 203; },
                  {"REACTOR HIGH WATER LEVEL    "},
                  {"REACTOR HIGH WATER LEVEL CLEAR    "},
                  1,
                  nullptr},
        AlarmCase{"HighHighLevelTripsTurbineAndFeedPumps",
                  33,
                  [](PlantState& s) {
                    // Level 208 passes both the high and the high-high setpoints. The feed pumps
                    // are started so their trip can be seen.
                    s.RPVLevel = 208;
                    s.FeedPumpsRunning = 2;
                  },
                  {"REACTOR HIGH WATER LEVEL    ", "REACTOR HIGH HIGH WATER LEVEL    ",
                   "TURBINE GENERATOR TRIP    "},
                  {"REACTOR HIGH WATER LEVEL CLEAR    ", "REACTOR HIGH HIGH WATER LEVEL CLEAR    "},
                  2,
                  [](const PlantState& s, TestSim&) {
                    // High-high level trips the turbine, opens the breaker and stops the feed
                    // pumps.
                    EXPECT_EQ(s.TurbineTripped, 1);
                    EXPECT_EQ(s.GeneratorBreakerClosed, 0);
                    EXPECT_EQ(s.FeedPumpsRunning, 0);
                  }},
        AlarmCase{"ReversePowerTrip",
                  34,
                  [](PlantState& s) { s.LoadSet = 0; },
                  {"GENERATOR REVERSE POWER TRIP    ", "TURBINE GENERATOR TRIP    "},
                  {},
                  1,
                  [](const PlantState& s, TestSim&) { EXPECT_EQ(s.GeneratorBreakerClosed, 0); }},
        AlarmCase{"HpciRcicTripOnHighLevel",
                  37,
                  [](PlantState& s) {
                    // Level 210 with both HPCI and RCIC running: beyond the high-high turbine
                    // trip, both systems trip and lock out.
                    s.RPVLevel = 210;
                    s.HPCIRunning = 1;
                    s.RCICRunning = 1;
                  },
                  {"REACTOR HIGH WATER LEVEL    ", "REACTOR HIGH HIGH WATER LEVEL    ",
                   "TURBINE GENERATOR TRIP    ", "HPCI HIGH LEVEL TRIP    ", "RCIC HIGH LEVEL TRIP    "},
                  {"REACTOR HIGH WATER LEVEL CLEAR    ", "REACTOR HIGH HIGH WATER LEVEL CLEAR    "},
                  3,
                  [](const PlantState& s, TestSim& t) {
                    EXPECT_EQ(s.HPCIRunning, 0);
                    EXPECT_EQ(s.RCICRunning, 0);
                    EXPECT_EQ(s.HPCIRCICLockout, 1);
                    EXPECT_EQ(t.view("frmECCS.lblHPCIStatus").caption, "TRIP");
                    EXPECT_EQ(t.view("frmECCS.lblRCICStatus").caption, "TRIP");
                  }},
        AlarmCase{"HpciRcicIsolateOnLowPressureInAnAccident",
                  38,
                  [](PlantState& s) {
                    // Low pressure isolates only with an accident active (AccidentType nonzero).
                    // HPCI runs so its stop can be seen; the RCIC isolation line posts even though
                    // RCIC was not running.
                    s.ModeSwitch = 2;
                    s.ReactorPower = 10;
                    s.RPVPressure = 90;
                    s.AccidentType = 1;
                    s.HPCIRunning = 1;
                  },
                  {"HPCI LOW PRESSURE ISOLATION TRIP    ", "RCIC LOW PRESSURE ISOLATION TRIP    "},
                  {},
                  1,
                  [](const PlantState& s, TestSim& t) {
                    EXPECT_EQ(s.HPCIRunning, 0);
                    EXPECT_EQ(s.HPCIRCICLockout, 1);
                    EXPECT_EQ(t.view("frmECCS.lblHPCIStatus").caption, "ISOL");
                    EXPECT_EQ(t.view("frmECCS.lblRCICStatus").caption, "ISOL");
                  }},
        AlarmCase{"TurningGear",
                  39,
                  [](PlantState& s) {
                    // Tripped, off line and nearly stopped at 5 rpm, which posts the turning gear
                    // and governor reset lines; neither has a clear line.
                    s.GeneratorBreakerClosed = 0;
                    s.TurbineTripped = 1;
                    s.TurbineSpeed = 5;
                  },
                  {"MAIN TURBINE ON TURNING GEAR    ", "TURBINE GOVERNOR RESET    "},
                  {},
                  1,
                  nullptr},
        AlarmCase{"HighPressure",
                  40,
                  [](PlantState& s) { s.RPVPressure = 1030; },
                  {"REACTOR HIGH PRESSURE    "},
                  {"REACTOR HIGH PRESSURE CLEAR    "},
                  1,
                  nullptr},
        AlarmCase{"RecircHighSpeedLimit",
                  41,
                  [](PlantState& s) { s.CoreFlow = 102; },
                  {"RECIRC PUMP HIGH SPEED LIMIT    "},
                  {"RECIRC PUMP HIGH SPEED LIMIT CLEAR   "},
                  1,
                  nullptr}),
    [](const ::testing::TestParamInfo<AlarmCase>& info) { return std::string(info.param.name); });

// ---- Scram alarms ----

struct ScramCase {
  const char* name;
  // Index into AlarmLatch for the scram alarm under test.
  int alarm;
  void (*raise)(PlantState&);
  Lines raiseLines;  // oldest first
  Lines clearLines;  // after the quiet plant returns (the scram stays)
};

void PrintTo(const ScramCase& c, std::ostream* os) {
  *os << c.name;
}

class ScramAlarm : public ::testing::TestWithParam<ScramCase> {};

TEST_P(ScramAlarm, ScramsAndPostsItsLinesOnce) {
  const ScramCase& c = GetParam();
  TestSim t;
  QuietRun(t.s());
  c.raise(t.s());

  // The first evaluation must both scram and latch the case's alarm.
  Lines posted = Evaluate(t);
  EXPECT_EQ(t.s().ScramActive, 1);
  EXPECT_EQ(t.s().AlarmLatch[c.alarm], 1);
  const Lines following = Evaluate(t);  // the scram actions run again; no line repeats
  posted.insert(posted.end(), following.begin(), following.end());
  EXPECT_EQ(posted, c.raiseLines);
  EXPECT_EQ(t.s().TurbineTripped, 0) << "no load, no turbine trip";

  // Scram alarms that have a clear line post it when the inputs return, but ScramActive stays set.
  QuietRun(t.s());
  EXPECT_EQ(Evaluate(t, 2), c.clearLines);
  EXPECT_EQ(t.s().ScramActive, 1) << "nothing resets a scram within a run";
}

const char* const kIrmUpscaleScram = "IRM UPSCALE SCRAM    ";

INSTANTIATE_TEST_SUITE_P(
    Alarms, ScramAlarm,
    ::testing::Values(
        ScramCase{"IrmUpscaleStartupEvenRange",
                  12,
                  [](PlantState& s) {
                    // A reading of 120 on QuietRun's range 10 scrams in STARTUP.
                    s.ModeSwitch = 2;
                    s.ReactorPower = 10;
                    s.IRMReading = 120;
                  },
                  {"IRM UPSCALE ALARM   ", kBlock, kIrmUpscaleScram},
                  {}},
        // In RUN below 5 percent only the IRM scram is posted: the APRM downscale scram finds the
        // reactor already scrammed.
        ScramCase{"IrmUpscaleInRunBelowFivePercent",
                  12,
                  [](PlantState& s) {
                    // Power 4 in RUN also raises the APRM downscale alarm, which is why that line
                    // comes first.
                    s.ReactorPower = 4;
                    s.IRMRange = 9;
                    s.IRMReading = 38;
                  },
                  {"APRM DOWNSCALE    ", "IRM UPSCALE ALARM   ", kBlock, kIrmUpscaleScram},
                  {}},
        ScramCase{"LowSteamlinePressure",
                  13,
                  [](PlantState& s) { s.RPVPressure = 865; },
                  {"LOW STEAMLINE PRESSURE MSIV ISOL   ", "MSIV CLOSURE SCRAM    "},
                  {"LOW STEAMLINE PRESSURE CLEAR   "}},
        ScramCase{"MsivClosure", 14, [](PlantState& s) { s.MSIVClosed = 1; }, {"MSIV CLOSURE SCRAM    "}, {}},
        ScramCase{"AprmUpscaleInStartup",
                  15,
                  [](PlantState& s) {
                    // 15 percent in STARTUP scrams, where 13 percent only alarms.
                    s.ModeSwitch = 2;
                    s.ReactorPower = 15;
                  },
                  {"APRM UPSCALE ALARM   ", kBlock, "APRM UPSCALE IN STARTUP SCRAM    "},
                  {}},
        ScramCase{"AprmUpscaleInRun",
                  16,
                  [](PlantState& s) { s.ReactorPower = 118; },
                  {"APRM FLOW BIASED UPSCALE ALARM   ", kBlock, "APRM UPSCALE SCRAM    "},
                  {}},
        ScramCase{"LowLevel",
                  17,
                  [](PlantState& s) { s.RPVLevel = 170; },
                  {"REACTOR LOW LEVEL SCRAM    ", "REACTOR LOW WATER LEVEL    "},
                  {"REACTOR LOW WATER LEVEL CLEAR   "}},
        ScramCase{"DrywellHighPressure",
                  18,
                  [](PlantState& s) { s.DrywellHighPressure = 1; },
                  {"DRYWELL HIGH PRESSURE SCRAM    "},
                  {}},
        ScramCase{"HighPressure",
                  19,
                  [](PlantState& s) { s.RPVPressure = 1071; },
                  {"REACTOR HIGH PRESSURE SCRAM    ", "REACTOR HIGH PRESSURE    "},
                  {"REACTOR HIGH PRESSURE CLEAR    "}},
        ScramCase{"TurbineControlValveFastClosure",
                  20,
                  [](PlantState& s) {
                    // An open breaker at 30 percent power gives the control valve fast closure
                    // scram. The inventory cases show the same cause at 100 percent.
                    s.ReactorPower = 30;
                    s.GeneratorBreakerClosed = 0;
                  },
                  {"TURBINE CONTROL VALVE FAST CLOSURE SCRAM    "},
                  {}},
        ScramCase{"Manual", 21, [](PlantState& s) { s.ManualScram = 1; }, {"REACTOR MANUAL SCRAM    "}, {}},
        ScramCase{"ShutdownModeEvenAtZeroPower",
                  22,
                  [](PlantState& s) {
                    // SHUTDOWN mode scrams at any power, however small.
                    s.ModeSwitch = 1;
                    s.ReactorPower = 2.12e-8;
                  },
                  {"REACTOR SHUTDOWN MODE SCRAM    "},
                  {}}),
    [](const ::testing::TestParamInfo<ScramCase>& info) { return std::string(info.param.name); });

TEST(Scram, AtRatedLoadTheTurbineTripLineIsBelowTheScramLine) {
  TestSim t;
  QuietRun(t.s());
  // At 100 percent with a load of 1150, the scram trips the loaded turbine in the same evaluation.
  t.s().ReactorPower = 100;
  t.s().GeneratorLoad = 1150;
  t.s().ManualScram = 1;
  UpdateProtectionAndAlarms(t.sim);
  const Control& list = t.view("frmPanel.lstAlarmDisplay");
  // Exactly two lines: the scram line on top and the trip line below it, as the control holds
  // them.
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_TRUE(list.items[0].starts_with("REACTOR MANUAL SCRAM    "));
  EXPECT_TRUE(list.items[1].starts_with("TURBINE GENERATOR TRIP    "));
  EXPECT_EQ(t.s().TurbineTripped, 1);
  // Within this evaluation the trip sets only the tripped flag; TurbineSpeed stays at 1800.
  EXPECT_EQ(t.s().TurbineSpeed, 1800);
}

struct InventoryCase {
  const char* name;
  void (*cause)(PlantState&);
  double massLost;  // lb on the first scram evaluation at 100 percent
};

class ScramInventory : public ::testing::TestWithParam<InventoryCase> {};

TEST_P(ScramInventory, FirstEvaluationTakesTheVoidCollapse) {
  TestSim t;
  QuietRun(t.s());
  t.s().ReactorPower = 100;
  t.s().CoreFlow = 100;
  GetParam().cause(t.s());
  UpdateProtectionAndAlarms(t.sim);
  // A manual scram loses 50000 lb, and an MSIV or control valve closure 80000, so 505000 becomes
  // 455000 or 425000.
  EXPECT_DOUBLE_EQ(t.s().RPVWaterMass, 505000 - GetParam().massLost);
  // Later evaluations, with the power held at 0.01 percent, take almost nothing.
  UpdateProtectionAndAlarms(t.sim);
  // The second evaluation takes 500 times the held 0.01 percent power, 5 lb more.
  EXPECT_DOUBLE_EQ(t.s().RPVWaterMass, 505000 - GetParam().massLost - 500 * 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Scram, ScramInventory,
    ::testing::Values(InventoryCase{"Manual", [](PlantState& s) { s.ManualScram = 1; }, 50000},
                      InventoryCase{"MsivClosure", [](PlantState& s) { s.MSIVClosed = 1; }, 80000},
                      InventoryCase{"ControlValveFastClosure",
                                    [](PlantState& s) { s.GeneratorBreakerClosed = 0; }, 80000}),
    [](const ::testing::TestParamInfo<InventoryCase>& info) { return std::string(info.param.name); });

TEST(Scram, ActionsRepeatOnEveryCall) {
  TestSim t;
  PlantState& s = t.s();
  QuietRun(s);
  s.ICNumber = 2;
  s.SelectedRod = 7;
  s.FeedPumpsRunning = 2;
  s.RecircLoadFollow = 1;
  s.ManualScram = 1;
  // Every rod fully withdrawn at 48. Rods are numbered from 1 to kRodCount.
  for (int rod = 1; rod <= kRodCount; ++rod) s.RodPosition[rod] = 48;
  s.Reactivity = 0.001;
  // A rod-select button lit by hand, so the scram's clearing of it can be seen.
  t.view("frmRodSelect.Command1(6)").backColor = kSelectedColor;
  UpdateProtectionAndAlarms(t.sim);

  // Each evaluation subtracts 2 × 0.04128 from Reactivity: 0.001 − 0.08256 = −0.08156.
  EXPECT_DOUBLE_EQ(s.Reactivity, 0.001 - 2 * 0.04128);
  EXPECT_EQ(s.FeedPumpsRunning, 0);
  EXPECT_EQ(s.GeneratorBreakerClosed, 0);
  EXPECT_EQ(s.RecircLoadFollow, 0);
  // The scram sets the recirc pump speed to 35 and the core flow to 40; the casts compare both as
  // doubles.
  EXPECT_EQ(static_cast<double>(s.RecircPumpSpeed), 35);
  EXPECT_EQ(static_cast<double>(s.CoreFlow), 40);
  // RodPosition is indexed from 1, so the check starts at begin() + 1 and skips element 0.
  EXPECT_TRUE(std::all_of(s.RodPosition.begin() + 1, s.RodPosition.end(), [](Int16 p) { return p == 0; }));
  // Power is forced to 0.01 percent, the held value the inventory test also relies on.
  EXPECT_DOUBLE_EQ(s.ReactorPower, 0.01);
  EXPECT_EQ(s.RodWithdrawalBlock, 1);
  EXPECT_EQ(t.view("frmPanel.cmdBreakerOpen").backColor, kSelectedColor);
  EXPECT_EQ(t.view("frmPanel.cmdBreakerClose").backColor, kButtonFace);
  EXPECT_EQ(t.view("frmPanel.lblLoadSet").caption, "0");
  EXPECT_EQ(t.view("frmPanel.lblGenFreq").caption, "0");
  // With the breaker open, the frequency label reads 0 and the synch label 360.
  EXPECT_EQ(t.view("frmPanel.lblGenSynch").caption, "360");
  EXPECT_EQ(t.view("frmPanel.lblRecircSpeed").caption, "35");
  EXPECT_EQ(t.view("frmPanel.lblCoreFlow").caption, "40");
  EXPECT_EQ(t.view("frmRodSelect.Command1(6)").backColor, kButtonFace);
  // The selected rod's position is shown as two digits, "00".
  EXPECT_EQ(t.view("frmPanel.lblPosition").caption, "00");

  // A rod withdrawn, flow raised or pump started while scrammed is undone by the next call.
  s.RodPosition[7] = 12;
  s.CoreFlow = 60;
  s.FeedPumpsRunning = 1;
  s.ReactorPower = 3;
  UpdateProtectionAndAlarms(t.sim);
  EXPECT_EQ(s.RodPosition[7], 0);
  EXPECT_EQ(static_cast<double>(s.CoreFlow), 40);
  EXPECT_EQ(s.FeedPumpsRunning, 0);
  EXPECT_DOUBLE_EQ(s.ReactorPower, 0.01);
  // The second call subtracts another 2 × 0.04128, 4 in total: 0.001 − 0.16512 = −0.16412.
  EXPECT_DOUBLE_EQ(s.Reactivity, 0.001 - 4 * 0.04128);
}

TEST(Scram, TutorialKeepsItsBreakerHighlighting) {
  TestSim t;
  QuietRun(t.s());
  t.s().TutorialActive = 1;
  t.s().ManualScram = 1;
  // With TutorialActive set, the scram leaves the close-breaker highlight and the load set caption
  // as they were, yet still writes the generator volts label to "0".
  t.view("frmPanel.cmdBreakerClose").backColor = kSelectedColor;
  t.view("frmPanel.lblLoadSet").caption = "50";
  UpdateProtectionAndAlarms(t.sim);
  EXPECT_EQ(t.view("frmPanel.cmdBreakerClose").backColor, kSelectedColor);
  EXPECT_EQ(t.view("frmPanel.lblLoadSet").caption, "50");
  EXPECT_EQ(t.view("frmPanel.lblGenVolts").caption, "0");
}

// ---- The rod withdrawal block ----

TEST(RodBlock, ClearingOneOfTwoAlarmsLiftsTheBlock) {
  TestSim t;
  PlantState& s = t.s();
  QuietRun(s);
  s.ModeSwitch = 2;
  s.ReactorPower = 13;  // alarm 1
  s.IRMRange = 2;
  s.SRMCountRate = 50;  // alarm 9
  // One evaluation latches both alarms and imposes the block.
  Evaluate(t);
  ASSERT_EQ(s.AlarmLatch[1], 1);
  ASSERT_EQ(s.AlarmLatch[9], 1);
  ASSERT_EQ(s.RodWithdrawalBlock, 1);

  // 10 percent is below the startup upscale alarm raised at 13.
  s.ReactorPower = 10;
  // Clearing alarm 1 lifts the block while alarm 9 stays latched, so the block does not wait for
  // every blocking alarm to clear.
  EXPECT_EQ(Evaluate(t, 2), (Lines{"APRM UPSCALE ALARM CLEAR   ", kBlockClear}));
  EXPECT_EQ(s.RodWithdrawalBlock, 0);
  EXPECT_EQ(s.AlarmLatch[9], 1) << "still annunciated, but it does not block again until it returns";
}

TEST(RodBlock, GroupIsFrozenWhileScrammed) {
  TestSim t;
  PlantState& s = t.s();
  QuietRun(s);
  s.ReactorPower = 4;  // alarm 3
  s.ManualScram = 1;
  // In a single evaluation the block line posts before the scram line.
  EXPECT_EQ(Evaluate(t), (Lines{"APRM DOWNSCALE    ", kBlock, "REACTOR MANUAL SCRAM    "}));
  // Now power is held at 0.01 and the mode moves to STARTUP: no rod-block line comes or goes.
  s.ModeSwitch = 2;
  s.IRMRange = 4;
  s.IRMReading = 2;  // would be alarm 6
  // While scrammed, the latched alarm 3 is not cleared and alarm 6 is not raised, so two
  // evaluations post nothing.
  EXPECT_TRUE(Evaluate(t, 2).empty());
  EXPECT_EQ(s.AlarmLatch[3], 1);
  EXPECT_EQ(s.AlarmLatch[6], 0);
}

// ---- Alarms with exceptions and effects ----

struct ReliefCase {
  const char* name;
  // Set only after the valve has opened. The StuckOpen case uses 3, which keeps the valve open.
  int accidentType;
  Lines closeLines;
  const char* indication;
};

class ReliefValve : public ::testing::TestWithParam<ReliefCase> {};

TEST_P(ReliefValve, OpensAboveSetPointAndClosesUnlessStuckOpen) {
  TestSim t;
  PlantState& s = t.s();
  QuietRun(s);
  // 1121 is also above the high-pressure scram level of the scram cases, so other lines post with
  // it; only the relief line is searched for.
  s.RPVPressure = 1121;
  const Lines opened = Evaluate(t);
  EXPECT_NE(std::find(opened.begin(), opened.end(), "SAFETY RELIEF VALVE OPEN    "), opened.end());
  EXPECT_EQ(t.view("frmECCS.lblSRVPosition").caption, "OPEN");
  s.AccidentType = GetParam().accidentType;
  // 1010 is below both the relief opening and the 1030 high-pressure alarm, and above the quiet
  // 1000.
  s.RPVPressure = 1010;
  EXPECT_EQ(Evaluate(t, 2), GetParam().closeLines);
  // The latch clears even when the valve is stuck open; only the closed line and the position
  // indication differ.
  EXPECT_EQ(s.AlarmLatch[24], 0);
  EXPECT_EQ(t.view("frmECCS.lblSRVPosition").caption, GetParam().indication);
}

INSTANTIATE_TEST_SUITE_P(
    Alarms, ReliefValve,
    ::testing::Values(ReliefCase{"Recloses",
                                 0,
                                 {"SAFETY RELIEF VALVE CLOSED   ", "REACTOR HIGH PRESSURE CLEAR    "},
                                 "CLSD"},
                      ReliefCase{"StuckOpen", 3, {"REACTOR HIGH PRESSURE CLEAR    "}, "OPEN"}),
    [](const ::testing::TestParamInfo<ReliefCase>& info) { return std::string(info.param.name); });

TEST(Alarms, LowLowLevelInitiatesEmergencyCoolingAndIsolates) {
  TestSim t;
  PlantState& s = t.s();
  QuietRun(s);
  // TickCount 40 is expected to become ECCSInitiationTime, the tick of the initiating evaluation.
  s.TickCount = 40;
  // Level 12 is low-low. One evaluation gives the scram, the low level alarm, the emergency
  // cooling initiations, the recirc trip and the MSIV isolation.
  s.RPVLevel = 12;
  EXPECT_EQ(Evaluate(t), (Lines{"REACTOR LOW LEVEL SCRAM    ", "REACTOR LOW WATER LEVEL    ",
                                "LPCI LOW LEVEL INITIATION    ", "CORE SPRAY LOW LOW LEVEL INITIATION    ",
                                "RECIRC PUMP TRIP    ", "HPCI LOW LEVEL INITIATION    ",
                                "RCIC LOW LEVEL INITIATION    "}));
  EXPECT_EQ(s.LPCIInitiated, 1);
  EXPECT_EQ(s.CoreSprayInitiated, 1);
  // The isolation closes the MSIVs and swaps their button highlights, as a manual closure does.
  EXPECT_EQ(s.MSIVClosed, 1);
  EXPECT_EQ(t.view("frmPanel.cmdMSIVClose").backColor, kSelectedColor);
  EXPECT_EQ(t.view("frmPanel.cmdMSIVOpen").backColor, kButtonFace);
  EXPECT_EQ(s.HPCIRunning, 1);
  EXPECT_EQ(s.RCICRunning, 1);
  EXPECT_EQ(s.ECCSInitiationTime, 40);
  EXPECT_EQ(t.view("frmECCS.lblHPCIStatus").caption, "INIT");
  EXPECT_EQ(t.view("frmECCS.lblRCICStatus").caption, "INIT");

  // Level recovers: only the low-low initiation has a clear line (and the low level).
  s.RPVLevel = 195;
  // The scram, recirc trip and HPCI and RCIC initiation lines post no clear line.
  EXPECT_EQ(Evaluate(t, 2), (Lines{"REACTOR LOW WATER LEVEL CLEAR   ", "LPCI LOW LEVEL INITIATION CLEAR   ",
                                   "CORE SPRAY LOW LOW LEVEL INITIATION CLEAR   "}));
}

struct DrywellCase {
  const char* name;
  int lockout;
  const char* hpciStatus;
  // Expected ECCSInitiationTime: the TickCount of 77 when HPCI is available, the preset 5 when it
  // is locked out.
  int initiationTime;
};

class DrywellInitiation : public ::testing::TestWithParam<DrywellCase> {};

TEST_P(DrywellInitiation, InitiatesLowPressureSystemsAndHpciUnlessLockedOut) {
  TestSim t;
  PlantState& s = t.s();
  QuietRun(s);
  s.TickCount = 77;
  s.ECCSInitiationTime = 5;
  s.HPCIRCICLockout = GetParam().lockout;
  s.DrywellHighPressure = 1;
  UpdateProtectionAndAlarms(t.sim);
  EXPECT_EQ(s.LPCIInitiated, 1);
  EXPECT_EQ(s.CoreSprayInitiated, 1);
  EXPECT_EQ(s.HPCIRunning, 1);
  EXPECT_EQ(t.view("frmECCS.lblLPCIStatus").caption, "INIT");
  EXPECT_EQ(t.view("frmECCS.lblCSSStatus").caption, "INIT");
  EXPECT_EQ(t.view("frmECCS.lblHPCIStatus").caption, GetParam().hpciStatus);
  EXPECT_EQ(s.ECCSInitiationTime, GetParam().initiationTime);
  EXPECT_FALSE(t.view("frmECCS").visible) << "writing the status labels does not show the window";
}

INSTANTIATE_TEST_SUITE_P(Alarms, DrywellInitiation,
                         ::testing::Values(DrywellCase{"Available", 0, "INIT", 77},
                                           DrywellCase{"LockedOut", 1, "STDBY", 5}),
                         [](const ::testing::TestParamInfo<DrywellCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Alarms, OutOfPhaseIsPostedAtMostOncePerRun) {
  TestSim t;
  PlantState& s = t.s();
  QuietRun(s);
  s.GeneratorBreakerClosed = 0;
  s.ReactorPower = 10;
  s.OutOfPhaseSynch = 1;
  // The first evaluation posts the line and consumes OutOfPhaseSynch by clearing it.
  EXPECT_EQ(Evaluate(t), (Lines{"GENERATOR SYNCH'D OUT OF PHASE    "}));
  EXPECT_EQ(s.OutOfPhaseSynch, 0);
  // Set again, it posts nothing, because alarm 29 stays latched for the run.
  s.OutOfPhaseSynch = 1;
  EXPECT_TRUE(Evaluate(t, 2).empty());
  EXPECT_EQ(s.AlarmLatch[29], 1);
}

// Two ways an MSIV closure is marked, either of which suppresses the out-of-phase alarm.
struct OutOfPhaseSuppressed {
  const char* name;
  int msivTurbineTrip;
  int msivClosed;
};

class OutOfPhaseAfterMsivClosure : public ::testing::TestWithParam<OutOfPhaseSuppressed> {};

TEST_P(OutOfPhaseAfterMsivClosure, IsNotAnnunciated) {
  TestSim t;
  PlantState& s = t.s();
  QuietRun(s);
  s.ModeSwitch = 2;
  s.ReactorPower = 10;
  s.GeneratorBreakerClosed = 0;
  s.OutOfPhaseSynch = 1;
  s.MSIVTurbineTrip = GetParam().msivTurbineTrip;
  s.MSIVClosed = GetParam().msivClosed;
  // Nothing posts, and the flag is left set, where the unsuppressed case clears it.
  EXPECT_TRUE(Evaluate(t).empty());
  EXPECT_EQ(s.OutOfPhaseSynch, 1);
}

INSTANTIATE_TEST_SUITE_P(Alarms, OutOfPhaseAfterMsivClosure,
                         ::testing::Values(OutOfPhaseSuppressed{"MsivTurbineTrip", -1, 0},
                                           OutOfPhaseSuppressed{"MsivsClosed", 0, 1}),
                         [](const ::testing::TestParamInfo<OutOfPhaseSuppressed>& info) {
                           return std::string(info.param.name);
                         });

TEST(Alarms, EmergencyCoolingLabelsStayDeclared) {
  TestSim t;
  QuietRun(t.s());
  // Low-low level together with drywell pressure writes every emergency cooling status label.
  t.s().RPVLevel = 12;
  t.s().DrywellHighPressure = 1;
  Evaluate(t, 3);
  // After three evaluations the view reports no undeclared controls.
  EXPECT_TRUE(t.sim.view.Undeclared().empty());
}

}  // namespace
}  // namespace oxa
