/*
 * Runs the simulator without a window, on a virtual clock that jumps from one deadline to the
 * next. HeadlessRunner builds the clock, the recording host, the Sim and a script player from
 * RunOptions. Run either starts the whole program (RunProgram) or starts one initial condition
 * directly. Both loops run ready activities, call Observe, pick the earlier of the scheduler's
 * deadline and the script's next due moment, advance the clock there and dispatch due script
 * actions. Each completed tick writes a CSV trace row through the columns PrepareTrace resolved
 * before the loop, and passes its count to the player; StateJson dumps the plant record, view and
 * host log.
 */
#include "cli/headless.h"

#include <array>
#include <charconv>
#include <sstream>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "core/initial_conditions.h"
#include "core/menus.h"
#include "core/snapshot.h"

namespace oxa {

namespace {

// Tells std::array fields apart from scalars, so that the code below can treat them as 1-based
// lists of elements.
template <class T>
struct IsFixedArray : std::false_type {};
template <class T, std::size_t N>
struct IsFixedArray<std::array<T, N>> : std::true_type {};

template <class T>
nlohmann::json ToJson(const T& value) {
  // Int16 goes through int so that the JSON holds a plain number.
  if constexpr (std::is_same_v<T, Int16>) {
    return static_cast<int>(value);
  } else if constexpr (std::is_same_v<T, Number>) {
    return value.Value();
  } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (std::is_same_v<T, TextList>) {
    return value;
  } else {
    // 1-based arrays: element i of the JSON array is index i + 1.
    nlohmann::json array = nlohmann::json::array();
    // Starts at 1: element 0 is left out, so an array of size 4 gives three JSON values and one of
    // size 1 gives [].
    for (std::size_t i = 1; i < value.size(); ++i) array.push_back(ToJson(value[i]));
    return array;
  }
}

// A text as a CSV field: always quoted, a quote doubled, valid UTF-8.
std::string CsvText(const std::string& text) {
  std::string out = "\"";
  for (char c : ValidUtf8(text)) {
    // A quote is written twice, so the text He said "hi" becomes the field "He said ""hi""".
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

// One trace cell: a number as it is (17 digits), a text quoted; `element` picks an array's element.
template <class T>
void AppendCell(std::string& out, const T& value, std::size_t element) {
  // The recursive call gets element 0 and ignores it; an array column always holds an element from
  // 1 up, because PrepareTrace expands a bare array name into every element.
  if constexpr (IsFixedArray<T>::value) {
    AppendCell(out, value[element], 0);
  } else if constexpr (std::is_same_v<T, std::string>) {
    out += CsvText(value);
  } else if constexpr (std::is_same_v<T, Int16>) {
    out += std::to_string(static_cast<int>(value));
  } else if constexpr (std::is_same_v<T, Number> || std::is_same_v<T, double>) {
    char text[32];
    // 17 significant digits read back to the same double; 32 characters hold the longest such text
    // with its sign and exponent.
    const auto end =
        std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::general, 17);
    out.append(text, end.ptr);
  }
}

// "Name(i)" -> Name and i; a plain name gives element 0.
bool SplitElement(const std::string& field, std::string& name, std::size_t& element) {
  const auto open = field.find('(');
  if (open == std::string::npos) {
    name = field;
    element = 0;
    return true;
  }
  // Needs a closing parenthesis and at least one character inside it: "X(12" and "X()" both fail.
  if (field.back() != ')' || open + 2 >= field.size()) return false;
  const std::string digits = field.substr(open + 1, field.size() - open - 2);
  // At most four digits, so stoul cannot go out of range and an index never exceeds 9999.
  if (digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  name = field.substr(0, open);
  element = std::stoul(digits);
  // "X(0)" is rejected: arrays start at 1, and element 0 already means the plain name.
  return element > 0;
}

}  // namespace

// Seconds since midnight from "h:m:s": "13:05:09" gives 46800 + 300 + 9 = 47109, and single digits
// such as "7:5:0" are accepted.
std::optional<double> ParseClock(const std::string& text) {
  int h = 0, m = 0, s = 0;
  char c1 = 0, c2 = 0;
  std::istringstream in(text);
  if (!(in >> h >> c1 >> m >> c2 >> s) || c1 != ':' || c2 != ':') return std::nullopt;
  std::string rest;
  // Any further word after the seconds rejects the text; trailing spaces alone do not.
  if (in >> rest) return std::nullopt;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
  return h * 3600.0 + m * 60.0 + s;
}

// With ticks 100, an action at tick 101 is warned as never running, and one at tick 100 with a
// delay of 1.0 (100 + 1.0 >= 101) as running only if the run is stretched; a delay of 0.5 gets no
// warning.
std::vector<std::string> ScriptBoundWarnings(const std::vector<ScriptAction>& script, long ticks) {
  std::vector<std::string> warnings;
  for (const ScriptAction& action : script) {
    const std::string where = "script line " + std::to_string(action.line) + ": ";
    if (action.tick > ticks) {
      warnings.push_back(where + "tick " + std::to_string(action.tick) + " is after the last tick (" +
                         std::to_string(ticks) + "); the action will not run");
    } else if (action.delaySeconds &&
               static_cast<double>(action.tick) + *action.delaySeconds >= static_cast<double>(ticks) + 1.0) {
      warnings.push_back(where + "its moment falls after the last tick (" + std::to_string(ticks) +
                         "); the action runs only if waits inside ticks stretch the run that long");
    }
  }
  return warnings;
}

// The other initializers read options_, so it must be set first; from here on the player owns the
// script.
HeadlessRunner::HeadlessRunner(RunOptions options)
    : options_(std::move(options)),
      clock_(options_.clockSeconds),
      sim_(clock_, host_),
      player_(sim_, std::move(options_.script)) {
  sim_.dataDir = options_.dataDir;
  sim_.userDir = options_.userDir;
  // The lambda holds its own copy of the date, and the date is replaced only when one was given.
  if (!options_.today.empty()) sim_.today = [date = options_.today] { return date; };
}

Status HeadlessRunner::PrepareTrace() {
  if (options_.trace == nullptr) return Status::Ok();
  std::string header = "tick";
  for (const std::string& field : options_.traceFields) {
    std::string name;
    std::size_t element = 0;
    bool found = false;
    std::string problem;
    std::size_t ordinal = 0;
    // A malformed name leaves found false and is reported as an unknown field.
    if (SplitElement(field, name, element)) {
      sim_.state.ForEachField([&](const char* fieldName, const auto& value) {
        using T = std::decay_t<decltype(value)>;
        // Only the first field with the name is taken; ordinal stops counting once it is found, so
        // it ends as that field's position in ForEachField order.
        if (!found && name == fieldName) {
          found = true;
          if constexpr (std::is_same_v<T, TextList>) {
            problem = "trace field '" + field + "' is a list of varying length and cannot be a column";
          } else if constexpr (IsFixedArray<T>::value) {
            // Arrays are indexed from 1; element 0 is unused.
            if (element >= value.size()) {
              problem = "trace field '" + field + "' is past the end of " + name + " (1.." +
                        std::to_string(value.size() - 1) + ")";
            } else if (element > 0) {
              traceColumns_.push_back({ordinal, element});
              header += "," + field;
            } else {
              // A bare array name becomes one column per element: an array of size 5 gives Name(1)
              // to Name(4).
              for (std::size_t i = 1; i < value.size(); ++i) {
                traceColumns_.push_back({ordinal, i});
                header += "," + name + "(" + std::to_string(i) + ")";
              }
            }
          } else if (element > 0) {
            problem = "trace field '" + field + "': " + name + " is not an array";
          } else {
            traceColumns_.push_back({ordinal, 0});
            header += "," + field;
          }
        }
        if (!found) ++ordinal;
      });
    }
    if (!found) return Status::Error("unknown trace field '" + field + "'");
    if (!problem.empty()) return Status::Error(problem);
  }
  std::size_t fields = 0;
  sim_.state.ForEachField([&](const char*, const auto&) { ++fields; });
  // Groups column indices by field ordinal, so WriteTraceRow makes a single pass over the record
  // whatever order the fields were asked in; a field asked for twice gets two columns.
  columnsOfField_.assign(fields, {});
  for (std::size_t c = 0; c < traceColumns_.size(); ++c) columnsOfField_[traceColumns_[c].field].push_back(c);
  *options_.trace << header << '\n';
  // A header that cannot be written fails at once, before any tick runs.
  if (!*options_.trace) return Status::Error("cannot write the trace");
  return Status::Ok();
}

void HeadlessRunner::WriteTraceRow() {
  if (options_.trace == nullptr || traceFailed_) return;
  std::vector<std::string> cells(traceColumns_.size());
  std::size_t ordinal = 0;
  sim_.state.ForEachField([&](const char*, const auto& value) {
    // Each cell is filled in its column's position, not in the order the record's fields are
    // visited.
    for (std::size_t c : columnsOfField_[ordinal]) AppendCell(cells[c], value, traceColumns_[c].element);
    ++ordinal;
  });
  // Each row starts with the count of completed ticks.
  std::string row = std::to_string(sim_.ticksCompleted);
  for (const std::string& cell : cells) row += "," + cell;
  row += '\n';
  *options_.trace << row;
  // A full disk or another write error: the trace is lost from here on, so the run stops with an error.
  if (!*options_.trace) traceFailed_ = true;
}

Status HeadlessRunner::RunProgram() {
  bool tickLimit = false;
  sim_.stopRequested = [this, &tickLimit] {
    // Latched: once the limit is reached it stays true, and the loop reads it after the current
    // step.
    tickLimit = tickLimit || sim_.ticksCompleted >= options_.ticks;
    return traceFailed_ || tickLimit || host_.programEnded;
  };
  sim_.tickCompleted.Add([this] {
    WriteTraceRow();
    Observe();
    player_.OnTick(static_cast<long>(sim_.ticksCompleted));
  });
  host_.holdMessageBoxes = true;
  try {
    StartProgram(sim_, options_.screenWidth, options_.screenHeight);
    // Tick 0 is given to the player before anything runs, as every completed tick later gives its
    // count.
    player_.OnTick(0);
    // The time of the last completed tick, or of the last step taken while no run could tick: time that
    // passes inside a run without a tick (the turbine loops) counts toward the limit.
    double lastTickAt = clock_.Now();
    long long lastTicks = sim_.ticksCompleted;
    for (;;) {
      sim_.scheduler.RunReady();
      Observe();
      if (host_.programEnded) {
        sim_.endReason = "program ended";
        break;
      }
      // Checked after Observe, so the last state is still observed before the loop stops.
      if (tickLimit || traceFailed_) break;
      if (sim_.ticksCompleted != lastTicks) {
        lastTicks = sim_.ticksCompleted;
        lastTickAt = clock_.Now();
      }
      std::optional<double> next = sim_.scheduler.NextDeadline();
      // A script action replaces the scheduler's deadline only when it is strictly earlier; on a
      // tie the scheduler's deadline is kept.
      if (const auto due = player_.NextDue(); due && (!next || *due < *next)) next = due;
      if (!next) {
        // No tick can come: the next action of the script runs now.
        if (player_.ReleaseNext()) {
          // A released action counts as progress, so the idle limit is measured from it.
          lastTickAt = clock_.Now();
          continue;
        }
        sim_.endReason = "the script has ended";
        break;
      }
      // With the last tick at 10 s, a next moment at 200 s and a limit of 120 s, the run stops
      // with an error instead of waiting 190 s.
      if (*next - lastTickAt > options_.idleLimitSeconds) {
        return Status::Error(NoTickMessage(options_.idleLimitSeconds));
      }
      clock_.AdvanceTo(*next);
      // Script actions due at the new time are dispatched before the next RunReady sees them.
      player_.DispatchDue(clock_.Now());
    }
    // The tick limit may stop a run inside a turbine loop, before the driver's own check names it.
    if (tickLimit && sim_.endReason.empty()) sim_.endReason = "tick limit";
  } catch (const std::exception& e) {
    return Status::Error(std::string("the program failed: ") + e.what());
  }
  // A failed final flush also fails the run, with the same message as a failed row.
  if (options_.trace != nullptr && !traceFailed_ && !options_.trace->flush()) traceFailed_ = true;
  if (traceFailed_) {
    return Status::Error("cannot write the trace (after tick " + std::to_string(sim_.ticksCompleted) + ")");
  }
  return Status::Ok();
}

// Without start, the plant record is set from the options before the initial condition is spawned,
// so StartInitialCondition sees the IC, slot, lesson and objective asked for.
Status HeadlessRunner::Run() {
  Status header = PrepareTrace();
  if (!header.ok) return header;
  if (options_.start) return RunProgram();
  PlantState& s = sim_.state;
  s.ICNumber = options_.ic;
  if (options_.slot) s.CustomICSlot = *options_.slot;
  if (options_.lesson) {
    s.LessonNumber = *options_.lesson;
    s.TutorialActive = 1;
  }
  if (options_.step) s.TutorialStep = *options_.step;
  if (options_.objective) {
    s.ObjectiveNumber = *options_.objective;
    // An objective run starts with a carried score of 100.
    s.CarriedScore = 100;
  }

  sim_.stopRequested = [this] { return traceFailed_ || sim_.ticksCompleted >= options_.ticks; };
  sim_.tickCompleted.Add([this] {
    WriteTraceRow();
    Observe();
    player_.OnTick(static_cast<long>(sim_.ticksCompleted));
  });
  ShowWindow(sim_, "frmPanel");
  HideWindow(sim_, "frmBlank");
  try {
    sim_.scheduler.Spawn(StartInitialCondition(sim_));
    player_.OnTick(0);
    double lastTickAt = clock_.Now();
    long lastTicks = 0;
    for (;;) {
      sim_.scheduler.RunReady();
      Observe();
      // A run with no activity left has ended; this is the normal way out of the loop.
      if (!sim_.scheduler.HasActivities()) break;
      if (sim_.ticksCompleted != lastTicks) {
        lastTicks = static_cast<long>(sim_.ticksCompleted);
        lastTickAt = clock_.Now();
      }
      // The next moment anything can happen: the top activity's deadline or a timed script action.
      std::optional<double> next = sim_.scheduler.NextDeadline();
      if (const auto due = player_.NextDue(); due && (!next || *due < *next)) next = due;
      // With no deadline and no timed action, nothing could ever move the clock, so the run fails
      // rather than hanging.
      if (!next) return Status::Error("the run waits for a window that no script action closes");
      if (*next - lastTickAt > options_.idleLimitSeconds) {
        return Status::Error(NoTickMessage(options_.idleLimitSeconds));
      }
      clock_.AdvanceTo(*next);
      player_.DispatchDue(clock_.Now());
    }
  } catch (const std::exception& e) {
    return Status::Error(std::string("the run failed: ") + e.what());
  }
  if (options_.trace != nullptr && !traceFailed_ && !options_.trace->flush()) traceFailed_ = true;
  if (traceFailed_) {
    return Status::Error("cannot write the trace (after tick " + std::to_string(sim_.ticksCompleted) + ")");
  }
  // A custom IC whose slot cannot be read starts no run: the run asked for did not happen.
  if (sim_.endReason.starts_with(kCustomICNotLoaded)) return Status::Error(sim_.endReason);
  if (sim_.endReason.empty()) sim_.endReason = "run ended";
  return Status::Ok();
}

Status HeadlessRunner::SaveSlot(int slot, const std::string& description) {
  // Works on a copy: the alarm lines shown on the panel are added to the copy, and the live plant
  // record is not changed.
  PlantState s = sim_.state;
  const Control& alarms = sim_.view["frmPanel.lstAlarmDisplay"];
  s.AlarmLineCount = static_cast<int>(alarms.items.size());
  s.SavedAlarmLines = std::vector<std::string>(alarms.items);
  return SaveSnapshotToSlot(s, sim_.UserDir(), slot, description);
}

std::string HeadlessRunner::StateJson() const {
  nlohmann::json root;
  nlohmann::json state = nlohmann::json::object();
  sim_.state.ForEachField([&](const char* name, const auto& value) { state[name] = ToJson(value); });
  root["state"] = std::move(state);
  const Control* alarms = sim_.view.Find("frmPanel.lstAlarmDisplay");
  // With no alarm list in the view, the alarms are an empty array.
  root["alarms"] = alarms != nullptr ? std::vector<std::string>(alarms->items) : std::vector<std::string>{};
  nlohmann::json view = nlohmann::json::object();
  sim_.view.ForEach([&view](std::string_view name, const Control& c) {
    nlohmann::json entry{{"caption", c.caption}, {"foreColor", c.foreColor}, {"backColor", c.backColor},
                         {"visible", c.visible}, {"enabled", c.enabled},     {"left", c.left},
                         {"top", c.top},         {"width", c.width},         {"height", c.height}};
    if (!c.items.empty()) entry["items"] = std::vector<std::string>(c.items);
    // A list index below 0 is left out of the entry.
    if (c.listIndex >= 0) entry["listIndex"] = c.listIndex;
    view[std::string(name)] = std::move(entry);
  });
  root["view"] = std::move(view);
  root["beeps"] = sim_.beepCount;
  root["ticks"] = sim_.ticksCompleted;
  root["endReason"] = sim_.endReason;
  root["effects"] = host_.log;
  nlohmann::json messages = nlohmann::json::array();
  for (const RecordingHost::OpenMessage& message : host_.openMessages) messages.push_back(message.text);
  root["openMessages"] = std::move(messages);
  // Texts in memory are UTF-8, but a path (ICFilePath, a message naming a file) holds the bytes the
  // file system gave: whatever is not UTF-8 is written as U+FFFD rather than failing the dump.
  return root.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace oxa
