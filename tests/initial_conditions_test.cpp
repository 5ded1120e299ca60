// Initial conditions: the values, rod patterns and panel of the six built-in ICs, the buttons that
// start runs, and the custom IC loaded from a snapshot slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/core_map.h"
#include "core/initial_conditions.h"
#include "core/snapshot.h"
#include "fixtures/file_fixtures.h"
#include "fixtures/sim_fixture.h"

namespace oxa {
namespace {

using namespace oxa::testing;

// Rod lists named by their first group, in the order their rods are moved.
const char* const kList1 = "10/14/30/34/38/57/61/65/69/89/93/97/117/121/125/129/148/152/156/172/176/";
const char* const kList2 =
    "8/28/146/170/178/158/40/16/12/87/174/99/67/36/32/59/119/150/154/127/95/63/91/123/";
const char* const kList3 =
    "71/131/159/179/183/115/55/27/7/3/19/43/103/135/163/167/143/83/51/23/47/75/107/139/111/79/";
const char* const kList6 =
    "181/185/169/145/85/5/1/17/41/101/133/161/165/141/113/53/25/21/45/73/105/137/109/81/49/77/";

// Keeps the order of the slash-separated list. FullPowerRodPattern relies on that order when it
// puts the first 19 rods of kList6 at notch 16.
std::vector<int> Rods(const char* list) {
  return ScanRodList(list);
}

// Rod number -> notch, for every rod that is not at 00.
std::map<int, int> Withdrawn(const PlantState& s) {
  // Rods are numbered from 1 to kRodCount. Comparing whole maps checks both which rods are out and
  // their notches, so an extra withdrawn rod fails the comparison.
  std::map<int, int> out;
  for (int n = 1; n <= kRodCount; ++n) {
    if (s.RodPosition[n] != 0) out[n] = s.RodPosition[n];
  }
  return out;
}

TEST(InitialConditions, SourceRangeRodPattern) {
  TestSim t;
  t.Start(1);
  std::map<int, int> expected;
  for (const char* list : {kList1, kList2}) {
    for (int rod : Rods(list)) expected[rod] = 48;
  }
  for (int rod : Rods(kList3)) expected[rod] = 8;
  // The first two rods of kList3 are overridden after the loop, so 24 of its 26 rods stay at 8,
  // which the count_if below confirms.
  expected[71] = 16;
  expected[131] = 10;
  EXPECT_EQ(Withdrawn(t.s()), expected);
  EXPECT_EQ(std::count_if(expected.begin(), expected.end(), [](auto& e) { return e.second == 8; }), 24);
  EXPECT_EQ(t.s().SelectedRod, 131);
  EXPECT_EQ(t.view("frmPanel.lblSelected").caption, "02-19");
  EXPECT_EQ(t.view("frmPanel.lblPosition").caption, "10");
}

TEST(InitialConditions, FullPowerRodPattern) {
  TestSim t;
  t.Start(6);
  std::map<int, int> expected;
  for (const char* list : {kList1, kList2, kList3}) {
    for (int rod : Rods(list)) expected[rod] = 48;
  }
  const std::vector<int> list6 = Rods(kList6);
  // The first 19 rods of kList6, from 181 up to 45, go to 16 and the other 7 go to 8. Rod 73,
  // which is one of those 7, is then set to 12.
  for (std::size_t k = 0; k < list6.size(); ++k) expected[list6[k]] = k < 19 ? 16 : 8;
  expected[73] = 12;
  EXPECT_EQ(Withdrawn(t.s()), expected);
  std::map<int, int> perNotch;
  for (const auto& [rod, notch] : expected) ++perNotch[notch];
  // 71 rods at 48 come from 21 in kList1, 24 in kList2 and 26 in kList3. That leaves 19 at 16, rod
  // 73 alone at 12, and 6 at 8.
  EXPECT_EQ(perNotch, (std::map<int, int>{{48, 71}, {16, 19}, {12, 1}, {8, 6}}));
  EXPECT_EQ(t.s().SelectedRod, 73);
}

struct BuiltInCase {
  const char* name;
  int ic;
  const char* icName;
  // The brace lists in the instantiation below fill these fields by position, so reordering the
  // fields silently changes what every case means.
  int rodGroup, feedPumps, coreFlow, recircSpeed, loadSet, breaker, mode, msivClosed, srmPosition, irmRange;
  double power, pressure, temperature;  // temperature < 0: left as it was
  int reference, selectedRod, selectedNotch;
  // These are rods expected at notch 16, checked one by one rather than as a full pattern.
  std::vector<int> rodsAt16;
  // Panel
  const char* srmPosText;
  // The Lit and Face fields are button names without the "frmPanel." prefix. The Lit button must
  // show kSelectedColor and its partner kButtonFace.
  const char* breakerLit;
  const char* breakerFace;
  const char* msivLit;
  const char* msivFace;
  const char* loadSetText;    // written by the driver from LoadSet
  const char* speedLoadText;  // nullptr: unchanged
  const char* genFreq;
  const char* genVolts;
  const char* rpmTag;
};

// Compared with == against the temperature field. It marks an IC that must leave RPVTemperature at
// the 321 preset before the start.
constexpr double kUnset = -1;
// These are the first 17 rods of kList6. IC6Rods adds 21 and 45, giving its first 19, the same
// rods FullPowerRodPattern puts at 16.
const std::vector<int> kIC5Rods = {181, 185, 169, 145, 85,  5,   1,  17, 41,
                                   101, 133, 161, 165, 141, 113, 53, 25};
std::vector<int> IC6Rods() {
  std::vector<int> rods = kIC5Rods;
  rods.push_back(21);
  rods.push_back(45);
  return rods;
}

class BuiltInICTest : public ::testing::TestWithParam<BuiltInCase> {};

TEST_P(BuiltInICTest, SetsItsValuesAndPanel) {
  const BuiltInCase& c = GetParam();
  TestSim t;
  PlantState& s = t.s();
  // Values a previous run may have left.
  s.RPVTemperature = 321;
  s.TurbineTargetSpeed = 1800;
  s.BreakerCommand = "CloseBreaker";
  s.MSIVTurbineTrip = -1;
  s.OutOfPhaseSynch = 1;
  s.SpareInt69 = 5;
  // Painting all four buttons red shows that the start repaints both buttons of each pair, not
  // just the lit one.
  for (const char* button : {"frmPanel.cmdBreakerOpen", "frmPanel.cmdBreakerClose", "frmPanel.cmdMSIVOpen",
                             "frmPanel.cmdMSIVClose"}) {
    t.view(button).backColor = kRed;
  }
  // "1800" must survive where speedLoadText is nullptr, and "120" must be replaced by "360".
  t.view("frmPanel.lblSpeedLoad").caption = "1800";
  t.view("frmPanel.lblGenSynch").caption = "120";
  // Both windows are shown first so the test can check that the start hides them.
  ShowWindow(t.sim, "frmInit");
  ShowWindow(t.sim, "frmBlank");

  t.Start(c.ic);

  EXPECT_EQ(t.sim.activeRuns, 1);
  EXPECT_EQ(s.ICName, c.icName);
  EXPECT_EQ(t.view("frmPanel.lblICName").caption, c.icName);
  EXPECT_EQ(s.RodGroup, c.rodGroup);
  EXPECT_EQ(s.FeedPumpsRunning, c.feedPumps);
  EXPECT_EQ(s.CoreFlow.Value(), c.coreFlow);
  EXPECT_EQ(s.RecircPumpSpeed.Value(), c.recircSpeed);
  EXPECT_EQ(s.LoadSet, c.loadSet);
  EXPECT_EQ(s.GeneratorBreakerClosed, c.breaker);
  EXPECT_EQ(s.ModeSwitch, c.mode);
  EXPECT_EQ(s.MSIVClosed, c.msivClosed);
  EXPECT_EQ(s.SRMDetectorPosition, c.srmPosition);
  EXPECT_EQ(s.IRMRange, c.irmRange);
  EXPECT_EQ(s.ReactorPower.Value(), c.power);
  EXPECT_EQ(s.ReactorPower.IsWhole(), c.power >= 1);  // 20, 40 and 100 are whole numbers in a snapshot
  // With IC 6 this is 38.9 × 100 = 3890. EXPECT_DOUBLE_EQ allows the last-bit rounding of the
  // multiplication.
  EXPECT_DOUBLE_EQ(s.FeedwaterFlow, 38.9 * c.power);
  EXPECT_EQ(s.RPVPressure, c.pressure);
  EXPECT_EQ(s.RPVTemperature, c.temperature == kUnset ? 321 : c.temperature);
  EXPECT_EQ(s.ICReferenceValue, c.reference);
  // Values common to every built-in IC.
  EXPECT_EQ(s.RodInsertLimit, 8);
  EXPECT_EQ(s.RodWithdrawLimit, 16);
  EXPECT_EQ(s.RPVWaterMass, 505000);
  EXPECT_EQ(s.LevelSetpoint.Value(), 195);
  // This is an exact comparison of doubles, so the start must assign exactly this value.
  EXPECT_EQ(s.Reactivity, 1.291829e-18);
  EXPECT_EQ(s.TurbineTargetSpeed, 0);
  EXPECT_EQ(s.BreakerCommand, "");
  // IC 3 is the only case that zeroes these two, and IC 6 is the only one that sets 920.
  EXPECT_EQ(s.MSIVTurbineTrip, c.ic == 3 ? 0 : -1);
  EXPECT_EQ(s.OutOfPhaseSynch, c.ic == 3 ? 0 : 1);
  EXPECT_EQ(s.SpareInt69, c.ic == 6 ? 920 : 5);
  // The selected rod part way and the first rods of the group's list at 16.
  EXPECT_EQ(s.SelectedRod, c.selectedRod);
  EXPECT_EQ(s.RodPosition[c.selectedRod], c.selectedNotch);
  // For IC 2 these are the first ten rods of kList3, and for IC 4 the first ten of kList6.
  for (int rod : c.rodsAt16) EXPECT_EQ(s.RodPosition[rod], 16) << "rod " << rod;
  // Panel.
  EXPECT_EQ(t.view("frmPanel.lblSRMPos").caption, c.srmPosText);
  EXPECT_EQ(t.view(std::string("frmPanel.") + c.breakerLit).backColor, kSelectedColor);
  EXPECT_EQ(t.view(std::string("frmPanel.") + c.breakerFace).backColor, kButtonFace);
  EXPECT_EQ(t.view(std::string("frmPanel.") + c.msivLit).backColor, kSelectedColor);
  EXPECT_EQ(t.view(std::string("frmPanel.") + c.msivFace).backColor, kButtonFace);
  EXPECT_EQ(t.view("frmPanel.lblLoadSet").caption, c.loadSetText);
  EXPECT_EQ(t.view("frmPanel.lblSpeedLoad").caption, c.speedLoadText ? c.speedLoadText : "1800");
  EXPECT_EQ(t.view("frmPanel.lblGenFreq").caption, c.genFreq);
  EXPECT_EQ(t.view("frmPanel.lblGenVolts").caption, c.genVolts);
  EXPECT_EQ(t.view("frmPanel.lblGenSynch").caption, "360");
  EXPECT_EQ(t.view("frmPanel.lblRPMTag").caption, c.rpmTag);
  // Windows.
  EXPECT_TRUE(t.view("frmPanel").visible);
  EXPECT_FALSE(t.view("frmInit").visible);
  EXPECT_FALSE(t.view("frmBlank").visible);
  EXPECT_TRUE(t.sim.view.Undeclared().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    InitialConditions, BuiltInICTest,
    ::testing::Values(
        BuiltInCase{"SourceRange", 1, "SOURCE RANGE", 4, 0, 25, 35, 0, 0, 2, 1, 0, 1, 2e-6, 0, 100, 73, 131, 10,
                    {71}, "0", "cmdBreakerOpen", "cmdBreakerClose", "cmdMSIVClose", "cmdMSIVOpen", "0", "0", "0",
                    "0", "RPM"},
        BuiltInCase{"IntermediateRange", 2, "INTERMEDIATE RANGE", 4, 0, 25, 35, 0, 0, 2, 1, 100, 8, 0.2, 0, 180, 82,
                    19, 10, {71, 131, 159, 179, 183, 115, 55, 27, 7, 3}, "100", "cmdBreakerOpen", "cmdBreakerClose",
                    "cmdMSIVClose", "cmdMSIVOpen", "0", "0", "0", "0", "RPM"},
        BuiltInCase{"TurbineStartup", 3, "TURBINE STARTUP", 7, 1, 25, 35, 0, 0, 2, 0, 100, 9, 0.98, 842, 528, 151,
                    185, 10, {181}, "100", "cmdBreakerOpen", "cmdBreakerClose", "cmdMSIVOpen", "cmdMSIVClose", "0",
                    "3", "0", "0", "RPM"},
        BuiltInCase{"TwentyPercent", 4, "20 PERCENT POWER", 7, 1, 40, 35, 25, 1, 3, 0, 100, 10, 20, 928.2, kUnset,
                    194, 133, 14, {181, 185, 169, 145, 85, 5, 1, 17, 41, 101}, "100", "cmdBreakerClose",
                    "cmdBreakerOpen", "cmdMSIVOpen", "cmdMSIVClose", "25", nullptr, "60.01", "22.0", "MWE"},
        BuiltInCase{"FortyPercent", 5, "40 PERCENT POWER", 7, 1, 40, 35, 45, 1, 3, 0, 100, 10, 40, 954, kUnset, 248,
                    21, 10, kIC5Rods, "100", "cmdBreakerClose", "cmdBreakerOpen", "cmdMSIVOpen", "cmdMSIVClose",
                    "45", nullptr, "60.01", "22.0", "MWE"},
        BuiltInCase{"FullPower", 6, "100 PERCENT POWER", 7, 2, 100, 88, 105, 1, 3, 0, 100, 10, 100, 1005, kUnset,
                    263, 73, 12, IC6Rods(), "100", "cmdBreakerClose", "cmdBreakerOpen", "cmdMSIVOpen",
                    "cmdMSIVClose", "105", nullptr, "60.01", "22.0", "MWE"}),
    [](const ::testing::TestParamInfo<BuiltInCase>& info) { return info.param.name; });
// clang-format on

TEST(InitialConditions, FeedwaterFlowFollowsThePower) {
  TestSim full;
  full.Start(6);
  // 38.9 × 100.
  EXPECT_DOUBLE_EQ(full.s().FeedwaterFlow, 3890);
  TestSim intermediate;
  intermediate.Start(2);
  // 38.9 × 0.2 for the intermediate-range power.
  EXPECT_DOUBLE_EQ(intermediate.s().FeedwaterFlow, 7.78);
}

TEST(InitialConditions, UnknownICNumberOnlySetsTheRodIdentifiers) {
  TestSim t;
  // The panel is hidden first so the test can see that an unknown IC does not show it.
  t.view("frmPanel").visible = false;
  // These presets must survive, which shows that no rod pattern or name is applied for IC 8.
  t.s().RodPosition[5] = 30;
  t.s().ICName = "BEFORE";
  t.Start(8);
  EXPECT_EQ(t.s().RodID[1], "18-59");
  EXPECT_EQ(t.s().RodID[185], "42-03");
  // Button indexes start at 0, so Command1(184) belongs to rod 185.
  EXPECT_EQ(t.view("frmRodSelect.Command1(184)").caption, "42-03");
  EXPECT_EQ(t.sim.activeRuns, 0);
  EXPECT_FALSE(t.sim.scheduler.HasActivities());
  EXPECT_TRUE(t.host.log.empty());
  EXPECT_EQ(t.s().ICName, "BEFORE");
  EXPECT_EQ(t.s().RodPosition[5], 30);
  EXPECT_EQ(t.s().RodGroup, 0);
  EXPECT_TRUE(t.s().GroupRodList[1].empty());
  EXPECT_FALSE(t.view("frmPanel").visible);
}

// The buttons that start runs and the mode values each sets. -1: left unchanged.
struct EntryCase {
  const char* window;
  const char* button;
  // -1 in tutorialActive or tutorialStep means the button leaves the field alone, so the test
  // expects the 0 it presets before the click.
  int lesson, tutorialActive, tutorialStep, ic;
};

// clang-format off
const EntryCase kEntries[] = {
    {"frmInit", "cmdIC_SR", 0, -1, -1, 1},
    {"frmInit", "cmdIC_IR", 0, -1, -1, 2},
    {"frmInit", "cmdIC_TS", 0, -1, -1, 3},
    {"frmInit", "cmdIC_20", 0, -1, -1, 4},
    {"frmInit", "cmdIC_40", 0, -1, -1, 5},
    {"frmInit", "cmdIC_100", 0, -1, -1, 6},
    {"frmTutorial", "cmdIntro", 9, 1, 901, 6},
    {"frmTutorial", "cmdGoCritical", 1, 1, 101, 1},
    {"frmTutorial", "cmdHeatup", 2, 1, 201, 2},
    {"frmTutorial", "cmdTurbine", 3, 1, 301, 3},
    {"frmTutorial", "cmdP2Flow", 4, 1, 401, 4},
    {"frmTutorial", "cmd100", 5, 1, 501, 5},
    {"frmAccidents", "cmdAccidentScram", 7, 1, 603, 6},
    {"frmAccidents", "cmdAccidentHighPress", 7, 1, 605, 6},
    {"frmAccidents", "cmdAccidentLowLevel", 7, 1, 607, 6},
    {"frmAccidents", "cmdAccidentIRM", 7, 1, 609, 2},
    {"frmAccidents", "cmdAcidentFPTrip", 7, 1, 611, 6},
    {"frmAccidents", "cmdAccidentTGTrip", 7, 1, 613, 6},
    {"frmAccidents", "cmdAccidentMSIV", 7, 1, 615, 6},
    {"frmAccidents", "cmdAccidentSmallSteamline", 7, 1, 619, 6},
    {"frmAccidents", "cmdAccidentSORV", 7, 1, 621, 6},
    {"frmAccidents", "cmdAccidentDBA", 7, 1, 623, 6},
};
// clang-format on

const char* const kICNames[] = {"",
                                "SOURCE RANGE",
                                "INTERMEDIATE RANGE",
                                "TURBINE STARTUP",
                                "20 PERCENT POWER",
                                "40 PERCENT POWER",
                                "100 PERCENT POWER"};

class EntryPointTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryPointTest, ButtonSetsTheModeAndStartsItsIC) {
  const EntryCase& c = GetParam();
  TestSim t;
  // Non-zero presets show that every button clears the objective and writes its own lesson,
  // including lesson 0 from the frmInit buttons.
  t.s().ObjectiveNumber = 3;
  t.s().TutorialActive = 0;
  t.s().TutorialStep = 0;
  t.s().LessonNumber = 4;
  // The window is shown so the click reaches it and the test can check that starting the run hides
  // it.
  ShowWindow(t.sim, c.window);
  t.Click(std::string(c.window) + "." + c.button);

