// reference_tables: writes the manual's reference tables and the rod sequence sheet's body as HTML
// fragments, taken from the model itself so that a printed number cannot disagree with the plant.
//
//   reference_tables TRIPS_FILE OUTPUT_DIR
//
// TRIPS_FILE (docs/manual/reference/trips.txt) gives, per alarm, the mode, what it watches and the
// automatic action in words. The set point of each comes from kPlant, and the alarm line from the
// protection model: the plant is started, set just short of the set point and evaluated, then just past
// it and evaluated again; the lines posted in between are the alarm's. A set point the model does not
// act on (or acts on short of it) is an error, so the table is checked each time it is made.
//
// Writes into OUTPUT_DIR: trips.html, instruments.html, fields.html, initial-conditions.html,
// core-map.html (the coloured map and the group table), rod-sequence.html (the checkoff sheet's body).
// Exit status 0 when all were written, 1 otherwise (a message says why).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/core_map.h"
#include "core/format.h"
#include "core/host.h"
#include "core/initial_conditions.h"
#include "core/malfunctions.h"
#include "core/plant_parameters.h"
#include "core/plant_state.h"
#include "core/rich_text.h"
#include "core/scheduler.h"
#include "core/sim.h"
#include "plant/protection.h"
#include "tools/make_documents/document_data.h"

