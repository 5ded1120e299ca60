// The objectives of the simulator examination: the objective window frmObjective with its text, CONTINUE
// and EXIT CERTIFICATION (and its confirmation frmExitMessageObjective), the panel's pop-up
// frmPopObjective, and the objective clock. The runs themselves are the driver's; the score screen that
// judges them is training/scoring.h.
//
// Reads and writes: ObjectiveNumber, ICNumber, LessonNumber, TutorialActive, TutorialStep, TickCount and
// the clock fields. Reads the objective texts obj1.rtf .. obj5.rtf of the data folder.
#pragma once

#include "core/readouts.h"
#include "core/sim.h"

namespace oxa {

// The objectives and their bonus time limits in seconds (index 1..5).
inline constexpr int kObjectiveCount = 5;
inline constexpr int kBonusTimeLimit[kObjectiveCount + 1] = {0, 270, 420, 600, 300, 300};

// ClockHours, ClockMinutes, ClockSeconds and their texts from TickCount.
void FormatObjectiveClock(Sim& sim);

// The objective's number and text in frmObjective (lblObjectiveNum, rtbObjective), for ObjectiveNumber
// 1..5; nothing otherwise. A missing text file shows a page that names it.
void LoadObjectiveText(Sim& sim);
// The same for the panel's pop-up frmPopObjective (lblObjectiveNum, rtbPopObjective).
void LoadPopObjectiveText(Sim& sim);
// Shows frmObjective over the backdrop with the text of the objective to come (while ObjectiveNumber < 6).
void ShowObjectiveWindow(Sim& sim);

}  // namespace oxa
