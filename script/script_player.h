// Scripts of user actions and their playback, shared by the headless runner (virtual clock) and the GUI
// (real clock). Qt-free.
//
// Script: UTF-8 text (a leading byte-order mark is skipped; bytes that are not UTF-8 read as U+FFFD),
// lines ended by LF, CR LF or CR, one action a line, '#' starts a comment:
//   <when> <verb> <target> [text]
// <when> is N (in the user-interface turn after tick N completes; 0 = after the start of the run) or
// N+S (S simulated seconds after tick N completed, 0 <= S <= kMaxScriptDelaySeconds, which reaches into
// the turbine loops, where no tick runs). Verbs: click, press (left button down), release (button up and
// the Click that follows), up (button up alone, as when the mouse leaves the button before it comes up),
// right (right button down), select (ROD SELECT when the rod selection window is not open, then the rod
// button of a rod identifier, "select 02-19"), type (the rest of the line into a text box), choose (a
// line of a list box, counted from 1: "choose frmStudent.lstStudents 2"), post (a raw command word),
// answer (OK on the oldest open message box: "answer OK"), close (the user closes a window from its
// frame: "close frmRodPattern"), malfunction (the instructor inserts one: its identifier, parameters and
// trigger as the malfunction library reads them, "malfunction FW03 after 30"), clear (the instructor
// clears one: "clear FW03"). A target without a window is a control of frmPanel. Only `type`, `choose`
// and `malfunction` take words after their target. In the text of `type` a backslash escapes: \\ a
// backslash, \# a '#' (which otherwise starts a comment), \n and \r line breaks, \s a space and \t a tab
// (a text may begin with them). Each action is one or two inputs (`Input`); any input can be
// written as an action, so every session of the desktop program can be written down as a script
// (ScriptRecorder) and replayed.
//
// Playback: ScriptPlayer indexes the actions by tick once, so a run costs in proportion to the script's
// length, not to its length times the number of ticks.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_file.h"
#include "core/sim.h"

namespace oxa {

// The largest script or session file read, bytes (a million lines and more).
inline constexpr std::size_t kMaxScriptBytes = 64u << 20;

// The longest delay S of an N+S action, in simulated seconds (one day): longer ones are typing errors.
inline constexpr double kMaxScriptDelaySeconds = 86400.0;

struct ScriptAction {
  long tick = 0;
  std::optional<double> delaySeconds;  // N+S form
  std::string verb;
  std::string target;  // qualified control name, or the rod identifier for select, or the word for post
  std::string text;
  int line = 0;
};

// A run held where no tick can come (the turbine left synchronising with no script action to close the
// breaker, a modal sequence that nothing ends) ends with an error after this many simulated seconds
// without a completed tick, in oxa-sim and in oxa --screenshot alike.
inline constexpr double kNoTickLimitSeconds = 36000.0;
// The message of that end: "no tick completed in 36000 simulated seconds".
std::string NoTickMessage(double limitSeconds);

// Parses a script; an unknown verb, an unknown control, words after a target (except for `type`) or a
// malformed line give an error naming the line.
// True for the verbs listed above; the parser refuses a line with any other.
bool IsScriptVerb(std::string_view verb);

Status ParseScript(std::istream& in, std::vector<ScriptAction>& out);
Status ParseScriptText(std::string_view text, std::vector<ScriptAction>& out);
Status ParseScriptFile(const std::filesystem::path& path, std::vector<ScriptAction>& out);

// The inputs of one action: release is the mouse-up and then the Click, every other verb one input.
std::vector<Input> InputsOf(const ScriptAction& action);

// Gives the inputs of one script action to Dispatch, exactly as a person's input arrives.
void DispatchScriptAction(Sim& sim, const ScriptAction& action);

// The script line of `input` given `delaySeconds` after tick `tick` completed (no delay: the plain N form).
std::string ScriptLineOf(long tick, double delaySeconds, const Input& input);

// Writes down every input given to Dispatch as a script line, timed from the last completed tick, so
// that the session replays on any clock with the same start time of day.
class ScriptRecorder {
 public:
  explicit ScriptRecorder(Sim& sim);
  ~ScriptRecorder();
  ScriptRecorder(const ScriptRecorder&) = delete;
  ScriptRecorder& operator=(const ScriptRecorder&) = delete;

