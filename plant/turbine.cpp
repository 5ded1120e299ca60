/*
 * Turbine trip, run-up and action registration; the run-up coroutine finishes immediately.
 */
#include "plant/turbine.h"

#include "core/actions.h"

namespace oxa {

void TripTurbineGenerator(Sim&) {}
Task<> RunUpTurbine(Sim&) { co_return; }
void RegisterTurbineActions(ActionRegistry&) {}

}  // namespace oxa
