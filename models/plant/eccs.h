// Emergency core cooling: HPCI, RCIC, LPCI and core spray flows after their delays, injection valve
// lamps and permissives, automatic MSIV closure, and the emergency cooling window's logic.
#pragma once

#include "core/sim.h"

namespace oxa {

void UpdateEmergencyCooling(Sim& sim);
// Click of frmPanel.cmdECCS: resets the systems and opens the window fresh.
void OpenECCSFromPanel(Sim& sim);

}  // namespace oxa
