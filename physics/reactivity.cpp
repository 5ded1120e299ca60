/*
 * Reactivity, period and power tick steps; each body leaves the plant state unchanged.
 */
#include "physics/reactivity.h"

namespace oxa {

void UpdateReactivity(Sim&) {}
void ComputeReactorPeriod(Sim&) {}
void UpdateReactorPower(Sim&) {}

}  // namespace oxa
