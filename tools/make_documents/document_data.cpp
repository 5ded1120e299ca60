#include "tools/make_documents/document_data.h"

#include <algorithm>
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

void RunTicks(Sim& sim, VirtualClock& clock, long ticks) {
  const long long target = sim.ticksCompleted + ticks;
  while (sim.ticksCompleted < target) {
    sim.scheduler.RunReady();
    const auto next = sim.scheduler.NextDeadline();
    if (!next) return;
    clock.AdvanceTo(*next);
  }
}

namespace {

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

  // The operating region, where recirculation flow control works both ways: RAISE from its lowest power
  // up, LOWER down to its lowest flow, RAISE up to the high speed limit, at or below the rod block and
  // rated power.
  const double rodBlockSlope = FlowBiasedRodBlockPower(1) - FlowBiasedRodBlockPower(0);
  map.operatingRegion = {{kRecircLowerMinimumFlow, kRecircRaiseMinimumPower},
                         {kRecircLowerMinimumFlow, FlowBiasedRodBlockPower(kRecircLowerMinimumFlow)},
                         {(100 - FlowBiasedRodBlockPower(0)) / rodBlockSlope, 100},
                         {kRecircHighSpeedFlow, 100},
                         {kRecircHighSpeedFlow, kRecircRaiseMinimumPower}};

  for (int ic = 1; ic <= 6; ++ic) {
    const BuiltInICPoint point = BuiltInICMapPoint(ic);
    map.initialConditions.push_back({ic, point.name, {double(point.coreFlow), point.reactorPower}});
  }
  return map;
}

// ---- Layout ----

PagePoint MapFrame::At(const MapPoint& p) const {
  return {box.left + (p.flow - minFlow) / (maxFlow - minFlow) * box.width,
          box.bottom() - (p.power - minPower) / (maxPower - minPower) * box.height};
}

bool MapFrame::Holds(const PagePoint& p) const {
  return p.x >= box.left && p.x <= box.right() && p.y >= box.top && p.y <= box.bottom();
}

namespace {

// Whether the segment a-b has a point inside `box` (Liang-Barsky clipping).
bool SegmentCrossesBox(PagePoint a, PagePoint b, const PageBox& box) {
  double enter = 0;
  double leave = 1;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.left, box.right() - a.x, a.y - box.top, box.bottom() - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;  // parallel to this edge and outside it
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) {
      enter = std::max(enter, r);
    } else {
      leave = std::min(leave, r);
    }
    if (enter > leave) return false;
  }
  return true;
}

bool BoxesMeet(const PageBox& a, const PageBox& b) {
  return a.left <= b.right() && b.left <= a.right() && a.top <= b.bottom() && b.top <= a.bottom();
}

// The part of `a` inside `b` (an empty box, of negative width, when they do not meet).
PageBox Intersection(const PageBox& a, const PageBox& b) {
  const double left = std::max(a.left, b.left);
  const double top = std::max(a.top, b.top);
  return {left, top, std::min(a.right(), b.right()) - left, std::min(a.bottom(), b.bottom()) - top};
}

PageBox Grown(const PageBox& box, double by) {
  return {box.left - by, box.top - by, box.width + 2 * by, box.height + 2 * by};
}

