// Rod selection window: the rod tests, the four outcomes of a selection, the next-rod hints, the
// window's set-up and buttons, and the rod pattern report.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/core_map.h"
#include "core/format.h"
#include "fixtures/sim_fixture.h"
#include "physics/rod_select.h"

namespace oxa {
namespace {

using oxa::testing::TestSim;

// Rods of list 3 in the order the next-rod hints scan them: the withdraw hint walks forward from
// 71, and the insert hint walks back from 79, then 111.
constexpr int kListOf3[] = {71,  131, 159, 179, 183, 115, 55, 27, 7,  3,   19,  43,  103,
                            135, 163, 167, 143, 83,  51,  23, 47, 75, 107, 139, 111, 79};

// The IC 1 rod pattern: group 4 (list 3, notches 08..16), lists 1 and 2 at 48, rod 131 selected at
// notch 10 and rod 71 at 16, every other rod of list 3 at 08.
class RodSelect : public ::testing::Test {
 public:
  // OutcomesOfASelection calls SetUp again before each case, so every case starts from the values
  // set here and not from what the previous click left behind.
  void SetUp() override {
    PlantState& s = t.s();
    // RodID must be filled before Select, because Select copies the selected rod's ID into the
    // panel label.
    InitRodIDs(t.sim);
    s.RodGroup = 4;
    BuildRodPattern(s);
    // Group 4's limits, 16 withdraw and 08 insert, are set directly, matching the values the
    // outcome test reads back from the group tables.
    s.RodWithdrawLimit = 16;
    s.RodInsertLimit = 8;
    // Rod 131 sits between the limits and rod 71 sits at the withdraw limit, so group 4 is neither
    // fully out nor fully in.
    s.RodPosition[131] = 10;
    s.RodPosition[71] = 16;
    // A score of 100 makes the five-point selection penalty show as 95.
    s.Score = 100;
    // Select comes before ShowWindow so the window opens with 131 already lit.
    Select(131);
    ShowWindow(t.sim, "frmRodSelect");
  }

  // The selection as a run shows it at its start.
  void Select(int rod) {
    // Sets the selection and its three visible marks directly, with no click, so there is no
    // one-second wait and no score change.
    t.s().SelectedRod = rod;
    SetBackColor(t.sim, Button(rod), kSelectedColor);
    SetCaption(t.sim, "frmPanel.lblSelected", t.s().RodID[rod]);
    SetCaption(t.sim, "frmPanel.lblPosition", TwoDigits(t.s().RodPosition[rod]));
  }
  void SetListOf3(int notch) {
    for (int rod : kListOf3) t.s().RodPosition[rod] = notch;
  }
  // A click on rod `rod`'s button, and enough time for its waits.
  void Click(int rod) {
    t.Click(Button(rod));
    // Five seconds covers both the one-second selection wait and the two-second wait before an
    // error line is logged.
    t.RunFor(5);
  }
  // The buttons form a zero-based control array, so rod N's button is index N - 1; rod 1 is
  // Command1(0).
  static std::string Button(int rod) { return Indexed("frmRodSelect.Command1", rod - 1); }
  Color ButtonColor(int rod) { return t.view(Button(rod)).backColor; }
  // Scans every rod from 1 to kRodCount, so the lit rods come back in ascending rod order.
  std::vector<int> RedButtons() {
    std::vector<int> red;
    for (int rod = 1; rod <= kRodCount; ++rod) {
      if (ButtonColor(rod) == kRed) red.push_back(rod);
    }
    return red;
  }
  // Returns the live list, so a later call sees lines added after an earlier one.
  const ListLines& Alarms() { return t.view("frmPanel.lstAlarmDisplay").items; }

