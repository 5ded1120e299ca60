// Reactivity balance, reactor period and neutron power (one tick each, at their places in the tick).
//
// UpdateReactivity adds this tick's rod, flow, temperature, power and pressure terms to Reactivity;
// ComputeReactorPeriod turns Reactivity into ReactorPeriod (s) and shows it; UpdateReactorPower moves
// ReactorPower (percent) by e^(1/period), limits it to 2.12e-8..124 and refreshes the APRM.
#pragma once

#include "core/plant_parameters.h"
#include "core/sim.h"

namespace oxa {

inline constexpr double kMaxReactorPower = kPlant.reactivity.maxPower;  // percent
inline constexpr double kMinReactorPower = kPlant.reactivity.minPower;  // percent

void UpdateReactivity(Sim& sim);
void ComputeReactorPeriod(Sim& sim);
void UpdateReactorPower(Sim& sim);

}  // namespace oxa
