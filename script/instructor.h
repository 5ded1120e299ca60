// The instructor station's logic, without a window: malfunctions inserted and cleared through the one
// input path, backtrack to any second of the last eight hours, the session written down as it happens
// (every input, the instructor's malfunctions, speed and freeze) with the header that starts it again,
// and an event log of actions, malfunctions and alarm lines with their plant times. The desktop
// program's instructor window is a view of it.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/backtrack.h"
#include "core/sim.h"
#include "script/script_player.h"

namespace oxa {

inline constexpr double kBacktrackIntervalSeconds = 10;
inline constexpr double kBacktrackSpanSeconds = 8 * 3600;

class InstructorStation {
 public:
  struct Event {
    double time;  // plant time, s
    enum class Kind { Action, Malfunction, Alarm } kind;
    std::string text;
  };

  // `header` says how the session started (the program's start or an initial condition, the clock and
  // the date); the station watches `sim` from now on.
  InstructorStation(Sim& sim, SessionHeader header);
  ~InstructorStation();
  InstructorStation(const InstructorStation&) = delete;
  InstructorStation& operator=(const InstructorStation&) = delete;

  // Why the instructor can do nothing now (an examination objective is the same for every student);
  // empty when the station may act.
  std::string WhyLocked() const;

  // Checks the words and gives them to the simulator as the instructor's input; the text of what was
  // wrong, empty when given.
  std::string Insert(std::string_view words);
  std::string Clear(std::string_view id);

  Backtrack& backtrack() { return backtrack_; }
  // Rewinds to plant time `time`; the session and the event log lose what followed.
  std::string RewindTo(VirtualClock& clock, double time);

  // The desktop program's speed and freeze, written into the session where they happened.
  void NoteSpeed(double factor);
  void NoteFreeze(bool frozen);

  // The session as a file's text: the header, then every line so far.
  std::string SessionText() const;
  // Writes it to `path` (a new file, then renamed over the old one); the error text, empty when done.
  std::string SaveSession(const std::string& path) const;

  const std::deque<Event>& Events() const { return events_; }

 private:
  void OnInput(const Input& input);
  void OnTick();

  Sim& sim_;
  SessionHeader header_;
  Backtrack backtrack_;
  ScriptRecorder recorder_;
  std::deque<Event> events_;
  std::string lastAlarmTop_;  // the newest alarm line seen
  bool rewinding_ = false;
  Observers<>::Token tickToken_;
  Observers<const Input&>::Token inputToken_;
};

}  // namespace oxa
