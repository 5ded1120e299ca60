#include "tools/make_documents/document_data.h"

#include <cmath>

#include "core/actions.h"
#include "core/core_map.h"
#include "core/format.h"
#include "core/host.h"
#include "core/initial_conditions.h"
#include "core/scheduler.h"
#include "core/sim.h"
#include "physics/recirc.h"
#include "plant/protection.h"

namespace oxa::documents {

std::vector<SequenceGroup> RodSequence() {
  PlantState tables;
  FillGroupTables(tables);
  std::vector<SequenceGroup> groups;
  for (int g = 1; g <= kGroupCount; ++g) {
    SequenceGroup group{g, {}, tables.GroupInsertLimit[g], tables.GroupWithdrawLimit[g]};
    for (int rod : ScanRodList(tables.GroupRodList[g]))
      group.rods.push_back(TwoDigits(RodColumn(rod)) + "-" + TwoDigits(RodRow(rod)));
    groups.push_back(std::move(group));
  }
  return groups;
}

namespace {

// Runs until `ticks` more ticks have completed, or the run ends.
void RunTicks(Sim& sim, VirtualClock& clock, long ticks) {
  const long long target = sim.ticksCompleted + ticks;
  while (sim.ticksCompleted < target) {
    sim.scheduler.RunReady();
    const auto next = sim.scheduler.NextDeadline();
    if (!next) return;
    clock.AdvanceTo(*next);
  }
}

// Presses a panel button as the user does.
void Press(Sim& sim, const char* control) {
  const ControlActions* actions = Actions().Find(control);
  if (actions == nullptr || !actions->click) return;
  sim.scheduler.Post([&sim, actions] { actions->click(sim); });
  sim.scheduler.RunReady();
}

}  // namespace

std::vector<MapPoint> SimulatedRodLine(int ic, int toFlow, int settleTicks) {
  VirtualClock clock;
  RecordingHost host;
  Sim sim(clock, host);
  sim.view["frmPanel"].visible = true;
  sim.state.ICNumber = ic;
  sim.scheduler.Spawn(StartInitialCondition(sim));
  RunTicks(sim, clock, 2);
  // Both feed pumps, so that feedwater never limits the line, and GOV / LOAD SET at its top, so that the
  // turbine takes all the steam and the bypass valves never limit pressure.
  Press(sim, "frmPanel.cmdStartFP");
  for (int press = 0; press < 110; ++press) Press(sim, "frmPanel.cmdLoadRaise");
  RunTicks(sim, clock, settleTicks);

  std::vector<MapPoint> line{{static_cast<double>(sim.state.CoreFlow), sim.state.ReactorPower}};
  const char* button =
      toFlow > sim.state.CoreFlow ? "frmPanel.cmdRecircSpeedInc" : "frmPanel.cmdRecircSpeedDec";
  while (static_cast<int>(sim.state.CoreFlow) != toFlow && sim.state.ScramActive == 0) {
    const double before = sim.state.CoreFlow;
    Press(sim, button);
    RunTicks(sim, clock, settleTicks);
    if (sim.state.CoreFlow == before || sim.state.ScramActive != 0) break;  // the end of the range, or a trip
    line.push_back({static_cast<double>(sim.state.CoreFlow), sim.state.ReactorPower});
  }
  return line;
}

OperatingMap PowerToFlowMap() {
  OperatingMap map;
  // Protection in RUN: the flow-biased rod block and scram over the flow range, and the fixed scram.
  MapLine rodBlock{"APRM flow-biased rod block (RUN)", LineKind::Limit, {}};
  MapLine scram{"APRM flow-biased scram (RUN)", LineKind::Limit, {}};
  for (int flow = 0; flow <= static_cast<int>(kRecircHighSpeedFlow); ++flow) {
    const double rodBlockPower = FlowBiasedRodBlockPower(flow);
    const double scramPower = FlowBiasedScramPower(flow);
    if (rodBlockPower <= kAPRMFixedScramPower) rodBlock.points.push_back({double(flow), rodBlockPower});
    if (scramPower <= kAPRMFixedScramPower) scram.points.push_back({double(flow), scramPower});
  }
  map.lines.push_back(rodBlock);
  map.lines.push_back(scram);
  map.lines.push_back({"APRM fixed scram (RUN)",
                       LineKind::Limit,
                       {{0, kAPRMFixedScramPower}, {kRecircHighSpeedFlow, kAPRMFixedScramPower}}});
  // Protection in STARTUP, whatever the flow.
  map.lines.push_back({"APRM rod block (STARTUP)",
                       LineKind::Startup,
                       {{0, kStartupAPRMRodBlockPower}, {kRecircHighSpeedFlow, kStartupAPRMRodBlockPower}}});
  map.lines.push_back({"APRM scram (STARTUP)",
                       LineKind::Startup,
                       {{0, kStartupAPRMScramPower}, {kRecircHighSpeedFlow, kStartupAPRMScramPower}}});

  // The minimum core-flow line, one point a percent of power.
  MapLine minimum{"Minimum core-flow line", LineKind::MinimumFlow, {}};
  for (int power = 0; power <= static_cast<int>(kMinimumFlowLineEndPower); ++power)
    minimum.points.push_back({MinimumCoreFlowPercent(power), double(power)});
  map.lines.push_back(minimum);

  // Rod lines: the plant's own response to flow at the rod patterns of the three power ICs.
  constexpr int kSettleTicks = 90;
  map.lines.push_back({"Rod line of 100 PERCENT POWER", LineKind::RodLine,
                       SimulatedRodLine(6, static_cast<int>(kRecircLowerMinimumFlow), kSettleTicks)});
  map.lines.push_back({"Rod line of 40 PERCENT POWER", LineKind::RodLine,
                       SimulatedRodLine(5, static_cast<int>(kRecircHighSpeedFlow), kSettleTicks)});
  map.lines.push_back({"Rod line of 20 PERCENT POWER", LineKind::RodLine,
                       SimulatedRodLine(4, static_cast<int>(kRecircHighSpeedFlow), kSettleTicks)});

  // The operating region: right of the minimum core-flow line at low power; above its end, from the
  // lowest flow that LOWER reaches up to the high speed limit, at or below the rod block and rated power.
  std::vector<MapPoint>& region = map.operatingRegion;
  for (const MapPoint& p : minimum.points) region.push_back(p);
  region.push_back({kRecircLowerMinimumFlow, kMinimumFlowLineEndPower});
  region.push_back({kRecircLowerMinimumFlow, FlowBiasedRodBlockPower(kRecircLowerMinimumFlow)});
  const double rodBlockSlope = FlowBiasedRodBlockPower(1) - FlowBiasedRodBlockPower(0);
  region.push_back({(100 - FlowBiasedRodBlockPower(0)) / rodBlockSlope, 100});
  region.push_back({kRecircHighSpeedFlow, 100});
  region.push_back({kRecircHighSpeedFlow, 0});

  for (int ic = 1; ic <= 6; ++ic) {
    const BuiltInICPoint point = BuiltInICMapPoint(ic);
    map.initialConditions.push_back({ic, point.name, {double(point.coreFlow), point.reactorPower}});
  }
  return map;
}

}  // namespace oxa::documents
