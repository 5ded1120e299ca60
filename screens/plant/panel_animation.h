// Tutorial highlighting of the panel: blinks the control the current tutorial step talks about.
#pragma once

#include "core/sim.h"

namespace oxa {

void Flasher(Sim& sim);

}  // namespace oxa
