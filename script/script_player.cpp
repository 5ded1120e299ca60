/*
 * Parses script text into ScriptAction lists, turns each action into the Input values given to
 * Dispatch, writes dispatched inputs back as script lines, and plays a parsed script against a
 * simulator's ticks and clock. ParseScriptText checks each line's time, verb, target and trailing
 * words. InputsOf and ScriptLineOf map between actions and inputs, and Escape and Unescape keep
 * typed text the same in both directions. ScriptRecorder hooks the Sim's tick and input observers
 * and stamps each line with the last completed tick and the seconds since it. ScriptPlayer orders
 * actions by tick once, posts untimed ones as ticks arrive and queues N+S ones until DispatchDue
 * reaches them.
 */
#include "script/script_player.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <istream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "core/actions.h"
#include "core/malfunctions.h"
#include "core/window_layout.h"

namespace oxa {

// Default stream formatting prints 36000.0 as "36000", so the message carries no fractional part
// for whole limits.
std::string NoTickMessage(double limitSeconds) {
  std::ostringstream text;
  text << "no tick completed in " << limitSeconds << " simulated seconds";
  return text.str();
}

namespace {

// Each of these thirteen verbs has its own branch in InputsOf and in ParseScriptText's target
// checks.
const char* const kVerbs[] = {"click",  "press", "release", "up",    "right",       "select", "type",
                              "choose", "post",  "answer",  "close", "malfunction", "clear"};

// A target with no '.' names a control of frmPanel: "cmdManualScram" becomes
// "frmPanel.cmdManualScram", while "frmECCS.cmdExit" is kept as written.
std::string Qualify(const std::string& target) {
  return target.find('.') == std::string::npos ? "frmPanel." + target : target;
}

// A name is known when the action table finds it or a default-constructed ViewState declares it;
// the static ViewState is built on the first call and reused afterwards.
bool KnownControl(const std::string& name) {
  static const ViewState kDesign;
  return Actions().Find(name) != nullptr || kDesign.IsDeclared(name);
}

// The UTF-8 byte-order mark, dropped from the front of both script texts and session texts.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The shortest text that reads back as the same double.
std::string ShortestText(double value) {
  // std::to_chars with no format gives the shortest round-trip form, so 0.5 becomes "0.5"; on
  // failure the result falls back to "0".
  char text[40];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string("0");
}

// Splits `text` into lines ended by LF, CR LF or CR.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Where the comment of a line starts: the first '#' that no backslash escapes (the end when none).
std::size_t CommentStart(const std::string& line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == '#') {
      return i;
    }
  }
  return line.size();
}

// A typed text as written after `type`: \\ is a backslash, \# a '#', \n and \r a line break, \s a space
// and \t a tab (so that a text may begin with one); any other backslash stands for itself.
std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case '\\':
        out += '\\';
        break;
      case '#':
        out += '#';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 's':
        out += ' ';
        break;
      case 't':
        out += '\t';
        break;
      default:
        out += '\\';
        out += text[i];
    }
  }
  return out;
}

// The text of a `type` line that reads back as `text`.
std::string Escape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '#') {
      out += "\\#";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == ' ' && i == 0) {
      out += "\\s";  // a leading space would be taken for the space after the target
    } else {
      out += c;
    }
  }
  return out;
}

// Parses <when>: N or N+S. False when it is neither.
bool ParseWhen(const std::string& when, ScriptAction& action, std::string& problem) {
  try {
    std::size_t used = 0;
    action.tick = std::stol(when, &used);
    if (action.tick < 0) return false;
    if (used == when.size()) return true;
    if (when[used] != '+') return false;
    const std::string rest = when.substr(used + 1);
    if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '.')) return false;
    std::size_t usedDelay = 0;
    const double delay = std::stod(rest, &usedDelay);
    if (usedDelay != rest.size() || !std::isfinite(delay) || delay < 0) return false;
    if (delay > kMaxScriptDelaySeconds) {
      problem = "waits more than " + std::to_string(static_cast<long>(kMaxScriptDelaySeconds)) +
                " seconds after its tick";
      return false;
    }
    action.delaySeconds = delay;
    return true;
  } catch (const std::exception&) {
    return false;  // no number, or one out of range
  }
}

}  // namespace

