// The instructor's malfunction library: what each malfunction does to the plant, and the engine that
// inserts, triggers, applies and clears them.
//
// A malfunction is written as words, the same in a script, the instructor window and a session:
//   <id> [rod=<rod id>] [rate=<number>] [severity=<number>] [at <s> | after <s> | when <field> > <value> |
//   when <field> < <value>]
// e.g. "RD01 rod=26-31 rate=20 after 60", "FW03 when ReactorPower > 90". No trigger: at once. `at` is
// plant time (simulated seconds of the simulator's clock), `after` counts from the insertion, `when`
// compares a numeric value of the plant record (its name as oxa-sim --trace names it) at the start of
// every tick.
//
// Where each acts in the tick: once when it fires (a trip, a break); at the start of the tick's models,
// after the command word (rod drift, flow controller steps, the regulator's growing error); after the
// protection logic (emergency cooling that fails to start); or through PlantFaults inside the model of
// the failed part; an instrument's failure acts in the sensor layer, which every model that reads the
// instrument reads. Rates and defaults come from kPlant.malfunctions.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/faults.h"

namespace oxa {

class Sim;

// Which parameters a malfunction reads.
enum MalfunctionParameters : unsigned {
  kNoParameters = 0,
  kTakesRod = 1u << 0,
  kTakesRate = 1u << 1,
  kTakesSeverity = 1u << 2,
};

enum class MalfunctionAction : std::uint8_t {
  RodDriftOut,
  RodDriftIn,
  RodStuck,
  RodDrop,
  ScramFailsToInsert,
  AutomaticScramFails,
  InstrumentHigh,
  InstrumentLow,
  InstrumentAsIs,
  FeedPumpTrip,
  BothFeedPumpsTrip,
  FeedControllerHigh,
  FeedControllerLow,
  RecircPumpTrip,
  RecircControllerUp,
  RecircControllerDown,
  RegulatorHigh,
  RegulatorLow,
  BypassFailsClosed,
  BypassStuckOpen,
  TurbineTrip,
  GeneratorBreakerTrip,
  LossOfVacuum,
  MSIVClosure,
  ReliefValveStuckOpen,
  SmallSteamLineBreak,
  DesignBasisLOCA,
  HPCIFails,
  RCICFails,
  LPCIFails,
  CoreSprayFails,
};

struct MalfunctionDefinition {
  std::string_view id;        // "FW03"
  std::string_view category;  // "Feedwater"
  std::string_view name;      // "Feedwater level controller fails high"
  MalfunctionAction action;
  int instrument;  // for the instrument actions: the Instrument it fails; else 0
  unsigned parameters;
  bool clearable;  // clearing it ends its effect (a trip or a break cannot be undone)
  // For the help and the manual: what the plant does, the alarms and indications to expect, and the
  // operator's response.
  std::string_view effect;
  std::string_view indications;
  std::string_view response;
};

// The library, in category order.
std::span<const MalfunctionDefinition> MalfunctionLibrary();
const MalfunctionDefinition* FindMalfunction(std::string_view id);
// What the rate and the severity of a malfunction mean, with their units and defaults ("" if it takes
// none).
std::string RateMeaning(const MalfunctionDefinition& definition);
std::string SeverityMeaning(const MalfunctionDefinition& definition);

// Reads the words of a malfunction; the error text, empty when they are right. `out` gets the
// identifier, the parameters (defaults where none is given) and the trigger.
std::string ParseMalfunction(std::string_view words, InsertedMalfunction& out);
// The words of an inserted malfunction, as ParseMalfunction reads them.
std::string MalfunctionWords(const InsertedMalfunction& malfunction);

// Inserts a malfunction now (the instructor's input, a script line), armed: it fires at the start of
// the first tick's models where its trigger holds (the next tick when it has none). Refused while no run goes
// on and during an examination objective, which is the same for every student. The error text, empty when it
// was inserted.
std::string InsertMalfunction(Sim& sim, std::string_view words);
// Clears the malfunctions of `id` that are armed or active, where clearing is physical. The error text,
// empty when one was cleared.
std::string ClearMalfunction(Sim& sim, std::string_view id);

// A new run starts with a healthy plant: every malfunction removed, every failed instrument restored.
void ResetMalfunctions(Sim& sim);

// The tick: triggers and the actions at the start of the models, and after model `index` of the tick's
// fixed order (`model` is its procedure). Called only while a malfunction has been inserted in the run.
void MalfunctionsBeforeModels(Sim& sim);
void MalfunctionsAfterModel(Sim& sim, void (*model)(Sim&));

}  // namespace oxa