namespace {

using oxa::kPlant;
using oxa::PlantState;

// The protection set points that every probe and printed set point is read from.
const auto& kSet = kPlant.protection;

std::string Escape(const std::string& text) {
  return oxa::EscapeHtml(text);
}

// A number as the manual prints it: whole numbers without a point, others with up to 4 significant
// digits, thousands of a whole number grouped ("100,000").
std::string Num(double value) {
  // Whole values within 1e-9 are grouped by thousands; for example, 100000 prints as "100,000" and
  // −1234 as "-1,234". The 1e15 bound keeps llround in range. Other values use %.4g: 0.25 stays
  // "0.25", 1234.5 becomes "1235" and 12345.6 becomes "1.235e+04".
  if (std::fabs(value - std::round(value)) < 1e-9 && std::fabs(value) < 1e15) {
    std::string digits = std::to_string(static_cast<long long>(std::llround(std::fabs(value))));
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      // A comma goes before each digit that has a multiple of three digits from it to the end.
      if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
      grouped += digits[i];
    }
    return (value < 0 ? "-" : "") + grouped;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// ---- A plant on a virtual clock ----

struct Plant {
  oxa::VirtualClock clock{12 * 3600.0};
  oxa::RecordingHost host;
  oxa::Sim sim{clock, host};
  explicit Plant(int ic) {
    sim.dataDir = "/nonexistent-oxa-data";
    sim.view["frmPanel"].visible = true;
    sim.state.ICNumber = static_cast<oxa::Int16>(ic);
    sim.scheduler.Spawn(oxa::StartInitialCondition(sim));
  }
  void RunTicks(long ticks) { oxa::documents::RunTicks(sim, clock, ticks); }
  // The alarm list, top line first, without the time of day.
  std::vector<std::string> AlarmLines() {
    // Strips a trailing time of day and the spaces before it, so "TURBINE GENERATOR TRIP 12:00:01"
    // becomes "TURBINE GENERATOR TRIP". The pattern is compiled once.
    static const std::regex time(R"(\s*\d\d:\d\d:\d\d$)");
    std::vector<std::string> lines;
    for (const std::string& item : sim.view["frmPanel.lstAlarmDisplay"].items)
      lines.push_back(std::regex_replace(item, time, ""));
    return lines;
  }
};

// ---- Trips and alarms ----

enum class Side { Above, AtOrAbove, Below, AtOrBelow, Flag };

// One row's check: `prepare` sets up the plant around the value, `set` writes the probed value,
// and a null `prepare` is skipped by Cross.
struct Probe {
  int alarm;
  int ic;                                    // the initial condition it is evaluated in
  std::function<void(PlantState&)> prepare;  // the plant around the value (mode, range, ...)
  std::function<void(PlantState&, double)> set;
  double setPoint;  // in the unit below; 1 for a flag
  Side side;
  std::string unit;
  std::string shown;  // the set point as printed, when it is more than "above N unit"
};

// The Flag phrase is empty, but every Flag probe in Probes gives `shown`, so it never reaches the
// set point column.
std::string SidePhrase(Side side) {
  switch (side) {
    case Side::Above:
      return "above";
    case Side::AtOrAbove:
      return "at or above";
    case Side::Below:
      return "below";
    case Side::AtOrBelow:
      return "at or below";
    case Side::Flag:
      return "";
  }
  return "";
}

// One probe per alarm; WriteTrips keys them by alarm number, and only the alarms named in the
// trips file are printed.
std::vector<Probe> Probes() {
  // Returns a `prepare` that only sets the mode switch.
  const auto mode = [](int m) { return [m](PlantState& s) { s.ModeSwitch = static_cast<oxa::Int16>(m); }; };
  const auto power = [](PlantState& s, double v) { s.ReactorPower = v; };
  const auto pressure = [](PlantState& s, double v) { s.RPVPressure = v; };
  const auto level = [](PlantState& s, double v) { s.RPVLevel = v; };
  // The IRM probes use range 5, an odd range, so the odd-range set points are the ones checked
  // while the printed text gives both.
  const auto irm = [](int range) {
    return [range](PlantState& s) {
      s.ModeSwitch = 2;
      s.IRMRange = static_cast<oxa::Int16>(range);
    };
  };
  const auto irmReading = [](PlantState& s, double v) { s.IRMReading = v; };
  const double slope = kSet.flowBiasSlope;
  // The flow-biased probes set core flow to 60 and probe at the line's value there, while the
  // table prints the formula.
  constexpr double kFlow = 60;  // percent, where the flow-biased lines are checked
  const std::string biasScram = Num(slope) + " x core flow + " + Num(kSet.flowBiasedScramOffset) +
                                " percent; " + Num(kSet.aprmFixedScramPower) + " percent at any flow";
  const std::string biasBlock =
      Num(slope) + " x core flow + " + Num(kSet.flowBiasedRodBlockOffset) + " percent";
  const std::string irmScram = Num(kSet.irmTripLevelOddRange) + " of 40 (" + Num(kSet.irmTripLevelEvenRange) +
                               " of 125 on even ranges), at or above";
  const std::string irmBlock = Num(kSet.irmAlarmLevelOddRange) + " of 40 (" +
                               Num(kSet.irmAlarmLevelEvenRange) + " of 125 on even ranges), above";
  // Each row gives the alarm number, the IC to start in, prepare, set, set point, side, unit and
  // printed text. For a Flag probe, `set` maps 0 to the quiet state and 1 to the alarmed one; for
  // example, the SHUTDOWN row maps 0 to mode 3 and 1 to mode 1.
  return {
      {15, 2, mode(2), power, kSet.startupAPRMScramPower, Side::AtOrAbove, "percent", ""},
      {1, 2, mode(2), power, kSet.startupAPRMRodBlockPower, Side::Above, "percent", ""},
      {16, 6, [](PlantState& s) { s.CoreFlow = kFlow; }, power, oxa::FlowBiasedScramPower(kFlow),
       Side::AtOrAbove, "percent", biasScram},
      {2, 6, [](PlantState& s) { s.CoreFlow = kFlow; }, power, oxa::FlowBiasedRodBlockPower(kFlow),
       Side::Above, "percent", biasBlock},
      {3, 6, [](PlantState& s) { s.IRMReading = 0; }, power, kSet.aprmDownscalePower, Side::Below, "percent",
       ""},
      {12, 2, irm(5), irmReading, kSet.irmTripLevelOddRange, Side::AtOrAbove, "", irmScram},
      {4, 2, irm(5), irmReading, kSet.irmAlarmLevelOddRange, Side::Above, "", irmBlock},
      {6, 2, irm(5), irmReading, kSet.irmDownscaleReading, Side::Below, "of the scale", ""},
      {7, 1, irm(1), [](PlantState& s, double v) { s.SRMCountRate = v; }, kSet.srmUpscaleCountRate,
       Side::Above, "cps", ""},
      {8, 1,
       [](PlantState& s) {
         // The SRM downscale count rate is reached through reactor power, counts divided by
         // srmCountsPerPercent, with the detector at position 0.
         s.ModeSwitch = 2;
         s.IRMRange = 1;
         s.SRMDetectorPosition = 0;
       },
       [](PlantState& s, double v) { s.ReactorPower = v / kPlant.instruments.srmCountsPerPercent; },
       kSet.srmDownscaleCountRate, Side::Below, "cps", ""},
      {9, 1,
       [](PlantState& s) {
         // The detector is at position 20 and the count rate is written directly.
         s.ModeSwitch = 2;
         s.IRMRange = 1;
         s.SRMDetectorPosition = 20;
       },
       [](PlantState& s, double v) { s.SRMCountRate = v; }, kSet.srmNotFullInCountRate, Side::Below, "cps",
       ""},
      {19, 6, nullptr, pressure, kSet.highPressureScram, Side::Above, "psig", ""},
      {40, 6, nullptr, pressure, kSet.highPressureAlarm, Side::Above, "psig", ""},
      {24, 6, nullptr, pressure, kSet.reliefValveOpenPressure, Side::Above, "psig", ""},
      {13, 6, nullptr, pressure, kSet.lowSteamLinePressure, Side::AtOrBelow, "psig", ""},
      {14, 6, nullptr, [](PlantState& s, double v) { s.MSIVClosed = v > 0.5; }, 1, Side::Flag, "",
       "MSIVs closed"},
      {20, 6, [](PlantState& s) { s.GeneratorBreakerClosed = 0; }, power, kSet.turbineValveClosurePower,
       Side::AtOrAbove, "percent", ""},
      {32, 6, nullptr, level, kSet.highWaterLevel, Side::Above, "inches", ""},
      {33, 6, nullptr, level, kSet.highHighWaterLevel, Side::AtOrAbove, "inches", ""},
      {26, 6, nullptr, level, kSet.lowWaterLevel, Side::AtOrBelow, "inches", ""},
      {17, 6, nullptr, level, kSet.lowLevelScram, Side::Below, "inches", ""},
      {36, 6, nullptr, level, kSet.lowLevelHighPressureInjection, Side::Below, "inches",
       Num(kSet.lowLevelHighPressureInjection) + " inches, below, with the reactor above " +
           Num(kSet.highPressureInjectionMinPressure) + " psig"},
      {35, 6, nullptr, level, kSet.lowLowWaterLevel, Side::Below, "inches", ""},
      {18, 6, nullptr, [](PlantState& s, double v) { s.DrywellHighPressure = v > 0.5; }, 1, Side::Flag, "",
       "drywell high pressure signal"},
      {22, 6, nullptr, [](PlantState& s, double v) { s.ModeSwitch = v > 0.5 ? 1 : 3; }, 1, Side::Flag, "",
       "SHUTDOWN"},
      {21, 6, nullptr, [](PlantState& s, double v) { s.ManualScram = v > 0.5; }, 1, Side::Flag, "",
       "MANUAL SCRAM"},
      {34, 6, nullptr, [](PlantState& s, double v) { s.LoadSet = v; }, 0, Side::AtOrBelow, "percent load set",
       ""},
      {41, 6, nullptr, [](PlantState& s, double v) { s.CoreFlow = v; }, kPlant.recirc.highSpeedFlow,
       Side::AtOrAbove, "percent core flow", ""},
  };
}

// The plant started in the probe's IC, prepared and set to `value`, then evaluated.
struct Evaluation {
  // Whether the alarm's latch is set after the outside value, with the lines posted at that value,
  // oldest first.
  bool latched;
  std::vector<std::string> newLines;
};

// Evaluates at the inside value, then at the outside value; the lines the second evaluation posted.
Evaluation Cross(const Probe& probe, double inside, double outside) {
  // A fresh plant per probe, so a latch or trip left by one alarm cannot affect the next.
  Plant plant(probe.ic);
  // One tick lets the initial condition start before the state is changed.
  plant.RunTicks(1);
  PlantState& s = plant.sim.state;
  if (probe.prepare) probe.prepare(s);
  // Short of the set point, evaluated until the other alarms that this plant state brings have settled
  // (a scram's consequences take a second evaluation).
  probe.set(s, inside);
  // The inside value is evaluated three times, letting a scram's follow-on alarms post before the
  // count is taken.
  for (int settle = 0; settle < 3; ++settle) oxa::UpdateProtectionAndAlarms(plant.sim);
  // Already latched short of the set point: no lines are returned, and ProbeAlarm reports this.
  if (s.AlarmLatch[probe.alarm] == 1) return {true, {}};
  const std::size_t before = plant.AlarmLines().size();
  probe.set(s, outside);
  oxa::UpdateProtectionAndAlarms(plant.sim);
  // New lines sit at the top of the list. For example, 5 lines before and 8 after means the first
  // 3 are new.
  const std::vector<std::string> lines = plant.AlarmLines();
  // Lines are inserted at the top, so the new ones come first; shown in the order they were posted.
  std::vector<std::string> fresh(lines.begin(), lines.begin() + static_cast<long>(lines.size() - before));
  // The lines of the alarm itself: the turbine trip that a scram or a trip brings, and the shared rod
  // block line, are told in the table's action column and the chapter's text.
  static const std::set<std::string> kConsequences = {
      "TURBINE GENERATOR TRIP", "MAIN TURBINE ON TURNING GEAR", "TURBINE GOVERNOR RESET",
      "CONTROL ROD WITHDRAWL BLOCK"};
  std::vector<std::string> posted;
  // Walked in reverse to list the lines oldest first; trailing spaces are stripped before the
  // consequence lines are dropped.
  for (auto line = fresh.rbegin(); line != fresh.rend(); ++line) {
    const std::string text = std::regex_replace(*line, std::regex(R"(\s+$)"), "");
    if (!kConsequences.count(text)) posted.push_back(text);
  }
  return {s.AlarmLatch[probe.alarm] == 1, posted};
}

// The alarm's lines, after checking that it acts just past its set point and not just short of it.
bool ProbeAlarm(const Probe& probe, std::vector<std::string>& lines, std::string& error) {
  // A small step past the set point, 1e-4 of its size but at least 1e-3. A set point of 1050 gives
  // 0.105, and a set point of 0 gives 0.001.
  const double step = std::max(1e-3, std::fabs(probe.setPoint) * 1e-4);
  double inside = probe.setPoint, outside = probe.setPoint;
  // For exclusive sides, the set point itself must stay quiet and one step past it must act. For
  // inclusive sides, one step short must stay quiet and the set point itself must act.
  switch (probe.side) {
    case Side::Above:
      inside = probe.setPoint;
      outside = probe.setPoint + step;
      break;
    case Side::AtOrAbove:
      inside = probe.setPoint - step;
      outside = probe.setPoint;
      break;
    case Side::Below:
      inside = probe.setPoint;
      outside = probe.setPoint - step;
      break;
    case Side::AtOrBelow:
      inside = probe.setPoint + step;
      outside = probe.setPoint;
      break;
    case Side::Flag:
      inside = 0;
      outside = 1;
      break;
  }
  const Evaluation e = Cross(probe, inside, outside);
  // Nothing was posted and nothing latched at the outside value.
  if (e.newLines.empty() && !e.latched) {
    error = "alarm " + std::to_string(probe.alarm) + " does not act " + SidePhrase(probe.side) + " " +
            Num(probe.setPoint);
    return false;
  }
  // Lines that are empty while the latch is set come from Cross's early return, when the inside
  // value had already latched.
  if (e.newLines.empty()) {
    error = "alarm " + std::to_string(probe.alarm) + " acts already short of " + Num(probe.setPoint);
    return false;
  }
  lines = e.newLines;
  return true;
}

struct TripText {
  std::string mode, watches, action;
};

// Blank lines and lines starting with '#' are skipped. The others must split on '|' into exactly
// alarm, mode, watches and action. A trailing '|' adds no empty field, so a row whose last field
// is empty has three fields and is rejected.
bool ReadTrips(const std::filesystem::path& path, std::vector<std::pair<int, TripText>>& rows,
               std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path.string();
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '|');) fields.push_back(field);
    if (fields.size() != 4) {
      error = path.string() + ": expected 4 fields in: " + line;
      return false;
    }
    rows.push_back({std::stoi(fields[0]), {fields[1], fields[2], fields[3]}});
  }
  return true;
}