  ASSERT_EQ(t.sim.activeRuns, 1);
  EXPECT_EQ(t.s().ICNumber, c.ic);
  // kICNames is indexed by IC number from 1 to 6, and its entry 0 is never used by these cases.
  EXPECT_EQ(t.s().ICName, kICNames[c.ic]);
  EXPECT_EQ(t.s().LessonNumber.Value(), c.lesson);
  EXPECT_EQ(t.s().TutorialActive, c.tutorialActive < 0 ? 0 : c.tutorialActive);
  EXPECT_EQ(t.s().TutorialStep, c.tutorialStep < 0 ? 0 : c.tutorialStep);
  EXPECT_EQ(t.s().ObjectiveNumber, 0);
  if (std::string(c.window) == "frmTutorial") {
    EXPECT_EQ(t.s().HelpWindow, "UpperLeft");
  }
  EXPECT_FALSE(t.view(c.window).visible);
  EXPECT_TRUE(t.view("frmPanel").visible);
  EXPECT_FALSE(t.view("frmBlank").visible);
  // The entry-point table must name the same IC that the click actually started.
  const EntryPoint* entry = FindEntryPoint(c.window, c.button);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->icNumber, c.ic);
}

INSTANTIATE_TEST_SUITE_P(InitialConditions, EntryPointTest, ::testing::ValuesIn(kEntries),
                         [](const ::testing::TestParamInfo<EntryCase>& info) {
                           return std::string(info.param.window) + "_" + info.param.button;
                         });

// These two buttons start a different IC from their neighbours: the full-power lesson loads IC 5
// with load set 45, and the IRM demonstration loads IC 2 with IRM range 8.
TEST(InitialConditions, FullPowerLessonStartsAtFortyPercentAndIRMDemonstrationAtIntermediateRange) {
  TestSim lesson;
  lesson.view("frmTutorial").visible = true;
  lesson.Click("frmTutorial.cmd100");
  EXPECT_EQ(lesson.s().ICNumber, 5);
  EXPECT_EQ(lesson.s().ICName, "40 PERCENT POWER");
  EXPECT_EQ(lesson.s().LoadSet, 45);

  TestSim demonstration;
  demonstration.view("frmAccidents").visible = true;
  demonstration.Click("frmAccidents.cmdAccidentIRM");
  EXPECT_EQ(demonstration.s().ICNumber, 2);
  EXPECT_EQ(demonstration.s().ICName, "INTERMEDIATE RANGE");
  EXPECT_EQ(demonstration.s().IRMRange, 8);
}

TEST(InitialConditions, AccidentDemonstrationsKeepOnlyTheirAccidentButton) {
  const std::pair<const char*, const char*> cases[] = {
      {"cmdAccidentSmallSteamline", "frmECCS.cmdSmallBreak"},
      {"cmdAccidentSORV", "frmECCS.cmdSORV"},
      {"cmdAccidentDBA", "frmECCS.cmdDBA"},
  };
  // Each of these three demonstrations opens frmECCS with only its own accident button enabled.
  for (const auto& [button, kept] : cases) {
    SCOPED_TRACE(button);
    TestSim t;
    t.view("frmAccidents").visible = true;
    t.Click(std::string("frmAccidents.") + button);
    EXPECT_TRUE(t.view("frmECCS").visible);
    for (const char* accident : {"frmECCS.cmdSmallBreak", "frmECCS.cmdSORV", "frmECCS.cmdDBA"}) {
      EXPECT_EQ(t.view(accident).enabled, std::string(accident) == kept) << accident;
    }
  }
  // Other demonstrations such as the MSIV one do not show frmECCS at all.
  TestSim other;
  other.view("frmAccidents").visible = true;
  other.Click("frmAccidents.cmdAccidentMSIV");
  EXPECT_FALSE(other.view("frmECCS").visible);
}

class CustomICTest : public ::testing::Test {
 protected:
  // Runs IC `ic` for a few ticks with two alarm lines on the panel and saves it into slot `slot` with a
  // description, as the save flow does.
  void SaveFrom(int ic, int slot, void (*adjust)(TestSim&) = nullptr) {
    // Each save uses its own simulator and the test's copied data folder. The two inserted lines
    // end up with SECOND LINE above FIRST LINE. An ASSERT failure here ends only this helper, and
    // the calling test keeps running.
    TestSim t;
    t.sim.dataDir = data;
    t.Start(ic);
    t.RunTicks(3);
    t.sim.view.InsertTop("frmPanel.lstAlarmDisplay", "FIRST LINE 12:00:01");
    t.sim.view.InsertTop("frmPanel.lstAlarmDisplay", "SECOND LINE 12:00:02");
    if (adjust != nullptr) adjust(t);
    // The state is captured after the adjustment, so the rod positions compared after loading
    // include any changes the test made.
    saved = t.s();
    savedAlarms = t.view("frmPanel.lstAlarmDisplay").items;
    // The alarm fields are filled from the panel list the same way the save flow does, so the
    // reload can rebuild the list.
    t.s().AlarmLineCount = static_cast<int>(savedAlarms.size());
    t.s().SavedAlarmLines = savedAlarms;
    t.s().FreeICSlot = slot;
    ASSERT_TRUE(SaveCustomIC(t.sim).ok);
    ASSERT_TRUE(WriteSlotDescription(data, slot, "MY PLANT  (1/2/2024)").ok);
  }

