/*
 * Assembles a run's debrief from the simulator and its recorder: the title and facts, the key
 * trend pens, the markers sorted into alarm, action and malfunction histories, and the last filled
 * score screen. The lesson, objective and tutorial facts are read from the recorder at the last
 * run marker, because the live state may already have cleared them, and the current state is used
 * when nothing was recorded there.
 */
#include "core/debrief.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/format.h"
#include "core/sim.h"
#include "core/trend_catalog.h"

namespace oxa {

namespace {

// Wraps past midnight: a start of 86000 s and a time of 1000 s give 600 s, ten past midnight.
std::string ClockText(double startTimeOfDay, double time) {
  return TimeOfDayText(std::fmod(startTimeOfDay + time, 86400.0));
}

// Rounds to whole seconds and treats a negative length as 0: 3725.4 s gives "1:02:05".
std::string DurationText(double seconds) {
  const long total = std::lround(std::max(0.0, seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

}  // namespace

DebriefContent MakeDebrief(const Sim& sim, const Recorder& recorder, double startTimeOfDay) {
  const PlantState& s = sim.state;
  DebriefContent debrief;
  std::string ic = s.ICName.empty() ? "IC " + std::to_string(static_cast<int>(s.ICNumber)) : s.ICName;

  // The facts of the last run, as it started: a lesson's flags are cleared when the trainee leaves it.
  const Marker* run = nullptr;
  // The last run marker wins, so the facts describe the most recent run.
  for (const Marker& marker : recorder.Markers()) {
    if (marker.kind == MarkerKind::Run) run = &marker;
  }
  // Without a run marker, a recorded channel or a value at that time, the current value is used;
  // the result is truncated to int.
  const auto atStart = [&](std::string_view field, double now) {
    const auto channel = Recorder::FindChannel(field);
    const auto value = run != nullptr && channel ? recorder.ValueAt(*channel, run->time) : std::nullopt;
    return static_cast<int>(value.value_or(now));
  };
  const int objective = atStart("ObjectiveNumber", static_cast<double>(s.ObjectiveNumber));
  const int lesson = atStart("LessonNumber", static_cast<double>(s.LessonNumber));
  const int tutorial = atStart("TutorialActive", static_cast<double>(s.TutorialActive));
  // A run marker whose text is not "run" carries the initial condition's name.
  if (run != nullptr && run->text != "run") ic = run->text;
  debrief.title = "OXA DEBRIEF - " + ic;
  std::string what = "Free run";
  // An objective 1..5 takes precedence; then, with a tutorial active, lesson 7 is the
  // demonstration and any other positive lesson is named by number.
  if (objective >= 1 && objective <= 5) {
    what = "Examination objective " + std::to_string(objective);
  } else if (tutorial != 0 && lesson == 7) {
    what = "Demonstration";
  } else if (tutorial != 0 && lesson > 0) {
    what = "Lesson " + std::to_string(lesson);
  }
  debrief.facts.push_back({"Initial condition", ic});
  debrief.facts.push_back({"Lesson or objective", what});
  // With no samples only a "Started" fact is given, with no end or duration.
  if (recorder.SampleCount() > 0) {
    debrief.facts.push_back({"Started", ClockText(startTimeOfDay, recorder.StartTime())});
    debrief.facts.push_back({"Ended", ClockText(startTimeOfDay, recorder.EndTime())});
    debrief.facts.push_back({"Duration", DurationText(recorder.EndTime() - recorder.StartTime())});
  } else {
    debrief.facts.push_back({"Started", "no tick was recorded"});
  }
  std::string ended = sim.endReason;
  // An empty end reason is described by whether any run is still active.
  if (ended.empty()) ended = sim.activeRuns > 0 ? "still running when the debrief was made" : "run ended";
  if (s.ScramActive != 0) ended += " (reactor scrammed)";
  debrief.facts.push_back({"How it ended", ended});
  if (objective >= 1 && objective <= 5) {
    debrief.facts.push_back({"Score", CsvNumber(static_cast<double>(s.Score)) + " points (" +
                                          CsvNumber(static_cast<double>(s.CarriedScore)) + " carried)"});
  }
  if (s.SimScore != 0)
    debrief.facts.push_back({"Simulator examination", std::to_string(int(s.SimScore)) + " percent"});
  if (recorder.Full()) debrief.facts.push_back({"Recording", "the first 8 hours only"});

  // The key values.
  for (std::string_view pen : DebriefPens()) {
    if (const auto channel = Recorder::FindChannel(pen)) debrief.pens.push_back(*channel);
  }

  // The histories, oldest first.
  for (const Marker& marker : recorder.Markers()) {
    DebriefEntry entry{marker.time, ClockText(startTimeOfDay, marker.time), marker.text};
    switch (marker.kind) {
      case MarkerKind::Alarm:
        debrief.alarms.push_back(std::move(entry));
        break;
      case MarkerKind::Action:
        debrief.actions.push_back(std::move(entry));
        break;
      case MarkerKind::Malfunction:
        debrief.malfunctions.push_back(std::move(entry));
        break;
      case MarkerKind::Run:
        break;
    }
  }

  // An objective's score screen, as it was last filled.
  if (const Control* heading = sim.view.Find("frmScore.lblObjectiveNum");
      heading != nullptr && !heading->caption.empty()) {
    for (const char* name :
         {"frmScore.lblObjectiveNum", "frmScore.Label2", "frmScore.txtDuration", "frmScore.Label1",
          "frmScore.txtResults", "frmScore.txtResults2", "frmScore.txtResults3"}) {
      const Control* control = sim.view.Find(name);
      if (control == nullptr) continue;
      const std::string text = Trimmed(control->caption);
      if (!text.empty()) debrief.scoreScreen.push_back(text);
    }
  }
  return debrief;
}

}  // namespace oxa
