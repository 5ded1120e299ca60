/*
 * Saturation conversions T = 137.26·p^0.2 and its inverse p = (T/137.26)^5; the vessel update
 * itself does nothing.
 */
#include "physics/vessel.h"

#include <cmath>

namespace oxa {

double SaturationTemperature(double pressurePsig) { return 137.26 * std::pow(pressurePsig, 0.2); }
double SaturationPressure(double temperatureF) { return std::pow(temperatureF / 137.26, 5); }
void UpdateVesselPressureTemperature(Sim&) {}

}  // namespace oxa
