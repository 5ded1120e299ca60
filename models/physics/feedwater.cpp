// Steam and water side of the vessel: steam demand, generator load and bypass; feedwater level
// control, emergency injection, steam flow, vessel inventory and level, and their indications.
//
// Units: flows in lb/s (indicators in Mlb/hr, 1 Mlb/hr = 278 lb/s), inventory in lb (505000 at the normal
// level), level in inches, PressureError in percent steam demand, BypassDemand in steps of 4 percent
// valve opening, GeneratorLoad in MWe.
//
// The pressure regulator, the level controller and the indications read the vessel pressure, the level
// (as inventory) and the steam and feed flows through their instruments (physics/sensors.h); the
// inventory balance, the injection and the break flows use the true values.
//
// UpdateSteamDemand (after UpdateReactivity) reads RPVPressure of this tick, MSIVClosed, LoadSet and
// GeneratorBreakerClosed; writes PressureError, GeneratorLoad, BypassDemand and the objective Score.
// UpdateLevelAndFeedwater (next) also reads ReactorPower (previous tick), the emergency-cooling state
// and the lblSteamFlow caption left by the previous tick; writes LevelError, FeedwaterFlow, SteamFlow,
// RPVWaterMass, RPVLevel, the indicated flows, the level, flow, bypass and feed-pump indications and the
// level bar.
//
// Invariants: BypassDemand >= 0 after UpdateSteamDemand; 10 <= RPVLevel <= 220 and whole after
// UpdateLevelAndFeedwater (the inventory itself is not limited).
#include "physics/feedwater.h"

#include <cmath>

#include "core/format.h"
#include "core/plant_parameters.h"
#include "physics/sensors.h"

