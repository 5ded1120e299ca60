/*
 * Starts a run from one of six built-in initial conditions or from a custom snapshot, and binds
 * the menu buttons that lead there. A click spawns StartFromEntryPoint, which writes the lesson,
 * tutorial and IC numbers into the plant state and arranges the windows. StartInitialCondition
 * then sends ICNumber 1..6 to a row of kBuiltIn and 7 to the custom slot. Both starts write
 * PlantState and panel captions and colours, then await the run hook, so each coroutine lasts as
 * long as its run.
 */
#include "core/initial_conditions.h"

#include <array>
#include <cstring>
#include <string>

#include "core/actions.h"
#include "core/core_map.h"
#include "core/snapshot.h"

namespace oxa {

namespace {

// One built-in start: the plant fields are copied into PlantState by StartBuiltIn, the const char*
// fields become panel captions.
struct BuiltInIC {
  const char* name;
  int rodGroup;
  int feedPumps;
  int coreFlow;
  int recircSpeed;
  int loadSet;
  int breakerClosed;
  int modeSwitch;
  int msivClosed;
  int srmCountRate;
  int srmDetectorPosition;
  int irmRange;
  double reactorPower;
  // True: the power is truncated to an int before it is stored.
  bool powerIsWhole;
  double rpvPressure;
  double rpvTemperature;  // < 0: left as it was
  int referenceValue;
  int selectedRod;
  int selectedNotch;
  // The loop in StartBuiltIn stops at the first 0 or at the array's end, so a row of 19 rods (100
  // PERCENT POWER) needs no terminator.
  std::array<int, 19> rodsAt16;  // 0-terminated
  // Panel
  const char* srmPos;
  bool breakerLit;  // CLOSE lit, else OPEN lit
  bool msivOpenLit;
  const char* loadSetText;    // nullptr: unchanged
  const char* speedLoadText;  // nullptr: unchanged
  const char* genFreq;
  const char* genVolts;
  const char* rpmTag;
};

// clang-format off
const std::array<BuiltInIC, 6> kBuiltIn = {{
    {"SOURCE RANGE", 4, 0, 25, 35, 0, 0, 2, 1, 3600, 0, 1, 2e-6, false, 0, 100, 73, 131, 10,
     {71}, "0", false, false, "0", "0", "0", "0", "RPM"},
    {"INTERMEDIATE RANGE", 4, 0, 25, 35, 0, 0, 2, 1, 1000000, 100, 8, 0.2, false, 0, 180, 82, 19, 10,
     {71, 131, 159, 179, 183, 115, 55, 27, 7, 3}, "100", false, false, "0", "0", "0", "0", "RPM"},
    {"TURBINE STARTUP", 7, 1, 25, 35, 0, 0, 2, 0, 1000000, 100, 9, 0.98, false, 842, 528, 151, 185, 10,
     {181}, "100", false, true, "0", "3", "0", "0", "RPM"},
    {"20 PERCENT POWER", 7, 1, 40, 35, 25, 1, 3, 0, 10000000, 100, 10, 20, true, 928.2, -1, 194, 133, 14,
     {181, 185, 169, 145, 85, 5, 1, 17, 41, 101}, "100", true, true, "25", nullptr, "60.01", "22.0", "MWE"},
    {"40 PERCENT POWER", 7, 1, 40, 35, 45, 1, 3, 0, 10000000, 100, 10, 40, true, 954, -1, 248, 21, 10,
     {181, 185, 169, 145, 85, 5, 1, 17, 41, 101, 133, 161, 165, 141, 113, 53, 25}, "100", true, true, "45",
     nullptr, "60.01", "22.0", "MWE"},
    {"100 PERCENT POWER", 7, 2, 100, 88, 105, 1, 3, 0, 10000000, 100, 10, 100, true, 1005, -1, 263, 73, 12,
     {181, 185, 169, 145, 85, 5, 1, 17, 41, 101, 133, 161, 165, 141, 113, 53, 25, 21, 45}, "100", true, true,
     nullptr, nullptr, "60.01", "22.0", "MWE"},
}};

// Rows are looked up by window and button name; their addresses are captured by the click actions,
// so the table must outlive the registry.
const std::array<EntryPoint, 23> kEntryPoints = {{
    {"frmInit", "cmdIC_SR", "SOURCE RANGE", 0, -1, -1, 1},
    {"frmInit", "cmdIC_IR", "INTERMEDIATE RANGE", 0, -1, -1, 2},
    {"frmInit", "cmdIC_TS", "TURBINE STARTUP", 0, -1, -1, 3},
    {"frmInit", "cmdIC_20", "20 PERCENT POWER", 0, -1, -1, 4},
    {"frmInit", "cmdIC_40", "40 PERCENT POWER", 0, -1, -1, 5},
    {"frmInit", "cmdIC_100", "100 PERCENT POWER", 0, -1, -1, 6},
    {"frmCustomIC", "cmdLoadIC", "LOAD IC", 0, -1, -1, 7},
    {"frmTutorial", "cmdIntro", "INTRODUCTION", 9, 1, 901, 6},
    {"frmTutorial", "cmdGoCritical", "REACTOR CRITICALITY", 1, 1, 101, 1},
    {"frmTutorial", "cmdHeatup", "REACTOR HEATUP", 2, 1, 201, 2},
    {"frmTutorial", "cmdTurbine", "TURBINE STARTUP", 3, 1, 301, 3},
    {"frmTutorial", "cmdP2Flow", "RAISING CORE FLOW", 4, 1, 401, 4},
    {"frmTutorial", "cmd100", "100 PERCENT POWER", 5, 1, 501, 5},
    {"frmAccidents", "cmdAccidentScram", "REACTOR MANUAL SCRAM", 7, 1, 603, 6},
    {"frmAccidents", "cmdAccidentHighPress", "REACTOR VESSEL HIGH PRESSURE SCRAM", 7, 1, 605, 6},
    {"frmAccidents", "cmdAccidentLowLevel", "REACTOR VESSEL LOW WATER LEVEL SCRAM", 7, 1, 607, 6},
    {"frmAccidents", "cmdAccidentIRM", "INTERMEDIATE RANGE MONITOR UPSCALE SCRAM", 7, 1, 609, 2},
    {"frmAccidents", "cmdAcidentFPTrip", "REACTOR FEED PUMP TRIP", 7, 1, 611, 6},
    {"frmAccidents", "cmdAccidentTGTrip", "TURBINE GENERATOR TRIP", 7, 1, 613, 6},
    {"frmAccidents", "cmdAccidentMSIV", "MAIN STEAM ISOLATION VALVE CLOSURE", 7, 1, 615, 6},
    {"frmAccidents", "cmdAccidentSmallSteamline", "SMALL STEAMLINE BREAK INSIDE PRIMARY CONTAINMENT", 7, 1, 619, 6},
    {"frmAccidents", "cmdAccidentSORV", "SCRAM AND STUCK OPEN SAFETY RELIEF VALVE", 7, 1, 621, 6},
    {"frmAccidents", "cmdAccidentDBA", "DESIGN BASIS LOSS OF COOLANT ACCIDENT", 7, 1, 623, 6},
}};
// clang-format on

void LightPair(Sim& sim, const char* lit, const char* unlit) {
  // One button of a pair gets the selected colour and the other the plain face, so the pair shows
  // which of two states holds.
  SetBackColor(sim, lit, kSelectedColor);
  SetBackColor(sim, unlit, kButtonFace);
}

Task<> StartBuiltIn(Sim& sim, const BuiltInIC& ic) {
  PlantState& s = sim.state;
  // 1. Name and the common values.
  s.ICName = ic.name;
  s.FeedPumpsRunning = ic.feedPumps;
  s.CoreFlow = ic.coreFlow;
  s.RecircPumpSpeed = ic.recircSpeed;
  s.LoadSet = ic.loadSet;
  s.GeneratorBreakerClosed = ic.breakerClosed;
  s.ModeSwitch = ic.modeSwitch;
  s.MSIVClosed = ic.msivClosed;
  s.SRMCountRate = ic.srmCountRate;
  s.SRMDetectorPosition = ic.srmDetectorPosition;
  s.IRMRange = ic.irmRange;
  s.RPVPressure = ic.rpvPressure;
  // The 20, 40 and 100 percent rows carry -1 here and keep the temperature the plant already had.
  if (ic.rpvTemperature >= 0) s.RPVTemperature = ic.rpvTemperature;
  s.ICReferenceValue = ic.referenceValue;
  s.TurbineTargetSpeed = 0;
  // Clearing it keeps a breaker request of an earlier run from acting in this one.
  s.BreakerCommand.clear();
  // 2. Rod pattern of the group.
  s.RodGroup = ic.rodGroup;
  // RodGroup is set first, so the pattern is built for this start's group.
  BuildRodPattern(s);
  // 3. Limits, inventory, level set point and a practically zero reactivity.
  s.RodInsertLimit = 8;
  s.RodWithdrawLimit = 16;
  s.RPVWaterMass = 505000;
  s.LevelSetpoint = 195;
  s.Reactivity = 1.291829e-18;
  // 4. The selected rod part way and the rods before it at 16.
  s.SelectedRod = ic.selectedRod;
  // Written after the pattern so it overrides it: SOURCE RANGE leaves rod 131 at notch 10.
  s.RodPosition[ic.selectedRod] = ic.selectedNotch;
  // Runs after the selected rod, so a selected rod listed here would end at 16; no row lists its
  // own selected rod.
  for (int rod : ic.rodsAt16) {
    if (rod == 0) break;
    s.RodPosition[rod] = 16;
  }
  // 5. Power, then the feedwater flow that matches it.
  if (ic.powerIsWhole) {
    s.ReactorPower = static_cast<int>(ic.reactorPower);
  } else {
    s.ReactorPower = ic.reactorPower;
  }
  // 38.9 lb/s per percent of power: 100 percent gives 3890, SOURCE RANGE (2e-6) gives 7.78e-5.
  s.FeedwaterFlow = 38.9 * s.ReactorPower;
  // 6. The remaining values and the panel.
  if (std::strcmp(ic.name, "TURBINE STARTUP") == 0) {
    s.MSIVTurbineTrip = 0;
    s.OutOfPhaseSynch = 0;
  }
  if (std::strcmp(ic.name, "100 PERCENT POWER") == 0) s.SpareInt69 = 920;
  SetCaption(sim, "frmPanel.lblSRMPos", ic.srmPos);
  if (ic.breakerLit) {
    LightPair(sim, "frmPanel.cmdBreakerClose", "frmPanel.cmdBreakerOpen");
  } else {
    LightPair(sim, "frmPanel.cmdBreakerOpen", "frmPanel.cmdBreakerClose");
  }
  if (ic.msivOpenLit) {
    LightPair(sim, "frmPanel.cmdMSIVOpen", "frmPanel.cmdMSIVClose");
  } else {
    LightPair(sim, "frmPanel.cmdMSIVClose", "frmPanel.cmdMSIVOpen");
  }
  // A null text leaves the caption as it was; the 100 percent row leaves both load captions
  // unchanged.
  if (ic.loadSetText != nullptr) SetCaption(sim, "frmPanel.lblLoadSet", ic.loadSetText);
  if (ic.speedLoadText != nullptr) SetCaption(sim, "frmPanel.lblSpeedLoad", ic.speedLoadText);
  SetCaption(sim, "frmPanel.lblGenFreq", ic.genFreq);
  SetCaption(sim, "frmPanel.lblGenVolts", ic.genVolts);
  SetCaption(sim, "frmPanel.lblGenSynch", "360");
  SetCaption(sim, "frmPanel.lblRPMTag", ic.rpmTag);
  // 7. Windows, then the run.
  HideWindow(sim, "frmInit");
  ShowWindow(sim, "frmPanel");
  HideWindow(sim, "frmBlank");
  co_await sim.hooks.runSimulation(sim);
}

// Starts from the snapshot in slot CustomICSlot, then sets the panel from the loaded state instead
// of a table row.
Task<> StartCustom(Sim& sim) {
  PlantState& s = sim.state;
  // 1. Group tables (the snapshot replaces the rods and the group).
  BuildRodPattern(s);
  // 2. The snapshot. A slot that cannot be read is reported and no run starts.
  const Status status = LoadCustomIC(sim);
  // A failed load sets endReason and never reaches runSimulation.
  if (!status.ok) {
    sim.endReason = std::string(kCustomICNotLoaded) + ": " + status.message;
    // Back to the custom IC window, with no panel behind it: there is no run.
    HideWindow(sim, "frmPanel");
    ShowWindow(sim, "frmBlank");
    // The custom IC window reappears only after the message box is answered.
    co_await AwaitMessageBox(sim, "Custom IC " + std::to_string(static_cast<int>(s.CustomICSlot)) +
                                      " could not be loaded: " + status.message);
    ShowWindow(sim, "frmCustomIC");
    co_return;
  }
  // 3. Windows.
  ShowWindow(sim, "frmPanel");
  HideWindow(sim, "frmBlank");
  // 4. The name of the slot replaces the stored one.
  s.ICName = "CUSTOM IC  #" + std::to_string(static_cast<int>(s.CustomICSlot));
  // 5. Detector position, no breaker request, no run-up.
  SetCaption(sim, "frmPanel.lblSRMPos", std::to_string(static_cast<int>(s.SRMDetectorPosition)));
  s.BreakerCommand.clear();
  s.TurbineTargetSpeed = 0;
  // 6. Breaker and generator indications.
  if (s.GeneratorBreakerClosed != 0) {
    LightPair(sim, "frmPanel.cmdBreakerClose", "frmPanel.cmdBreakerOpen");
    SetCaption(sim, "frmPanel.lblGenFreq", "60.01");
    SetCaption(sim, "frmPanel.lblGenVolts", "22.0");
    SetCaption(sim, "frmPanel.lblRPMTag", "MWE");
  } else {
    LightPair(sim, "frmPanel.cmdBreakerOpen", "frmPanel.cmdBreakerClose");
    for (const char* label :
         {"frmPanel.lblLoadSet", "frmPanel.lblSpeedLoad", "frmPanel.lblGenFreq", "frmPanel.lblGenVolts"}) {
      SetCaption(sim, label, "0");
    }
    SetCaption(sim, "frmPanel.lblRPMTag", "RPM");
  }
  // 7. Synchroscope.
  SetCaption(sim, "frmPanel.lblGenSynch", "360");
  // 8. MSIVs.
  if (s.MSIVClosed == 1) {
    LightPair(sim, "frmPanel.cmdMSIVClose", "frmPanel.cmdMSIVOpen");
  } else {
    LightPair(sim, "frmPanel.cmdMSIVOpen", "frmPanel.cmdMSIVClose");
  }
  // 9. The run; the driver restores the alarm list.
  co_await sim.hooks.runSimulation(sim);
}

}  // namespace

// An ICNumber outside 1..7 starts nothing, and the coroutine ends at once.
Task<> StartInitialCondition(Sim& sim) {
  // 1. Rod identifiers and rod-select captions.
  InitRodIDs(sim);
  // 2. By ICNumber.
  const int ic = sim.state.ICNumber;
  // ICNumber 1 is kBuiltIn[0], SOURCE RANGE; 6 is 100 PERCENT POWER.
  if (ic >= 1 && ic <= 6) {
    co_await StartBuiltIn(sim, kBuiltIn[static_cast<std::size_t>(ic - 1)]);
  } else if (ic == 7) {
    co_await StartCustom(sim);
  }
}

// Out of range: an empty name and zeros. IC 6 gives "100 PERCENT POWER" with power 100 and flow
// 100.
BuiltInICPoint BuiltInICMapPoint(int ic) {
  if (ic < 1 || ic > static_cast<int>(kBuiltIn.size())) return {"", 0, 0};
  const BuiltInIC& entry = kBuiltIn[static_cast<std::size_t>(ic - 1)];
  return {entry.name, entry.reactorPower, entry.coreFlow};
}

std::span<const EntryPoint> EntryPoints() {
  return kEntryPoints;
}

// Linear search for the first row matching both names with strcmp, so neither argument may be
// null; nullptr when none matches.
const EntryPoint* FindEntryPoint(const char* window, const char* button) {
  for (const EntryPoint& e : kEntryPoints) {
    if (std::strcmp(e.window, window) == 0 && std::strcmp(e.button, button) == 0) return &e;
  }
  return nullptr;
}

// Resets ObjectiveNumber to 0 on every start; a tutorial field of -1 leaves the state's value as
// it was.
Task<> StartFromEntryPoint(Sim& sim, const EntryPoint& entry) {
  PlantState& s = sim.state;
  s.LessonNumber = entry.lessonNumber;
  if (entry.tutorialActive >= 0) s.TutorialActive = entry.tutorialActive;
  if (entry.tutorialStep >= 0) s.TutorialStep = entry.tutorialStep;
  s.ICNumber = entry.icNumber;
  s.ObjectiveNumber = 0;
  if (std::strcmp(entry.window, "frmTutorial") == 0) s.HelpWindow = "UpperLeft";
  // The last three demonstrations open the emergency cooling window with only their own accident button.
  const char* keep = nullptr;
  if (std::strcmp(entry.button, "cmdAccidentSmallSteamline") == 0) keep = "frmECCS.cmdSmallBreak";
  if (std::strcmp(entry.button, "cmdAccidentSORV") == 0) keep = "frmECCS.cmdSORV";
  if (std::strcmp(entry.button, "cmdAccidentDBA") == 0) keep = "frmECCS.cmdDBA";
  if (keep != nullptr) {
    sim.view.ResetWindow("frmECCS");
    ShowWindow(sim, "frmECCS");
    for (const char* button : {"frmECCS.cmdSmallBreak", "frmECCS.cmdSORV", "frmECCS.cmdDBA"}) {
      Ctl(sim, button).enabled = std::strcmp(button, keep) == 0;
    }
  }
  // The panel is shown and the window that was clicked is hidden before the run starts.
  ShowWindow(sim, "frmPanel");
  HideWindow(sim, "frmBlank");
  HideWindow(sim, entry.window);
  co_await StartInitialCondition(sim);
}

// Registers one click per row under "window.button". Each click spawns a new coroutine on the
// scheduler.
void RegisterEntryPointActions(ActionRegistry& registry) {
  for (const EntryPoint& entry : kEntryPoints) {
    registry[std::string(entry.window) + "." + entry.button].click = [&entry](Sim& sim) {
      sim.scheduler.Spawn(StartFromEntryPoint(sim, entry));
    };
  }
}

}  // namespace oxa
