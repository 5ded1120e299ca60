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

}  // namespace oxa