// Rows follow the trips file's order, and each is probed against a running plant before it is
// printed. The first row without a probe, or whose alarm fails its check, stops the table with
// `error` set.
bool WriteTrips(const std::filesystem::path& tripsFile, std::ostream& out, std::string& error) {
  std::vector<std::pair<int, TripText>> rows;
  if (!ReadTrips(tripsFile, rows, error)) return false;
  std::map<int, Probe> probes;
  for (const Probe& p : Probes()) probes.emplace(p.alarm, p);
  out << "<table class=\"reference\" id=\"table-trips\">\n"
         "<caption>Trips, rod blocks and alarms, with their set points, as the model acts on them</caption>\n"
         "<thead><tr><th>Alarm line</th><th>Mode</th><th>Watches</th><th>Set point</th>"
         "<th>Automatic action</th></tr></thead>\n<tbody>\n";
  for (const auto& [alarm, text] : rows) {
    const auto found = probes.find(alarm);
    if (found == probes.end()) {
      error = "no set point known for alarm " + std::to_string(alarm);
      return false;
    }
    const Probe& probe = found->second;
    std::vector<std::string> lines;
    if (!ProbeAlarm(probe, lines, error)) return false;
    std::string setPoint = probe.shown;
    // Without a printed form, the set point reads value, unit and side; for example, 1050 psig on
    // Side::Above prints "1,050 psig, above".
    if (setPoint.empty()) setPoint = Num(probe.setPoint) + " " + probe.unit + ", " + SidePhrase(probe.side);
    // The data attributes carry the alarm and its set point in machine-readable form beside the
    // printed text.
    out << "<tr data-alarm=\"" << alarm << "\" data-setpoint=\"" << Num(probe.setPoint) << "\"><td>";
    for (std::size_t i = 0; i < lines.size(); ++i) out << (i ? "<br/>" : "") << Escape(lines[i]);
    out << "</td><td>" << Escape(text.mode) << "</td><td>" << Escape(text.watches) << "</td><td>"
        << Escape(setPoint) << "</td><td>" << Escape(text.action) << "</td></tr>\n";
  }
  out << "</tbody>\n</table>\n";
  return true;
}