// A linear search over the thirteen verbs.
bool IsScriptVerb(std::string_view verb) {
  for (const char* v : kVerbs) {
    if (verb == v) return true;
  }
  return false;
}

// Actions are appended to `out`, which is not cleared. The first bad line ends parsing with its
// error, and actions from earlier lines stay in `out`. Line numbers start at 1 and count blank and
// comment lines too.
Status ParseScriptText(std::string_view text, std::vector<ScriptAction>& out) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  int number = 0;
  for (std::string_view raw : Lines(text)) {
    ++number;
    std::string line = ValidUtf8(raw);
    line.erase(CommentStart(line));
    std::istringstream words(line);
    std::string when;
    // A blank or comment-only line still advanced `number` above.
    if (!(words >> when)) continue;
    const std::string where = "script line " + std::to_string(number) + ": ";
    ScriptAction action;
    action.line = number;
    std::string problem;
    if (!ParseWhen(when, action, problem)) {
      if (!problem.empty()) return Status::Error(where + "'" + when + "' " + problem);
      return Status::Error(where + "'" + when + "' is not a tick (N or N+seconds)");
    }
    // When no verb word follows, `action.verb` stays empty and the message reads "unknown verb
    // ''".
    if (!(words >> action.verb) || !IsScriptVerb(action.verb)) {
      return Status::Error(where + "unknown verb '" + action.verb + "'");
    }
    std::string target;
    if (!(words >> target)) return Status::Error(where + "'" + action.verb + "' needs a target");
    std::string rest;
    // `rest` keeps the inner spaces of the words after the target, with only the leading
    // whitespace skipped.
    std::getline(words >> std::ws, rest);
    if (action.verb == "type") {
      action.text = Unescape(rest);
    } else if (action.verb == "malfunction") {
      // The malfunction's words are checked now, so that a script with a wrong one does not start.
      InsertedMalfunction malfunction;
      // The identifier and its words are joined again, e.g. "FW03 after 30", and stored whole so
      // that InputsOf passes the same text on.
      action.text = target + (rest.empty() ? "" : " " + rest);
      if (std::string error = ParseMalfunction(action.text, malfunction); !error.empty())
        return Status::Error(where + error);
    } else if (action.verb == "choose") {
      // The line of a list box, counted from 1 as a person reads the list.
      if (rest.empty() || rest.size() > 5 || rest.find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(rest) < 1) {
        return Status::Error(where + "'choose' needs the number of a line, from 1, after its list");
      }
      // At most five digits keeps std::stoi within int range; "2" is stored as text and becomes
      // row 1 in InputsOf.
      action.text = rest;
    } else if (!rest.empty()) {
      return Status::Error(where + "unexpected '" + rest + "' after the target of '" + action.verb + "'");
    }
    // Only post and malfunction targets go unchecked here. The malfunction's words were parsed
    // above, and a post word is passed through raw.
    if (action.verb == "post" || action.verb == "malfunction") {
      action.target = target;
    } else if (action.verb == "clear") {
      if (FindMalfunction(target) == nullptr) return Status::Error(where + "no malfunction " + target);
      action.target = target;
    } else if (action.verb == "answer") {
      if (target != "OK") return Status::Error(where + "a message box has only the button OK");
      action.target = target;
    } else if (action.verb == "close") {
      // LayoutOf is reached only for a name without '.' that KnownControl accepts.
      if (target.find('.') != std::string::npos || !KnownControl(target) ||
          LayoutOf(ControlHandle(target)).kind != ControlKind::Window) {
        return Status::Error(where + "'" + target + "' is not a window");
      }
      action.target = target;
    } else if (action.verb == "select") {
      if (RodOfIdentifier(target) == 0) {
        return Status::Error(where + "'" + target + "' is not a rod identifier");
      }
      action.target = target;
    } else {
      // Every other verb names a control, qualified first, so a recorded "frmPanel.cmdX" and a
      // written "cmdX" end up the same.
      action.target = Qualify(target);
      if (!KnownControl(action.target)) return Status::Error(where + "unknown control '" + target + "'");
    }
    out.push_back(std::move(action));
  }
  return Status::Ok();
}

