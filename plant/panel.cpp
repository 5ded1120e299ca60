// Control panel handlers: mode switch, MANUAL SCRAM, MSIVs, the ECCS button and QUIT.
#include "core/actions.h"
#include "core/driver.h"
#include "core/sim.h"

namespace oxa {

void RegisterPanelActions(ActionRegistry& registry) {
  registry["frmPanel.cmdExitSim"].click = [](Sim& sim) { LeaveRun(sim); };
}

}  // namespace oxa
