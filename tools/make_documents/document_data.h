// What the printable documents show, taken from the model itself so that a document cannot disagree
// with the plant: the rod sequence of the core map tables, and the lines of the power-to-flow map from
// the protection set points, the minimum core-flow line and runs of the plant at a fixed rod pattern.
// Qt-free: the generator draws it, the tests compare it with the model.
#pragma once

#include <string>
#include <vector>

namespace oxa {
class Sim;
class VirtualClock;
}  // namespace oxa

namespace oxa::documents {

// Runs `sim` on `clock` until `ticks` more ticks have completed, or the run ends.
void RunTicks(Sim& sim, VirtualClock& clock, long ticks);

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

// ---- Where the map is drawn on its page ----
// Points (1/72 inch) from the top left of the page's printable area, y downwards.

struct PagePoint {
  double x, y;
};

struct PageBox {
  double left, top, width, height;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

// A plot frame: a box on the page showing flow and power over the given ranges.
struct MapFrame {
  PageBox box;
  double minFlow, maxFlow;    // percent, left to right
  double minPower, maxPower;  // percent, bottom to top
  PagePoint At(const MapPoint& p) const;
  // Whether the page point lies inside the box.
  bool Holds(const PagePoint& p) const;
};

// An initial condition's mark: a circle at its power and flow in one frame, and its label, "IC n", in a
// box beside it.
struct MapMark {
  int ic;
  bool inDetail;  // drawn in the low-power detail, not the main plot
  PagePoint centre;
  double radius;
  PageBox label;
  bool labelAtRight;  // the text is aligned to the box's right edge (the box is left of the circle)
};

struct MapLayout {
  MapFrame plot;
  // The low-power corner where the first ICs sit within a percent of power of each other, enlarged so
  // that their marks stand apart.
  MapFrame detail;
  MapPoint detailFrom, detailTo;  // the corner of the main plot that the detail enlarges
  std::vector<MapMark> marks;
};

// The size of the "IC n" label text in points, for the bold 7-point label font, with room to spare.
inline constexpr double kMarkLabelWidth = 22;
inline constexpr double kMarkLabelHeight = 10;
inline constexpr double kMarkRadius = 3.5;

// The lines of `map` that a frame shows, as page polylines.
std::vector<std::vector<PagePoint>> FramePolylines(const OperatingMap& map, const MapFrame& frame);

// Whether a page polyline passes through a box (touching counts).
bool PolylineCrossesBox(const std::vector<PagePoint>& line, const PageBox& box);

// Lays the map out on a printable area of `width` x `height` points: the plot, the detail, and each
// IC's mark with its label placed where no line of its frame, no other label and no mark touches it.
MapLayout LayOutMap(const OperatingMap& map, double width, double height);

// A rod line as the model runs it: initial condition `ic`, its rods left alone, core flow stepped by
// one percent to `toFlow` with `settleTicks` ticks after each step; a point at each step, after the
// wait. Both feed pumps run and GOV / LOAD SET is at its top, so that only the rods and the flow set
// the power. Stops before a step that is refused or that ends in a scram.
std::vector<MapPoint> SimulatedRodLine(int ic, int toFlow, int settleTicks);

}  // namespace oxa::documents
