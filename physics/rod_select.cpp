/*
 * Rod selection queries, pattern report and action registration; every query returns false, each
 * text is empty and SelectRod finishes at once.
 */
#include "physics/rod_select.h"

#include "core/actions.h"

namespace oxa {

bool RodInGroup(const PlantState&, int, int) { return false; }
bool GroupAtWithdrawLimit(const PlantState&, int) { return false; }
bool GroupAtInsertLimit(const PlantState&, int) { return false; }
std::string Reverse(PlantState&) { return {}; }
Task<> SelectRod(Sim&, int) { co_return; }
std::string RodPatternReport(const Sim&) { return {}; }
void RegisterRodSelectActions(ActionRegistry&) {}

}  // namespace oxa
