// The panel's menu bar: help contents, the three printable documents and the maker's web site, and the
// panel window's own close command, which leaves the run as QUIT does.
//
// Reads and writes: ObjectiveNumber, HelpTopic, HelpWindow, DocumentKey.
#include "core/actions.h"
#include "core/driver.h"
#include "core/sim.h"

namespace oxa {

namespace {

// A printable document of the program's folder, opened through the desktop.
void OpenPdf(Sim& sim, const char* fileName) {
  const std::filesystem::path path = sim.programDir / fileName;
  if (!sim.host.ShellOpen(path.string())) ShowMessage(sim, "File Association for File Type: .pdf Not Set");
}

}  // namespace

void SetWebAddress(Sim& sim, std::string address) {
  sim.webAddress = std::move(address);
  SetCaption(sim, "frmPanel.mnuKestrow", sim.webAddress);
}

void RegisterPanelMenuActions(ActionRegistry& registry) {
  registry["frmPanel.mnuHelp"].click = [](Sim& sim) {
    if (sim.state.ObjectiveNumber != 0) return;
    sim.state.HelpTopic = "Default.htm";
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
  // Closing the panel window leaves the run exactly as QUIT does.
  registry["frmPanel"].unload = [](Sim& sim) { LeaveRun(sim); };
}

}  // namespace oxa