namespace oxa {

namespace {

constexpr const PlantParameters::Feedwater& kSet = kPlant.feedwater;
constexpr double kLbPerSecondPerMlbHr = 278;
constexpr double kFeedPumpCapacity = kSet.feedPumpCapacity;  // lb/s per feed pump

// The controls of the level, flow, bypass and feed pump indications.
const ControlId kLevelFrame = ControlHandle("frmPanel.fraRPVLevelNR");
const ControlId kLevelTop = ControlHandle("frmPanel.shaRPVLevelTop");
const ControlId kLevelBottom = ControlHandle("frmPanel.shaRPVLevelBottom");
const ControlId kLevelWR = ControlHandle("frmPanel.lblRPVLevelWR");
const ControlId kSteamFlow = ControlHandle("frmPanel.lblSteamFlow");
const ControlId kFeedFlow = ControlHandle("frmPanel.lblFeedFlow");
const ControlId kBypassPos = ControlHandle("frmPanel.lblBypassPos");
const ControlId kFeedPumps = ControlHandle("frmPanel.lblFeedPumps");

// The narrow-range level bar: water (shaRPVLevelBottom) below the space above it (shaRPVLevelTop), a
// scale of 160..220 inches over 0.854 of the frame height starting 0.07 of it from the top.
void DrawLevelBar(Sim& sim, double levelInches) {
  ViewState& view = sim.view;
  const double frameHeight = view.Get(kLevelFrame).height;
  const double scaleTop = 0.07 * frameHeight;
  const double scaleHeight = 0.854 * frameHeight;
  if (levelInches <= 160) {
    view.SetVisible(kLevelBottom, false);
    view.SetVisible(kLevelTop, true);
    view.SetTop(kLevelTop, scaleTop);
    view.SetHeight(kLevelTop, scaleHeight);
  } else if (levelInches >= 220) {
    view.SetVisible(kLevelTop, false);
    view.SetVisible(kLevelBottom, true);
    view.SetTop(kLevelBottom, scaleTop);
    view.SetHeight(kLevelBottom, scaleHeight);
  } else {
    const double waterHeight = (levelInches - 160) / 60 * scaleHeight;
    view.SetVisible(kLevelBottom, true);
    view.SetVisible(kLevelTop, true);
    view.SetHeight(kLevelBottom, waterHeight);
    view.SetTop(kLevelBottom, scaleTop + scaleHeight - waterHeight);
    view.SetHeight(kLevelTop, scaleHeight - waterHeight);
    view.SetTop(kLevelTop, scaleTop);
  }
}

}  // namespace

void UpdateSteamDemand(Sim& sim) {
  PlantState& s = sim.state;
  const double loadSet = s.LoadSet;
  const bool breakerClosed = s.GeneratorBreakerClosed == 1;

  // 1. Steam demand from the pressure error as the pressure instrument reads it; none with the steam
  // lines isolated.
  SenseInstruments(s);
  if (s.MSIVClosed == 0) {
    // Against the pressure the regulator holds (a failed one holds another).
    const double offset = sim.malfunctions.faults.regulatorPressureOffset;
    const double regulated =
        offset != 0 ? kPlant.vessel.regulatedPressure + offset : kPlant.vessel.regulatedPressure;
    s.PressureError = (s.SensedRPVPressure - regulated) * kSet.steamDemandPerPsi;
  } else {
    s.PressureError = 0;
  }
  const double demand = s.PressureError;

  // 2. Generator load, limited by the load set (rounded half to even on the store).
  if (breakerClosed) {
    s.GeneratorLoad =
        demand < loadSet ? kSet.generatorMWePerPercent * demand : kSet.generatorMWePerPercent * loadSet;
  } else {
    s.GeneratorLoad = 0;
  }

  // 3. The rest of the demand goes to the bypass valves (rounded half to even on the store).
  double bypass = breakerClosed ? demand - s.GeneratorLoad / kSet.generatorMWePerPercent : demand;
  if (s.RecircLoadFollow == 1 && demand > loadSet) bypass -= kSet.loadFollowBypassRelief;
  s.BypassDemand = bypass;

  // 4. Objective penalty for loading the bypass while on line.
  if (s.ObjectiveNumber > 0 && s.GeneratorLoad > kSet.objectiveBypassLoadLimit && s.BypassDemand > 0) {
    s.Score = s.Score - 1;
    Beep(sim);
  }

  // 5. No negative opening; a bypass stuck open stays open.
  if (s.BypassDemand < 0) s.BypassDemand = 0;
  const int stuckOpen = sim.malfunctions.faults.bypassStuckOpenSteps;
  if (stuckOpen > s.BypassDemand) s.BypassDemand = stuckOpen;
}

void UpdateLevelAndFeedwater(Sim& sim) {
  PlantState& s = sim.state;
  const double pressure = s.RPVPressure;
  const double power = s.ReactorPower;
  const double demand = s.PressureError;
  const bool scrammed = s.ScramActive == 1;
  const bool msivOpen = s.MSIVClosed == 0;
  const int accident = s.AccidentType;
  const int pumps = s.FeedPumpsRunning;
  const int tick = s.TickCount;
  const int initiation = s.ECCSInitiationTime;
  const PlantFaults& faults = sim.malfunctions.faults;
  const bool hpciInjecting = s.HPCIRunning == 1 && tick > initiation + kSet.hpciStartDelay;
  const bool rcicInjecting = s.RCICRunning == 1 && tick > initiation + kSet.rcicStartDelay;
  double feed = s.FeedwaterFlow;

  // 1. Water missing against the set point (lb), as the level transmitter reads the inventory.
  SenseInstruments(s);
  s.LevelError = kSet.levelMassPerInch * s.LevelSetpoint - s.SensedRPVWaterMass;

  // 2. Level controller (the previous tick's flows as their transmitters read them) and the first
  // emergency injection set.
  feed = feed + s.LevelError / kSet.levelErrorGain +
         (s.SensedSteamFlow - s.SensedFeedwaterFlow) / kSet.flowMismatchGain;
  // A failed controller holds its output whatever the level.
  if (faults.feedControllerOutput >= 0) feed = faults.feedControllerOutput;
  if (hpciInjecting) feed += kSet.hpciInjection;
  if (rcicInjecting) feed += kSet.rcicInjection;
  if (s.LPCIInitiated == 1 && pressure < kSet.lowPressureInjectionPressure) feed += kSet.lpciInjection;
  if (s.CoreSprayInitiated == 1 && pressure < kSet.lowPressureInjectionPressure)
    feed += kSet.coreSprayInjection;

  // 3. Feed pump capacity; with no pump and no accident there is no limit.
  if (feed > kFeedPumpCapacity * pumps && (pumps > 0 || accident != 0)) feed = kFeedPumpCapacity * pumps;

  // 4. Second emergency injection set, beyond the pump limit.
  if (hpciInjecting) feed += kSet.hpciExtraInjection;
  if (rcicInjecting) feed += kSet.rcicExtraInjection;
  if (s.LPCIInitiated == 1 && pressure < kSet.lowPressureExtraInjectionPressure)
    feed += kSet.lpciExtraInjection;
  if (s.CoreSprayInitiated == 1 && pressure < kSet.lowPressureExtraInjectionPressure) {
    feed += kSet.coreSprayExtraInjection;
  }

  // 5. Steam flow from power, plus the demand after a scram at high pressure.
  double steam = kSet.steamFlowPerPercent * power;
  if (scrammed && pressure > kPlant.vessel.regulatedPressure) steam += kSet.steamFlowPerPercent * demand;

  // 6. Post-scram make-up with no feed pump.
  if (scrammed && pressure > kPlant.vessel.regulatedPressure && accident == 0 && pumps == 0) {
    feed = feed + kSet.postScramMakeupFactor * steam;
  }

  // 7. Loss of feed. The steam flow indication is read back from the panel as the previous tick left it
  // (on the first tick of a run, as the previous run left it: the panel outlives a run), so a flow too
  // small to show, "0.0", never counts as steam flow.
  if (sim.view.Get(kSteamFlow).caption != "0.0" && power > kSet.lossOfFeedMinPower && pumps == 0) feed = 0;

  // 8. Steam isolation.
  if (!msivOpen || (scrammed && (s.BypassDemand == 0 || faults.bypassFailedClosed)) || steam < 0) steam = 0;

  // 9. Inventory and the break flows.
  double mass = s.RPVWaterMass + feed - steam;
  if (accident == 1) mass -= kSet.smallBreakFlow;
  if (accident == 2) mass -= kSet.largeBreakFlow;
  if (accident == 3 && pressure > kSet.reliefValveFlowMinPressure) mass -= kSet.reliefValveFlow;
  s.RPVWaterMass = mass;

  // 10. Level in whole inches.
  double level = std::floor(kSet.levelPerMass * mass / kSet.levelMassDivisor);

  // 11. Feedwater stops after the inventory step, so the next controller step starts from 0.
  if (!msivOpen || (s.TurbineTripped == 1 && accident == 0 && scrammed)) feed = 0;
  s.FeedwaterFlow = feed;
  s.SteamFlow = steam;

  // 12. Level limited to the wide range.
  if (level < kSet.minLevel) level = kSet.minLevel;
  if (level > kSet.maxLevel) level = kSet.maxLevel;
  s.RPVLevel = level;
  SenseInstruments(s);
  sim.view.SetNumberCaption(kLevelWR, NumberFormat::Int, s.SensedRPVLevel);

  // 13. Steam flow indication from its transmitter, limited to the bypass capacity off line.
  s.SteamFlowIndicated = s.SensedSteamFlow / kLbPerSecondPerMlbHr;
  if (s.SteamFlowIndicated > kSet.offLineSteamFlowIndicationCap && s.GeneratorBreakerClosed == 0 &&
      s.BypassDemand > kPlant.vessel.bypassCapacitySteps) {
    s.SteamFlowIndicated = kSet.offLineSteamFlowIndicationCap;
  }
  sim.view.SetNumberCaption(kSteamFlow, NumberFormat::Fixed1,
                            s.SteamFlowIndicated >= 0 && demand > 0 ? s.SteamFlowIndicated : 0.0);

  // 14. Feedwater flow indication from its transmitter, offset by 0.3 Mlb/hr.
  s.FeedwaterFlowIndicated = pumps >= 1 && demand > 0 ? s.SensedFeedwaterFlow / kLbPerSecondPerMlbHr : 0.0;
  sim.view.SetNumberCaption(kFeedFlow, NumberFormat::Fixed1,
                            s.FeedwaterFlowIndicated >= kSet.feedFlowIndicationOffset
                                ? s.FeedwaterFlowIndicated - kSet.feedFlowIndicationOffset
                                : 0.0);

  // 15. Bypass valve position in percent.
  const int bypassDemand = s.BypassDemand;
  int bypassPercent = 0;
  if (msivOpen && bypassDemand >= 1 && bypassDemand <= 25) bypassPercent = 4 * bypassDemand;
  if (msivOpen && bypassDemand > 25) bypassPercent = 100;
  if (faults.bypassFailedClosed) bypassPercent = 0;
  sim.view.SetNumberCaption(kBypassPos, NumberFormat::Int, bypassPercent);

  // 16. Feed pump count; otherwise the panel keeps the count it shows.
  if (accident != 0 || pumps == 0) sim.view.SetCaption(kFeedPumps, "0");

  // 17. Level bar.
  DrawLevelBar(sim, s.SensedRPVLevel);
}

}  // namespace oxa
