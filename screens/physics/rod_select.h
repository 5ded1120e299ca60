// The rod selection window's logic: selecting a rod within the rod sequence, group changes, selection
// errors, the next-rod hints and the rod pattern report.
#pragma once

#include <string>

#include "core/sim.h"
#include "core/task.h"

namespace oxa {

// Nominal screen of the window layouts: 1024 x 768 pixels at 15 twips a pixel.
inline constexpr double kScreenWidthTwips = 1024 * 15.0;
inline constexpr double kScreenHeightTwips = 768 * 15.0;

// True when `rod` is in the list of `group` (a group of 0 counts as 1; beyond 40 none).
bool RodInGroup(const PlantState& state, int rod, int group);
// True when `rod` stands at the withdraw (insert) limit of the current group RodGroup.
bool RodAtWithdrawLimit(const PlantState& state, int rod);
bool RodAtInsertLimit(const PlantState& state, int rod);
// True when every rod of `group` stands at that group's withdraw (insert) limit.
bool GroupAtWithdrawLimit(const PlantState& state, int group);
bool GroupAtInsertLimit(const PlantState& state, int group);
// The rods of group NextRodScanGroup in reverse list order, each followed by "/", then five blanks.
std::string Reverse(PlantState& state);

// Click of frmRodSelect.Command1(rod - 1).
Task<> SelectRod(Sim& sim, int rod);
// NEXT ROD WITHDRAW and NEXT ROD INSERT: button down points out the next rod, button up restores it.
void NextRodWithdraw(Sim& sim);
void NextRodInsert(Sim& sim);
void ReleaseNextRod(Sim& sim);
// CANCEL SELECT.
void CancelSelect(Sim& sim);
// Activation of frmRodSelect: next-rod buttons, tutorial step 123.
void ActivateRodSelect(Sim& sim);
// Places frmPopTutorial beside the panel's level frame during lessons 3 and 4.
void PlaceTutorialPopUpBesideLevel(Sim& sim);

// The rod pattern report as printed into frmRodPattern.
std::string RodPatternReport(const Sim& sim);
// The same report with the given date text (the time comes from the simulator's clock).
std::string RodPatternReport(const Sim& sim, const std::string& dateText);
// Click of ROD PATTERN: hides the selection window and shows the report.
void PrintRodPattern(Sim& sim);

}  // namespace oxa
