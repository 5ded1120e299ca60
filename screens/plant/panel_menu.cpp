// The panel's menu bar: help contents, the three printable documents and the maker's web site; the
// right-click help topics of the panel's indicators and buttons; and the panel window's own close command,
// which leaves the run as QUIT does.
//
// Reads and writes: ObjectiveNumber, GeneratorBreakerClosed, HelpTopic, HelpWindow, DocumentKey.
#include "core/actions.h"
#include "core/help_topics.h"
#include "core/sim.h"
#include "plant/panel.h"

namespace oxa {

namespace {

// A printable document of the program's folder, opened through the desktop.
void OpenPdf(Sim& sim, const char* fileName) {
  const std::filesystem::path path = sim.programDir / fileName;
  if (!sim.host.ShellOpen(path.string())) ShowMessage(sim, "File Association for File Type: .pdf Not Set");
}

// Right-click help: the control's topic in the help window type "MainNoShow", only while no objective runs.
void ShowControlTopic(Sim& sim, const char* topic) {
  if (sim.state.ObjectiveNumber != 0) return;
  sim.state.HelpWindow = "MainNoShow";
  sim.state.HelpTopic = topic;
  ShowHelpTopic(sim);
}

struct ControlTopic {
  const char* control;
  const char* topic;
};

// The topics of the panel's controls that have no handler of their own for a mouse press. The rod, SRM,
// IRM, recirculation, level and feed pump buttons register theirs with their handlers; lblTime and
// cmdObjective have none.
constexpr ControlTopic kControlTopics[] = {
    {"frmPanel.lstAlarmDisplay", "Alarm Display.htm"},
    {"frmPanel.cmdBreakerClose", "Button Breaker Control.htm"},
    {"frmPanel.cmdBreakerOpen", "Button Breaker Control.htm"},
    {"frmPanel.cmdECCS", "Button ECCS.htm"},
    {"frmPanel.cmdExitSim", "Button Exit Simulation.htm"},
    {"frmPanel.cmdMSIVOpen", "Button MSIV Control.htm"},
    {"frmPanel.cmdMSIVClose", "Button MSIV Control.htm"},
    {"frmPanel.cmdManualScram", "Button Manual Scram.htm"},
    {"frmPanel.cmdRun", "Button Mode Switch.htm"},
    {"frmPanel.cmdStartup", "Button Mode Switch.htm"},
    {"frmPanel.cmdShutdown", "Button Mode Switch.htm"},
    {"frmPanel.cmdRateFast", "Button Rate Control.htm"},
    {"frmPanel.cmdRateSlow", "Button Rate Control.htm"},
    {"frmPanel.cmdTermSpeed900", "Button Terminal Speed Control.htm"},
    {"frmPanel.cmdTermSpeed1800", "Button Terminal Speed Control.htm"},
    {"frmPanel.lblAPRM", "Label APRM.htm"},
    {"frmPanel.lblBypassPos", "Label Bypass Position.htm"},
    {"frmPanel.lblCoreFlow", "Label Core Flow.htm"},
    {"frmPanel.lblSRMPos", "Label Detector Position.htm"},
    {"frmPanel.lblFeedFlow", "Label Feed Flow.htm"},
    {"frmPanel.lblFeedPumps", "Label Feed Pumps.htm"},
    {"frmPanel.lblGenFreq", "Label Gen Freq.htm"},
    {"frmPanel.lblGenSynch", "Label Gen Synch.htm"},
    {"frmPanel.lblGenVolts", "Label Gen Volts.htm"},
    {"frmPanel.lblGroupNum", "Label Group Num.htm"},
    {"frmPanel.lblICName", "Label IC Name.htm"},
    {"frmPanel.lblIRM", "Label IRM.htm"},
    {"frmPanel.lblRange", "Label IRM Range.htm"},
    {"frmPanel.lblRPVLevelWR", "Label Level.htm"},
    {"frmPanel.lblLevelSetpoint", "Label Level Setpoint.htm"},
    {"frmPanel.lblLoadSet", "Label Load Setpoint.htm"},
    {"frmPanel.lblPeriod", "Label Period.htm"},
    {"frmPanel.LBLrpvpRESS", "Label Pressure.htm"},
    {"frmPanel.lblRecircSpeed", "Label Recirc Speed.htm"},
    {"frmPanel.lblPosition", "Label Rod Position.htm"},
    {"frmPanel.lblSelected", "Label Rod Selected.htm"},
    {"frmPanel.lblSRM", "Label SRM.htm"},
    {"frmPanel.lblScore", "Label Score.htm"},
    {"frmPanel.lblSpeedLoad", "Label Speed Load.htm"},
    {"frmPanel.lblSteamFlow", "Label Steam Flow.htm"},
    {"frmPanel.lblRPVTemp", "Label Temperature.htm"},
};

// The load set buttons' topics: the governor's with the breaker open, the load set's with it closed.
constexpr const char* kGovernorTopic = "Button Governor Control.htm";
constexpr const char* kLoadSetTopic = "Button Load Set Control.htm";
// The Help menu's page: the contents.
constexpr const char* kContentsTopic = "Default.htm";

}  // namespace

std::vector<std::string> PanelHelpTopics() {
  std::vector<std::string> topics{kGovernorTopic, kLoadSetTopic, kContentsTopic};
  for (const ControlTopic& entry : kControlTopics) topics.emplace_back(entry.topic);
  return topics;
}

void SetWebAddress(Sim& sim, std::string address) {
  sim.webAddress = std::move(address);
  SetCaption(sim, "frmPanel.mnuKestrow", sim.webAddress);
}

void RegisterPanelMenuActions(ActionRegistry& registry) {
  registry["frmPanel.mnuHelp"].click = [](Sim& sim) {
    if (sim.state.ObjectiveNumber != 0) return;
    sim.state.HelpTopic = kContentsTopic;
    sim.state.HelpWindow = "Main";
    ShowHelpTopic(sim);
  };
  registry["frmPanel.mnuMap"].click = [](Sim& sim) { OpenPdf(sim, "Map.pdf"); };
  registry["frmPanel.mnuSheet"].click = [](Sim& sim) { OpenPdf(sim, "Rod Sequence.pdf"); };
  registry["frmPanel.mnuGettingStarted"].click = [](Sim& sim) { OpenPdf(sim, "Getting Started.pdf"); };
  registry["frmPanel.mnuKestrow"].click = [](Sim& sim) {
    sim.state.DocumentKey = sim.webAddress;
    OpenDocument(sim);
  };
  // SHOW / HIDE OBJECTIVE: the objective pop-up. It is the panel's default and cancel button, so Enter
  // and Esc press it while an objective runs.
  registry["frmPanel.cmdObjective"].click = [](Sim& sim) {
    if (sim.run.ObjectiveShown == -1) {
      HideWindow(sim, "frmPopObjective");
      SetCaption(sim, "frmPanel.cmdObjective", "SHOW OBJECTIVE");
      sim.run.ObjectiveShown = 0;
    } else {
      sim.hooks.loadPopObjectiveText(sim);
      ShowWindow(sim, "frmPopObjective");
      SetCaption(sim, "frmPanel.cmdObjective", "HIDE OBJECTIVE");
      sim.run.ObjectiveShown = -1;
    }
  };
  // Right-click help.
  for (const ControlTopic& entry : kControlTopics) {
    ControlActions& actions = registry[entry.control];
    if (actions.mouseDown) continue;
    const char* topic = entry.topic;
    actions.mouseDown = [topic](Sim& sim, MouseButton button) {
      if (button == MouseButton::Right) ShowControlTopic(sim, topic);
    };
  }
  // The load set buttons are the governor's while the generator is off line.
  for (const char* control : {"frmPanel.cmdLoadRaise", "frmPanel.cmdLoadLower"}) {
    ControlActions& actions = registry[control];
    if (actions.mouseDown) continue;
    actions.mouseDown = [](Sim& sim, MouseButton button) {
      if (button != MouseButton::Right) return;
      ShowControlTopic(sim, sim.state.GeneratorBreakerClosed == 1 ? kLoadSetTopic : kGovernorTopic);
    };
  }
  // Closing the panel window leaves the run exactly as QUIT does.
  registry["frmPanel"].unload = [](Sim& sim) { LeaveRun(sim); };
}

}  // namespace oxa
