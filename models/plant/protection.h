// Reactor protection and the annunciator: numbered alarms that latch on a change of their condition
// (the latch rule and the alarm list are in core/alarms.h), the rod withdrawal block, the scram and its
// actions.
#pragma once

#include "core/plant_parameters.h"
#include "core/sim.h"

namespace oxa {

void UpdateProtectionAndAlarms(Sim& sim);

// The APRM set points in percent of rated power; the operating map draws the same lines.
// In RUN, against core flow in percent: the flow-biased rod block (alarm 2) and scram (alarm 16).
double FlowBiasedRodBlockPower(double coreFlowPercent);
double FlowBiasedScramPower(double coreFlowPercent);
// In RUN, the fixed scram whatever the flow.
inline constexpr double kAPRMFixedScramPower = kPlant.protection.aprmFixedScramPower;
// In STARTUP: the rod block (alarm 1, above) and the scram (alarm 15, at or above).
inline constexpr double kStartupAPRMRodBlockPower = kPlant.protection.startupAPRMRodBlockPower;
inline constexpr double kStartupAPRMScramPower = kPlant.protection.startupAPRMScramPower;

}  // namespace oxa
