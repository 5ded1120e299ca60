// Rod selection window (frmRodSelect) and rod pattern report (frmRodPattern), as Qt-free presenter code.
//
// The window enforces the rod sequence of 40 groups: only rods of the current group RodGroup may be
// selected; the group advances once all of its rods stand at its withdraw limit and the operator picks a
// rod of the next group, and steps back once all stand at its insert limit and the operator picks a rod
// of the previous group. Any other rod is a selection error: 5 points, a beep and an alarm line.
//
// Units: rod positions in notches 0..48; window geometry in twips; waits in simulated seconds.
// Reads: the group tables (GroupRodList, GroupWithdrawLimit, GroupInsertLimit), RodPosition, RodID,
// SelectedRod, RodGroup, LessonNumber, ObjectiveNumber, TutorialActive, TutorialStep.
// Writes: SelectedRod, RodGroup, RodWithdrawLimit, RodInsertLimit, NextRodScanGroup,
// NextRodWithdrawUsed, RodListToken, Score, TutorialStep (123 -> 124), HelpTopic, HelpWindow; the rod
// buttons' colours, lblSelectError, the panel's lblSelected, lblPosition and lblGroupNum, the alarm list
// and the tutorial pop-up's position.
//
// Invariants: the window never moves a rod; RodGroup stays within 1..40; at most one selection is in
// progress at a time (the window ignores its controls while a selection waits).
#include "physics/rod_select.h"

#include <algorithm>
#include <vector>

#include "core/actions.h"
#include "core/alarms.h"
#include "core/core_map.h"
#include "core/format.h"
#include "core/help_topics.h"
#include "core/readouts.h"

