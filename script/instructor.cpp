/*
 * Sits on the simulator's tick and input observers from construction to destruction. Each
 * dispatched input becomes a log entry, and each completed tick adds malfunctions activated at
 * that plant time and alarm lines above the last top line seen. Insert and Clear check the lock
 * and their arguments, then send an input through Dispatch, so the instructor's actions reach the
 * log and recorder like any other input. RewindTo hides the rewind from the recorder and log, then
 * cuts both back to the chosen time.
 */
#include "script/instructor.h"

#include <charconv>

#include "core/malfunctions.h"
#include "core/record_file.h"

namespace oxa {

namespace {

// Events older than the backtrack's span are dropped with it; a bound on the log besides.
constexpr std::size_t kMaxEvents = 20000;

// Prints the factor in the shortest form `std::to_chars` gives; if it reports an error, "?" stands
// in.
std::string FactorText(double factor) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, factor);
  return error == std::errc() ? std::string(text, end) : std::string("?");
}

}  // namespace

// Members start in declaration order, so both observers are added only after the backtrack,
// recorder and log exist for the callbacks to use.
InstructorStation::InstructorStation(Sim& sim, SessionHeader header)
    : sim_(sim),
      header_(std::move(header)),
      backtrack_(sim, kBacktrackIntervalSeconds, kBacktrackSpanSeconds),
      recorder_(sim),
      tickToken_(sim.tickCompleted.Add([this] { OnTick(); })),
      inputToken_(sim.inputDispatched.Add([this](const Input& input) { OnInput(input); })) {}

// The callbacks capture `this`, so they must leave the lists before the station goes.
InstructorStation::~InstructorStation() {
  sim_.tickCompleted.Remove(tickToken_);
  sim_.inputDispatched.Remove(inputToken_);
}

std::string InstructorStation::WhyLocked() const {
  // From the first objective to leaving the examination.
  if (sim_.state.ObjectiveNumber != 0)
    return "The simulator examination is running: it is the same for every student.";
  return {};
}

std::string InstructorStation::Insert(std::string_view words) {
  if (std::string locked = WhyLocked(); !locked.empty()) return locked;
  // A malfunction is refused when no run is active.
  if (sim_.activeRuns == 0) return "No run is going: start an initial condition first.";
  InsertedMalfunction malfunction;
  if (std::string error = ParseMalfunction(words, malfunction); !error.empty()) return error;
  Input input;
  input.kind = InputKind::Malfunction;
  input.text = MalfunctionWords(malfunction);
  Dispatch(sim_, std::move(input));
  return {};
}

std::string InstructorStation::Clear(std::string_view id) {
  if (std::string locked = WhyLocked(); !locked.empty()) return locked;
  const MalfunctionDefinition* definition = FindMalfunction(id);
  if (definition == nullptr) return "no malfunction " + std::string(id);
  bool clearable = false;
  // With duplicates of one id, a single armed entry, or a single active one of a clearable
  // definition, is enough.
  for (const InsertedMalfunction& m : sim_.malfunctions.entries) {
    if (m.id != id) continue;
    if (m.phase == MalfunctionPhase::Armed || (m.phase == MalfunctionPhase::Active && definition->clearable))
      clearable = true;
  }
  if (!clearable) return std::string(id) + " cannot be cleared";
  Input input;
  input.kind = InputKind::Clear;
  input.control = std::string(id);
  Dispatch(sim_, std::move(input));
  return {};
}

std::string InstructorStation::RewindTo(VirtualClock& clock, double time) {
  // While set, OnInput and OnTick ignore anything the restore fires, and the paused recorder
  // writes nothing of it.
  rewinding_ = true;
  recorder_.SetPaused(true);
  const std::string error = backtrack_.RewindTo(clock, time);
  recorder_.SetPaused(false);
  rewinding_ = false;
  // On failure, the session and log keep everything.
  if (!error.empty()) return error;
  recorder_.KeepUntil(time);
  while (!events_.empty() && events_.back().time > time) events_.pop_back();
  // The alarm list as it stood then.
  const Control* list = sim_.view.Find("frmPanel.lstAlarmDisplay");
  // Resets the alarm mark so the next tick does not log the restored list as new lines.
  lastAlarmTop_ = list != nullptr && !list->items.empty() ? list->items.front() : std::string();
  events_.push_back({time, Event::Kind::Action, "went back to this moment"});
  return {};
}

void InstructorStation::NoteSpeed(double factor) {
  recorder_.AddComment("speed " + FactorText(factor));
}

void InstructorStation::NoteFreeze(bool frozen) {
  recorder_.AddComment(frozen ? "freeze" : "run");
}

std::string InstructorStation::SessionText() const {
  SessionHeader header = header_;
  header.ticks = static_cast<long>(sim_.ticksCompleted);
  return SessionHeaderText(header) + recorder_.Text();
}

std::string InstructorStation::SaveSession(const std::string& path) const {
  const std::string text = SessionText();
  const Status saved = RecordFile(std::vector<std::uint8_t>(text.begin(), text.end())).Save(path);
  return saved.ok ? std::string() : saved.message;
}

void InstructorStation::OnInput(const Input& input) {
  if (rewinding_) return;
  const double now = sim_.scheduler.Now();
  if (input.kind == InputKind::Malfunction || input.kind == InputKind::Clear) {
    events_.push_back(
        {now, Event::Kind::Malfunction,
         input.kind == InputKind::Malfunction ? "insert " + input.text : "clear " + input.control});
  } else {
    // The script line without its time: what was done, to what.
    std::string line = ScriptLineOf(0, 0, input);
    // Keeps what follows the first space; with no space, npos + 1 wraps to 0 and the whole line is
    // kept.
    events_.push_back({now, Event::Kind::Action, line.substr(line.find(' ') + 1)});
  }
  // One event per call, so one pop keeps the bound.
  if (events_.size() > kMaxEvents) events_.pop_front();
}

void InstructorStation::OnTick() {
  if (rewinding_) return;
  const double now = sim_.scheduler.Now();
  // Malfunctions that fired in this tick.
  for (const InsertedMalfunction& m : sim_.malfunctions.entries) {
    // Exact equality picks only activations stamped with this tick's time.
    if (m.phase == MalfunctionPhase::Active && m.activatedAt == now) {
      const MalfunctionDefinition* d = FindMalfunction(m.id);
      events_.push_back({now, Event::Kind::Malfunction,
                         m.id + " active: " + (d != nullptr ? std::string(d->name) : std::string())});
    }
  }
  // New alarm lines: the list holds the newest first.
  const Control* list = sim_.view.Find("frmPanel.lstAlarmDisplay");
  if (list != nullptr) {
    // Everything above the line that was on top last time; all of it when that line is gone (a new
    // run cleared the list).
    std::size_t fresh = 0;
    while (fresh < list->items.size() && list->items[fresh] != lastAlarmTop_) ++fresh;
    // Counts down, so C is logged before D.
    for (std::size_t i = fresh; i-- > 0;) events_.push_back({now, Event::Kind::Alarm, list->items[i]});
    lastAlarmTop_ = list->items.empty() ? std::string() : list->items.front();
  }
  while (events_.size() > kMaxEvents) events_.pop_front();
}

}  // namespace oxa