  const std::vector<std::string>& Lines() const { return lines_; }
  // The lines, each ended by LF.
  std::string Text() const;
  // A comment line at this moment ("speed 10" becomes "# 120+0.5 speed 10").
  void AddComment(std::string_view text);
  // While paused, inputs are not written down (a rewind replays inputs already written).
  void SetPaused(bool paused) { paused_ = paused; }
  // Drops the lines written after plant time `time` (a rewind starts a new history there).
  void KeepUntil(double time);

 private:
  std::string When() const;

  Sim& sim_;
  Observers<>::Token tickToken_;
  Observers<const Input&>::Token inputToken_;
  long tick_;
  double tickAt_;
  bool paused_ = false;
  std::vector<std::string> lines_;
  std::vector<double> times_;  // plant time of each line
};

// A recorded session: a script whose first lines, comments to any other reader, say how to start it
// again:
//   # OXA session
//   # start 1280x1024        (from the program's start on a screen of that size), or
//   # ic 6                   (a run of an initial condition; "# ic 7 slot 3" a custom one)
//   # clock-seconds 29730.25 (time of day at the start, seconds since midnight, exactly)
//   # date 12/14/2026        (the date the program believed it was)
//   # ticks 1234             (ticks completed when it was saved)
// Speed and freeze of the desktop program are written where they happened as comments
// ("# 120+0.5 speed 10", "# 300 freeze"): they change when things happen on screen, never what happens.
struct SessionHeader {
  bool start = false;
  int screenWidth = 0;
  int screenHeight = 0;
  int ic = 0;
  int slot = 0;
  std::optional<double> clockSeconds;
  std::string date;
  long ticks = -1;
};
// The header of a session's text; empty when the text is not a session (a plain script).
std::optional<SessionHeader> ReadSessionHeader(std::string_view text);
std::string SessionHeaderText(const SessionHeader& header);

// Plays a script into a simulator. The owner tells it when ticks complete and when time has passed; it
// posts each action at its moment through DispatchScriptAction.
class ScriptPlayer {
 public:
  ScriptPlayer(Sim& sim, std::vector<ScriptAction> actions);  // actions in file order

  // Call after the start of the run with 0 and after each completed tick with its number: posts the
  // untimed actions of that tick in file order and arms its N+S actions at clock.Now() + S. Actions of
  // an earlier tick that were not reached yet (OnTick skipped it) are handled now.
  void OnTick(long tick);
  // Earliest armed N+S action's due time (simulated seconds), if any.
  std::optional<double> NextDue() const;
  // Posts armed actions whose due time is <= now, in due order then file order.
  void DispatchDue(double now);
  // While no tick can come (no run, or a run held by a window that waits for the user): takes the next
  // action that is not yet due, in tick then file order, as if its tick had come: posts it, or arms an
  // N+S action at clock.Now() + S. False when none is left.
  bool ReleaseNext();
  // Nothing left to post.
  bool Done() const;

 private:
  struct Armed {
    double due;
    std::size_t index;  // into actions_, which is file order
    // Priority-queue order: the earliest due time first, then file order.
    bool operator<(const Armed& other) const {
      return due != other.due ? due > other.due : index > other.index;
    }
  };

 public:
  // Where playback stands: the actions posted and the timed ones armed. Taken beside a checkpoint of the
  // simulator, it lets the same script go on from there after the checkpoint is restored.
  struct Position {
    std::size_t nextByTick = 0;
    std::priority_queue<Armed> armed;
  };
  Position Where() const { return {nextByTick_, armed_}; }
  void Seek(const Position& position) {
    nextByTick_ = position.nextByTick;
    armed_ = position.armed;
  }

 private:
  Sim& sim_;
  std::vector<ScriptAction> actions_;
  std::vector<std::size_t> byTick_;  // indices into actions_ by tick, file order within a tick
  std::size_t nextByTick_ = 0;
  std::priority_queue<Armed> armed_;
};

}  // namespace oxa