// ---- Instruments and recorded values ----

void WriteInstruments(std::ostream& out) {
  // Every scale is read from kPlant, so the table follows the model's values.
  const auto& in = kPlant.instruments;
  const auto& sensors = kPlant.sensors;
  const auto& fw = kPlant.feedwater;
  const auto row = [&out](const std::string& name, const std::string& range, const std::string& note) {
    out << "<tr><td>" << name << "</td><td data-range>" << Escape(range) << "</td><td>" << Escape(note)
        << "</td></tr>\n";
  };
  out << "<table class=\"reference\" id=\"table-instruments\">\n"
         "<caption>The panel's instruments and their scales</caption>\n"
         "<thead><tr><th>Indicator</th><th>Scale</th><th>Notes</th></tr></thead>\n<tbody>\n";
  row("SRM", Num(sensors.srmBottomOfScale) + " to " + Num(in.srmTopOfScale) + " cps",
      "logarithmic; shown in scientific notation above " + Num(in.srmScientificAbove) +
          " cps; withdrawing the detector divides the count rate by " + Num(in.srmWithdrawalAttenuation) +
          " x position + 1");
  row("IRM",
      "0 to " + Num(in.irmOddRangeFullScale) + " (odd ranges), 0 to " + Num(in.irmEvenRangeFullScale) +
          " (even ranges)",
      "ten ranges, each even range reading the same power as the odd range below it on a wider scale");
  row("APRM", "0 to " + Num(in.aprmFullScale) + " percent",
      "reads 0 below " + Num(in.aprmMinReading) + " percent power");
  row("PERIOD", "shorter than " + Num(in.periodReadableLimit) + " s",
      "shown above " + Num(in.periodMinPower) + " percent power; the shortest negative period is -" +
          Num(kPlant.reactivity.negativePeriodLimit) + " s");
  row("RPV PRESS", "0 to " + Num(sensors.pressureTopOfScale) + " psig",
      "reads 0 while the coolant is below " + Num(kPlant.vessel.indicationMinTemperature) + " deg F");
  row("RPV LEVEL", Num(fw.minLevel) + " to " + Num(fw.maxLevel) + " inches", "wide range");
  row("CORE FLOW", "0 to " + Num(sensors.coreFlowTopOfScale) + " percent", "percent of rated core flow");
  // The steam flow scale is taken as lb/s and shown in Mlb/hr: 2000 lb/s × 3600 / 1e6 = 7.2.
  row("STEAMFLOW, FEED FLOW", "0 to " + Num(sensors.steamFlowTopOfScale * 3600 / 1e6) + " Mlb/hr",
      Num(fw.steamFlowPerPercent) + " lb/s of steam per percent power; one feed pump gives up to " +
          Num(fw.feedPumpCapacity) + " lb/s");
  row("SPEED / LOAD", "rpm, then MWe",
      "rated speed " + Num(kPlant.turbine.ratedSpeed) + " rpm; about " + Num(fw.generatorMWePerPercent) +
          " MWe per percent of steam");
  out << "</tbody>\n</table>\n";
}

