// A checkpoint: everything a run needs, copied at a tick boundary, from which the run goes on exactly as
// it would have (bit for bit, given the same inputs afterwards). Backtrack, the replay of a session from
// a chosen moment and tests build on it. (The product's "snapshots" are something else: the saved
// initial conditions of core/snapshot.h.)
//
// A checkpoint is taken only at a tick boundary: one run of the driver, alone on the scheduler, between
// two ticks (or in a listener of its completed tick), with no input waiting to run. What cannot be
// captured then does not exist: a button handler that waits (an MSIV stroke, the turbine run-up, a modal
// window, a message box) is a coroutine frame, and while one is on the scheduler no checkpoint is taken.
#pragma once

#include <optional>
#include <string>

#include "core/plant_state.h"
#include "core/rng.h"
#include "core/sim.h"
#include "core/view_state.h"

namespace oxa {

struct Checkpoint {
  PlantState state;
  ViewState view;
  RunData run;
  MalfunctionSet malfunctions;
  CertificationSession certification;
  Rng rng;
  long long ticksCompleted = 0;
  int beepCount = 0;
  double now = 0.0;         // simulated seconds of the clock
  double nextTickAt = 0.0;  // when the driver's next tick starts
};

// Why no checkpoint can be taken now; empty when one can.
std::string WhyNoCheckpoint(const Sim& sim);
// The checkpoint of `sim` now; empty when WhyNoCheckpoint says why not.
std::optional<Checkpoint> TakeCheckpoint(const Sim& sim);
// When the driver's next tick starts, at a tick boundary (a checkpoint's nextTickAt).
double NextTickAt(const Sim& sim);
// Drops every activity and pending input of `sim`, puts the checkpoint's values back, sets `clock` (the
// simulator's) to the checkpoint's time and starts the driver at the checkpoint's next tick, skipping
// the start-of-run rules. The host is told of no window (every control of the view is marked changed, so
// a view re-reads them all); message boxes dropped with their activities are closed. Called by the owner
// of the simulator between two turns of its loop, never from inside the run (a listener or a handler),
// whose coroutine it would destroy.
void RestoreCheckpoint(Sim& sim, VirtualClock& clock, const Checkpoint& checkpoint);

}  // namespace oxa
