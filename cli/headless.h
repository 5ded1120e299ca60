// The headless runner behind oxa-sim and the scenario tests: starts a run on a virtual clock, plays it
// a script (script/script_player.h), and reports the state at the end.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/record_file.h"
#include "core/scheduler.h"
#include "core/sim.h"
#include "script/script_player.h"

namespace oxa {

// "HH:MM:SS" -> seconds since midnight.
std::optional<double> ParseClock(const std::string& text);

// Warnings about script actions that a run of `ticks` ticks leaves no room for, one text a line: an
// action timed after the last tick never runs; an N+S action whose moment falls after the last tick
// runs only if waits inside ticks (rod moves, the turbine loops) stretch the run that long.
std::vector<std::string> ScriptBoundWarnings(const std::vector<ScriptAction>& script, long ticks);

struct RunOptions {
  // Program flow instead of a run: the program starts as the desktop program does (the screen-size
  // check on a screen of screenWidth x screenHeight pixels, then the title screen) and the script drives
  // every window. See RunProgram.
  bool start = false;
  int screenWidth = 1024;
  int screenHeight = 768;
  int ic = 6;
  std::optional<int> slot;
  std::optional<int> lesson;
  std::optional<int> step;
  std::optional<int> objective;
  long ticks = 0;
  std::vector<ScriptAction> script;
  std::filesystem::path dataDir = "Data";  // shipped files
  std::filesystem::path userDir;           // files the program writes; empty: dataDir
  const std::filesystem::path& UserDir() const { return userDir.empty() ? dataDir : userDir; }
  double clockSeconds = 12 * 3600.0;  // time of day at the start
  std::string today;  // the date the program believes it is ("2/14/2026"); empty: the computer's
  // Trace columns: values of the state by name; an array value gives one column per element
  // ("RodPosition(1)" ..), "Name(i)" one element. Lists of varying length cannot be columns.
  std::vector<std::string> traceFields;
  std::ostream* trace = nullptr;  // CSV, one row per tick; a write that fails ends the run with an error
  // Limit of simulated seconds after the last completed tick (see kNoTickLimitSeconds).
  double idleLimitSeconds = kNoTickLimitSeconds;
  // Watches the run for a test: called after every completed tick (before the script's actions of that
  // turn) and after every pass of the runner over what is ready at one moment of simulated time (script
  // actions, each paced step of the turbine loops), so that values that live between ticks are seen.
  std::function<void(const Sim&)> observer;
};

class HeadlessRunner {
 public:
  explicit HeadlessRunner(RunOptions options);
  // Runs to the tick limit, the end of the run or an error (a failed trace write is one).
  Status Run();

  Sim& sim() { return sim_; }
  RecordingHost& host() { return host_; }
  VirtualClock& clock() { return clock_; }

  // Copies the alarm list into the snapshot values and saves slot `slot` with `description` in record 1,
  // the whole slot in one save.
  Status SaveSlot(int slot, const std::string& description);
  // The whole state as JSON text. Every text is valid UTF-8: bytes that are not (from a path, say)
  // read as U+FFFD.
  std::string StateJson() const;

 private:
  // One trace column: the `field`-th value of the state record, element `element` of an array (0 for
  // a single value).
  struct TraceColumn {
    std::size_t field;
    std::size_t element;
  };
  // Program flow: the loop of Run for --start. Script time counts every tick since program start; while
  // no tick can come (no run, or a run held by a message box or a modal window) the next action runs at
  // once, in file order; message boxes stay open until the script answers them. Ends at the program's
  // end (EXIT OXA, EXIT AND ADJUST), at the tick limit, or when nothing is left to happen.
  Status RunProgram();
  Status PrepareTrace();
  void WriteTraceRow();
  void Observe() const {
    if (options_.observer) options_.observer(sim_);
  }

  RunOptions options_;
  VirtualClock clock_;
  RecordingHost host_;
  Sim sim_;
  ScriptPlayer player_;
  std::vector<TraceColumn> traceColumns_;
  std::vector<std::vector<std::size_t>> columnsOfField_;  // trace columns of each value, by field number
  bool traceFailed_ = false;
};

}  // namespace oxa