namespace oxa {

namespace {

// The help page of ROD PATTERN.
constexpr const char* kRodPatternTopic = "Rod Pattern.htm";

constexpr const char* kWindow = "frmRodSelect";
constexpr const char* kSelectError = "frmRodSelect.lblSelectError";

bool ValidRod(int rod) {
  return rod >= 1 && rod <= kRodCount;
}

// A group number as the tables index it: 0 (and anything below) counts as group 1.
int TableGroup(int group) {
  return std::clamp(group, 1, kGroupCount);
}

std::vector<int> RodsOfGroup(const PlantState& s, int group) {
  if (group > kGroupCount) return {};
  return ScanRodList(s.GroupRodList[TableGroup(group)]);
}

bool AllRodsAt(const PlantState& s, const std::vector<int>& rods, int notch) {
  if (rods.empty()) return false;  // group tables not filled: no group is complete
  for (int rod : rods) {
    if (ValidRod(rod) && s.RodPosition[rod] != notch) return false;
  }
  return true;
}

std::string RodButton(int rod) {
  return Indexed("frmRodSelect.Command1", rod - 1);
}

void SetRodButtonColor(Sim& sim, int rod, Color color) {
  if (ValidRod(rod)) SetBackColor(sim, RodButton(rod), color);
}

// A selection waits with the window disabled, so that a second click cannot start another selection
// inside the first one's wait and leave two rods lit.
bool SelectionInProgress(Sim& sim) {
  return !Ctl(sim, kWindow).enabled;
}
void SetSelectionInProgress(Sim& sim, bool busy) {
  Ctl(sim, kWindow).enabled = !busy;
}

// The new selection on the panel.
void ShowSelection(Sim& sim, int rod) {
  sim.state.SelectedRod = rod;
  SetCaption(sim, "frmPanel.lblSelected", sim.state.RodID[rod]);
  ShowSelectedRodPosition(sim);
}

// Points out `rod` as the next rod to move: red button, the limit in lblSelectError.
void ShowHint(Sim& sim, int rod, const std::string& text) {
  sim.state.RodListToken = std::to_string(rod);
  SetRodButtonColor(sim, rod, kRed);
  SetCaption(sim, kSelectError, text);
  SetVisible(sim, kSelectError, true);
}

// Text output with print tab stops: Tab(n) moves to column n (1-based), on the next line if the line is
// already past it. A line ends with CR LF, as every line the program prints does.
class TabPrinter {
 public:
  void Tab(int column) {
    if (column_ > column) NewLine();
    text_.append(static_cast<std::size_t>(column - column_), ' ');
    column_ = column;
  }
  void Print(const std::string& text) {
    for (char c : text) {
      text_ += c;
      column_ = c == '\n' || c == '\r' ? 1 : column_ + 1;
    }
  }
  void NewLine() { Print("\r\n"); }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  int column_ = 1;
};

}  // namespace

// ---- Rod tests ----

bool RodInGroup(const PlantState& s, int rod, int group) {
  const std::vector<int> rods = RodsOfGroup(s, group);
  return std::find(rods.begin(), rods.end(), rod) != rods.end();
}

bool RodAtWithdrawLimit(const PlantState& s, int rod) {
  return ValidRod(rod) && s.RodPosition[rod] == LimitValue(s.GroupWithdrawLimit[TableGroup(s.RodGroup)]);
}

bool RodAtInsertLimit(const PlantState& s, int rod) {
  return ValidRod(rod) && s.RodPosition[rod] == LimitValue(s.GroupInsertLimit[TableGroup(s.RodGroup)]);
}

bool GroupAtWithdrawLimit(const PlantState& s, int group) {
  if (group > kGroupCount) return false;
  return AllRodsAt(s, RodsOfGroup(s, group), LimitValue(s.GroupWithdrawLimit[TableGroup(group)]));
}

bool GroupAtInsertLimit(const PlantState& s, int group) {
  if (group > kGroupCount) return false;
  return AllRodsAt(s, RodsOfGroup(s, group), LimitValue(s.GroupInsertLimit[TableGroup(group)]));
}

std::string Reverse(PlantState& s) {
  s.NextRodScanGroup = TableGroup(s.NextRodScanGroup);
  std::vector<int> rods = ScanRodList(s.GroupRodList[s.NextRodScanGroup]);
  std::string reversed;
  for (auto it = rods.rbegin(); it != rods.rend(); ++it) reversed += std::to_string(*it) + "/";
  return reversed + "     ";
}

// ---- Selection ----

void PlaceTutorialPopUpBesideLevel(Sim& sim) {
  if (sim.state.LessonNumber != 3 && sim.state.LessonNumber != 4) return;
  const Control& panel = Ctl(sim, "frmPanel");
  const Control& level = Ctl(sim, "frmPanel.fraRPVLevelNR");
  Control& popUp = Ctl(sim, "frmPopTutorial");
  popUp.left = panel.left + level.left - 0.03 * kScreenWidthTwips;
  popUp.top = panel.top + level.top + 0.03 * kScreenHeightTwips;
}

Task<> SelectRod(Sim& sim, int rod) {
  PlantState& s = sim.state;
  if (!ValidRod(rod) || SelectionInProgress(sim)) co_return;
  const int group = TableGroup(s.RodGroup);
  const int oldRod = s.SelectedRod;

  // The seven tests. Group 40 has no next group; the group before group 1 is group 1 itself.
  const bool inGroup = RodInGroup(s, rod, group);
  const bool inNext = RodInGroup(s, rod, group + 1);
  const bool inPrev = RodInGroup(s, rod, group - 1);
  const bool atWithdrawLimit = RodAtWithdrawLimit(s, rod);
  const bool atInsertLimit = RodAtInsertLimit(s, rod);
  const bool allAtWithdrawLimit = GroupAtWithdrawLimit(s, group);
  const bool allAtInsertLimit = GroupAtInsertLimit(s, group);

  // 1. A selection within the current group.
  if (inGroup && ((!atWithdrawLimit && !atInsertLimit) || (atWithdrawLimit && !allAtWithdrawLimit) ||
                  (atInsertLimit && !allAtInsertLimit) || (allAtInsertLimit && !inPrev) ||
                  (allAtWithdrawLimit && !inNext))) {
    SetSelectionInProgress(sim, true);
    // 1.1 Button colours.
    if (rod != oldRod) {
      SetRodButtonColor(sim, rod, kSelectedColor);
      SetRodButtonColor(sim, oldRod, kButtonFace);
    }
    // 1.2 The selection settles, then shows on the panel.
    co_await WaitSeconds(sim, 1);
    ShowSelection(sim, rod);
    // 1.3 Back to the panel.
    HideWindow(sim, kWindow);
    ShowWindow(sim, "frmPanel");
    HideWindow(sim, "frmBlank");
    // 1.4 The tutorial pop-up of lessons 3 and 4.
    PlaceTutorialPopUpBesideLevel(sim);
    SetSelectionInProgress(sim, false);
    co_return;
  }

  // 2. The group advances to the next or steps back to the previous one.
  int newGroup = 0;
  if (allAtWithdrawLimit && inNext) {
    newGroup = group + 1;
  } else if (allAtInsertLimit && inPrev) {
    newGroup = std::max(group - 1, 1);
  }
  if (newGroup != 0) {
    SetSelectionInProgress(sim, true);
    // 2.1 The new group and its limits.
    s.RodGroup = newGroup;
    s.RodWithdrawLimit = LimitValue(s.GroupWithdrawLimit[newGroup]);
    s.RodInsertLimit = LimitValue(s.GroupInsertLimit[newGroup]);
    // 2.2 Button colours (a rod that was already selected stays lit).
    SetRodButtonColor(sim, oldRod, kButtonFace);
    SetRodButtonColor(sim, rod, kSelectedColor);
    // 2.3 The selection and the group on the panel.
    co_await WaitSeconds(sim, 1);
    ShowSelection(sim, rod);
    SetCaption(sim, "frmPanel.lblGroupNum", std::to_string(newGroup));
    HideWindow(sim, kWindow);
    ShowWindow(sim, "frmPanel");
    SetSelectionInProgress(sim, false);
    co_return;
  }

  // 3. A rod outside the sequence: selection error; the selection does not change.
  if (!inGroup) {
    SetSelectionInProgress(sim, true);
    // 3.1 Message, penalty, beep.
    SetCaption(sim, kSelectError, "SELECT ERROR");
    SetVisible(sim, kSelectError, true);
    s.Score = s.Score - 5;
    Beep(sim);
    co_await WaitSeconds(sim, 2);
    // 3.2 The alarm line names the rod.
    PostAlarmLine(sim, "CONTROL ROD SELECTION ERROR  (" + s.RodID[rod] + ")  ");
    // 3.3 Back to the panel.
    SetVisible(sim, kSelectError, false);
    HideWindow(sim, kWindow);
    PlaceTutorialPopUpBesideLevel(sim);
    ShowWindow(sim, "frmPanel");
    SetSelectionInProgress(sim, false);
    co_return;
  }

  // 4. A rod of the current group that fits none of the above: the window stays open.
}

// ---- Next-rod hints ----

void NextRodWithdraw(Sim& sim) {
  PlantState& s = sim.state;
  s.RodListToken.clear();
  // 1. Note the use; the scan starts at the current group.
  s.NextRodWithdrawUsed = 1;
  s.NextRodScanGroup = TableGroup(s.RodGroup);
  // 2. The first rod in list order not at its group's withdraw limit, group after group. Past group 40
  // the sequence is complete: the scan stops and nothing is pointed out.
  for (;;) {
    const int group = s.NextRodScanGroup;
    const int limit = LimitValue(s.GroupWithdrawLimit[group]);
    for (int rod : RodsOfGroup(s, group)) {
      if (ValidRod(rod) && s.RodPosition[rod] != limit) {
        ShowHint(sim, rod, "WITHDRAW LIMIT = " + s.GroupWithdrawLimit[group]);
        return;
      }
    }
    if (group >= kGroupCount) return;
    s.NextRodScanGroup = group + 1;
  }
}

void NextRodInsert(Sim& sim) {
  PlantState& s = sim.state;
  s.RodListToken.clear();
  // 1. The end of the insertion sequence: rod 10 of group 1 fully inserted.
  if (s.RodGroup == 1 && s.SelectedRod == 10 && s.RodPosition[10] == 0) return;
  // 2. The scan starts at the current group.
  if (s.RodGroup == 0) s.RodGroup = 1;
  s.NextRodScanGroup = TableGroup(s.RodGroup);
  // 3. The first rod in reverse list order not at its group's insert limit, group before group. Below
  // group 1 the sequence is complete: the scan stops and nothing is pointed out.
  for (;;) {
    const std::string reversed = Reverse(s);
    const int group = s.NextRodScanGroup;
    const int limit = LimitValue(s.GroupInsertLimit[group]);
    for (int rod : ScanRodList(reversed)) {
      if (ValidRod(rod) && s.RodPosition[rod] != limit) {
        ShowHint(sim, rod, "INSERT LIMIT = " + s.GroupInsertLimit[group]);
        return;
      }
    }
    if (group <= 1) return;
    s.NextRodScanGroup = group - 1;
  }
}

void ReleaseNextRod(Sim& sim) {
  PlantState& s = sim.state;
  // The pointed-out rod returns to its colour: lit if it is the selected rod.
  const int rod = LimitValue(s.RodListToken);  // leading digits; 0 when no rod was found
  if (ValidRod(rod)) SetRodButtonColor(sim, rod, rod == s.SelectedRod ? kSelectedColor : kButtonFace);
  s.RodListToken.clear();
  SetVisible(sim, kSelectError, false);
}

// ---- Window ----

void CancelSelect(Sim& sim) {
  HideWindow(sim, kWindow);
  UnloadWindow(sim, "frmRodPattern");
  ShowWindow(sim, "frmPanel");
  HideWindow(sim, "frmBlank");
  PlaceTutorialPopUpBesideLevel(sim);
}

void ActivateRodSelect(Sim& sim) {
  PlantState& s = sim.state;
  // Size: 0.9 of the screen.
  Control& window = Ctl(sim, kWindow);
  window.width = 0.9 * kScreenWidthTwips;
  window.height = 0.9 * kScreenHeightTwips;
  // The hints only outside objectives.
  const bool hints = s.ObjectiveNumber <= 0;
  Ctl(sim, "frmRodSelect.cmdNextRodWD").enabled = hints;
  Ctl(sim, "frmRodSelect.cmdNextRodINS").enabled = hints;
  // The tutorial page that waits for the window to open.
  if (s.TutorialStep == 123) {
    s.TutorialStep = 124;
    sim.hooks.showTutorialStep(sim);
  }
}

// ---- Rod pattern report ----

std::string RodPatternReport(const Sim& sim) {
  return RodPatternReport(sim, TodayText(sim));
}

std::string RodPatternReport(const Sim& sim, const std::string& dateText) {
  const PlantState& s = sim.state;
  TabPrinter out;
  // 1.-3. Date and time, framed by blank lines.
  out.Print("\n");
  out.Tab(5);
  out.Print(dateText + " " + TimeOfDay(sim));
  out.NewLine();
  out.Print("\n\n");
  // 4. Title.
  out.Tab(10);
  out.Print("OD-7  CONTROL ROD NOTCH POSITIONS, NEW SCAN  ");
  out.Print("\n\n");
  // 5. One line per core row, 59 down to 03: the label at column 5, rod X at column X + 17.
  for (int rod = 1; rod <= kRodCount; ++rod) {
    if (rod == 1 || RodRow(rod) != RodRow(rod - 1)) {
      out.Tab(5);
      out.Print(TwoDigits(RodRow(rod)));
    }
    out.Tab(RodColumn(rod) + 17);
    out.Print(TwoDigits(s.RodPosition[rod]));
    if (rod == kRodCount || RodRow(rod + 1) != RodRow(rod)) out.Print("\r\n");  // a row ends CR LF
  }
  // 6. Column labels under their columns.
  out.Tab(1);
  for (int column = 2; column <= 58; column += 4) {
    out.Tab(column + 17);
    out.Print(TwoDigits(column));
  }
  return out.Text();
}

void PrintRodPattern(Sim& sim) {
  HideWindow(sim, kWindow);
  LoadWindow(sim, "frmRodPattern");
  Control& report = Ctl(sim, "frmRodPattern");
  report.width = 0.7 * kScreenWidthTwips;
  report.height = 0.8 * kScreenHeightTwips;
  SetCaption(sim, "frmRodPattern.Printout", RodPatternReport(sim));
  ShowWindow(sim, "frmRodPattern");
}

// ---- Handlers ----

std::vector<std::string> RodSelectHelpTopics() {
  return {kRodPatternTopic};
}

void RegisterRodSelectActions(ActionRegistry& registry) {
  // The 185 rod buttons: a selection waits, so it runs as an activity.
  for (int index = 0; index < kRodCount; ++index) {
    registry[Indexed("frmRodSelect.Command1", index)].click = [index](Sim& sim) {
      sim.scheduler.Spawn(SelectRod(sim, index + 1));
    };
  }

  // NEXT ROD WITHDRAW and NEXT ROD INSERT: shown while the button is down.
  auto hintButton = [&registry](const char* name, void (*press)(Sim&)) {
    ControlActions& actions = registry[name];
    actions.mouseDown = [press](Sim& sim, MouseButton) { press(sim); };
    actions.mouseUp = [](Sim& sim) { ReleaseNextRod(sim); };
  };
  hintButton("frmRodSelect.cmdNextRodWD", NextRodWithdraw);
  hintButton("frmRodSelect.cmdNextRodINS", NextRodInsert);

  registry["frmRodSelect.cmdCancelSelect"].click = [](Sim& sim) { CancelSelect(sim); };

  // ROD PATTERN: the report; its help page on the right button outside tutorials.
  ControlActions& pattern = registry["frmRodSelect.cmdRodPattern"];
  pattern.click = [](Sim& sim) { PrintRodPattern(sim); };
  pattern.mouseDown = [](Sim& sim, MouseButton button) {
    if (button != MouseButton::Right || sim.state.TutorialActive != 0) return;
    sim.state.HelpTopic = kRodPatternTopic;
    sim.state.HelpWindow = "MainNoShow";
    ShowHelpTopic(sim);
  };

  // DONE on the report: back to the selection window.
  registry["frmRodPattern.cmdDone"].click = [](Sim& sim) {
    ShowWindow(sim, kWindow);
    ActivateRodSelect(sim);
    UnloadWindow(sim, "frmRodPattern");
  };
}

}  // namespace oxa
