// The control panel's QUIT (frmPanel.cmdExitSim), which the panel window's own close command shares.
#pragma once

#include "core/sim.h"

namespace oxa {

// Click of frmPanel.cmdExitSim and closing the panel: leave the run and show the next window.
void LeaveRun(Sim& sim);

}  // namespace oxa