  TestSim t;
};

// ---- Rod tests ----

TEST_F(RodSelect, RodTestsFollowTheGroupTables) {
  const PlantState& s = t.s();
  EXPECT_TRUE(RodInGroup(s, 131, 4));
  // A rod can belong to more than one group; 131 counts for both 3 and 4.
  EXPECT_TRUE(RodInGroup(s, 131, 3));
  EXPECT_FALSE(RodInGroup(s, 181, 4));
  EXPECT_TRUE(RodInGroup(s, 10, 0));   // group 0 counts as group 1
  EXPECT_FALSE(RodInGroup(s, 2, 41));  // no group after 40
  EXPECT_TRUE(RodAtWithdrawLimit(s, 71));
  EXPECT_TRUE(RodAtInsertLimit(s, 159));
  EXPECT_FALSE(RodAtWithdrawLimit(s, 131));
  EXPECT_FALSE(RodAtInsertLimit(s, 131));
  // Group 1's rods are at 48 in this pattern, so the group is at its withdraw limit.
  EXPECT_TRUE(GroupAtWithdrawLimit(s, 1));
  EXPECT_FALSE(GroupAtWithdrawLimit(s, 3));  // rods 71 and 131 stand above group 3's 08
  EXPECT_FALSE(GroupAtInsertLimit(s, 4));
  EXPECT_TRUE(GroupAtInsertLimit(s, 6));
  EXPECT_FALSE(GroupAtWithdrawLimit(s, 41));
}

// Reverse lists the rods of NextRodScanGroup's table last to first, joined by '/', with five
// spaces after the last slash.
TEST(RodSelectReverse, ReversesTheScannedGroupAndPadsWithFiveBlanks) {
  TestSim t;
  FillGroupTables(t.s());
  t.s().NextRodScanGroup = 9;
  EXPECT_EQ(Reverse(t.s()), "9/15/177/171/     ");
  // Group 0 is read as group 1, and the 1 is written back into NextRodScanGroup.
  t.s().NextRodScanGroup = 0;
  EXPECT_EQ(Reverse(t.s()), "176/172/156/152/148/129/125/121/117/97/93/89/69/65/61/57/38/34/30/14/10/     ");
  EXPECT_EQ(t.s().NextRodScanGroup, 1);
}

// ---- The four outcomes ----

struct SelectionCase {
  const char* name;
  // Runs after SetUp and before the click, to set up the state a case needs.
  std::function<void(RodSelect&)> arrange;
  int clicked;
  // Stays 131 whenever the click is refused.
  int selectedAfter;
  int groupAfter;
  double scoreAfter;
  // Whether the alarm list's top line is a selection error naming the clicked rod.
  bool errorLine;
};

TEST_F(RodSelect, OutcomesOfASelection) {
  // In the shared-rod cases 159 is clicked once all of list 3 stands at one of group 4's limits:
  // 16 moves the group on to 5, and 08 moves it back to 3.
  const SelectionCase cases[] = {
      {"rod of the group between its limits", [](RodSelect&) {}, 131, 131, 4, 100, false},
      {"rod at the insert limit, group not complete", [](RodSelect&) {}, 159, 159, 4, 100, false},
      {"rod at the withdraw limit, group not complete", [](RodSelect&) {}, 71, 71, 4, 100, false},
      {"shared rod: group complete at withdraw limit advances", [](RodSelect& f) { f.SetListOf3(16); }, 159,
       159, 5, 100, false},
      {"shared rod: group complete at insert limit steps back", [](RodSelect& f) { f.SetListOf3(8); }, 159,
       159, 3, 100, false},
      {"rod of a later group is an error", [](RodSelect&) {}, 181, 131, 4, 95, true},
      {"rod of an earlier group is an error", [](RodSelect&) {}, 10, 131, 4, 95, true},
      {"next group's rod while the group is incomplete",
       [](RodSelect& f) {
         // Group 5 with its limits 48 and 16, but no rod moved, so the group is incomplete and rod
         // 181 of a later group is refused.
         f.t.s().RodGroup = 5;
         f.t.s().RodWithdrawLimit = 48;
         f.t.s().RodInsertLimit = 16;
       },
       181, 131, 5, 95, true},
  };
  // t is not rebuilt between cases, which is why the alarm list is cleared by hand at the end of
  // each pass.
  for (const SelectionCase& c : cases) {
    SetUp();
    c.arrange(*this);
    Click(c.clicked);
    const PlantState& s = t.s();
    EXPECT_EQ(s.SelectedRod, c.selectedAfter) << c.name;
    EXPECT_EQ(s.RodGroup, c.groupAfter) << c.name;
    // The group limits must follow whatever group the click leaves, so a group change has to
    // reload both limits.
    EXPECT_EQ(s.RodWithdrawLimit, LimitValue(s.GroupWithdrawLimit[c.groupAfter])) << c.name;
    EXPECT_EQ(s.RodInsertLimit, LimitValue(s.GroupInsertLimit[c.groupAfter])) << c.name;
    EXPECT_EQ(static_cast<double>(s.Score), c.scoreAfter) << c.name;
    EXPECT_FALSE(t.view("frmRodSelect").visible) << c.name;
    EXPECT_TRUE(t.view("frmPanel").visible) << c.name;
    EXPECT_EQ(t.view("frmPanel.lblSelected").caption, s.RodID[c.selectedAfter]) << c.name;
    EXPECT_EQ(t.view("frmPanel.lblPosition").caption, TwoDigits(s.RodPosition[c.selectedAfter])) << c.name;
    EXPECT_EQ(ButtonColor(c.selectedAfter), kSelectedColor) << c.name;
    // A refused click must not leave its button lit.
    if (c.clicked != c.selectedAfter) {
      EXPECT_EQ(ButtonColor(c.clicked), kButtonFace) << c.name;
    }
    // A new selection must unlight the old rod 131.
    if (c.selectedAfter != 131) {
      EXPECT_EQ(ButtonColor(131), kButtonFace) << c.name;
    }
    // Only the prefix up to the rod ID is compared, because a time follows it.
    const bool hasErrorLine = !Alarms().empty() && Alarms().front().starts_with(
                                                       "CONTROL ROD SELECTION ERROR  (" + s.RodID[c.clicked]);
    EXPECT_EQ(hasErrorLine, c.errorLine) << c.name;
    // Alarms persist across cases, so without this a later case could see an earlier case's error
    // line.
    t.view("frmPanel.lstAlarmDisplay").items.clear();
  }
}

// The clicked button lights at once, but the selection takes effect at exactly one second: nothing
// at 0.99 s, everything at 1.00 s.
TEST_F(RodSelect, SelectionWaitsOneSecondBeforeItTakesEffect) {
  t.Click(Button(159));
  EXPECT_EQ(ButtonColor(159), kSelectedColor);
  EXPECT_EQ(ButtonColor(131), kButtonFace);
  t.RunFor(0.99);
  EXPECT_EQ(t.s().SelectedRod, 131);
  EXPECT_TRUE(t.view("frmRodSelect").visible);
  t.RunFor(0.01);
  EXPECT_EQ(t.s().SelectedRod, 159);
  EXPECT_EQ(t.view("frmPanel.lblSelected").caption, "10-11");
  // 159 is a list 3 rod, so it sits at notch 08, shown with two digits.
  EXPECT_EQ(t.view("frmPanel.lblPosition").caption, "08");
  EXPECT_FALSE(t.view("frmRodSelect").visible);
}

// Re-clicking the current rod still waits one second before the window closes, and the rod stays
// lit.
TEST_F(RodSelect, ClickingTheSelectedRodClosesTheWindowAfterOneSecond) {
  t.Click(Button(131));
  EXPECT_EQ(ButtonColor(131), kSelectedColor);
  t.RunFor(0.99);
  EXPECT_TRUE(t.view("frmRodSelect").visible);
  t.RunFor(0.01);
  EXPECT_EQ(t.s().SelectedRod, 131);
  EXPECT_EQ(ButtonColor(131), kSelectedColor);
  EXPECT_FALSE(t.view("frmRodSelect").visible);
}

TEST_F(RodSelect, GroupAdvanceShowsTheNewGroup) {
  // With all of list 3 at 16, group 4 is complete, so clicking 71 moves on to group 5, whose
  // limits are 48 and 16, and the group label follows.
  SetListOf3(16);
  Click(71);
  EXPECT_EQ(t.s().RodGroup, 5);
  EXPECT_EQ(t.s().RodWithdrawLimit, 48);
  EXPECT_EQ(t.s().RodInsertLimit, 16);
  EXPECT_EQ(t.view("frmPanel.lblGroupNum").caption, "5");
}

TEST_F(RodSelect, SelectionErrorCostsFivePointsAndLogsTheRod) {
  // The beep count is read first so the check does not depend on beeps from SetUp.
  const int beeps = t.host.beeps;
  t.Click(Button(181));
  // The label, the 100 to 95 score drop and the beep all happen at the click; the alarm line waits
  // two seconds.
  EXPECT_EQ(t.view("frmRodSelect.lblSelectError").caption, "SELECT ERROR");
  EXPECT_TRUE(t.view("frmRodSelect.lblSelectError").visible);
  EXPECT_EQ(static_cast<double>(t.s().Score), 95);
  EXPECT_EQ(t.host.beeps, beeps + 1);
  t.RunFor(1.99);
  EXPECT_TRUE(Alarms().empty());
  t.RunFor(0.01);
  ASSERT_EQ(Alarms().size(), 1u);
  // 12:00:02 is the run's 12:00:00 start plus the two-second wait.
  EXPECT_EQ(Alarms().front(), "CONTROL ROD SELECTION ERROR  (26-03)  12:00:02");
  EXPECT_EQ(t.view("frmPanel.lstAlarmDisplay").listIndex, 0);
  EXPECT_FALSE(t.view("frmRodSelect.lblSelectError").visible);
  EXPECT_FALSE(t.view("frmRodSelect").visible);
  EXPECT_EQ(t.s().SelectedRod, 131);
  EXPECT_EQ(ButtonColor(131), kSelectedColor);
  EXPECT_EQ(ButtonColor(181), kButtonFace);
}

TEST_F(RodSelect, Group40HasNoNextGroup) {
  PlantState& s = t.s();
  s.RodGroup = 40;
  // Rods 2, 180, 184 and 6 all at 48 complete group 40, but no group 41 exists, so the group stays
  // and 180 is simply selected.
  for (int rod : {2, 180, 184, 6}) s.RodPosition[rod] = 48;
  Click(180);
  EXPECT_EQ(s.RodGroup, 40);
  EXPECT_EQ(s.SelectedRod, 180);
}

// A click 0.5 s into another selection's wait neither selects its rod nor lights its button.
TEST_F(RodSelect, SecondClickDuringASelectionIsIgnored) {
  t.Click(Button(159));
  t.RunFor(0.5);
  t.Click(Button(71));
  t.RunFor(5);
  EXPECT_EQ(t.s().SelectedRod, 159);
  EXPECT_EQ(ButtonColor(71), kButtonFace);
  EXPECT_EQ(ButtonColor(159), kSelectedColor);
  // The window takes clicks again once the selection is done.
  ShowWindow(t.sim, "frmRodSelect");
  Click(71);
  EXPECT_EQ(t.s().SelectedRod, 71);
}

TEST_F(RodSelect, TutorialPopUpMovesBesideTheLevelFrameInLessons3And4) {
  // The panel sits at 1000, 500 and the level frame at 2000, 3000 inside it.
  Control& panel = t.view("frmPanel");
  panel.left = 1000;
  panel.top = 500;
  Control& level = t.view("frmPanel.fraRPVLevelNR");
  level.left = 2000;
  level.top = 3000;
  const struct {
    int lesson;
    int clicked;
    bool moved;
  } cases[] = {{3, 159, true}, {4, 181, true}, {5, 159, false}, {0, 131, false}};
  for (const auto& c : cases) {
    t.s().LessonNumber = c.lesson;
    Control& popUp = t.view("frmPopTutorial");
    // -1 marks an untouched pop-up.
    popUp.left = -1;
    popUp.top = -1;
    ShowWindow(t.sim, "frmRodSelect");
    Click(c.clicked);
    if (c.moved) {
      // 3 percent of a 1024 x 768 pixel screen at 15 twips a pixel.
      EXPECT_DOUBLE_EQ(popUp.left, 1000 + 2000 - 0.03 * 15360) << c.lesson;
      EXPECT_DOUBLE_EQ(popUp.top, 500 + 3000 + 0.03 * 11520) << c.lesson;
    } else {
      EXPECT_EQ(popUp.left, -1) << c.lesson;
    }
  }
}

// ---- Next-rod hints ----

TEST_F(RodSelect, NextRodWithdrawPointsOutTheFirstRodShortOfTheLimit) {
  // A press shows the hint only while held, and each press counts in NextRodWithdrawUsed.
  t.Press("frmRodSelect.cmdNextRodWD");
  EXPECT_EQ(t.s().NextRodWithdrawUsed, 1);
  // The scan walks list 3 forward and lights the first rod below 16: 71 is already there, so 131
  // is next.
  EXPECT_EQ(RedButtons(), std::vector<int>{131});  // 71 is already at 16
  EXPECT_EQ(t.view("frmRodSelect.lblSelectError").caption, "WITHDRAW LIMIT = 16");
  EXPECT_TRUE(t.view("frmRodSelect.lblSelectError").visible);
  t.Release("frmRodSelect.cmdNextRodWD");
  EXPECT_EQ(ButtonColor(131), kSelectedColor);  // the selected rod lights again
  EXPECT_FALSE(t.view("frmRodSelect.lblSelectError").visible);
}

TEST_F(RodSelect, NextRodWithdrawGoesOnToTheNextGroup) {
  // With list 3 all at 16, group 4 is done, so the scan moves to group 5 and lights its first rod
  // short of 48.
  SetListOf3(16);
  t.Press("frmRodSelect.cmdNextRodWD");
  EXPECT_EQ(t.s().NextRodScanGroup, 5);
  EXPECT_EQ(RedButtons(), std::vector<int>{71});
  EXPECT_EQ(t.view("frmRodSelect.lblSelectError").caption, "WITHDRAW LIMIT = 48");
  t.Release("frmRodSelect.cmdNextRodWD");
  // 71 is not the selected rod, so releasing returns it to the plain button colour rather than the
  // selected colour.
  EXPECT_EQ(ButtonColor(71), kButtonFace);
  EXPECT_TRUE(RedButtons().empty());
}

TEST_F(RodSelect, NextRodWithdrawAtTheEndOfTheSequenceShowsNothing) {
  // Group 40 is complete and has no successor, so the hint lights nothing, hides the label and
  // leaves the scan group at 40.
  t.s().RodGroup = 40;
  for (int rod : {2, 180, 184, 6}) t.s().RodPosition[rod] = 48;
  t.Press("frmRodSelect.cmdNextRodWD");
  EXPECT_TRUE(RedButtons().empty());
  EXPECT_FALSE(t.view("frmRodSelect.lblSelectError").visible);
  EXPECT_EQ(t.s().NextRodScanGroup, 40);
  t.Release("frmRodSelect.cmdNextRodWD");
  EXPECT_EQ(ButtonColor(131), kSelectedColor);
}

TEST_F(RodSelect, NextRodInsertScansTheGroupBackwards) {
  // The backward scan meets 79 first, which is already at 08, then 111 at 12, which is above the
  // insert limit.
  t.s().RodPosition[111] = 12;  // second rod from the end of list 3
  t.Press("frmRodSelect.cmdNextRodINS");
  EXPECT_EQ(RedButtons(), std::vector<int>{111});
  EXPECT_EQ(t.view("frmRodSelect.lblSelectError").caption, "INSERT LIMIT = 08");
  t.Release("frmRodSelect.cmdNextRodINS");
  EXPECT_TRUE(RedButtons().empty());
}

TEST_F(RodSelect, NextRodInsertGoesBackAGroupWhenTheGroupIsIn) {
  // With list 3 all at 08, group 4 is in, so the scan steps back to group 3, whose insert limit is
  // 00, and 79 at 08 is the first rod above it.
  SetListOf3(8);
  t.Press("frmRodSelect.cmdNextRodINS");
  EXPECT_EQ(t.s().NextRodScanGroup, 3);
  EXPECT_EQ(RedButtons(), std::vector<int>{79});  // last of list 3, at 08 above group 3's 00
  EXPECT_EQ(t.view("frmRodSelect.lblSelectError").caption, "INSERT LIMIT = 00");
}

TEST_F(RodSelect, NextRodInsertDoesNothingAtTheEndOfTheInsertionSequence) {
  PlantState& s = t.s();
  // Every rod is at 00 in group 1, and the scan group is preset to 7 so any change the scan makes
  // is visible.
  s.RodGroup = 1;
  for (int rod = 1; rod <= kRodCount; ++rod) s.RodPosition[rod] = 0;
  s.NextRodScanGroup = 7;
  // With rod 10 selected, the press changes nothing, not even the scan group.
  Select(10);
  t.Press("frmRodSelect.cmdNextRodINS");
  EXPECT_EQ(s.NextRodScanGroup, 7);
  EXPECT_TRUE(RedButtons().empty());
  EXPECT_FALSE(t.view("frmRodSelect.lblSelectError").visible);

  // Another rod selected: the scan runs, finds every rod in and stops at group 1.
  Select(14);
  t.Press("frmRodSelect.cmdNextRodINS");
  EXPECT_EQ(s.NextRodScanGroup, 1);
  EXPECT_TRUE(RedButtons().empty());
}

// Group 0 is turned into group 1, and 176 lights because it heads group 1's reversed list.
TEST_F(RodSelect, NextRodInsertTurnsGroup0Into1) {
  t.s().RodGroup = 0;
  t.Press("frmRodSelect.cmdNextRodINS");
  EXPECT_EQ(t.s().RodGroup, 1);
  EXPECT_EQ(RedButtons(), std::vector<int>{176});  // group 1 rods at 48, last in list first
}

// ---- Window set-up and buttons ----

TEST_F(RodSelect, ActivationDisablesTheHintsInObjectives) {
  // Any nonzero objective number disables both hint buttons, and a press on the disabled button
  // neither counts nor lights a rod.
  t.s().ObjectiveNumber = 2;
  ActivateRodSelect(t.sim);
  EXPECT_FALSE(t.view("frmRodSelect.cmdNextRodWD").enabled);
  EXPECT_FALSE(t.view("frmRodSelect.cmdNextRodINS").enabled);
  t.Press("frmRodSelect.cmdNextRodWD");
  EXPECT_EQ(t.s().NextRodWithdrawUsed, 0);
  EXPECT_TRUE(RedButtons().empty());

  t.s().ObjectiveNumber = 0;
  ActivateRodSelect(t.sim);
  EXPECT_TRUE(t.view("frmRodSelect.cmdNextRodWD").enabled);
  EXPECT_TRUE(t.view("frmRodSelect.cmdNextRodINS").enabled);
}

TEST_F(RodSelect, ActivationAdvancesTutorialStep123Only) {
  // Only step 123 is advanced, and only once: the second activation finds 124 and leaves it.
  t.s().TutorialStep = 123;
  ActivateRodSelect(t.sim);
  EXPECT_EQ(t.s().TutorialStep, 124);
  ActivateRodSelect(t.sim);
  EXPECT_EQ(t.s().TutorialStep, 124);
}

TEST_F(RodSelect, CancelSelectReturnsToThePanel) {
  // Lesson 4 also moves the pop-up on cancel; the expected left edge is the frame's 5000 less 3
  // percent of 15360.
  t.s().LessonNumber = 4;
  t.view("frmPanel.fraRPVLevelNR").left = 5000;
  ShowWindow(t.sim, "frmBlank");
  t.Click("frmRodSelect.cmdCancelSelect");
  EXPECT_FALSE(t.view("frmRodSelect").visible);
  EXPECT_TRUE(t.view("frmPanel").visible);
  EXPECT_FALSE(t.view("frmBlank").visible);
  EXPECT_DOUBLE_EQ(t.view("frmPopTutorial").left, 5000 - 0.03 * 15360);
  // Cancel unloads the rod pattern window, which shows up in the host log.
  EXPECT_NE(std::find(t.host.log.begin(), t.host.log.end(), "unload frmRodPattern"), t.host.log.end());
  EXPECT_EQ(t.s().SelectedRod, 131);
}

TEST_F(RodSelect, RodPatternButtonShowsTheReportAndDoneReturns) {
  t.Click("frmRodSelect.cmdRodPattern");
  EXPECT_FALSE(t.view("frmRodSelect").visible);
  EXPECT_TRUE(t.view("frmRodPattern").visible);
  const std::string& printout = t.view("frmRodPattern.Printout").caption;
  EXPECT_NE(printout.find("OD-7  CONTROL ROD NOTCH POSITIONS, NEW SCAN  "), std::string::npos);

  // Done returns to the selection window and empties the printout.
  t.Click("frmRodPattern.cmdDone");
  EXPECT_TRUE(t.view("frmRodSelect").visible);
  EXPECT_FALSE(t.view("frmRodPattern").visible);
  EXPECT_EQ(t.view("frmRodPattern.Printout").caption, "");
}

TEST_F(RodSelect, RightClickOnRodPatternOpensItsHelpOutsideTutorials) {
  // Right-click writes a help command to the host log and records the topic.
  t.UseHelpFile();
  t.Press("frmRodSelect.cmdRodPattern", MouseButton::Right);
  ASSERT_FALSE(t.host.log.empty());
  EXPECT_EQ(t.host.log.back(), "help Rod Pattern.htm MainNoShow");
  EXPECT_EQ(t.s().HelpTopic, "Rod Pattern.htm");

  t.host.log.clear();
  t.s().TutorialActive = 1;
  // While a tutorial is active, neither button writes anything to the host log.
  t.Press("frmRodSelect.cmdRodPattern", MouseButton::Right);
  t.Press("frmRodSelect.cmdRodPattern", MouseButton::Left);
  EXPECT_TRUE(t.host.log.empty());
}

// Drives every path the window has, then checks that no control was used without being declared.
TEST_F(RodSelect, UsesOnlyDeclaredControls) {
  SetListOf3(16);
  Click(71);
  t.Press("frmRodSelect.cmdNextRodWD");
  t.Release("frmRodSelect.cmdNextRodWD");
  t.Click("frmRodSelect.cmdRodPattern");
  t.Click("frmRodPattern.cmdDone");
  t.Click("frmRodSelect.cmdCancelSelect");
  EXPECT_TRUE(t.sim.view.Undeclared().empty());
}

// ---- Rod pattern report ----

std::vector<std::string> Lines(const std::string& text) {
  // Splits only at line feeds, so a carriage return stays at the end of its line for the tests to
  // check.
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

TEST_F(RodSelect, ReportIsDatedAsEveryDateTheProgramWrites) {
  // The date the program believes it is (oxa-sim --date), unpadded month/day/year like the saved
  // scores, so that a report from a script is the same on every day.
  t.sim.today = [] { return std::string("2/4/2026"); };
  t.Click("frmRodSelect.cmdRodPattern");
  const std::vector<std::string> lines = Lines(t.view("frmRodPattern.Printout").caption);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "    2/4/2026 12:00:00\r");
}

TEST_F(RodSelect, ReportPrintsEveryRodUnderItsColumn) {
  // Rod 1 at 00 and rod 185 at 48 mark the first and last places in the grid.
  t.s().RodPosition[1] = 0;
  t.s().RodPosition[185] = 48;
  std::vector<std::string> lines = Lines(RodPatternReport(t.sim, "01/02/2003"));
  // 22 lines: a blank, the date, two blanks, the title, a blank, 15 core rows from 59 down to 03,
  // and the column labels.
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "    01/02/2003 12:00:00\r");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "         OD-7  CONTROL ROD NOTCH POSITIONS, NEW SCAN  ");
  EXPECT_EQ(lines[5], "");

