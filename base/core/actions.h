// User-interface actions by control name: what a click, a mouse press or release, or typed text on a
// control does. The GUI and the headless runner's scripts both reach the handlers through this table,
// so a script line "click frmPanel.cmdManualScram" runs the same code as the button.
//
// Handlers run as user-interface events (Scheduler::Post); one that has to wait starts an activity.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace oxa {

class Sim;

enum class MouseButton { Left, Right };

struct ControlActions {
  std::function<void(Sim&)> click;
  std::function<void(Sim&, MouseButton)> mouseDown;
  std::function<void(Sim&)> mouseUp;
  std::function<void(Sim&, const std::string&)> change;  // text boxes: the new text
  std::function<void(Sim&, int)> choose;                 // list boxes: the line chosen, from 0
  std::function<void(Sim&)> unload;                      // windows: the user closes the window
};

class ActionRegistry {
 public:
  // Handlers of every module; defined by the composition root (root/core/composition.cpp), the one place
  // that names every layer.
  ActionRegistry();

  ControlActions& operator[](const std::string& control) { return table_[control]; }
  const ControlActions* Find(std::string_view control) const;
  const std::map<std::string, ControlActions, std::less<>>& All() const { return table_; }

 private:
  std::map<std::string, ControlActions, std::less<>> table_;
};

// A control takes user input only while it and its window are shown and enabled, as on screen. Every
// dispatcher of user-interface events (the GUI, scripts, tests) asks this before calling a handler; a
// window disabled while a handler waits (the rod selection) so takes no second click meanwhile.
bool AcceptsInput(Sim& sim, std::string_view control);

// The one table of the program (the composition root's).
const ActionRegistry& Actions();

// Each module adds its handlers.
void RegisterEntryPointActions(ActionRegistry& registry);
void RegisterPanelActions(ActionRegistry& registry);
void RegisterReactorPanelActions(ActionRegistry& registry);
void RegisterRodSelectActions(ActionRegistry& registry);
void RegisterTurbineActions(ActionRegistry& registry);
void RegisterECCSActions(ActionRegistry& registry);
void RegisterPanelMenuActions(ActionRegistry& registry);
void RegisterMenuActions(ActionRegistry& registry);
void RegisterTutorialActions(ActionRegistry& registry);
void RegisterObjectiveActions(ActionRegistry& registry);
void RegisterScoreActions(ActionRegistry& registry);
void RegisterCertificationActions(ActionRegistry& registry);
void RegisterWrittenExamActions(ActionRegistry& registry);

}  // namespace oxa