void WriteFields(std::ostream& out) {
  out << "<table class=\"reference compact\" id=\"table-fields\">\n"
         "<caption>The recorded plant values: name, unit and the range a saved plant may hold</caption>\n"
         "<thead><tr><th>Value</th><th>Unit</th><th>Range</th></tr></thead>\n<tbody>\n";
  // Only recorded fields are listed; a field with elements is marked per rod.
  for (const oxa::FieldInfo& field : oxa::PlantFields()) {
    if ((field.kind & oxa::kRecorded) == 0) continue;
    // A bound is treated as open when it is infinite or within reach of the largest double, about
    // 1.8e308.
    const auto bound = [](double v) {
      // Infinite, or the largest finite double: the value has no bound that side.
      if (std::isinf(v) || std::fabs(v) >= 1e300)
        return std::string(v < 0 ? "no lower bound" : "no upper bound");
      return Num(v);
    };
    out << "<tr><td>" << Escape(std::string(field.name)) << (field.elements > 0 ? " (per rod)" : "")
        << "</td><td>" << Escape(std::string(field.unit)) << "</td><td>" << bound(field.range.min) << " to "
        << bound(field.range.max) << "</td></tr>\n";
  }
  out << "</tbody>\n</table>\n";
}

// ---- Initial conditions ----

const char* ModeName(int mode) {
  switch (mode) {
    case 1:
      return "SHUTDOWN";
    case 2:
      return "STARTUP";
    case 3:
      return "RUN";
  }
  return "?";
}

// The rod group each built-in IC starts in.
std::map<int, int> StartGroups() {
  // Reads each IC's rod group straight after the plant is built, with no tick run.
  std::map<int, int> groups;
  for (int ic = 1; ic <= 6; ++ic) {
    Plant plant(ic);
    groups[ic] = plant.sim.state.RodGroup;
  }
  return groups;
}

