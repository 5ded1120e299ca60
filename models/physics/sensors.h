// The instruments: what protection, the controllers and the panel read, apart from the plant itself.
//
// Each instrument turns a true value of the plant state (written by the physics) into its reading (a
// Sensed... value of the state). With no fault the reading is the true value itself, bit for bit; a
// failed instrument reads the top or the bottom of its scale, or holds a given reading as is. The fault of
// instrument i is InstrumentFault(i) (0 none, 1 fails high, 2 fails low, 3 as is) with the held reading in
// InstrumentFaultValue(i), so an instructor can set it in the state; a code outside 0..3 reads as none.
//
// Readers and writers: SenseInstruments refreshes every reading from the true values. It is cheap and
// idempotent, and runs at the start of every reader (protection, the pressure and level controllers, the
// recirculation controls, the emergency cooling logic) and right after each model that writes a true value
// shown on the panel (vessel pressure, level and flows, the SRM, IRM and APRM), and after the protection
// logic and the minimum core-flow line change the plant. So every reader sees the value it would have read
// directly, and at the end of every tick each reading matches its true value when nothing has failed.
// The physics, the tutorial engine and the scoring read the true values.
//
// Units: those of the true value (level in inches, pressure in psig, power in percent, the IRM in scale
// units of its range, the SRM in counts per second, flows in lb/s, core flow in percent).
#pragma once

#include "core/plant_state.h"

namespace oxa {

// Indices of InstrumentFault and InstrumentFaultValue.
enum Instrument : int {
  kRPVLevelInstrument = 1,   // SensedRPVLevel and the level controller's SensedRPVWaterMass
  kRPVPressureInstrument,    // SensedRPVPressure
  kAPRMInstrument,           // SensedAPRMPower
  kIRMInstrument,            // SensedIRMReading
  kSRMInstrument,            // SensedSRMCountRate, and the SRM downscale block's count rate
  kSteamFlowInstrument,      // SensedSteamFlow
  kFeedwaterFlowInstrument,  // SensedFeedwaterFlow
  kCoreFlowInstrument,       // SensedCoreFlow
};
static_assert(kCoreFlowInstrument == kInstrumentCount);

enum class SensorFault : int { None = 0, FailHigh = 1, FailLow = 2, AsIs = 3 };

// The scale of an instrument: what it reads when it fails low and high.
struct InstrumentScale {
  double low;
  double high;
};

// The reading of an instrument of `scale` with `fault` whose true input is `trueValue`: the true value
// itself with no fault, the top or bottom of the scale, or `heldValue` as is.
double SenseValue(double trueValue, SensorFault fault, double heldValue, InstrumentScale scale);

// The fault of `instrument` (1..kInstrumentCount) in `s`; an unknown code is no fault.
SensorFault FaultOf(const PlantState& s, Instrument instrument);

// The scale of `instrument` as the plant stands (the IRM's depends on its range).
InstrumentScale ScaleOf(const PlantState& s, Instrument instrument);

// The reading of `instrument` for a true value computed by its reader (the SRM downscale block's count
// rate before the display limits).
double Sense(const PlantState& s, Instrument instrument, double trueValue);

// Refreshes every Sensed... value of `s` from the true values.
void SenseInstruments(PlantState& s);

// Sets and clears a fault (for an instructor, a script or a test).
void SetInstrumentFault(PlantState& s, Instrument instrument, SensorFault fault, double heldValue = 0);

}  // namespace oxa
