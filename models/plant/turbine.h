// Turbine generator: run-up, synchronisation, breaker, load set, trips and coast-down.
#pragma once

#include "core/sim.h"
#include "core/task.h"

namespace oxa {

// The one way to trip the turbine generator.
void TripTurbineGenerator(Sim& sim);
// Rolls the turbine to TurbineTargetSpeed; at 1800 rpm it synchronises until the breaker closes, the
// closure fails or the turbine trips on overspeed. Suspends the tick while it runs.
Task<> RunUpTurbine(Sim& sim);
// The synchronisation loop at about 1800 rpm, entered by RunUpTurbine once it reaches 1800 rpm.
Task<> SynchronizeGenerator(Sim& sim);
// Closes the generator breaker if the turbine is at 1801 rpm or faster and the synchroscope within one
// 10-degree step of in phase; otherwise the closure fails out of phase and the turbine trips.
void BreakerClosureCheck(Sim& sim);
// Seconds of one synchronisation step at a speed deviation of `deviationRpm` from 1801 rpm; never below
// kMinSynchStepSeconds, so the clock never stands still or runs backwards.
double SynchStepSeconds(double deviationRpm);
inline constexpr double kMinSynchStepSeconds = 0.1;

}  // namespace oxa