  // A later program run that loads the slot.
  void Load(TestSim& t, int slot) {
    // The stale name, rod group and label captions must all be replaced or deliberately kept by
    // the load. IC 7 makes Start read the slot set in CustomICSlot.
    t.sim.dataDir = data;
    t.s().CustomICSlot = slot;
    t.s().ICName = "NAME OF AN EARLIER RUN";
    t.s().RodGroup = 1;
    for (const char* label : {"frmPanel.lblLoadSet", "frmPanel.lblSpeedLoad", "frmPanel.lblGenFreq",
                              "frmPanel.lblGenVolts", "frmPanel.lblRPMTag", "frmPanel.lblGenSynch"}) {
      t.view(label).caption = "STALE";
    }
    t.Start(7);
  }

  ScratchDir dir;
  // Members are initialised in declaration order, so dir must stay declared before data, whose
  // initialiser uses it.
  std::filesystem::path data = CopyDataFolder(dir);
  PlantState saved;
  std::vector<std::string> savedAlarms;
};

TEST_F(CustomICTest, SavedAtTwentyPercentLoadsWithTheSlotNameAndBreakerClosed) {
  // The same save and load is run against slot 1 and slot 10, and the slot number appears in the
  // name.
  for (int slot : {1, 10}) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    SaveFrom(4, slot);
    TestSim t;
    Load(t, slot);
    const PlantState& s = t.s();
    ASSERT_EQ(t.sim.activeRuns, 1);
    EXPECT_EQ(s.ICNumber, 7);
    EXPECT_EQ(s.ICName, "CUSTOM IC  #" + std::to_string(slot));
    EXPECT_EQ(t.view("frmPanel.lblICName").caption, s.ICName);
    EXPECT_EQ(s.ICDescription, "MY PLANT  (1/2/2024)");
    EXPECT_EQ(t.view("frmPanel.cmdBreakerClose").backColor, kSelectedColor);
    EXPECT_EQ(t.view("frmPanel.cmdBreakerOpen").backColor, kButtonFace);
    EXPECT_EQ(t.view("frmPanel.lblGenFreq").caption, "60.01");
    EXPECT_EQ(t.view("frmPanel.lblGenVolts").caption, "22.0");
    EXPECT_EQ(t.view("frmPanel.lblRPMTag").caption, "MWE");
    EXPECT_EQ(t.view("frmPanel.lblGenSynch").caption, "360");
    EXPECT_EQ(t.view("frmPanel.lblSpeedLoad").caption, "STALE");  // not touched with the breaker closed
    EXPECT_EQ(t.view("frmPanel.cmdMSIVOpen").backColor, kSelectedColor);
    EXPECT_EQ(t.view("frmPanel.cmdMSIVClose").backColor, kButtonFace);
    EXPECT_EQ(t.view("frmPanel.lblSRMPos").caption, "100");
    EXPECT_EQ(s.RodGroup, 7);
    EXPECT_EQ(s.GroupRodList[40].size(), 91u);  // the group tables exist
    for (int n = 1; n <= kRodCount; ++n) ASSERT_EQ(s.RodPosition[n], saved.RodPosition[n]) << "rod " << n;
    EXPECT_EQ(t.view("frmPanel.lstAlarmDisplay").items, savedAlarms);
    // The name must survive the first ticks of the run, not only the load itself.
    t.RunTicks(2);
    EXPECT_EQ(s.ICName, "CUSTOM IC  #" + std::to_string(slot));
  }
}

