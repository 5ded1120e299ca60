/*
 * Emergency cooling tick step, panel opening and action registration; all three bodies are empty.
 */
#include "plant/eccs.h"

#include "core/actions.h"

namespace oxa {

void UpdateEmergencyCooling(Sim&) {}
void OpenECCSFromPanel(Sim&) {}
void RegisterECCSActions(ActionRegistry&) {}

}  // namespace oxa
