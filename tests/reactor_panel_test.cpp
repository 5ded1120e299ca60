// Reactor controls of the panel: rod IN/OUT and ROD SELECT, SRM detector, IRM range, recirculation,
// level set point and feed pumps, with their refusals and ranges.
#include <gtest/gtest.h>

#include <string>

#include "core/core_map.h"
#include "fixtures/sim_fixture.h"

namespace oxa {
namespace {

using oxa::testing::TestSim;

// Fixture: s() is the plant state, and Caption() prefixes "frmPanel." to a control name.
class ReactorPanel : public ::testing::Test {
 protected:
  PlantState& s() { return t.s(); }
  const std::string& Caption(const std::string& control) { return t.view("frmPanel." + control).caption; }
  TestSim t;
};

// ---- Rod control ----

TEST_F(ReactorPanel, SingleClickPostsContinuousThenSingleNotch) {
  // Pressing posts the continuous command, and releasing replaces it with the single-notch
  // command, so a quick click moves one notch.
  const struct {
    const char* button;
    const char* continuous;
    const char* single;
  } cases[] = {{"cmdRodIn", "ContinuousIn", "RodIn"}, {"cmdRodOut", "ContinuousOut", "RodOut"}};
  for (const auto& c : cases) {
    s().PendingCommand.clear();
    t.Press(c.button);
    EXPECT_EQ(s().PendingCommand, c.continuous) << c.button;
    t.Release(c.button);
    EXPECT_EQ(s().PendingCommand, c.single) << c.button;
  }
}

// Outside objectives a right press posts no command, logs a help request naming the button's page
// with "MainNoShow", and stores that window name in HelpWindow.
TEST_F(ReactorPanel, RightButtonOnRodButtonsOpensHelpOutsideObjectives) {
  t.UseHelpFile();
  t.Press("cmdRodIn", MouseButton::Right);
  EXPECT_EQ(s().PendingCommand, "");
  ASSERT_FALSE(t.host.log.empty());
  EXPECT_EQ(t.host.log.back(), "help Button Rod In.htm MainNoShow");
  t.Press("cmdRodOut", MouseButton::Right);
  EXPECT_EQ(t.host.log.back(), "help Button Rod Out.htm MainNoShow");
  EXPECT_EQ(s().HelpWindow, "MainNoShow");

  // In an objective the right button moves the rod like any other.
  t.host.log.clear();
  // With an objective set, a right press acts like a left press and no help is logged.
  s().ObjectiveNumber = 1;
  t.Press("cmdRodOut", MouseButton::Right);
  EXPECT_EQ(s().PendingCommand, "ContinuousOut");
  t.Press("cmdRodIn", MouseButton::Right);
  EXPECT_EQ(s().PendingCommand, "ContinuousIn");
  EXPECT_TRUE(t.host.log.empty());
}

// A pending "End" survives both the press and the release.
TEST_F(ReactorPanel, RodButtonsNeverReplaceEnd) {
  s().PendingCommand = "End";
  t.Press("cmdRodOut");
  t.Release("cmdRodOut");
  EXPECT_EQ(s().PendingCommand, "End");
}

// The panel and the IRM frame are placed at known twip positions. Lessons 3 and 4 move the
// tutorial pop-up to (3350, 6050) and lesson 5 to (3500, 6150). Lessons 0 and 1 leave it where it
// was.
TEST_F(ReactorPanel, RodSelectOpensTheWindowAndMovesThePopUp) {
  Control& panel = t.view("frmPanel");
  panel.left = 100;
  panel.top = 200;
  Control& irm = t.view("frmPanel.fraIRM");
  irm.left = 3000;
  irm.top = 6000;
  const struct {
    int lesson;
    double left, top;  // twips; -1 = not moved
  } cases[] = {{3, 3350, 6050}, {4, 3350, 6050}, {5, 3500, 6150}, {1, -1, -1}, {0, -1, -1}};
  // The window is hidden and the flag cleared on each pass, so every click has to open it again.
  // The pop-up is reset to -1 so a missing move shows up.
  for (const auto& c : cases) {
    s().LessonNumber = c.lesson;
    s().RodSelectOpened = 0;
    Control& popUp = t.view("frmPopTutorial");
    popUp.left = -1;
    popUp.top = -1;
    HideWindow(t.sim, "frmRodSelect");
    t.Click("cmdSelect");
    EXPECT_EQ(s().RodSelectOpened, 1) << c.lesson;
    EXPECT_TRUE(t.view("frmRodSelect").visible) << c.lesson;
    EXPECT_EQ(popUp.left, c.left) << c.lesson;
    EXPECT_EQ(popUp.top, c.top) << c.lesson;
  }
}

// The same click also runs the rod-select window's activation, which advances the tutorial step
// from 123 to 124 and, in objective 3, disables cmdNextRodWD.
TEST_F(ReactorPanel, RodSelectRunsTheWindowActivation) {
  s().TutorialStep = 123;
  s().ObjectiveNumber = 3;
  t.Click("cmdSelect");
  EXPECT_EQ(s().TutorialStep, 124);
  EXPECT_FALSE(t.view("frmRodSelect.cmdNextRodWD").enabled);
}

// ---- SRM detector and IRM range ----

TEST_F(ReactorPanel, SRMDetectorButtonsDriveTheDetector) {
  // Withdraw moves 96 to 100 and stops at 100. Insert then brings it back to 96, and the label
  // follows.
  s().SRMDetectorPosition = 96;
  t.Click("cmdSRMWithdraw");
  EXPECT_EQ(s().SRMDetectorPosition, 100);
  t.Click("cmdSRMWithdraw");
  EXPECT_EQ(s().SRMDetectorPosition, 100);
  t.Click("cmdSRMInsert");
  EXPECT_EQ(s().SRMDetectorPosition, 96);
  EXPECT_EQ(Caption("lblSRMPos"), "96");
}

// Raising is refused at range 1 on steps 133 to 135 and at range 2 on step 137. Otherwise it goes
// up by one, up to range 10. Lowering stops at 1.
TEST_F(ReactorPanel, IRMRangeUpIsHeldOnTheTutorialPages) {
  const struct {
    int step;
    int range;
    int after;
  } cases[] = {{133, 1, 1}, {134, 1, 1}, {135, 1, 1}, {137, 2, 2}, {133, 2, 3},
               {137, 1, 2}, {136, 1, 2}, {0, 1, 2},   {0, 10, 10}};
  for (const auto& c : cases) {
    s().TutorialStep = c.step;
    s().IRMRange = c.range;
    t.Click("cmdIRMRaise");
    EXPECT_EQ(s().IRMRange, c.after) << c.step << " range " << c.range;
  }
  s().TutorialStep = 133;
  s().IRMRange = 2;
  t.Click("cmdIRMLower");
  EXPECT_EQ(s().IRMRange, 1);
  t.Click("cmdIRMLower");
  EXPECT_EQ(s().IRMRange, 1);
}

// ---- Recirculation ----

TEST_F(ReactorPanel, RecircRaise) {
  // Core flow 102 is refused silently. Below 20 percent power, the raise sets RecircRaisePressed
  // but posts no command, beeps once, and adds an alarm stamped 12:00:00. At 101.9 flow and
  // exactly 20 percent the raise is accepted.
  const struct {
    const char* name;
    double coreFlow;
    double power;
    const char* command;
    int raisePressed;
    bool interlock;
  } cases[] = {
      {"at the high speed limit", 102, 50, "", 0, false},
      {"below 20 percent power", 50, 19.9, "", 1, true},
      {"at power", 101.9, 20, "CoreFlowInc", 1, false},
  };
  for (const auto& c : cases) {
    s().PendingCommand.clear();
    s().RecircRaisePressed = 0;
    s().CoreFlow = c.coreFlow;
    s().ReactorPower = c.power;
    t.view("frmPanel.lstAlarmDisplay").items.clear();
    const int beeps = t.host.beeps;
    t.Click("cmdRecircSpeedInc");
    EXPECT_EQ(s().PendingCommand, c.command) << c.name;
    EXPECT_EQ(s().RecircRaisePressed, c.raisePressed) << c.name;
    EXPECT_EQ(t.host.beeps, beeps + (c.interlock ? 1 : 0)) << c.name;
    const auto& alarms = t.view("frmPanel.lstAlarmDisplay").items;
    if (c.interlock) {
      ASSERT_EQ(alarms.size(), 1u) << c.name;
      EXPECT_EQ(alarms.front(), "RECIRC MODE LOW FEED FLOW INTERLOCK   12:00:00") << c.name;
    } else {
      EXPECT_TRUE(alarms.empty()) << c.name;
    }
  }
}

// The lower is refused at exactly 40 core flow, which leaves the raise flag set. At 40.5 it posts
// CoreFlowDec and clears the flag.
TEST_F(ReactorPanel, RecircLower) {
  s().RecircRaisePressed = 1;
  s().CoreFlow = 40;
  t.Click("cmdRecircSpeedDec");
  EXPECT_EQ(s().PendingCommand, "");
  EXPECT_EQ(s().RecircRaisePressed, 1);
  s().CoreFlow = 40.5;
  t.Click("cmdRecircSpeedDec");
  EXPECT_EQ(s().PendingCommand, "CoreFlowDec");
  EXPECT_EQ(s().RecircRaisePressed, 0);
}

// ---- Level set point ----

TEST_F(ReactorPanel, LevelSetpointStaysWithin159And221) {
  // Four raises from 219 stop at 221 and keep the value whole, and an accepted raise logs "close
  // help". Four lowers from 161 stop at 159 and set LevelSetLowerPressed.
  s().LevelSetpoint = 219;
  for (int i = 0; i < 4; ++i) t.Click("cmdLevelSetRaise");
  EXPECT_EQ(static_cast<double>(s().LevelSetpoint), 221);
  EXPECT_TRUE(s().LevelSetpoint.IsWhole());
  EXPECT_EQ(Caption("lblLevelSetpoint"), "221");
  EXPECT_EQ(t.host.log.back(), "close help");

  s().LevelSetpoint = 161;
  for (int i = 0; i < 4; ++i) t.Click("cmdLevelSetLower");
  EXPECT_EQ(static_cast<double>(s().LevelSetpoint), 159);
  EXPECT_EQ(Caption("lblLevelSetpoint"), "159");
  EXPECT_EQ(s().LevelSetLowerPressed, 1);
}

// A refused raise logs nothing. A set point already below 159 refuses the lower and leaves the
// flag clear.
TEST_F(ReactorPanel, RefusedLevelRaiseClosesNoHelp) {
  s().LevelSetpoint = 221;
  t.Click("cmdLevelSetRaise");
  EXPECT_TRUE(t.host.log.empty());
  s().LevelSetpoint = 158.5;
  t.Click("cmdLevelSetLower");
  EXPECT_EQ(static_cast<double>(s().LevelSetpoint), 158.5);
  EXPECT_EQ(s().LevelSetLowerPressed, 0);
}

// ---- Feed pumps ----

TEST_F(ReactorPanel, FeedPumpStart) {
  // The caption is preset to "x", so it only changes when the pump count does. Pages 611 and 612
  // block a start, while page 613 allows a second one. Two pumps, a scram, or less than 300 psig
  // also block a start.
  const struct {
    const char* name;
    int step;
    int pumps;
    int scram;
    double pressure;
    int after;
  } cases[] = {
      {"pump trip demonstration page 611", 611, 0, 0, 1000, 0},
      {"pump trip demonstration page 612", 612, 1, 0, 1000, 1},
      {"two pumps already run", 0, 2, 0, 1000, 2},
      {"scrammed", 0, 1, 1, 1000, 1},
      {"below 300 psig", 0, 0, 0, 299.9, 0},
      {"at 300 psig", 0, 0, 0, 300, 1},
      {"second pump", 613, 1, 0, 1000, 2},
  };
  for (const auto& c : cases) {
    s().TutorialStep = c.step;
    s().FeedPumpsRunning = c.pumps;
    s().ScramActive = c.scram;
    s().RPVPressure = c.pressure;
    SetCaption(t.sim, "frmPanel.lblFeedPumps", "x");
    t.Click("cmdStartFP");
    EXPECT_EQ(s().FeedPumpsRunning, c.after) << c.name;
    EXPECT_EQ(Caption("lblFeedPumps"), c.after != c.pumps ? std::to_string(c.after) : "x") << c.name;
  }
}

// Pages 611 and 612 keep the last pump running but may stop a second one. The final caption "0"
// comes from the last case.
TEST_F(ReactorPanel, FeedPumpStop) {
  const struct {
    const char* name;
    int step;
    int pumps;
    int after;
  } cases[] = {
      {"no pump runs", 0, 0, 0},
      {"demonstration keeps its last pump", 611, 1, 1},
      {"demonstration page 612 keeps it too", 612, 1, 1},
      {"demonstration may stop the second pump", 611, 2, 1},
      {"last pump outside the demonstration", 0, 1, 0},
  };
  for (const auto& c : cases) {
    s().TutorialStep = c.step;
    s().FeedPumpsRunning = c.pumps;
    t.Click("cmdStopFP");
    EXPECT_EQ(s().FeedPumpsRunning, c.after) << c.name;
  }
  EXPECT_EQ(Caption("lblFeedPumps"), "0");
}

// Outside objectives a right press on the SRM button opens its help page. In objective 2, neither
// right nor left presses on the level raise log anything.
TEST_F(ReactorPanel, RightClickHelpOnTheOtherButtonsOutsideObjectives) {
  t.UseHelpFile();
  t.Press("cmdSRMWithdraw", MouseButton::Right);
  ASSERT_FALSE(t.host.log.empty());
  EXPECT_EQ(t.host.log.back(), "help Button SRM Detector Control.htm MainNoShow");
  t.host.log.clear();
  s().ObjectiveNumber = 2;
  t.Press("cmdLevelSetRaise", MouseButton::Right);
  t.Press("cmdLevelSetRaise", MouseButton::Left);
  EXPECT_TRUE(t.host.log.empty());
}

// Presses and releases every panel button, then checks that no undeclared control name was used.
TEST_F(ReactorPanel, UsesOnlyDeclaredControls) {
  for (const char* button : {"cmdRodIn", "cmdRodOut", "cmdSelect", "cmdSRMWithdraw", "cmdSRMInsert",
                             "cmdIRMRaise", "cmdIRMLower", "cmdRecircSpeedInc", "cmdRecircSpeedDec",
                             "cmdLevelSetRaise", "cmdLevelSetLower", "cmdStartFP", "cmdStopFP"}) {
    t.Press(button);
    t.Release(button);
  }
  EXPECT_TRUE(t.sim.view.Undeclared().empty());
}

}  // namespace
}  // namespace oxa