TEST_F(CustomICTest, SavedAtSourceRangeLoadsWithBreakerOpenAndMSIVsClosed) {
  // The adjustment leaves a breaker command and turbine speed pending. The load must clear both
  // because the breaker is open at this power.
  SaveFrom(1, 3, [](TestSim& t) {
    t.s().BreakerCommand = "CloseBreaker";
    t.s().TurbineTargetSpeed = 900;
  });
  TestSim t;
  Load(t, 3);
  EXPECT_EQ(t.s().ICName, "CUSTOM IC  #3");
  EXPECT_EQ(t.s().BreakerCommand, "");
  EXPECT_EQ(t.s().TurbineTargetSpeed, 0);
  EXPECT_EQ(t.view("frmPanel.cmdBreakerOpen").backColor, kSelectedColor);
  EXPECT_EQ(t.view("frmPanel.cmdBreakerClose").backColor, kButtonFace);
  EXPECT_EQ(t.view("frmPanel.lblLoadSet").caption, "0");
  EXPECT_EQ(t.view("frmPanel.lblSpeedLoad").caption, "0");
  EXPECT_EQ(t.view("frmPanel.lblGenFreq").caption, "0");
  EXPECT_EQ(t.view("frmPanel.lblGenVolts").caption, "0");
  EXPECT_EQ(t.view("frmPanel.lblRPMTag").caption, "RPM");
  EXPECT_EQ(t.view("frmPanel.cmdMSIVClose").backColor, kSelectedColor);
  EXPECT_EQ(t.view("frmPanel.cmdMSIVOpen").backColor, kButtonFace);
  EXPECT_EQ(t.view("frmPanel.lblSRMPos").caption, "0");
}