// The whole stream is read before parsing. Only bad() counts as a read failure, because reaching
// the end sets eof and fail normally. Unlike ParseScriptFile, no size limit applies here.
Status ParseScript(std::istream& in, std::vector<ScriptAction>& out) {
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return Status::Error("cannot read the script");
  return ParseScriptText(text, out);
}

// ReadWholeFile refuses files over kMaxScriptBytes, and its reason is put into the error message.
Status ParseScriptFile(const std::filesystem::path& path, std::vector<ScriptAction>& out) {
  std::vector<std::uint8_t> bytes;
  std::string reason;
  if (!ReadWholeFile(path, kMaxScriptBytes, bytes, reason)) {
    return Status::Error("cannot read script " + path.string() + ": " + reason);
  }
  return ParseScriptText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), out);
}

// Every input carries the action's target as its control; a verb outside the list gives no inputs.
std::vector<Input> InputsOf(const ScriptAction& action) {
  const auto one = [&action](InputKind kind) {
    Input input;
    input.kind = kind;
    input.control = action.target;
    return input;
  };
  const std::string& verb = action.verb;
  if (verb == "click") return {one(InputKind::Click)};
  if (verb == "press") return {one(InputKind::Press)};
  if (verb == "right") {
    Input input = one(InputKind::Press);
    input.button = MouseButton::Right;
    return {input};
  }
  // The mouse coming up over a button is followed by its click, as on screen.
  if (verb == "release") return {one(InputKind::Release), one(InputKind::Click)};
  if (verb == "up") return {one(InputKind::Release)};
  if (verb == "select") return {one(InputKind::Select)};
  if (verb == "type") {
    Input input = one(InputKind::Text);
    input.text = action.text;
    return {input};
  }
  if (verb == "choose") {
    Input input = one(InputKind::Choose);
    // The parser already checked that the text is 1 to 5 digits and at least 1, so "2" safely
    // becomes row 1.
    input.row = std::stoi(action.text) - 1;
    return {input};
  }
  if (verb == "post") return {one(InputKind::Command)};
  if (verb == "answer") {
    Input input = one(InputKind::Answer);
    input.control.clear();
    return {input};  // row -1: the oldest open box
  }
  if (verb == "close") return {one(InputKind::WindowClose)};
  if (verb == "malfunction") {
    Input input = one(InputKind::Malfunction);
    input.text = action.text;
    return {input};
  }
  if (verb == "clear") return {one(InputKind::Clear)};
  return {};
}

// Inputs are dispatched in order, so `release` gives its Release before its Click.
void DispatchScriptAction(Sim& sim, const ScriptAction& action) {
  for (Input& input : InputsOf(action)) Dispatch(sim, std::move(input));
}

// Works as the inverse of the parser for one input: tick 120, 0.5 s later, a Click on
// frmPanel.cmdX gives "120+0.5 click frmPanel.cmdX". A Release is written as "up", because the
// Click that follows it is dispatched and recorded as an input of its own. Writing "release" would
// replay that Click twice.
std::string ScriptLineOf(long tick, double delaySeconds, const Input& input) {
  std::string when = std::to_string(tick);
  if (delaySeconds > 0) {
    // Shortest text that reads back as the same double, so that a replay runs at the same moment.
    char text[40];
    const auto [end, error] = std::to_chars(text, text + sizeof text, delaySeconds);
    when += '+';
    when.append(text, error == std::errc() ? end : text);
  }
  const std::string& control = input.control;
  switch (input.kind) {
    case InputKind::Click:
      return when + " click " + control;
    case InputKind::Press:
      return when + (input.button == MouseButton::Right ? " right " : " press ") + control;
    case InputKind::Release:
      return when + " up " + control;
    case InputKind::Text:
      return when + " type " + control + " " + Escape(input.text);
    case InputKind::Choose:
      return when + " choose " + control + " " + std::to_string(input.row + 1);
    case InputKind::WindowClose:
      return when + " close " + control;
    case InputKind::Answer:
      return when + " answer OK";
    case InputKind::Select:
      return when + " select " + control;
    case InputKind::Command:
      return when + " post " + control;
    case InputKind::Malfunction:
      return when + " malfunction " + input.text;
    case InputKind::Clear:
      return when + " clear " + control;
  }
  return when;
}

