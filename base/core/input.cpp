#include "core/input.h"

#include "core/sim.h"

namespace oxa {

namespace {

// OK on a message box: the waiting activity resumes, the host closes the box if it is still up.
void AnswerMessageBox(Sim& sim, int id) {
  auto& boxes = sim.messageBoxes;
  auto it = boxes.begin();
  if (id >= 0) {
    while (it != boxes.end() && it->id != id) ++it;
  }
  if (it == boxes.end()) return;  // none open, or this one answered already
  const OpenMessageBox box = *it;
  boxes.erase(it);
  box.closed->Set();
  sim.host.MessageBoxClosed(box.id);
}

// The user closes only a window on screen, and none behind a message box or another window's modal
// window, nor the panel while an ended objective is scored. (A disabled window, a backdrop, can be.)
bool MayClose(const Sim& sim, std::string_view window) {
  if (!sim.messageBoxes.empty()) return false;
  const std::string_view modal = TopModalWindow(sim);
  if (!modal.empty() && modal != window) return false;
  if (sim.run.objectiveEnding && window == "frmPanel") return false;
  const Control* shown = sim.view.Find(window);
  return shown != nullptr && shown->visible;
}

// The event of one input, run by the scheduler when every activity waits.
void Deliver(Sim& sim, const Input& input) {
  switch (input.kind) {
    case InputKind::Command:
      PostCommand(sim, input.control);  // like a button: a posted "End" stays
      return;
    case InputKind::Answer:
      AnswerMessageBox(sim, input.row);
      return;
    case InputKind::Malfunction:
      // Words checked where they were written (a script, the instructor window): nothing to say here.
      sim.hooks.insertMalfunction(sim, input.text);
      return;
    case InputKind::Clear:
      sim.hooks.clearMalfunction(sim, input.control);
      return;
    case InputKind::WindowClose: {
      if (!MayClose(sim, input.control)) return;
      const ControlActions* actions = Actions().Find(input.control);
      // A main window that the models give no meaning to closing (a menu, a backdrop): closing it ends
      // the program, as closing the program's last window does.
      if (actions == nullptr || !actions->unload) {
        sim.host.EndProgram();
        return;
      }
      actions->unload(sim);
      return;
    }
    default:
      break;
  }
  std::string control = input.control;
  if (input.kind == InputKind::Select) {
    // As the trainee does it: ROD SELECT on the panel opens the window, then the rod's button.
    if (!sim.view["frmRodSelect"].visible) {
      const ControlActions* open = Actions().Find("frmPanel.cmdSelect");
      if (open != nullptr && open->click && AcceptsInput(sim, "frmPanel.cmdSelect")) open->click(sim);
    }
    const int rod = RodOfIdentifier(input.control);
    if (rod == 0) return;
    control = Indexed("frmRodSelect.Command1", rod - 1);
  }
  const ControlActions* handlers = Actions().Find(control);
  // A control without handlers, or a hidden or disabled one, ignores the mouse.
  if (handlers == nullptr || !AcceptsInput(sim, control)) return;
  switch (input.kind) {
    case InputKind::Click:
    case InputKind::Select:
      if (handlers->click) handlers->click(sim);
      break;
    case InputKind::Press:
      if (handlers->mouseDown) handlers->mouseDown(sim, input.button);
      break;
    case InputKind::Release:
      if (handlers->mouseUp) handlers->mouseUp(sim);
      break;
    case InputKind::Text:
      if (handlers->change) handlers->change(sim, input.text);
      break;
    case InputKind::Choose:
      if (handlers->choose && input.row >= 0) handlers->choose(sim, input.row);
      break;
    default:
      break;
  }
}

}  // namespace

void Dispatch(Sim& sim, Input input) {
  sim.inputDispatched.Notify(input);
  sim.scheduler.Post([&sim, input = std::move(input)] { Deliver(sim, input); });
}

int RodOfIdentifier(std::string_view id) {
  if (id.size() != 5 || id[2] != '-') return 0;
  for (std::size_t i : {0u, 1u, 3u, 4u}) {
    if (id[i] < '0' || id[i] > '9') return 0;
  }
  const int column = (id[0] - '0') * 10 + (id[1] - '0');
  const int row = (id[3] - '0') * 10 + (id[4] - '0');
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

}  // namespace oxa
