// The core map and the rod withdrawal sequence: 185 rod identifiers on the core lattice, 14 rod lists
// shared by 40 rod groups, each with an insert and a withdraw limit (two-digit notch texts).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/sim.h"

namespace oxa {

// Column XX of rod n (2..58) and row YY (59..3).
int RodColumn(int rod);
int RodRow(int rod);

// The rod numbers of a list text, in order, up to its first blank: "171/177/15/9/   " -> 171, 177, 15, 9.
std::vector<int> ScanRodList(std::string_view list);

// Fills RodID(1..185) and the captions of the rod selection buttons.
void InitRodIDs(Sim& sim);
// Fills the group tables and lays down the pattern of RodGroup: rods of the earlier groups at their
// group's withdraw limit, every other rod at 00. A RodGroup outside 1..40 is clamped into it.
void BuildRodPattern(PlantState& state);
// The group tables only.
void FillGroupTables(PlantState& state);

// The integer value of a two-digit limit text.
int LimitValue(const std::string& limitText);

}  // namespace oxa
