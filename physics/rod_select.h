// The rod selection window's logic: selecting a rod within the rod sequence, group changes, selection
// errors, the next-rod hints and the rod pattern report.
#pragma once

#include <string>

#include "core/sim.h"
#include "core/task.h"

namespace oxa {

// True when `rod` is in the list of `group` (a group of 0 counts as 1; beyond 40 none).
bool RodInGroup(const PlantState& state, int rod, int group);
// True when every rod of `group` stands at that group's withdraw (insert) limit.
bool GroupAtWithdrawLimit(const PlantState& state, int group);
bool GroupAtInsertLimit(const PlantState& state, int group);
// The rods of group NextRodScanGroup in reverse list order, each followed by "/", then five blanks.
std::string Reverse(PlantState& state);

// Click of frmRodSelect.Command1(rod - 1).
Task<> SelectRod(Sim& sim, int rod);
// The rod pattern report as printed into frmRodPattern.
std::string RodPatternReport(const Sim& sim);

}  // namespace oxa
