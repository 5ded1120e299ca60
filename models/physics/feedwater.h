// Steam demand, generator load and bypass; feedwater control, emergency injection, steam flow, vessel
// inventory (lb) and level (inches), with their indications.
#pragma once

#include "core/sim.h"

namespace oxa {

void UpdateSteamDemand(Sim& sim);
void UpdateLevelAndFeedwater(Sim& sim);

}  // namespace oxa