TEST_F(CustomICTest, SnapshotTakenDuringAScramStartsWithoutIt) {
  // The plant is saved mid-scram with every rod in except rod 9 at 4, every alarm latched, and a
  // third alarm line on top.
  SaveFrom(6, 2, [](TestSim& t) {
    PlantState& s = t.s();
    s.ScramActive = 1;
    s.ManualScram = 1;
    s.TurbineTripped = 1;
    for (int n = 1; n <= kRodCount; ++n) s.RodPosition[n] = 0;
    s.RodPosition[9] = 4;
    for (int a = 1; a <= kAlarmCount; ++a) s.AlarmLatch[a] = 1;
    t.sim.view.InsertTop("frmPanel.lstAlarmDisplay", "REACTOR SCRAM 12:00:03");
  });
  TestSim t;
  Load(t, 2);
  const PlantState& s = t.s();
  // Scram and trip flags and alarm latches are cleared on load, while the rod positions and the
  // alarm list, newest first, are kept.
  EXPECT_EQ(s.ScramActive, 0);
  EXPECT_EQ(s.ManualScram, 0);
  EXPECT_EQ(s.TurbineTripped, 0);
  EXPECT_EQ(s.RodPosition[9], 4);
  EXPECT_EQ(s.RodPosition[10], 0);
  for (int a = 1; a <= kAlarmCount; ++a) ASSERT_EQ(s.AlarmLatch[a], 0) << "alarm " << a;
  const std::vector<std::string> expected = {"REACTOR SCRAM 12:00:03", "SECOND LINE 12:00:02",
                                             "FIRST LINE 12:00:01"};
  EXPECT_EQ(t.view("frmPanel.lstAlarmDisplay").items, expected);
  EXPECT_FALSE(t.view("frmPanel.cmdECCS").visible);  // the button belongs to IC 6 only
}

TEST_F(CustomICTest, UnreadableSlotIsReportedAndStartsNoRun) {
  // The Load helper is not used here: the slot is set directly, and the run is given one second to
  // show that nothing starts.
  TestSim t;
  t.sim.dataDir = data;
  t.s().CustomICSlot = 5;  // holds only "EMPTY"
  t.s().ICName = "KEPT";
  t.Start(7);
  t.RunFor(1);
  EXPECT_EQ(t.sim.activeRuns, 0);
  EXPECT_FALSE(t.sim.scheduler.HasActivities());
  EXPECT_EQ(t.s().ICName, "KEPT");
  // A failed load ends the run with this reason, logs a message naming the slot, keeps the earlier
  // IC name and leaves frmCustomIC open.
  EXPECT_NE(t.sim.endReason.find("custom IC not loaded"), std::string::npos);
  const bool reported = std::any_of(t.host.log.begin(), t.host.log.end(), [](const std::string& line) {
    return line.starts_with("message Custom IC 5 could not be loaded");
  });
  EXPECT_TRUE(reported);
  EXPECT_TRUE(t.view("frmCustomIC").visible);
}

}  // namespace
}  // namespace oxa
