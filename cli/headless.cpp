#include "cli/headless.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "core/actions.h"
#include "core/initial_conditions.h"
#include "core/snapshot.h"

namespace oxa {

namespace {

const char* const kVerbs[] = {"click", "press", "release", "right", "select", "type", "post"};

bool KnownVerb(const std::string& verb) {
  for (const char* v : kVerbs) {
    if (verb == v) return true;
  }
  return false;
}

std::string Qualify(const std::string& target) {
  return target.find('.') == std::string::npos ? "frmPanel." + target : target;
}

bool KnownControl(const std::string& name) {
  static const ViewState kDesign;
  return Actions().Find(name) != nullptr || kDesign.IsDeclared(name);
}

// Rod number of an identifier such as "02-19", 0 if none.
int RodOfIdentifier(const std::string& id) {
  if (id.size() != 5 || id[2] != '-') return 0;
  for (int i : {0, 1, 3, 4}) {
    if (id[static_cast<std::size_t>(i)] < '0' || id[static_cast<std::size_t>(i)] > '9') return 0;
  }
  const int column = std::stoi(id.substr(0, 2));
  const int row = std::stoi(id.substr(3, 2));
  // Rows run 59..03 in steps of 4 from rod 1; see the core map.
  static const int kFirstRod[15] = {1, 8, 17, 28, 41, 56, 71, 86, 101, 116, 131, 146, 159, 170, 179};
  static const int kRods[15] = {7, 9, 11, 13, 15, 15, 15, 15, 15, 15, 15, 13, 11, 9, 7};
  if ((59 - row) % 4 != 0 || row < 3 || row > 59) return 0;
  const int r = (59 - row) / 4;
  const int firstColumn = 30 - 2 * (kRods[r] - 1);
  if ((column - firstColumn) % 4 != 0 || column < firstColumn) return 0;
  const int k = (column - firstColumn) / 4;
  if (k >= kRods[r]) return 0;
  return kFirstRod[r] + k;
}

template <class T>
nlohmann::json ToJson(const T& value) {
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
    for (std::size_t i = 1; i < value.size(); ++i) array.push_back(ToJson(value[i]));
    return array;
  }
}

template <class T>
std::string ScalarText(const T& value) {
  std::ostringstream out;
  out.precision(17);
  if constexpr (std::is_same_v<T, Int16>) {
    out << static_cast<int>(value);
  } else if constexpr (std::is_same_v<T, Number>) {
    out << value.Value();
  } else if constexpr (std::is_same_v<T, double>) {
    out << value;
  } else if constexpr (std::is_same_v<T, std::string>) {
    out << '"' << value << '"';
  } else {
    out << "";
  }
  return out.str();
}

}  // namespace

Status ParseScript(std::istream& in, std::vector<ScriptAction>& out) {
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a script saved with CRLF line ends
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string when;
    if (!(words >> when)) continue;
    const std::string where = "script line " + std::to_string(number) + ": ";
    ScriptAction action;
    action.line = number;
    try {
      std::size_t used = 0;
      action.tick = std::stol(when, &used);
      if (used < when.size()) {
        if (when[used] != '+') throw std::invalid_argument(when);
        const std::string rest = when.substr(used + 1);
        std::size_t usedDelay = 0;
        const double delay = std::stod(rest, &usedDelay);
        if (usedDelay != rest.size() || !std::isfinite(delay) || delay < 0) throw std::invalid_argument(when);
        action.delaySeconds = delay;
      }
      if (action.tick < 0) throw std::invalid_argument(when);
    } catch (const std::exception&) {
      return Status::Error(where + "'" + when + "' is not a tick (N or N+seconds)");
    }
    if (!(words >> action.verb) || !KnownVerb(action.verb)) {
      return Status::Error(where + "unknown verb '" + action.verb + "'");
    }
    std::string target;
    if (!(words >> target)) return Status::Error(where + "'" + action.verb + "' needs a target");
    std::getline(words >> std::ws, action.text);
    if (action.verb == "post") {
      action.target = target;
    } else if (action.verb == "select") {
      if (RodOfIdentifier(target) == 0)
        return Status::Error(where + "'" + target + "' is not a rod identifier");
      action.target = target;
    } else {
      action.target = Qualify(target);
      if (!KnownControl(action.target)) return Status::Error(where + "unknown control '" + target + "'");
    }
    out.push_back(std::move(action));
  }
  return Status::Ok();
}