void WriteInitialConditions(std::ostream& out) {
  out << "<table class=\"reference\" id=\"table-ics\">\n"
         "<caption>The six initial conditions, one second into the run</caption>\n"
         "<thead><tr><th>IC</th><th>Name</th><th>Mode</th><th>Power, percent</th><th>Core flow, percent</th>"
         "<th>RPV PRESS, psig</th><th>RPV TEMP, deg F</th><th>RPV LEVEL, in</th><th>ROD GROUP</th>"
         "<th>IRM RANGE</th><th>Feed pumps</th><th>Generator</th></tr></thead>\n<tbody>\n";
  // Each IC runs one tick in its own plant. Pressure, temperature and level are rounded to whole
  // numbers, while power and flow keep up to four significant digits.
  for (int ic = 1; ic <= 6; ++ic) {
    Plant plant(ic);
    plant.RunTicks(1);
    const PlantState& s = plant.sim.state;
    out << "<tr data-ic=\"" << ic << "\"><td>" << ic << "</td><td>" << Escape(s.ICName) << "</td><td>"
        << ModeName(s.ModeSwitch) << "</td><td data-power>" << Num(s.ReactorPower) << "</td><td data-flow>"
        << Num(s.CoreFlow) << "</td><td>" << Num(std::round(s.RPVPressure)) << "</td><td>"
        << Num(std::round(s.RPVTemperature)) << "</td><td>" << Num(std::round(s.RPVLevel))
        << "</td><td data-group>" << s.RodGroup << "</td><td>" << s.IRMRange << "</td><td>"
        << s.FeedPumpsRunning << "</td><td>" << (s.GeneratorBreakerClosed == 1 ? "on line" : "off line")
        << "</td></tr>\n";
  }
  out << "</tbody>\n</table>\n";
}

// ---- Core map and rod groups ----

struct CoreMap {
  std::vector<std::string> lists;  // distinct rod lists, in order of first use
  std::vector<int> groupList;      // list index of group g (index 1..40)
  std::vector<int> rodList;        // list index of rod n (1..185), -1 none
  std::vector<std::string> rodId;  // "02-19"
  // Used here only to hold the group tables that FillGroupTables fills.
  PlantState tables;
};

// Groups whose rod-list text is identical share one list index, numbered in order of first use.
// The vectors are sized count + 1 so groups and rods index from 1. A rod named in more than one
// list keeps the list of the last group that names it.
CoreMap BuildCoreMap() {
  CoreMap map;
  oxa::FillGroupTables(map.tables);
  map.groupList.assign(oxa::kGroupCount + 1, -1);
  map.rodList.assign(oxa::kRodCount + 1, -1);
  map.rodId.assign(oxa::kRodCount + 1, "");
  for (int rod = 1; rod <= oxa::kRodCount; ++rod)
    map.rodId[rod] = oxa::TwoDigits(oxa::RodColumn(rod)) + "-" + oxa::TwoDigits(oxa::RodRow(rod));
  for (int g = 1; g <= oxa::kGroupCount; ++g) {
    const std::string& list = map.tables.GroupRodList[g];
    int index = -1;
    // The lists are kept distinct, so at most one entry matches.
    for (std::size_t i = 0; i < map.lists.size(); ++i)
      if (map.lists[i] == list) index = static_cast<int>(i);
    if (index < 0) {
      index = static_cast<int>(map.lists.size());
      map.lists.push_back(list);
    }
    map.groupList[g] = index;
    for (int rod : oxa::ScanRodList(list)) map.rodList[rod] = index;
  }
  return map;
}

// List 0 is "A", list 2 is "C".
std::string ListName(int index) {
  return std::string(1, static_cast<char>('A' + index));
}

// Light colours that print well in grey too, one per rod list.
const char* kListColours[] = {"#f4a6a6", "#a6c8f4", "#b8e0a0", "#f4d58a", "#d0b0f0", "#a0e0dc",
                              "#f0b8d8", "#c8c8a0", "#f0c8a0", "#b0c0e0", "#d8e8a8", "#e0b0b0",
                              "#a8d8b8", "#e8d0f0", "#c0e0f0", "#f0e0b0"};

// A 15 × 15 grid of 24-point cells behind a 26-point margin for the axis labels, 26 + 360 + 4 =
// 390 points square.
void WriteCoreMapSvg(const CoreMap& map, const std::map<int, int>& startGroups, std::ostream& out) {
  // Presentation attributes rather than classes: the typesetter draws an inline SVG with its own styles.
  const char* kAxisText =
      "font-family=\"DejaVu Sans\" font-size=\"8\" text-anchor=\"middle\" fill=\"#333333\"";
  const char* kListText =
      "font-family=\"DejaVu Sans\" font-size=\"10\" font-weight=\"bold\" text-anchor=\"middle\" "
      "fill=\"#111111\"";
  constexpr int kCell = 24;
  constexpr int kMargin = 26;
  // Columns 02..58 and rows 59..03, every fourth.
  const int size = kMargin + 15 * kCell + 4;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"core-map\" viewBox=\"0 0 " << size << " " << size
      << "\" width=\"" << size << "\" height=\"" << size << "\">\n";
  // Column labels run 02 to 58 left to right, and row labels 59 to 03 top to bottom, in steps of
  // four.
  for (int i = 0; i < 15; ++i) {
    const int column = 2 + 4 * i;
    const int row = 59 - 4 * i;
    out << "<text x=\"" << kMargin + i * kCell + kCell / 2 << "\" y=\"16\" " << kAxisText << ">"
        << oxa::TwoDigits(column) << "</text>\n";
    out << "<text x=\"12\" y=\"" << kMargin + i * kCell + kCell / 2 + 3 << "\" " << kAxisText << ">"
        << oxa::TwoDigits(row) << "</text>\n";
  }
  for (int rod = 1; rod <= oxa::kRodCount; ++rod) {
    // Rod 10-51 sits at x = 26 + (10 − 2) / 4 × 24 = 74 and y = 26 + (59 − 51) / 4 × 24 = 74.
    const int x = kMargin + (oxa::RodColumn(rod) - 2) / 4 * kCell;
    const int y = kMargin + (59 - oxa::RodRow(rod)) / 4 * kCell;
    const int list = map.rodList[rod];
    // Inset one point inside the cell. A rod of no list is white with a dashed outline, and the
    // title holds its identifier.
    out << "<rect x=\"" << x + 1 << "\" y=\"" << y + 1 << "\" width=\"" << kCell - 2 << "\" height=\""
        << kCell - 2 << "\" fill=\"" << (list < 0 ? "#ffffff" : kListColours[list % 16])
        << "\" stroke=\"#404040\" stroke-width=\"0.6\"" << (list < 0 ? " stroke-dasharray=\"2,1.5\"" : "")
        << "><title>" << map.rodId[rod] << "</title></rect>\n";
    out << "<text x=\"" << x + kCell / 2 << "\" y=\"" << y + kCell / 2 + 4 << "\" " << kListText << ">"
        << (list < 0 ? "" : ListName(list)) << "</text>\n";
  }
  (void)startGroups;
  out << "</svg>\n";
}

