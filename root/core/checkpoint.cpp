/*
 * Takes and restores checkpoints of a simulator. TakeCheckpoint copies the run's values only when
 * WhyNoCheckpoint returns empty. RestoreCheckpoint empties the scheduler, copies the values back,
 * jumps the clock and spawns the driver to resume at the saved next tick.
 */
#include "core/checkpoint.h"

#include "core/driver.h"

namespace oxa {

std::string WhyNoCheckpoint(const Sim& sim) {
  if (sim.activeRuns != 1) return sim.activeRuns == 0 ? "no run" : "a run nested in another";
  if (!sim.atTickBoundary) return "inside a tick";
  if (sim.scheduler.Depth() != 1) return "a handler waits on top of the run";
  if (sim.scheduler.HasPendingEvents()) return "an input waits to run";
  return {};
}

std::optional<Checkpoint> TakeCheckpoint(const Sim& sim) {
  if (!WhyNoCheckpoint(sim).empty()) return std::nullopt;
  Checkpoint c;
  c.state = sim.state;
  c.view = sim.view;
  c.run = sim.run;
  c.certification = sim.certification;
  c.malfunctions = sim.malfunctions;
  c.rng = sim.rng;
  c.ticksCompleted = sim.ticksCompleted;
  c.beepCount = sim.beepCount;
  c.now = sim.scheduler.Now();
  c.nextTickAt = NextTickAt(sim);
  return c;
}

double NextTickAt(const Sim& sim) {
  // Between ticks the driver sleeps until its next tick; in a listener of the completed tick it is about
  // to sleep its second.
  const std::optional<double> deadline = sim.scheduler.NextDeadline();
  // With no deadline pending, the next tick is taken as one second away, matching the driver's
  // Sleep(1.0).
  return deadline ? *deadline : sim.scheduler.Now() + 1.0;
}

void RestoreCheckpoint(Sim& sim, VirtualClock& clock, const Checkpoint& checkpoint) {
  // Clearing first drops the old driver and handlers, so none of them runs on the restored values.
  sim.scheduler.Clear();
  sim.state = checkpoint.state;
  sim.view = checkpoint.view;
  sim.view.MarkAllChanged();
  sim.run = checkpoint.run;
  sim.certification = checkpoint.certification;
  sim.malfunctions = checkpoint.malfunctions;
  sim.rng = checkpoint.rng;
  sim.ticksCompleted = checkpoint.ticksCompleted;
  sim.beepCount = checkpoint.beepCount;
  clock.JumpTo(checkpoint.now);
  // The resumed driver sleeps until nextTickAt at a tick boundary and skips StartOfRun.
  sim.scheduler.Spawn(ResumeSimulation(sim, checkpoint.nextTickAt));
}

}  // namespace oxa