// Both observers are registered here and removed in the destructor. Until the first tick after
// construction, inputs are timed from the tick count and clock at construction.
ScriptRecorder::ScriptRecorder(Sim& sim)
    : sim_(sim),
      tickToken_(sim.tickCompleted.Add([this] {
        tick_ = static_cast<long>(sim_.ticksCompleted);
        tickAt_ = sim_.scheduler.Now();
      })),
      inputToken_(sim.inputDispatched.Add([this](const Input& input) {
        if (paused_) return;
        lines_.push_back(ScriptLineOf(tick_, sim_.scheduler.Now() - tickAt_, input));
        times_.push_back(sim_.scheduler.Now());
      })),
      tick_(static_cast<long>(sim.ticksCompleted)),
      tickAt_(sim.scheduler.Now()) {}

// Removing both observers keeps the Sim from calling lambdas that capture this destroyed recorder.
ScriptRecorder::~ScriptRecorder() {
  sim_.tickCompleted.Remove(tickToken_);
  sim_.inputDispatched.Remove(inputToken_);
}

// Uses the same time prefix as ScriptLineOf: at tick 120 completed at 300.0 and now 300.5, it
// gives "120+0.5".
std::string ScriptRecorder::When() const {
  const double delay = sim_.scheduler.Now() - tickAt_;
  std::string when = std::to_string(tick_);
  if (delay > 0) when += "+" + ShortestText(delay);
  return when;
}

// Comments get a plant time too, so KeepUntil drops them along with the inputs recorded after a
// rewind point.
void ScriptRecorder::AddComment(std::string_view text) {
  if (paused_) return;
  lines_.push_back("# " + When() + " " + std::string(text));
  times_.push_back(sim_.scheduler.Now());
}

// Keeps the leading lines whose time is at or before `time` and stops at the first later one. With
// times 1, 2, 3, KeepUntil(2) keeps two lines.
void ScriptRecorder::KeepUntil(double time) {
  std::size_t keep = 0;
  while (keep < times_.size() && times_[keep] <= time) ++keep;
  lines_.resize(keep);
  times_.resize(keep);
}

std::string ScriptRecorder::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + '\n';
  return text;
}

namespace {

// The exact first line that marks a text as a session rather than a plain script.
constexpr std::string_view kSessionMark = "# OXA session";

}  // namespace

// Reads consecutive "# " lines after the mark and stops at the first line that is not one, such as
// the first action or a blank line. Unknown keys are ignored, and a repeated key keeps its last
// value. A malformed value of a known key rejects the whole header.
std::optional<SessionHeader> ReadSessionHeader(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.empty() || lines[0] != kSessionMark) return std::nullopt;
  SessionHeader header;
  for (std::size_t i = 1; i < lines.size() && lines[i].starts_with("# "); ++i) {
    std::istringstream words{std::string(lines[i].substr(2))};
    std::string key;
    words >> key;
    if (key == "start") {
      char x = 0;
      if (words >> header.screenWidth >> x >> header.screenHeight && x == 'x' && header.screenWidth > 0 &&
          header.screenHeight > 0 && header.screenWidth <= 16384 && header.screenHeight <= 16384) {
        header.start = true;
      } else {
        return std::nullopt;
      }
    } else if (key == "ic") {
      std::string slotWord;
      if (!(words >> header.ic) || header.ic < 1 || header.ic > 7) return std::nullopt;
      if (words >> slotWord &&
          (slotWord != "slot" || !(words >> header.slot) || header.slot < 1 || header.slot > 10))
        return std::nullopt;
    } else if (key == "clock-seconds") {
      std::string value;
      words >> value;
      double seconds = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      // Writing the test as !(seconds >= 0 && seconds < 86400) also rejects a NaN, which
      // from_chars can parse from "nan".
      if (error != std::errc() || end != value.data() + value.size() || !(seconds >= 0 && seconds < 86400))
        return std::nullopt;
      header.clockSeconds = seconds;
    } else if (key == "date") {
      words >> header.date;
    } else if (key == "ticks") {
      if (!(words >> header.ticks) || header.ticks < 0) return std::nullopt;
    }
  }
  return header;
}