void WriteCoreMap(const CoreMap& map, const std::map<int, int>& startGroups, std::ostream& out) {
  out << "<figure class=\"core-map\" id=\"figure-core-map\">\n";
  WriteCoreMapSvg(map, startGroups, out);
  out << "<figcaption>The core map: the 185 control rods by column (02 to 58) and row (59 to 03), coloured "
         "and lettered by the rod list that moves them. Rods with a dashed outline belong to no "
         "group.</figcaption>\n"
         "</figure>\n";
  // The groups of each list.
  out << "<table class=\"reference\" id=\"table-rod-lists\">\n<caption>The rod lists and the groups that use "
         "them</caption>\n<thead><tr><th>List</th><th>Rods</th><th>Groups (insert limit to withdraw "
         "limit)</th>"
         "</tr></thead>\n<tbody>\n";
  // List colours cycle every 16 entries, so a 17th list would share the first list's colour.
  for (std::size_t i = 0; i < map.lists.size(); ++i) {
    const int index = static_cast<int>(i);
    out << "<tr><td><span class=\"swatch\" style=\"background:" << kListColours[i % 16] << "\"></span> "
        << ListName(index) << "</td><td>" << oxa::ScanRodList(map.lists[i]).size() << "</td><td>";
    bool first = true;
    for (int g = 1; g <= oxa::kGroupCount; ++g) {
      if (map.groupList[g] != index) continue;
      out << (first ? "" : ", ") << g << " (" << map.tables.GroupInsertLimit[g] << " to "
          << map.tables.GroupWithdrawLimit[g] << ")";
      first = false;
    }
    out << "</td></tr>\n";
  }
  out << "</tbody>\n</table>\n";
  // Rods that no group's list names.
  std::vector<std::string> none;
  for (int rod = 1; rod <= oxa::kRodCount; ++rod)
    if (map.rodList[rod] < 0) none.push_back(map.rodId[rod]);
  out << "<p class=\"no-group\" data-count=\"" << none.size() << "\"><strong>The " << none.size()
      << " rods of no group</strong> stay at 00 (full in) throughout the start-up: ";
  for (std::size_t i = 0; i < none.size(); ++i) out << (i ? ", " : "") << none[i];
  out << ".</p>\n";
  out << "<p class=\"start-groups\">Where each initial condition starts: ";
  bool first = true;
  // Listed in IC order, since the map is keyed by IC.
  for (const auto& [ic, group] : startGroups) {
    out << (first ? "" : "; ") << "IC " << ic << " at group " << group;
    first = false;
  }
  out << ".</p>\n";
}

