/*
 * Holds the fixed tables that the trend windows and the debrief draw from. A catalog pairs each
 * record field with its panel name and pen scale; there are also preset pen groups and the
 * debrief's key fields. Each table is built once in a function-local static and returned by
 * reference, so pointers and views into it stay valid for the program's life. FindTrendValue scans
 * the catalog, and PanelNameOf builds a display name from it, falling back to the field's own
 * name. Two gates read the sim's objective state to decide whether the analysis windows and the
 * debrief may open.
 */
#include "core/trend_catalog.h"

#include "core/sim.h"

namespace oxa {

const std::vector<TrendValueInfo>& TrendCatalog() {
  // Scales: the range an operator reads the value over on this plant (the panel's scales where it has
  // one), so that pens of one kind compare at a glance.
  static const std::vector<TrendValueInfo> catalog = {
      {"ReactorPower", "REACTOR POWER", {0, 125}},
      {"APRMPower", "APRM POWER", {0, 125}},
      {"SensedAPRMPower", "APRM POWER (SENSED)", {0, 125}},
      {"ReactorPeriod", "PERIOD", {-100, 1000}},
      {"Reactivity", "REACTIVITY", {-0.05, 0.01}},
      {"SRMCountRate", "SRM", {0, 1e6}},
      {"SensedSRMCountRate", "SRM (SENSED)", {0, 1e6}},
      {"SRMDetectorPosition", "SRM DETECTOR", {0, 100}},
      {"IRMReading", "IRM", {0, 125}},
      {"SensedIRMReading", "IRM (SENSED)", {0, 125}},
      {"IRMRange", "IRM RANGE", {0, 10}},
      {"RPVPressure", "RPV PRESSURE", {0, 1200}},
      {"SensedRPVPressure", "RPV PRESSURE (SENSED)", {0, 1200}},
      {"RPVTemperature", "RPV TEMPERATURE", {0, 600}},
      {"HeatupRate", "HEATUP RATE", {-2, 2}},
      {"RPVLevel", "RPV LEVEL", {0, 250}},
      {"SensedRPVLevel", "RPV LEVEL (SENSED)", {0, 250}},
      {"LevelSetpoint", "LEVEL SETPOINT", {0, 250}},
      {"RPVWaterMass", "RPV WATER MASS", {0, 700000}},
      {"FeedwaterFlowIndicated", "FEED FLOW", {0, 16}},
      {"FeedwaterFlow", "FEED FLOW (LB/S)", {0, 4500}},
      {"SensedFeedwaterFlow", "FEED FLOW (SENSED)", {0, 4500}},
      {"SteamFlowIndicated", "STEAMFLOW", {0, 16}},
      {"SteamFlow", "STEAMFLOW (LB/S)", {0, 4500}},
      {"SensedSteamFlow", "STEAMFLOW (SENSED)", {0, 4500}},
      {"FeedPumpsRunning", "FEED PUMPS RUNNING", {0, 2}},
      {"BypassDemand", "BYPASS VALVES", {0, 25}},
      {"CoreFlow", "CORE FLOW", {0, 125}},
      {"SensedCoreFlow", "CORE FLOW (SENSED)", {0, 125}},
      {"RecircPumpSpeed", "RECIRC PUMP SPEED", {0, 125}},
      {"TurbineSpeed", "TURBINE SPEED", {0, 2000}},
      {"GeneratorLoad", "GENERATOR LOAD", {0, 1200}},
      {"LoadSet", "GOV / LOAD SET", {0, 110}},
      {"GeneratorBreakerClosed", "GENERATOR BREAKER", {-1, 0}},
      {"TurbineTripped", "TURBINE TRIPPED", {-1, 0}},
      {"MSIVClosed", "MSIVS CLOSED", {-1, 0}},
      {"ModeSwitch", "MODE SWITCH", {0, 3}},
      {"ScramActive", "SCRAM", {-1, 0}},
      {"RodWithdrawalBlock", "ROD BLOCK", {-1, 0}},
      {"CoreSprayFlow", "CORE SPRAY FLOW", {0, 10000}},
      {"LPCIFlow", "LPCI FLOW", {0, 30000}},
      {"HPCIFlow", "HPCI FLOW", {0, 6000}},
      {"RCICFlow", "RCIC FLOW", {0, 1000}},
      {"Score", "SCORE", {0, 100}},
  };
  return catalog;
}

// A linear scan in catalog order; the first entry whose field matches exactly is returned, and the
// pointer stays valid because the catalog is a static that is never modified.
const TrendValueInfo* FindTrendValue(std::string_view field) {
  for (const TrendValueInfo& info : TrendCatalog()) {
    if (info.field == field) return &info;
  }
  return nullptr;
}

// Element 0 stands for a scalar field. A RodPosition element is named before the catalog is
// consulted: (RodPosition, 12) gives "ROD POSITION 12". A catalogued field takes its panel name
// and drops the element. An uncatalogued field keeps its own name and appends the element, so
// (Foo, 3) gives "Foo(3)" and (Foo, 0) gives "Foo".
std::string PanelNameOf(std::string_view field, std::size_t element) {
  if (field == "RodPosition" && element > 0) return "ROD POSITION " + std::to_string(element);
  const TrendValueInfo* info = FindTrendValue(field);
  std::string name(info != nullptr ? info->panelName : field);
  if (element > 0 && info == nullptr) name += "(" + std::to_string(element) + ")";
  return name;
}

// Pens are given as field names in drawing order. A field may sit in several presets: RPVLevel,
// BypassDemand and ReactorPower each appear twice.
const std::vector<TrendPreset>& TrendPresets() {
  static const std::vector<TrendPreset> presets = {
      {"Reactor", {"ReactorPower", "ReactorPeriod", "SRMCountRate", "IRMReading"}},
      {"Vessel", {"RPVPressure", "RPVTemperature", "RPVLevel"}},
      {"Feed and steam", {"FeedwaterFlowIndicated", "SteamFlowIndicated", "RPVLevel", "BypassDemand"}},
      {"Turbine", {"TurbineSpeed", "GeneratorLoad", "LoadSet", "BypassDemand"}},
      {"Recirculation", {"RecircPumpSpeed", "CoreFlow", "ReactorPower"}},
  };
  return presets;
}

const std::vector<std::string_view>& DebriefPens() {
  static const std::vector<std::string_view> pens = {
      "ReactorPower",           "RPVPressure",        "RPVLevel",     "CoreFlow",
      "FeedwaterFlowIndicated", "SteamFlowIndicated", "GeneratorLoad"};
  return pens;
}

// Any objective number other than 0 closes the trend and map windows.
bool AnalysisWindowsAllowed(const Sim& sim) {
  return sim.state.ObjectiveNumber == 0;
}

// Allowed when no objective is set, when no run is active, or once the current run is marked as
// ending its objective. It is blocked only while an objective's run is still going.
bool DebriefAllowed(const Sim& sim) {
  return sim.state.ObjectiveNumber == 0 || sim.activeRuns == 0 || sim.run.objectiveEnding;
}

}  // namespace oxa