// `start` takes precedence over `ic`, and an ic of 0 writes neither; the default ticks of -1 are
// omitted. Clock seconds go through ShortestText so that ReadSessionHeader reads back the same
// double.
std::string SessionHeaderText(const SessionHeader& header) {
  std::string text = std::string(kSessionMark) + "\n";
  if (header.start) {
    text +=
        "# start " + std::to_string(header.screenWidth) + "x" + std::to_string(header.screenHeight) + "\n";
  } else if (header.ic != 0) {
    text += "# ic " + std::to_string(header.ic);
    if (header.slot != 0) text += " slot " + std::to_string(header.slot);
    text += "\n";
  }
  if (header.clockSeconds) text += "# clock-seconds " + ShortestText(*header.clockSeconds) + "\n";
  if (!header.date.empty()) text += "# date " + header.date + "\n";
  if (header.ticks >= 0) text += "# ticks " + std::to_string(header.ticks) + "\n";
  return text;
}

// stable_sort keeps file order within a tick: ticks [5, 2, 5, 0] give byTick_ [3, 1, 0, 2].
ScriptPlayer::ScriptPlayer(Sim& sim, std::vector<ScriptAction> actions)
    : sim_(sim), actions_(std::move(actions)) {
  byTick_.resize(actions_.size());
  for (std::size_t i = 0; i < byTick_.size(); ++i) byTick_[i] = i;
  std::stable_sort(byTick_.begin(), byTick_.end(),
                   [&](std::size_t a, std::size_t b) { return actions_[a].tick < actions_[b].tick; });
}

// Every action up to `tick` is released, so the actions of a skipped tick come out late rather
// than never. Checking the optional itself, not its value, means "N+0" is armed at now and left
// for DispatchDue.
void ScriptPlayer::OnTick(long tick) {
  const double now = sim_.scheduler.Now();
  for (; nextByTick_ < byTick_.size() && actions_[byTick_[nextByTick_]].tick <= tick; ++nextByTick_) {
    const std::size_t index = byTick_[nextByTick_];
    const ScriptAction& action = actions_[index];
    if (action.delaySeconds) {
      armed_.push({now + *action.delaySeconds, index});
    } else {
      DispatchScriptAction(sim_, action);
    }
  }
}

// The inverted operator< puts the earliest due time at the queue's top.
std::optional<double> ScriptPlayer::NextDue() const {
  if (armed_.empty()) return std::nullopt;
  return armed_.top().due;
}

// When due times are equal, Armed's ordering releases the lower file index first.
void ScriptPlayer::DispatchDue(double now) {
  while (!armed_.empty() && armed_.top().due <= now) {
    const std::size_t index = armed_.top().index;
    armed_.pop();
    DispatchScriptAction(sim_, actions_[index]);
  }
}

// Ignores the tick entirely and takes the next action in byTick_ order, so repeated calls can run
// a whole script with no ticks.
bool ScriptPlayer::ReleaseNext() {
  if (nextByTick_ == byTick_.size()) return false;
  const std::size_t index = byTick_[nextByTick_++];
  const ScriptAction& action = actions_[index];
  if (action.delaySeconds) {
    armed_.push({sim_.scheduler.Now() + *action.delaySeconds, index});
  } else {
    DispatchScriptAction(sim_, action);
  }
  return true;
}

// Done needs both the tick cursor at the end and no armed action left waiting.
bool ScriptPlayer::Done() const {
  return nextByTick_ == byTick_.size() && armed_.empty();
}

}  // namespace oxa
