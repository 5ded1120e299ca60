/*
 * Routes simulator side effects through Sim: each function updates the shared PlantState or view
 * model first and then tells the Host, while waits and message boxes run as tasks on the Sim's
 * scheduler. The pending command in PlantState acts as a mailbox that the word End locks. The
 * action registry is built once from the per-window registration functions and looked up by
 * control name.
 */
#include "core/sim.h"

#include "core/actions.h"
#include "core/format.h"

namespace oxa {

Sim::Sim(Clock& clock, Host& hostRef) : scheduler(clock), host(hostRef) {
  view["frmPanel.mnuKestrow"].caption = webAddress;
}

// The destructor body runs before any member is destroyed, so queued tasks, which hold references
// to this Sim, are cleared while state and host still exist.
Sim::~Sim() {
  scheduler.Clear();
}

// WaitUntil is set from the scheduler's clock before the sleep starts; a 2-second wait at Now()
// 12.5 records 14.5.
Scheduler::WaitAwaiter WaitSeconds(Sim& sim, double seconds) {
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

// Once End is pending it stays: later posts, and ClearCommand, leave it in place.
void PostCommand(Sim& sim, std::string_view word) {
  if (sim.state.PendingCommand == "End") return;
  sim.state.PendingCommand = std::string(word);
}

void ClearCommand(Sim& sim) {
  if (sim.state.PendingCommand != "End") sim.state.PendingCommand.clear();
}

void ShowMessage(Sim& sim, std::string text) {
  // The lambda captures nothing and takes its inputs as parameters, so the coroutine frame owns
  // the message and the Signal lives until the box is closed; the Sim must outlive the task.
  sim.scheduler.Spawn([](Sim& s, std::string message) -> Task<> {
    Signal closed;
    s.host.MessageBox(message, closed);
    co_await s.scheduler.WaitFor(closed);
  }(sim, std::move(text)));
}

std::filesystem::path HelpFilePath(const Sim& sim) {
  return sim.dataDir / "OXA HTML.qch";
}

void ShowHelpTopic(Sim& sim) {
  const std::filesystem::path path = HelpFilePath(sim);
  std::error_code error;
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

void ShowWindow(Sim& sim, std::string_view window) {
  sim.view[window].visible = true;
  sim.host.WindowShown(window);
}
void HideWindow(Sim& sim, std::string_view window) {
  sim.view[window].visible = false;
  sim.host.WindowHidden(window);
}
void LoadWindow(Sim& sim, std::string_view window) {
  sim.host.WindowLoaded(window);
}
void UnloadWindow(Sim& sim, std::string_view window) {
  sim.view[window].visible = false;
  sim.view.ResetWindow(window);
  sim.host.WindowUnloaded(window);
}

ActionRegistry::ActionRegistry() {
  RegisterEntryPointActions(*this);
  RegisterPanelActions(*this);
  RegisterReactorPanelActions(*this);
  RegisterRodSelectActions(*this);
  RegisterTurbineActions(*this);
  RegisterECCSActions(*this);
  RegisterPanelMenuActions(*this);
  RegisterMenuActions(*this);
  RegisterTutorialActions(*this);
}

bool AcceptsInput(Sim& sim, std::string_view control) {
  const auto shownAndEnabled = [&sim](std::string_view name) {
    const Control* c = sim.view.Find(name);
    return c == nullptr || (c->visible && c->enabled);
  };
  // For "frmPanel.cmdRun", both "frmPanel" and "frmPanel.cmdRun" must be visible and enabled. A
  // name the view does not hold counts as accepting input.
  const auto dot = control.find('.');
  if (dot != std::string_view::npos && !shownAndEnabled(control.substr(0, dot))) return false;
  return shownAndEnabled(control);
}

const ControlActions* ActionRegistry::Find(std::string_view control) const {
  auto it = table_.find(control);
  return it == table_.end() ? nullptr : &it->second;
}

const ActionRegistry& Actions() {
  static const ActionRegistry registry;
  return registry;
}

}  // namespace oxa
