/*
 * Recirculation tick steps; only the minimum core-flow line acts, lifting core flow to the line
 * below 20 percent power.
 */
#include "physics/recirc.h"

#include <cmath>

namespace oxa {

double FlowWorth(double, double) { return 0.0; }
void IncreaseCoreFlow(Sim& sim) { ClearCommand(sim); }
void DecreaseCoreFlow(Sim& sim) { ClearCommand(sim); }
void RecircLoadFollowControl(Sim&) {}
void RecircRunbackCheck(Sim&) {}
void MinimumCoreFlowLine(Sim& sim) {
  PlantState& s = sim.state;
  const double power = s.ReactorPower;
  if (power >= 20) return;
  // At power 10 the line is 37.5, so a lower flow becomes 37.
  const double line = 1.55 * power + 26 - 0.04 * power * power;
  if (s.CoreFlow < line) s.CoreFlow = static_cast<int>(std::floor(line));
}

}  // namespace oxa
