/*
 * Implements the helpers that every model and handler calls on a Sim: timed waits, beeps, command
 * words, message boxes, modal windows, window visibility and the input gate. Message boxes and
 * modal windows are coroutines, either spawned on the scheduler or awaited through it. Each waits
 * on a Signal that its answer sets, so the activity below stays suspended until then. ShowWindow,
 * HideWindow and UnloadWindow keep run.modalWindows in step with visibility. AcceptsInput reads
 * that list, together with the open message boxes, to decide whether a control takes input.
 */
#include "core/sim.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/actions.h"
#include "core/format.h"

namespace oxa {

// Destroying the suspended activities here, in the destructor body, runs their OpenBox destructors
// while every Sim member still exists, since members are destroyed only after the body.
Sim::~Sim() {
  scheduler.Clear();
}

Scheduler::WaitAwaiter WaitSeconds(Sim& sim, double seconds) {
  // WaitUntil and the Sleep deadline both come from Now() plus `seconds`, so they agree: at Now()
  // 100 a wait of 5 records 105 in both.
  sim.state.WaitUntil = sim.scheduler.Now() + seconds;
  return sim.scheduler.Sleep(seconds);
}

void Beep(Sim& sim) {
  ++sim.beepCount;
  sim.host.Beep();
}

std::string TimeOfDay(const Sim& sim) {
  return TimeOfDayText(sim.scheduler.GetClock().TimeOfDay());
}

void ReseedFromClock(Sim& sim) {
  sim.rng.Reseed(sim.scheduler.GetClock().TimeOfDay());
}

void PostCommand(Sim& sim, std::string_view word) {
  // "End" sticks: a later word is dropped rather than overwriting it.
  if (sim.state.PendingCommand == "End") return;
  sim.state.PendingCommand = std::string(word);
}

void ClearCommand(Sim& sim) {
  if (sim.state.PendingCommand != "End") sim.state.PendingCommand.clear();
}

Task<> AwaitMessageBox(Sim& sim, std::string text) {
  // Listed while it waits; an activity dropped by the scheduler takes its box with it.
  struct OpenBox {
    // The box is listed with the next id while its coroutine waits. The destructor runs when the
    // coroutine frame is destroyed, whether it finished or was dropped by Clear. If the box is
    // still listed it unlists it and tells the host it closed.
    OpenBox(Sim& s, std::string text, Signal& closed) : sim(s), id(++s.lastMessageBoxId) {
      sim.messageBoxes.push_back({id, std::move(text), &closed});
    }
    ~OpenBox() {
      const auto it = std::find_if(sim.messageBoxes.begin(), sim.messageBoxes.end(),
                                   [this](const OpenMessageBox& box) { return box.id == id; });
      if (it == sim.messageBoxes.end()) return;  // answered
      sim.messageBoxes.erase(it);
      sim.host.MessageBoxClosed(id);
    }
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;
    Sim& sim;
    int id;
  };
  Signal closed;
  OpenBox open(sim, text, closed);
  // A host with nobody to ask (a test, a run without a window) takes the box as answered at once; it
  // stays listed, holding input, until the waiting activity has resumed.
  if (!sim.host.MessageBox(open.id, text)) closed.Set();
  co_await sim.scheduler.WaitFor(closed);
}

void ShowMessage(Sim& sim, std::string text) {
  // The box becomes the top activity, so the caller returns at once while everything below it
  // stays held until OK.
  sim.scheduler.Spawn(AwaitMessageBox(sim, std::move(text)));
}

namespace {

bool IsModalWindow(ControlId id) {
  // Only ids below the declared count have a layout to look at; any other id never counts as
  // modal.
  return id < DeclaredControlCount() && LayoutOf(id).kind == ControlKind::Window && LayoutOf(id).modal;
}

void ForgetModal(Sim& sim, ControlId id) {
  // std::erase removes every occurrence, so a window shown again is moved to the end instead of
  // being listed twice.
  std::erase(sim.run.modalWindows, id);
}

}  // namespace

std::string_view TopModalWindow(const Sim& sim) {
  // Walks from the newest entry and skips listed windows that are not visible: with [A, B] and B
  // hidden, A is returned.
  for (auto it = sim.run.modalWindows.rbegin(); it != sim.run.modalWindows.rend(); ++it) {
    if (sim.view.Get(*it).visible) return ControlName(*it);
  }
  return {};
}

std::filesystem::path HelpFilePath(const Sim& sim) {
  return sim.dataDir / "OXA HTML.qch";
}

void ShowHelpTopic(Sim& sim) {
  const std::filesystem::path path = HelpFilePath(sim);
  std::error_code error;
  // The error_code overload reports a failed check as not a file instead of throwing, so the
  // message is shown.
  if (!std::filesystem::is_regular_file(path, error)) {
    ShowMessage(sim,
                "The file " + path.string() +
                    " does not exist.\nPlease make sure the correct path and file name have been specified.");
    return;
  }
  sim.host.ShowHelpTopic(sim.state.HelpTopic, sim.state.HelpWindow);
}

void OpenDocument(Sim& sim) {
  const std::string target = sim.state.DocumentKey;
  if (!sim.host.ShellOpen(target))
    ShowMessage(sim, "File Association for File Type Not Set or Web Browser Not Found");
}

std::string TodayText(const Sim& sim) {
  if (sim.today) return sim.today();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  // tm_mon counts from 0 and tm_year from 1900, so 14 February 2026 gives "2/14/2026".
  std::snprintf(text, sizeof text, "%d/%d/%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  return text;
}

Task<int> ShowModal(Sim& sim, std::string window, std::string owner) {
  // operator[] creates the state for a window not seen before. Reset clears a Set left by an
  // earlier answer, which would otherwise let the wait below pass at once.
  ModalState& modal = sim.certification.modals[window];
  modal.closed.Reset();
  modal.answer = 0;
  // The owner's own enabled flag is restored afterwards, so an owner that was already disabled
  // stays disabled.
  const bool ownerEnabled = Ctl(sim, owner).enabled;
  Ctl(sim, owner).enabled = false;
  ShowWindow(sim, window);
  co_await sim.scheduler.WaitFor(modal.closed);
  Ctl(sim, owner).enabled = ownerEnabled;
  co_return modal.answer;
}

void AnswerModal(Sim& sim, std::string_view window, int answer) {
  const auto it = sim.certification.modals.find(window);
  HideWindow(sim, window);
  // The window is hidden even when ShowModal never registered it; then no answer is recorded.
  if (it == sim.certification.modals.end()) return;
  it->second.answer = answer;
  it->second.closed.Set();
}

void ShowWindow(Sim& sim, std::string_view window) {
  sim.view[window].visible = true;
  const ControlId id = ControlHandle(window);
  if (IsModalWindow(id)) {
    ForgetModal(sim, id);
    sim.run.modalWindows.push_back(id);
  }
  sim.host.WindowShown(window);
}
void HideWindow(Sim& sim, std::string_view window) {
  sim.view[window].visible = false;
  ForgetModal(sim, ControlHandle(window));
  sim.host.WindowHidden(window);
}
void LoadWindow(Sim& sim, std::string_view window) {
  sim.host.WindowLoaded(window);
}
void UnloadWindow(Sim& sim, std::string_view window) {
  sim.view[window].visible = false;
  ForgetModal(sim, ControlHandle(window));
  // Unlike HideWindow, the window's view state is also reset.
  sim.view.ResetWindow(window);
  sim.host.WindowUnloaded(window);
}

bool AcceptsInput(Sim& sim, std::string_view control) {
  // With no dot, substr(0, npos) is the whole name, so a bare window name is its own window:
  // "frmPanel.cmdScram" gives "frmPanel", "frmPanel" gives "frmPanel".
  const auto dot = control.find('.');
  const std::string_view window = control.substr(0, dot);
  // A message box, or a modal window other than this control's own, holds every input.
  if (!sim.messageBoxes.empty()) return false;
  const std::string_view modal = TopModalWindow(sim);
  if (!modal.empty() && modal != window) return false;
  // An ended objective takes nothing more from the panel while it is scored.
  if (sim.run.objectiveEnding && window == "frmPanel") return false;
  const auto shownAndEnabled = [&sim](std::string_view name) {
    const Control* c = sim.view.Find(name);
    // A name the view does not know counts as shown and enabled.
    return c == nullptr || (c->visible && c->enabled);
  };
  // The window is checked separately only for a control inside it; a bare window name is checked
  // once by the last line.
  if (dot != std::string_view::npos && !shownAndEnabled(window)) return false;
  return shownAndEnabled(control);
}

const ControlActions* ActionRegistry::Find(std::string_view control) const {
  auto it = table_.find(control);
  return it == table_.end() ? nullptr : &it->second;
}

}  // namespace oxa
