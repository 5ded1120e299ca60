// Malfunctions as the plant carries them: the instructor's list of inserted malfunctions and the faults
// they put into the models this tick.
//
// A malfunction is inserted with a trigger and stays armed until the trigger fires; it is then active
// until it is cleared (where clearing is physical) or the run ends. While active it either acts once
// (a pump trip), or acts on every tick at a stated place: before the model whose input it changes,
// after the model whose output it overrides, or through `PlantFaults`, which the models read where the
// faulty part sits. A default-constructed PlantFaults is a healthy plant: the models then compute exactly
// what they compute without it, bit for bit.
//
// Plain data, copied with the simulator's checkpoints.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "core/plant_state.h"

namespace oxa {

struct PlantFaults {
  // Reactor protection: the automatic scram signals annunciate but insert no rod (a manual scram still
  // does); a scram inserts this fraction of the rod worth (1 all rods, 0 none: an ATWS).
  bool automaticScramFails = false;
  double scramInsertedFraction = 1;
  // Rods that do not move on command (index 1..185).
  std::bitset<kRodCount + 1> stuckRods;
  // Pressure regulator: psi added to the pressure it holds (its error grown so far).
  double regulatorPressureOffset = 0;
  // Bypass valves: shut whatever the demand (the demand then has nowhere to go), or held open at least
  // this many steps of 4 percent.
  bool bypassFailedClosed = false;
  int bypassStuckOpenSteps = 0;
  // Feedwater level controller: its output held at this flow (lb/s) before the pump limit; negative:
  // healthy.
  double feedControllerOutput = -1;
  // Emergency core cooling systems that do not start.
  bool hpciFails = false;
  bool rcicFails = false;
  bool lpciFails = false;
  bool coreSprayFails = false;

  bool operator==(const PlantFaults&) const = default;
};

enum class MalfunctionTrigger : std::uint8_t {
  Now,         // at once
  AtTime,      // at plant time `time` (simulated seconds of the run's clock)
  AfterDelay,  // `time` simulated seconds after it was inserted
  WhenAbove,   // when plant value `field` rises above `threshold`
  WhenBelow,   // when plant value `field` falls below `threshold`
};

enum class MalfunctionPhase : std::uint8_t { Armed, Active, Cleared };

struct InsertedMalfunction {
  std::string id;  // the library's identifier
  // Parameters, where the malfunction takes them: a rod (1..185), a rate (seconds per notch, percent per
  // tick ...), a severity (a fraction or a number of steps); each malfunction says which it reads.
  int rod = 0;
  std::string rodId;  // the rod as written ("26-31")
  double rate = 0;
  double severity = 0;
  MalfunctionTrigger trigger = MalfunctionTrigger::Now;
  double time = 0;  // AtTime: the plant time; AfterDelay: the delay, then the plant time it fires
  std::string field;
  double threshold = 0;
  MalfunctionPhase phase = MalfunctionPhase::Armed;
  double insertedAt = 0;   // plant time, s
  double activatedAt = 0;  // plant time, s
  double progress = 0;     // the malfunction's own running value (an offset grown so far, a count)

  bool operator==(const InsertedMalfunction&) const = default;
};

struct MalfunctionSet {
  std::vector<InsertedMalfunction> entries;
  PlantFaults faults;

  bool empty() const { return entries.empty(); }
  bool operator==(const MalfunctionSet&) const = default;
};

}  // namespace oxa
