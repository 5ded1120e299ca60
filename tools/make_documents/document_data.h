// What the printable documents show, taken from the model itself so that a document cannot disagree
// with the plant: the rod sequence of the core map tables, and the lines of the power-to-flow map from
// the protection set points, the minimum core-flow line and runs of the plant at a fixed rod pattern.
// Qt-free: the generator draws it, the tests compare it with the model.
#pragma once

#include <string>
#include <vector>

namespace oxa::documents {

// ---- Rod sequence checkoff sheet ----

struct SequenceGroup {
  int group;                      // 1..40
  std::vector<std::string> rods;  // rod identifiers in the group's list order, "02-19"
  std::string insertLimit;        // two-digit notch text, "00"
  std::string withdrawLimit;      // "48"
};
// The 40 groups of the withdrawal sequence, from the core map tables.
std::vector<SequenceGroup> RodSequence();

// ---- Power-to-flow operating map ----

struct MapPoint {
  double flow;   // core flow, percent of rated
  double power;  // reactor power, percent of rated
};

enum class LineKind { Limit, MinimumFlow, RodLine, Startup };

struct MapLine {
  std::string label;  // as printed beside the line
  LineKind kind;
  std::vector<MapPoint> points;  // in order along the line
};

struct MapMarker {
  int ic;            // 1..6
  std::string name;  // "20 PERCENT POWER"
  MapPoint point;
};

struct OperatingMap {
  std::vector<MapLine> lines;
  std::vector<MapPoint> operatingRegion;  // a closed polygon
  std::vector<MapMarker> initialConditions;
};

// Flow steps of one percent between the ends of each line, so that points can be compared exactly.
OperatingMap PowerToFlowMap();

// A rod line as the model runs it: initial condition `ic`, its rods left alone, core flow stepped by
// one percent to `toFlow` with `settleTicks` ticks after each step; a point at each step, after the
// wait. Both feed pumps run and GOV / LOAD SET is at its top, so that only the rods and the flow set
// the power. Stops before a step that is refused or that ends in a scram.
std::vector<MapPoint> SimulatedRodLine(int ic, int toFlow, int settleTicks);

}  // namespace oxa::documents
