// What a debrief report says, as plain data: the run's facts, the key values to plot, the alarm history,
// the operator's actions and the malfunctions with their times, and an objective's score screen. The
// desktop program lays it out on pages (ui/debrief_report.h); tests read it directly.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/recorder.h"

namespace oxa {

class Sim;

struct DebriefEntry {
  double time;       // plant time, s
  std::string when;  // time of day, "HH:MM:SS"
  std::string text;
};

struct DebriefContent {
  std::string title;  // "OXA DEBRIEF - 100 PERCENT POWER"
  // Label and value, in reading order: initial condition, lesson or objective, start, end, duration,
  // how it ended, score.
  std::vector<std::pair<std::string, std::string>> facts;
  std::vector<std::size_t> pens;  // channels of the key values' trends
  std::vector<DebriefEntry> alarms;
  std::vector<DebriefEntry> actions;
  std::vector<DebriefEntry> malfunctions;
  // The score screen's texts, top to bottom, when the session ended an objective; else empty.
  std::vector<std::string> scoreScreen;
};

// The debrief of what `recorder` holds of the session of `sim`, the state of `sim` giving the facts of
// its last run. `startTimeOfDay`: seconds since midnight at plant time 0.
DebriefContent MakeDebrief(const Sim& sim, const Recorder& recorder, double startTimeOfDay);

}  // namespace oxa
