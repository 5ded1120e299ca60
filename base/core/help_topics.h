// Every help topic the program can ask for, gathered per module from the tables that the handlers
// themselves use, so that a test can check that each one exists in the help file.
//
// Each module defines its own function beside its table; this header only declares them.
#pragma once

#include <string>
#include <vector>

namespace oxa {

// The panel's right-click table, the load set buttons' two topics and the Help menu's contents page
// (plant/panel_menu.cpp).
std::vector<std::string> PanelHelpTopics();
// The reactor buttons' right-click topics: rod IN and OUT, rod select, SRM, IRM, recirculation, level,
// feed pumps (physics/reactor_panel.cpp).
std::vector<std::string> ReactorPanelHelpTopics();
// The rod selection window's ROD PATTERN topic (physics/rod_select.cpp).
std::vector<std::string> RodSelectHelpTopics();
// The main menu, tutorial menu and custom IC window: right-click topics and HELP buttons (core/menus.cpp).
std::vector<std::string> MenuHelpTopics();
// The tutorial's MORE INFO topics, one per step that has one (training/tutorial.cpp).
std::vector<std::string> TutorialHelpTopics();
// The certification screen: its buttons' and labels' right-click topics and its HELP page
// (training/certification.cpp).
std::vector<std::string> CertificationHelpTopics();

struct ModuleHelpTopics {
  std::string module;               // "panel", "tutorial", ...
  std::vector<std::string> topics;  // page names, "Label APRM.htm"; may repeat
};
// All of the above, one entry per module.
std::vector<ModuleHelpTopics> AllHelpTopics();

}  // namespace oxa