// The mark's label, "IC n", placed in the first of a few spots beside its circle that no line of the
// frame, no earlier label and no circle touches, inside the frame (or at most its margin beyond it).
void PlaceLabel(MapMark& mark, const MapFrame& frame, const std::vector<std::vector<PagePoint>>& lines,
                const std::vector<MapMark>& marks) {
  constexpr double kGap = 2;     // points between the circle and its label
  constexpr double kMargin = 6;  // points a label may reach beyond its frame
  const double w = kMarkLabelWidth;
  const double h = kMarkLabelHeight;
  const double r = mark.radius + kGap;
  const PagePoint c = mark.centre;
  struct Spot {
    PageBox box;
    bool right;
  };
  const Spot spots[] = {
      {{c.x - r - w, c.y - h / 2, w, h}, true},  // left
      {{c.x + r, c.y - h / 2, w, h}, false},     // right
      {{c.x - r - w, c.y - r - h, w, h}, true},  // above left
      {{c.x + r, c.y - r - h, w, h}, false},     // above right
      {{c.x - r - w, c.y + r, w, h}, true},      // below left
      {{c.x + r, c.y + r, w, h}, false},         // below right
  };
  const auto fits = [&](const PageBox& box) {
    const PageBox allowed = Grown(frame.box, kMargin);
    if (box.left < allowed.left || box.right() > allowed.right() || box.top < allowed.top ||
        box.bottom() > allowed.bottom()) {
      return false;
    }
    const PageBox drawn = Intersection(box, frame.box);  // lines are drawn inside the frame only
    for (const auto& line : lines) {
      if (drawn.width >= 0 && drawn.height >= 0 && PolylineCrossesBox(line, drawn)) return false;
    }
    for (const MapMark& other : marks) {
      if (other.inDetail != mark.inDetail) continue;
      const PageBox circle{other.centre.x - other.radius, other.centre.y - other.radius, 2 * other.radius,
                           2 * other.radius};
      if (BoxesMeet(box, circle)) return false;
      if (other.ic != mark.ic && other.label.width > 0 && BoxesMeet(box, other.label)) return false;
    }
    return true;
  };
  for (const Spot& spot : spots) {
    if (fits(spot.box)) {
      mark.label = spot.box;
      mark.labelAtRight = spot.right;
      return;
    }
  }
  mark.label = spots[0].box;  // nowhere free: the checks of the map report it
  mark.labelAtRight = spots[0].right;
}

}  // namespace

std::vector<std::vector<PagePoint>> FramePolylines(const OperatingMap& map, const MapFrame& frame) {
  std::vector<std::vector<PagePoint>> lines;
  for (const MapLine& line : map.lines) {
    std::vector<PagePoint> points;
    for (const MapPoint& p : line.points) points.push_back(frame.At(p));
    lines.push_back(std::move(points));
  }
  return lines;
}

bool PolylineCrossesBox(const std::vector<PagePoint>& line, const PageBox& box) {
  if (line.size() == 1) return SegmentCrossesBox(line[0], line[0], box);
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (SegmentCrossesBox(line[i - 1], line[i], box)) return true;
  }
  return false;
}

MapLayout LayOutMap(const OperatingMap& map, double width, double height) {
  MapLayout layout;
  // The plot: flow 0..110 percent across, power 0..130 percent up; the legend at its right.
  layout.plot = {{40, 40, width * 0.68, height - 80}, 0, 110, 0, 130};
  // The detail sits in the plot's upper left, above the flow-biased lines and below the fixed scram:
  // its outer box from 2 to 28 percent flow and 82 to 114 percent power, with room inside for its
  // title and scales.
  const PagePoint outerTopLeft = layout.plot.At({2, 114});
  const PagePoint outerBottomRight = layout.plot.At({28, 82});
  layout.detail = {{outerTopLeft.x + 26, outerTopLeft.y + 16, outerBottomRight.x - outerTopLeft.x - 34,
                    outerBottomRight.y - outerTopLeft.y - 30},
                   20,
                   30,
                   -0.15,
                   1.25};
  // The corner it enlarges: power from zero (a little below, so that a mark at zero stands clear of
  // the scale).
  layout.detailFrom = {layout.detail.minFlow, 0};
  layout.detailTo = {layout.detail.maxFlow, layout.detail.maxPower};

  // Marks: an IC inside the detail's corner is drawn there, any other in the plot.
  for (const MapMarker& marker : map.initialConditions) {
    const bool inDetail =
        marker.point.flow >= layout.detailFrom.flow && marker.point.flow <= layout.detailTo.flow &&
        marker.point.power >= layout.detailFrom.power && marker.point.power <= layout.detailTo.power;
    const MapFrame& frame = inDetail ? layout.detail : layout.plot;
    layout.marks.push_back({marker.ic, inDetail, frame.At(marker.point), kMarkRadius, {0, 0, 0, 0}, false});
  }
  const auto plotLines = FramePolylines(map, layout.plot);
  const auto detailLines = FramePolylines(map, layout.detail);
  for (MapMark& mark : layout.marks) {
    PlaceLabel(mark, mark.inDetail ? layout.detail : layout.plot, mark.inDetail ? detailLines : plotLines,
               layout.marks);
  }
  return layout;
}

}  // namespace oxa::documents