void WriteRodSequence(const CoreMap& map, const std::map<int, int>& startGroups, std::ostream& out) {
  // Inverts the IC-to-group map, so a group where several ICs start lists them all in IC order.
  std::map<int, std::vector<int>> startsAt;  // group -> ICs
  for (const auto& [ic, group] : startGroups) startsAt[group].push_back(ic);
  out << "<table class=\"sequence\">\n<thead><tr><th "
         "class=\"group\">GROUP</th><th>INSERT</th><th>WITHDRAW</th>"
         "<th class=\"rods\">RODS (tick each at its withdraw limit)</th><th class=\"sign\">DATE / TIME</th>"
         "<th class=\"sign\">OPERATOR</th><th class=\"sign\">VERIFIER</th></tr></thead>\n<tbody>\n";
  for (int g = 1; g <= oxa::kGroupCount; ++g) {
    const int list = map.groupList[g];
    const auto ics = startsAt.find(g);
    // The left border takes the colour of the group's rod list, matching the core map, and a row
    // where an IC starts is given its own class.
    out << "<tr" << (ics != startsAt.end() ? " class=\"ic-start\"" : "")
        << "><td class=\"group\" style=\"border-left: 6pt solid " << kListColours[list % 16] << "\">" << g
        << "</td><td>" << map.tables.GroupInsertLimit[g] << "</td><td>" << map.tables.GroupWithdrawLimit[g]
        << "</td><td class=\"rods\">";
    for (int rod : oxa::ScanRodList(map.tables.GroupRodList[g]))
      out << "<span class=\"rod\">" << map.rodId[rod] << "</span> ";
    if (ics != startsAt.end()) {
      out << "<span class=\"ic-mark\">";
      for (int ic : ics->second) out << "IC" << ic << " ";
      out << "starts here</span>";
    }
    out << "</td><td class=\"sign\"></td><td class=\"sign\"></td><td class=\"sign\"></td></tr>\n";
  }
  out << "</tbody>\n</table>\n";
}

// ---- The instructor's malfunctions ----

void WriteMalfunctions(std::ostream& out) {
  // A new table opens whenever a definition's category differs from the one before, so a category
  // that recurs after another gets a second table.
  std::string category;
  for (const oxa::MalfunctionDefinition& d : oxa::MalfunctionLibrary()) {
    if (d.category != category) {
      if (!category.empty()) out << "</tbody>\n</table>\n";
      category = std::string(d.category);
      out << "<table class=\"reference compact malfunctions\">\n<caption>Malfunctions: " << Escape(category)
          << "</caption>\n<thead><tr><th>Id</th><th>Malfunction</th><th>What the plant does</th>"
             "<th>Expect</th><th>Response</th></tr></thead>\n<tbody>\n";
    }
    std::string name = Escape(std::string(d.name));
    std::string parameters;
    if ((d.parameters & oxa::kTakesRod) != 0) parameters += "rod=ROD; ";
    if (const std::string rate = oxa::RateMeaning(d); !rate.empty()) parameters += "rate: " + rate + "; ";
    if (const std::string severity = oxa::SeverityMeaning(d); !severity.empty())
      parameters += "severity: " + severity + "; ";
    // The last "; " is cut off before the parameters are shown.
    if (!parameters.empty())
      name += "<br><small>" + Escape(parameters.substr(0, parameters.size() - 2)) + "</small>";
    if (!d.clearable) name += "<br><small>cannot be cleared</small>";
    out << "<tr><td>" << Escape(std::string(d.id)) << "</td><td>" << name << "</td><td>"
        << Escape(std::string(d.effect)) << "</td><td>" << Escape(std::string(d.indications)) << "</td><td>"
        << Escape(std::string(d.response)) << "</td></tr>\n";
  }
  if (!category.empty()) out << "</tbody>\n</table>\n";
}

// Written beside the target and renamed over it, so the named file is replaced only by a complete
// write. The stream is closed at the end of the block, before the rename.
bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path temporary = path.string() + ".part";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
    if (!out) return false;
  }
  std::error_code renamed;
  std::filesystem::rename(temporary, path, renamed);
  return !renamed;
}

}  // namespace

// The trips table is made first because it is the only part that can fail before writing; on
// failure no file is written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: reference_tables TRIPS_FILE OUTPUT_DIR\n");
    return 1;
  }
  const std::filesystem::path dir = argv[2];
  std::filesystem::create_directories(dir);
  std::string error;
  std::ostringstream trips;
  if (!WriteTrips(argv[1], trips, error)) {
    std::fprintf(stderr, "reference_tables: %s\n", error.c_str());
    return 1;
  }
  std::ostringstream instruments, fields, ics, core, sequence, malfunctions;
  WriteMalfunctions(malfunctions);
  WriteInstruments(instruments);
  WriteFields(fields);
  WriteInitialConditions(ics);
  const CoreMap map = BuildCoreMap();
  const std::map<int, int> startGroups = StartGroups();
  WriteCoreMap(map, startGroups, core);
  WriteRodSequence(map, startGroups, sequence);
  std::ostringstream svg;
  WriteCoreMapSvg(map, startGroups, svg);
  bool ok = WriteFile(dir / "trips.html", trips.str());
  // Each call comes before `&& ok`, so every file is still written after one fails.
  ok = WriteFile(dir / "instruments.html", instruments.str()) && ok;
  ok = WriteFile(dir / "fields.html", fields.str()) && ok;
  ok = WriteFile(dir / "initial-conditions.html", ics.str()) && ok;
  ok = WriteFile(dir / "core-map.html", core.str()) && ok;
  ok = WriteFile(dir / "rod-sequence.html", sequence.str()) && ok;
  ok = WriteFile(dir / "malfunctions.html", malfunctions.str()) && ok;
  if (!ok) std::fprintf(stderr, "reference_tables: cannot write into %s\n", argv[2]);
  return ok ? 0 : 1;
}
