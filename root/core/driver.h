// The simulation driver: the start of a run and the one-second tick.
//
// Each tick: clear the one-tick increments, execute the command word, run the 13 models in their fixed
// order, then the driver's own rules (objective penalty, minimum core-flow line, tick counter, time and
// score, end of an objective, turbine coast-down, tutorial highlighting, free snapshot slot), and sleep
// one second while the user interface runs. A run ends on "End" or at the end of an objective.
#pragma once

#include <span>

#include "core/readouts.h"
#include "core/sim.h"
#include "core/task.h"

namespace oxa {

// A run from the start: the start-of-run rules, then tick after tick.
Task<> RunSimulation(Sim& sim);
// A run restored from a checkpoint: no start-of-run rules; the next tick starts at `nextTickAt`
// (simulated seconds).
Task<> ResumeSimulation(Sim& sim, double nextTickAt);

// One model of the tick: its procedure and its name.
struct ModelStep {
  const char* name;
  void (*run)(Sim&);
};
inline constexpr std::size_t kTickModelCount = 13;
// The models of a tick, in their fixed order.
std::span<const ModelStep, kTickModelCount> TickModels();

}  // namespace oxa
