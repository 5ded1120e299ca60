// The headless runner behind oxa-sim and the scenario tests: starts a run on a virtual clock, feeds it
// the actions of a script, and reports the state at the end.
//
// Script: one action a line, '#' starts a comment:
//   <when> <verb> <target> [text]
// <when> is N (in the user-interface turn after tick N completes; 0 = after the start of the run) or
// N+S (S simulated seconds after tick N completed, which reaches into the turbine loops, where no tick
// runs). Verbs: click, press (left button down), release (button up and the Click that follows),
// right (right button down), select (ROD SELECT when the rod selection window is not open, then the rod
// button of a rod identifier, "select 02-19"), type (text
// into a text box), post (a raw command word). A target without a window is a control of frmPanel.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/record_file.h"
#include "core/scheduler.h"
#include "core/sim.h"

namespace oxa {

struct ScriptAction {
  long tick = 0;
  std::optional<double> delaySeconds;  // N+S form
  std::string verb;
  std::string target;  // qualified control name, or the rod identifier for select, or the word for post
  std::string text;
  int line = 0;
};

// Parses a script; an unknown verb, an unknown control or a malformed line gives an error naming the line.
Status ParseScript(std::istream& in, std::vector<ScriptAction>& out);
Status ParseScriptFile(const std::filesystem::path& path, std::vector<ScriptAction>& out);

// "HH:MM:SS" -> seconds since midnight.
std::optional<double> ParseClock(const std::string& text);

struct RunOptions {
  int ic = 6;
  std::optional<int> slot;
  std::optional<int> lesson;
  std::optional<int> step;
  std::optional<int> objective;
  long ticks = 0;
  std::vector<ScriptAction> script;
  std::filesystem::path dataDir = "Data";
  double clockSeconds = 12 * 3600.0;  // time of day at the start
  std::vector<std::string> traceFields;
  std::ostream* trace = nullptr;  // CSV, one row per tick
  // Limit of simulated seconds after the last tick, for a modal sequence that nothing ends.
  double idleLimitSeconds = 36000.0;
};

class HeadlessRunner {
 public:
  explicit HeadlessRunner(RunOptions options);
  // Runs to the tick limit, the end of the run or an error.
  Status Run();

  Sim& sim() { return sim_; }
  RecordingHost& host() { return host_; }
  VirtualClock& clock() { return clock_; }

  // Copies the alarm list into the snapshot values and saves slot `slot` with `description` in record 1.
  Status SaveSlot(int slot, const std::string& description);
  // The whole state as JSON text.
  std::string StateJson() const;

 private:
  void Dispatch(const ScriptAction& action);
  void QueueActionsOfTick(long tick);
  Status WriteTraceHeader();
  void WriteTraceRow();

  RunOptions options_;
  VirtualClock clock_;
  RecordingHost host_;
  Sim sim_;
  std::vector<std::pair<double, ScriptAction>> timed_;  // due time, action
  std::string failure_;
};

}  // namespace oxa
