// Vessel pressure (psig) and coolant temperature (deg F), first model of every tick.
#pragma once

#include "core/sim.h"

namespace oxa {

// Saturation curve: T = 137.26 x p^0.2 and p = (T / 137.26)^5.
double SaturationTemperature(double pressurePsig);
double SaturationPressure(double temperatureF);

void UpdateVesselPressureTemperature(Sim& sim);

}  // namespace oxa
