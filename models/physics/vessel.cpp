// Vessel pressure (psig) and coolant temperature (deg F): the first model of every tick.
//
// Three regimes: a sub-saturated or isolated vessel heats up or cools down (temperature integrates
// HeatupRate, pressure rides the saturation curve); with the steam lines open at 920 psig or more the
// pressure follows a set-point line that rises with power and the temperature sits on saturation; an
// accident depressurises the vessel. Saturation: T = 137.26 x p^0.2, p = (T / 137.26)^5.
//
// Reads ReactorPower (previous tick), MSIVClosed, ScramActive, AccidentType, GeneratorBreakerClosed and
// BypassDemand (previous tick). Writes RPVTemperature, RPVPressure, PreviousPressure, HeatupRate and
// PressureChange (both consumed by UpdateReactivity in the same tick), FeedPumpsRunning (the feed pumps
// trip on a scrammed, isolated vessel) and the captions of LBLrpvpRESS (from the pressure instrument,
// physics/sensors.h) and lblRPVTemp.
//
// Invariants after the update: RPVTemperature >= 84, RPVPressure >= 0.
#include "physics/vessel.h"

#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "core/plant_parameters.h"
#include "physics/sensors.h"

namespace oxa {

namespace {
constexpr const PlantParameters::Vessel& kSet = kPlant.vessel;
constexpr double kMinTemperatureF = kSet.minTemperature;
constexpr double kRegulatedPressurePsig = kSet.regulatedPressure;  // pressure set point at zero power
}  // namespace

// A negative pressure has no saturation temperature; it is read as 0 psig (pow of a negative base to
// 0.2 would be NaN).
double SaturationTemperature(double pressurePsig) {
  return 137.26 * std::pow(std::max(pressurePsig, 0.0), 0.2);
}
double SaturationPressure(double temperatureF) {
  return std::pow(temperatureF / 137.26, 5);
}

void UpdateVesselPressureTemperature(Sim& sim) {
  PlantState& s = sim.state;
  const double power = s.ReactorPower;
  const bool scrammed = s.ScramActive == 1;
  const bool msivOpen = s.MSIVClosed == 0;
  const int accident = s.AccidentType;
  const PlantFaults& faults = sim.malfunctions.faults;
  // The pressure the regulator holds at zero power; a failed regulator holds another.
  const double regulatedPressure = faults.regulatorPressureOffset != 0
                                       ? kRegulatedPressurePsig + faults.regulatorPressureOffset
                                       : kRegulatedPressurePsig;
  double pressure = s.RPVPressure;
  double temperature = s.RPVTemperature;

  // 1. Heat-up rate: power heats an isolated or sub-920 psig vessel; below 1 percent a hot vessel cools.
  if (power >= kSet.heatupMinPower && (pressure < regulatedPressure || !msivOpen)) {
    s.HeatupRate = kSet.heatupPerPercent * power;
  } else if (power < kSet.cooldownMaxPower && temperature > kSet.cooldownMinTemperature) {
    s.HeatupRate = kSet.cooldownPerDegree * temperature;
  } else {
    s.HeatupRate = 0;
  }

  // 2. Temperature: integrated, or the saturation temperature of the previous tick's pressure.
  if (accident == 0 && (pressure < regulatedPressure || !msivOpen)) {
    temperature = temperature + s.HeatupRate;
  } else {
    temperature = SaturationTemperature(pressure);
  }
  if (temperature <= kMinTemperatureF) temperature = kMinTemperatureF;

  // 3. Pressure at the start of the update.
  s.PreviousPressure = pressure;

  // 4. Base pressure; the previous value only selects the case.
  if (!msivOpen && scrammed) {
    s.FeedPumpsRunning = 0;  // the pressure keeps its value, the feed pumps trip
  } else if (msivOpen && !scrammed && power >= kSet.regulationMinPower && pressure >= regulatedPressure) {
    pressure = regulatedPressure + kSet.pressurePerPercent * power;
  } else if (temperature > kSet.saturationMinTemperature &&
             (power < kSet.regulationMinPower || (!msivOpen && !scrammed) || pressure < regulatedPressure)) {
    pressure = SaturationPressure(temperature);
  } else {
    pressure = 0;  // cold vessel at 213 deg F or below
  }

  // 5. Power mismatch: steam with nowhere to go (breaker open, or steam lines isolated).
  if (!scrammed && power > kSet.mismatchMinPower) {
    if (msivOpen && s.GeneratorBreakerClosed == 0)
      pressure = pressure + kSet.breakerOpenPressurePerPercent * power;
    if (!msivOpen) pressure = pressure + kSet.isolatedPressurePerPercent * power;
  }

  // 6. Break, decay-heat and bypass-capacity terms, all tested against the pressure of step 5.
  double delta = 0;
  if (accident == 2 && pressure > kSet.largeBreakMinPressure) delta -= kSet.largeBreakDepressurisation;
  if (accident == 1 && pressure > kSet.smallBreakMinPressure) delta -= kSet.smallBreakDepressurisation;
  if (scrammed && accident == 0 && pressure > kSet.decayHeatMinPressure)
    delta -= kSet.decayHeatDepressurisation;
  if (scrammed && accident == 0 && pressure > kSet.scramSteamLineMinPressure && msivOpen) {
    delta -= kSet.scramSteamLineDepressurisation;
  }
  // Bypass valves failed shut take no steam: all the demand is beyond their capacity.
  const int bypassCapacity = faults.bypassFailedClosed ? 0 : kSet.bypassCapacitySteps;
  if (!scrammed && s.BypassDemand > bypassCapacity && pressure < kSet.bypassOverloadMaxPressure) {
    delta += kSet.bypassOverloadPressurePerStep * (s.BypassDemand - bypassCapacity);
  }
  pressure = pressure + delta;

  // 7. Stuck-open relief valve or break, tested against the pressure of step 6.
  delta = 0;
  if (accident == 3 && pressure > kSet.reliefValveStuckHighPressure &&
      pressure < kSet.reliefValveStuckMaxPressure) {
    delta -= kSet.reliefValveStuckFastRate;
  }
  if (accident == 3 && pressure > kSet.reliefValveStuckLowPressure &&
      pressure <= kSet.reliefValveStuckHighPressure) {
    delta -= kSet.reliefValveStuckSlowRate;
  }
  if ((accident == 3 || accident == 2) && pressure > 0 && pressure <= kSet.reliefValveStuckLowPressure) {
    delta -= kSet.breakFinalRate;
  }
  pressure = pressure + delta;

  // 8. Pressure change that the reactivity feedback sees (before relief and the floor).
  s.PressureChange = pressure - s.PreviousPressure;

  // 9. Relief through the bypass after a scram and through the safety relief valves.
  delta = 0;
  if (scrammed && msivOpen && !faults.bypassFailedClosed)
    delta -= kSet.scramBypassReliefPerStep * s.BypassDemand;
  if (pressure > kSet.reliefValveLiftPressure) delta -= kSet.reliefValveRate;
  pressure = pressure + delta;

  // 10. No vacuum.
  if (pressure <= 0) pressure = 0;

  s.RPVPressure = pressure;
  s.RPVTemperature = temperature;
  SenseInstruments(s);

  // 11. Indications, the pressure as its instrument reads it; a cold or empty vessel reads 0 psig.
  static const ControlId kPressure = ControlHandle("frmPanel.LBLrpvpRESS");
  static const ControlId kTemperature = ControlHandle("frmPanel.lblRPVTemp");
  const double shownPressure = s.SensedRPVPressure;
  sim.view.SetNumberCaption(
      kPressure, NumberFormat::Int,
      shownPressure > 0 && temperature > kSet.indicationMinTemperature ? shownPressure : 0.0);
  sim.view.SetNumberCaption(kTemperature, NumberFormat::Int, temperature);
}

}  // namespace oxa