Status ParseScriptFile(const std::filesystem::path& path, std::vector<ScriptAction>& out) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Status::Error("cannot read script " + path.string() + ": " + ec.message());
  if (size > (4u << 20)) return Status::Error("script " + path.string() + " is too large");
  std::ifstream in(path);
  if (!in) return Status::Error("cannot open script " + path.string());
  return ParseScript(in, out);
}

std::optional<double> ParseClock(const std::string& text) {
  int h = 0, m = 0, s = 0;
  char c1 = 0, c2 = 0;
  std::istringstream in(text);
  if (!(in >> h >> c1 >> m >> c2 >> s) || c1 != ':' || c2 != ':') return std::nullopt;
  std::string rest;
  if (in >> rest) return std::nullopt;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
  return h * 3600.0 + m * 60.0 + s;
}

HeadlessRunner::HeadlessRunner(RunOptions options)
    : options_(std::move(options)), clock_(options_.clockSeconds), sim_(clock_, host_) {
  sim_.dataDir = options_.dataDir;
}

void HeadlessRunner::Dispatch(const ScriptAction& action) {
  sim_.scheduler.Post([this, action] {
    if (action.verb == "post") {
      PostCommand(sim_, action.target);  // like a button: a posted "End" stays
      return;
    }
    std::string control = action.target;
    if (action.verb == "select") {
      // As the trainee does it: ROD SELECT on the panel opens the window, then the rod's button.
      if (!sim_.view["frmRodSelect"].visible) {
        const ControlActions* open = Actions().Find("frmPanel.cmdSelect");
        if (open != nullptr && open->click && AcceptsInput(sim_, "frmPanel.cmdSelect")) open->click(sim_);
      }
      control = Indexed("frmRodSelect.Command1", RodOfIdentifier(action.target) - 1);
    }
    const ControlActions* handlers = Actions().Find(control);
    // A control without handlers, or a hidden or disabled one, ignores the mouse.
    if (handlers == nullptr || !AcceptsInput(sim_, control)) return;
    if (action.verb == "click" || action.verb == "select") {
      if (handlers->click) handlers->click(sim_);
    } else if (action.verb == "press") {
      if (handlers->mouseDown) handlers->mouseDown(sim_, MouseButton::Left);
    } else if (action.verb == "right") {
      if (handlers->mouseDown) handlers->mouseDown(sim_, MouseButton::Right);
    } else if (action.verb == "release") {
      if (handlers->mouseUp) handlers->mouseUp(sim_);
      if (handlers->click) handlers->click(sim_);
    } else if (action.verb == "type") {
      if (handlers->change) handlers->change(sim_, action.text);
    }
  });
}

void HeadlessRunner::QueueActionsOfTick(long tick) {
  for (const ScriptAction& action : options_.script) {
    if (action.tick != tick) continue;
    if (action.delaySeconds) {
      timed_.emplace_back(clock_.Now() + *action.delaySeconds, action);
    } else {
      Dispatch(action);
    }
  }
}

Status HeadlessRunner::WriteTraceHeader() {
  if (options_.trace == nullptr) return Status::Ok();
  *options_.trace << "tick";
  for (const std::string& field : options_.traceFields) {
    bool found = false;
    sim_.state.ForEachField([&](const char* name, const auto&) { found = found || field == name; });
    if (!found) return Status::Error("unknown trace field '" + field + "'");
    *options_.trace << ',' << field;
  }
  *options_.trace << '\n';
  return Status::Ok();
}

void HeadlessRunner::WriteTraceRow() {
  if (options_.trace == nullptr) return;
  *options_.trace << sim_.ticksCompleted;
  for (const std::string& field : options_.traceFields) {
    sim_.state.ForEachField([&](const char* name, const auto& value) {
      if (field == name) *options_.trace << ',' << ScalarText(value);
    });
  }
  *options_.trace << '\n';
}

