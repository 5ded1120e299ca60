// Recirculation and core flow: one-percent flow steps with their flow worth, load following, the
// low-level runback and the minimum core-flow line.
#pragma once

#include "core/plant_parameters.h"
#include "core/sim.h"

namespace oxa {

// Flow worth in units of 1e-6 for the new core flow and the APRM reading (percent); 0 outside the map.
double FlowWorth(double coreFlowPercent, double aprmPercent);

void IncreaseCoreFlow(Sim& sim);
// One step of core flow (+1 or -1 percent) that no operator asked for (a failed flow controller, a pump
// coasting down): the flow, its worth at the new flow and the pump speed, as RAISE and LOWER set them,
// with no interlock and the posted command left alone.
void StepCoreFlow(Sim& sim, int percent);
void DecreaseCoreFlow(Sim& sim);
void RecircLoadFollowControl(Sim& sim);
void RecircRunbackCheck(Sim& sim);
void MinimumCoreFlowLine(Sim& sim);

// The minimum core-flow line: below kMinimumFlowLineEndPower percent power the driver holds core flow
// at or above MinimumCoreFlowPercent(power), 26 percent at zero power and 41 at the end of the line.
inline constexpr double kMinimumFlowLineEndPower = kPlant.recirc.minFlowLineEndPower;
double MinimumCoreFlowPercent(double powerPercent);
// Flow control limits: RAISE works from kRecircRaiseMinimumPower percent power up to
// kRecircHighSpeedFlow percent flow; LOWER down to kRecircLowerMinimumFlow percent flow.
inline constexpr double kRecircRaiseMinimumPower = kPlant.recirc.raiseMinPower;
inline constexpr double kRecircHighSpeedFlow = kPlant.recirc.highSpeedFlow;
inline constexpr double kRecircLowerMinimumFlow = kPlant.recirc.lowerMinFlow;

}  // namespace oxa
