/*
 * Each instrument reading starts as the true plant value and is replaced only when that
 * instrument's stored fault code decodes to a fault. A fault either pins the reading to one end of
 * the instrument's scale or holds the stored value. Scales come from the plant parameters; the
 * IRM's scale also depends on its current range. Setting a fault writes both per-instrument arrays
 * and refreshes every reading at once.
 */
#include "physics/sensors.h"

#include <algorithm>

#include "core/plant_parameters.h"

namespace oxa {

double SenseValue(double trueValue, SensorFault fault, double heldValue, InstrumentScale scale) {
  switch (fault) {
    case SensorFault::FailHigh:
      return scale.high;
    case SensorFault::FailLow:
      return scale.low;
    case SensorFault::AsIs:
      return heldValue;
    case SensorFault::None:
      break;
  }
  return trueValue;
}

SensorFault FaultOf(const PlantState& s, Instrument instrument) {
  const int code = s.InstrumentFault[static_cast<std::size_t>(instrument)];
  if (code < 0 || code > 3) return SensorFault::None;
  return static_cast<SensorFault>(code);
}

InstrumentScale ScaleOf(const PlantState& s, Instrument instrument) {
  const PlantParameters::Sensors& p = kPlant.sensors;
  switch (instrument) {
    case kRPVLevelInstrument:
      return {kPlant.feedwater.minLevel, kPlant.feedwater.maxLevel};
    case kRPVPressureInstrument:
      return {0, p.pressureTopOfScale};
    case kAPRMInstrument:
      return {0, kPlant.instruments.aprmFullScale};
    case kIRMInstrument: {
      // An out-of-range IRMRange is clamped to 1..10 before choosing a scale. For example, range 3
      // uses the odd-range full scale and range 4 the even one.
      const int range = std::clamp(static_cast<int>(s.IRMRange), 1, 10);
      return {0, range % 2 == 1 ? kPlant.instruments.irmOddRangeFullScale
                                : kPlant.instruments.irmEvenRangeFullScale};
    }
    case kSRMInstrument:
      return {p.srmBottomOfScale, kPlant.instruments.srmTopOfScale};
    case kSteamFlowInstrument:
      return {0, p.steamFlowTopOfScale};
    case kFeedwaterFlowInstrument:
      return {0, p.feedwaterFlowTopOfScale};
    case kCoreFlowInstrument:
      return {0, p.coreFlowTopOfScale};
  }
  // An instrument outside the listed cases gets a zero-width scale, so failing it high or low
  // reads 0.
  return {0, 0};
}

double Sense(const PlantState& s, Instrument instrument, double trueValue) {
  const SensorFault fault = FaultOf(s, instrument);
  // With no fault the true value is returned untouched, and ScaleOf is never called.
  if (fault == SensorFault::None) return trueValue;
  return SenseValue(trueValue, fault, s.InstrumentFaultValue[static_cast<std::size_t>(instrument)],
                    ScaleOf(s, instrument));
}

void SenseInstruments(PlantState& s) {
  // Level: the reading in inches, and for the level controller the inventory that reading stands for
  // (the true inventory itself while the transmitter is sound).
  s.SensedRPVLevel = Sense(s, kRPVLevelInstrument, s.RPVLevel);
  if (FaultOf(s, kRPVLevelInstrument) == SensorFault::None) {
    s.SensedRPVWaterMass = s.RPVWaterMass;
  } else {
    // A faulted transmitter's reading is scaled by levelMassDivisor / levelPerMass. A level failed
    // high thus gives the controller the inventory of the top of the scale.
    s.SensedRPVWaterMass =
        s.SensedRPVLevel * kPlant.feedwater.levelMassDivisor / kPlant.feedwater.levelPerMass;
  }
  s.SensedRPVPressure = Sense(s, kRPVPressureInstrument, s.RPVPressure);
  s.SensedAPRMPower = Sense(s, kAPRMInstrument, s.ReactorPower);
  s.SensedIRMReading = Sense(s, kIRMInstrument, s.IRMReading);
  s.SensedSRMCountRate = Sense(s, kSRMInstrument, s.SRMCountRate);
  s.SensedSteamFlow = Sense(s, kSteamFlowInstrument, s.SteamFlow);
  s.SensedFeedwaterFlow = Sense(s, kFeedwaterFlowInstrument, s.FeedwaterFlow);
  s.SensedCoreFlow = Sense(s, kCoreFlowInstrument, s.CoreFlow);
}

void SetInstrumentFault(PlantState& s, Instrument instrument, SensorFault fault, double heldValue) {
  s.InstrumentFault[static_cast<std::size_t>(instrument)] = static_cast<int>(fault);
  s.InstrumentFaultValue[static_cast<std::size_t>(instrument)] = heldValue;
  // The readings are refreshed immediately, so every later reader in the same tick sees the new
  // fault.
  SenseInstruments(s);
}

}  // namespace oxa