Status HeadlessRunner::Run() {
  Status header = WriteTraceHeader();
  if (!header.ok) return header;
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
    s.CarriedScore = 100;
  }

  sim_.stopRequested = [this] { return sim_.ticksCompleted >= options_.ticks; };
  sim_.onTickCompleted = [this] {
    WriteTraceRow();
    QueueActionsOfTick(static_cast<long>(sim_.ticksCompleted));
  };
  ShowWindow(sim_, "frmPanel");
  HideWindow(sim_, "frmBlank");
  try {
    sim_.scheduler.Spawn(StartInitialCondition(sim_));
    QueueActionsOfTick(0);
    double lastTickAt = clock_.Now();
    long lastTicks = 0;
    for (;;) {
      sim_.scheduler.RunReady();
      if (!sim_.scheduler.HasActivities()) break;
      if (sim_.ticksCompleted != lastTicks) {
        lastTicks = static_cast<long>(sim_.ticksCompleted);
        lastTickAt = clock_.Now();
      }
      // The next moment anything can happen: the top activity's deadline or a timed script action.
      std::optional<double> next = sim_.scheduler.NextDeadline();
      for (const auto& [due, action] : timed_) {
        if (!next || due < *next) next = due;
      }
      if (!next) return Status::Error("the run waits for a window that no script action closes");
      if (*next - lastTickAt > options_.idleLimitSeconds) {
        return Status::Error("no tick completed in " + std::to_string(options_.idleLimitSeconds) +
                             " simulated seconds");
      }
      clock_.AdvanceTo(*next);
      for (auto it = timed_.begin(); it != timed_.end();) {
        if (it->first <= clock_.Now()) {
          Dispatch(it->second);
          it = timed_.erase(it);
        } else {
          ++it;
        }
      }
    }
  } catch (const std::exception& e) {
    return Status::Error(std::string("the run failed: ") + e.what());
  }
  // A custom IC whose slot cannot be read starts no run: the run asked for did not happen.
  if (sim_.endReason.starts_with(kCustomICNotLoaded)) return Status::Error(sim_.endReason);
  if (sim_.endReason.empty()) sim_.endReason = "run ended";
  return Status::Ok();
}

Status HeadlessRunner::SaveSlot(int slot, const std::string& description) {
  if (slot < 1 || slot > kSlotCount) return Status::Error("slot must be 1 to 10");
  PlantState& s = sim_.state;
  const Control& alarms = sim_.view["frmPanel.lstAlarmDisplay"];
  s.AlarmLineCount = static_cast<int>(alarms.items.size());
  s.SavedAlarmLines = alarms.items;
  const Int16 savedFree = s.FreeICSlot;
  s.FreeICSlot = slot;
  Status status = SaveCustomIC(sim_);
  s.FreeICSlot = savedFree;
  if (!status.ok) return status;
  return WriteSlotDescription(sim_.dataDir, slot, description);
}

std::string HeadlessRunner::StateJson() const {
  nlohmann::json root;
  nlohmann::json state = nlohmann::json::object();
  sim_.state.ForEachField([&](const char* name, const auto& value) { state[name] = ToJson(value); });
  root["state"] = std::move(state);
  const Control* alarms = sim_.view.Find("frmPanel.lstAlarmDisplay");
  root["alarms"] = alarms != nullptr ? alarms->items : std::vector<std::string>{};
  nlohmann::json view = nlohmann::json::object();
  sim_.view.ForEach([&view](std::string_view name, const Control& c) {
    nlohmann::json entry{{"caption", c.caption}, {"foreColor", c.foreColor}, {"backColor", c.backColor},
                         {"visible", c.visible}, {"enabled", c.enabled},     {"left", c.left},
                         {"top", c.top},         {"width", c.width},         {"height", c.height}};
    if (!c.items.empty()) entry["items"] = c.items;
    if (c.listIndex >= 0) entry["listIndex"] = c.listIndex;
    view[std::string(name)] = std::move(entry);
  });
  root["view"] = std::move(view);
  root["beeps"] = sim_.beepCount;
  root["ticks"] = sim_.ticksCompleted;
  root["endReason"] = sim_.endReason;
  root["effects"] = host_.log;
  return root.dump(1) + "\n";
}

}  // namespace oxa