  // Rows 59 down to 03: label at column 5, rod X at column X + 17, nothing else on the line.
  for (int rod = 1; rod <= kRodCount; ++rod) {
    const int row = RodRow(rod);
    const std::string& line = lines[static_cast<std::size_t>(6 + (59 - row) / 4)];
    EXPECT_EQ(line.substr(4, 2), TwoDigits(row)) << rod;
    // Column X is 1-based X + 17, so rod 1 at X 18 starts at index 34 and rod 185 at X 42 starts
    // at index 58.
    const std::size_t at = static_cast<std::size_t>(RodColumn(rod) + 17 - 1);
    ASSERT_GE(line.size(), at + 2) << rod;
    EXPECT_EQ(line.substr(at, 2), TwoDigits(t.s().RodPosition[rod])) << rod;
  }
  // The date line and each core row end with a carriage return and line feed; the blank lines are line
  // feeds alone.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool lineEnd = i == 1 || (i >= 6 && i <= 20);
    ASSERT_EQ(!lines[i].empty() && lines[i].back() == '\r', lineEnd) << "line " << i;
    // The carriage return is dropped so the exact comparisons below see only the text.
    if (lineEnd) lines[i].pop_back();
  }
  EXPECT_EQ(lines[6], "    59" + std::string(28, ' ') + "00  00  08  00  00  00  08");
  EXPECT_EQ(lines[6].substr(34, 2), "00");   // rod 1 fully inserted
  EXPECT_EQ(lines[20].substr(58, 2), "48");  // rod 185 (X 42) fully withdrawn

  // Column labels 02..58 at columns 19..75.
  std::string labels(18, ' ');
  for (int column = 2; column <= 58; column += 4) {
    labels += TwoDigits(column);
    if (column < 58) labels += "  ";
  }
  EXPECT_EQ(lines[21], labels);
}

}  // namespace
}  // namespace oxa
