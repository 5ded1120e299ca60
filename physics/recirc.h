// Recirculation and core flow: one-percent flow steps with their flow worth, load following, the
// low-level runback and the minimum core-flow line.
#pragma once

#include "core/sim.h"

namespace oxa {

// Flow worth in units of 1e-6 for the new core flow and the APRM reading (percent); 0 outside the map.
double FlowWorth(double coreFlowPercent, double aprmPercent);

void IncreaseCoreFlow(Sim& sim);
void DecreaseCoreFlow(Sim& sim);
void RecircLoadFollowControl(Sim& sim);
void RecircRunbackCheck(Sim& sim);
void MinimumCoreFlowLine(Sim& sim);

}  // namespace oxa
