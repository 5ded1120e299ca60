// Initial conditions: the six built-in plant states along a start-up, the custom IC from a snapshot,
// and the entry points (menu, lessons, demonstrations) that start runs from them.
#pragma once

#include <span>
#include <string_view>

#include "core/sim.h"
#include "core/task.h"

namespace oxa {

// Start of Sim::endReason when the slot of a custom IC could not be read and no run started.
inline constexpr std::string_view kCustomICNotLoaded = "custom IC not loaded";

// Sets up the state of IC ICNumber (1..6 built in, 7 custom) and runs the driver; returns when the run
// has ended. Any other ICNumber does nothing after the rod identifiers are set.
Task<> StartInitialCondition(Sim& sim);

// The built-in initial condition `ic` (1..6) as the operating map marks it: its name, reactor power and
// core flow in percent. Any other number gives an empty name and zeros.
struct BuiltInICPoint {
  const char* name;
  double reactorPower;
  int coreFlow;
};
BuiltInICPoint BuiltInICMapPoint(int ic);

// A button that starts a run. -1 in tutorialActive or tutorialStep leaves that value unchanged.
struct EntryPoint {
  const char* window;
  const char* button;
  const char* caption;
  int lessonNumber;
  int tutorialActive;
  int tutorialStep;
  int icNumber;
};
std::span<const EntryPoint> EntryPoints();
const EntryPoint* FindEntryPoint(const char* window, const char* button);

// Sets the mode values of `entry`, shows the panel and starts the initial condition.
Task<> StartFromEntryPoint(Sim& sim, const EntryPoint& entry);

}  // namespace oxa
