/*
 * Models every window and control of the user interface as a map from dotted names such as
 * "frmPanel.cmdRun" to Control values. The constructor builds the designed controls from a
 * declaration table, adds the indexed control arrays and the bar-frame geometry, and then keeps a
 * copy of the whole map as the design. ResetWindow copies a window's controls back from that
 * design. operator[] hands out controls by name, creating and noting unknown ones, while Find
 * looks up without creating.
 */
#include "core/view_state.h"

#include <initializer_list>

namespace oxa {

namespace {

// Kind only chooses the default colours and, for windows, the initial visibility.
enum class Kind { Window, Frame, Indicator, Label, Button, Shape, List, TextBox, Menu };

// A row that omits `visible` declares a shown control.
struct Declaration {
  const char* name;
  Kind kind;
  const char* caption;
  bool visible = true;
};

// Starts from the declared caption and visibility, then sets colours by kind. Windows are always
// hidden, whatever the row says, so they appear only once shown. Kinds that set no foreColor keep
// the Control default.
Control Designed(Kind kind, const char* caption, bool visible) {
  Control c;
  c.caption = caption;
  c.visible = visible;
  switch (kind) {
    case Kind::Window:
      c.visible = false;
      c.backColor = kPanelGrey;
      break;
    case Kind::Frame:
      c.foreColor = kWhite;
      c.backColor = kPanelGrey;
      break;
    case Kind::Indicator:
      c.foreColor = kRed;
      c.backColor = kBlack;
      break;
    case Kind::Label:
      c.foreColor = kBlack;
      c.backColor = kWindowBackground;
      break;
    case Kind::Button:
    case Kind::Menu:
      c.backColor = kButtonFace;
      break;
    case Kind::Shape:
      c.backColor = kBlue;
      break;
    case Kind::List:
      c.foreColor = kWhite;
      c.backColor = kPanelGrey;
      break;
    case Kind::TextBox:
      c.backColor = kWhite;
      break;
  }
  return c;
}

// clang-format off
const Declaration kDeclarations[] = {
    // Windows
    {"frmPanel", Kind::Window, "  OXA NUCLEAR PLANT SIMULATOR"},
    {"frmRodSelect", Kind::Window, "  Control Rod Select Panel"},
    {"frmRodPattern", Kind::Window, "Control Rod Pattern"},
    {"frmECCS", Kind::Window, "EMERGENCY CORE COOLING SYSTEMS"},
    {"frmCustomIC", Kind::Window, "OXA REACTOR SIMULATOR"},
    {"frmPopSnapIC", Kind::Window, "Custom IC"},
    {"frmDeleteICMessage", Kind::Window, "OXA"},
    {"frmInit", Kind::Window, ""},
    {"frmBlank", Kind::Window, ""},
    {"frmTutorial", Kind::Window, ""},
    {"frmAccidents", Kind::Window, "OXA REACTOR SIMULATOR"},
    {"frmPopTutorial", Kind::Window, ""},
    {"frmScore", Kind::Window, ""},
    {"frmObjective", Kind::Window, "OXA OPERATOR CERTIFICATION"},
    {"frmPopObjective", Kind::Window, "OBJECTIVE"},
    {"frmScramMessageCert", Kind::Window, ""},
    {"frmOutofPhaseMessageCert", Kind::Window, ""},
    {"frmPointsZeroMessage", Kind::Window, ""},

    // Control panel: frames
    {"frmPanel.fraICName", Kind::Frame, "INITIALIZATION CONDITION"},
    {"frmPanel.fraTime", Kind::Frame, "TIME"},
    {"frmPanel.fraScore", Kind::Frame, "SCORE", false},
    {"frmPanel.fraRPVPress", Kind::Frame, " RPV PRESS "},
    {"frmPanel.fraRPVTemp", Kind::Frame, " RPV TEMP "},
    {"frmPanel.fraRPVLevelWR", Kind::Frame, " RPV LEVEL "},
    {"frmPanel.fraRPVLevelNR", Kind::Frame, " RPV LEVEL "},
    {"frmPanel.fraLevelControl", Kind::Frame, "LEVEL CONTROL"},
    {"frmPanel.fraAlarmDisplay", Kind::Frame, "ALARM MESSAGE DISPLAY"},
    {"frmPanel.fraRodControl", Kind::Frame, " ROD CONTROL "},
    {"frmPanel.fraReactorMode", Kind::Frame, " REACTOR MODE"},
    {"frmPanel.fraSRM", Kind::Frame, " SRM "},
    {"frmPanel.fraIRM", Kind::Frame, " IRM "},
    {"frmPanel.fraAPRM", Kind::Frame, " APRM "},
    {"frmPanel.fraSRMDetector", Kind::Frame, " SRM DETECTOR"},
    {"frmPanel.fraRecirc", Kind::Frame, " RECIRCULATION CONTROL "},
    {"frmPanel.fraMSIV", Kind::Frame, " MSIV"},
    {"frmPanel.fraGovControl", Kind::Frame, " TURBINE GENERATOR "},
    {"frmPanel.fraGenSynch", Kind::Frame, " GEN SYNCH "},
    {"frmPanel.fraGenVolts", Kind::Frame, " GEN VOLTS "},
    {"frmPanel.fraGenFreq", Kind::Frame, " GEN FREQ "},
    // Control panel: indicators
    {"frmPanel.lblICName", Kind::Indicator, ""},
    {"frmPanel.lblTime", Kind::Indicator, ""},
    {"frmPanel.lblScore", Kind::Indicator, "", false},
    {"frmPanel.LBLrpvpRESS", Kind::Indicator, "0"},
    {"frmPanel.lblRPVTemp", Kind::Indicator, "0"},
    {"frmPanel.lblRPVLevelWR", Kind::Indicator, "0"},
    {"frmPanel.lblSteamFlow", Kind::Indicator, "0.0"},
    {"frmPanel.lblFeedFlow", Kind::Indicator, "0.0"},
    {"frmPanel.lblLevelSetpoint", Kind::Indicator, ""},
    {"frmPanel.lblFeedPumps", Kind::Indicator, "0"},
    {"frmPanel.lblSelected", Kind::Indicator, ""},
    {"frmPanel.lblPosition", Kind::Indicator, ""},
    {"frmPanel.lblGroupNum", Kind::Indicator, ""},
    {"frmPanel.lblSRM", Kind::Indicator, ""},
    {"frmPanel.lblPeriod", Kind::Indicator, ""},
    {"frmPanel.lblIRM", Kind::Indicator, ""},
    {"frmPanel.lblRange", Kind::Indicator, ""},
    {"frmPanel.lblAPRM", Kind::Indicator, ""},
    {"frmPanel.lblCoreFlow", Kind::Indicator, ""},
    {"frmPanel.lblSRMPos", Kind::Indicator, ""},
    {"frmPanel.lblRecircSpeed", Kind::Indicator, ""},
    {"frmPanel.lblSpeedLoad", Kind::Indicator, "0"},
    {"frmPanel.lblRPMTag", Kind::Label, "RPM"},
    {"frmPanel.lblLoadSet", Kind::Indicator, "0"},
    {"frmPanel.lblBypassPos", Kind::Indicator, "0"},
    {"frmPanel.lblGenSynch", Kind::Indicator, "360"},
    {"frmPanel.lblGenVolts", Kind::Indicator, "0"},
    {"frmPanel.lblGenFreq", Kind::Indicator, "0"},
    // Control panel: bar shapes
    {"frmPanel.shaRPVLevelTop", Kind::Shape, ""},
    {"frmPanel.shaRPVLevelBottom", Kind::Shape, ""},
    {"frmPanel.shaSRMLeft", Kind::Shape, ""},
    {"frmPanel.shaSRMRight", Kind::Shape, ""},
    {"frmPanel.shaIRMLeft", Kind::Shape, ""},
    {"frmPanel.shaIRMRight", Kind::Shape, ""},
    {"frmPanel.shaAPRMLeft", Kind::Shape, ""},
    {"frmPanel.shaAPRMRight", Kind::Shape, ""},
    // Control panel: buttons
    {"frmPanel.cmdObjective", Kind::Button, "SHOW OBJECTIVE", false},
    {"frmPanel.cmdECCS", Kind::Button, "ECCS", false},
    {"frmPanel.cmdExitSim", Kind::Button, "EXIT SIMULATOR"},
    {"frmPanel.cmdLevelSetRaise", Kind::Button, "RAISE"},
    {"frmPanel.cmdLevelSetLower", Kind::Button, "LOWER"},
    {"frmPanel.cmdStartFP", Kind::Button, "START"},
    {"frmPanel.cmdStopFP", Kind::Button, "STOP"},
    {"frmPanel.cmdRodIn", Kind::Button, "IN"},
    {"frmPanel.cmdRodOut", Kind::Button, "OUT"},
    {"frmPanel.cmdSelect", Kind::Button, "ROD SELECT"},
    {"frmPanel.cmdRun", Kind::Button, "RUN"},
    {"frmPanel.cmdStartup", Kind::Button, "STARTUP"},
    {"frmPanel.cmdShutdown", Kind::Button, "SHUTDOWN"},
    {"frmPanel.cmdManualScram", Kind::Button, "MANUAL SCRAM"},
    {"frmPanel.cmdIRMRaise", Kind::Button, "UP"},
    {"frmPanel.cmdIRMLower", Kind::Button, "DOWN"},
    {"frmPanel.cmdSRMWithdraw", Kind::Button, "OUT"},
    {"frmPanel.cmdSRMInsert", Kind::Button, "IN"},
    {"frmPanel.cmdRecircSpeedInc", Kind::Button, "RAISE"},
    {"frmPanel.cmdRecircSpeedDec", Kind::Button, "LOWER"},
    {"frmPanel.cmdMSIVOpen", Kind::Button, "OPEN"},
    {"frmPanel.cmdMSIVClose", Kind::Button, "CLOSE"},
    {"frmPanel.cmdRateFast", Kind::Button, "FAST"},
    {"frmPanel.cmdRateSlow", Kind::Button, "SLOW"},
    {"frmPanel.cmdTermSpeed1800", Kind::Button, "1800 RPM"},
    {"frmPanel.cmdTermSpeed900", Kind::Button, "900 RPM"},
    {"frmPanel.cmdBreakerOpen", Kind::Button, "OPEN"},
    {"frmPanel.cmdBreakerClose", Kind::Button, "CLOSE"},
    {"frmPanel.cmdLoadRaise", Kind::Button, "RAISE"},
    {"frmPanel.cmdLoadLower", Kind::Button, "LOWER"},
    // Control panel: alarm list and menu
    {"frmPanel.lstAlarmDisplay", Kind::List, ""},
    {"frmPanel.mnuSaveIC", Kind::Menu, "Save As New IC     "},
    {"frmPanel.mnuNone", Kind::Menu, "&Help"},
    {"frmPanel.mnuHelp", Kind::Menu, "OXA Help System"},
    {"frmPanel.mnuMap", Kind::Menu, "Print/View Power to Flow Operating Map"},
    {"frmPanel.mnuSheet", Kind::Menu, "Print/View Rod Sequence Checkoff Sheet"},
    {"frmPanel.mnuGettingStarted", Kind::Menu, "Print/View Getting Started Guide"},
    {"frmPanel.mnuKestrow", Kind::Menu, ""},

    // Rod selection window (the 185 rod buttons are added in the constructor)
    {"frmRodSelect.cmdNextRodWD", Kind::Button, "NEXT ROD WITHDRAW"},
    {"frmRodSelect.cmdNextRodINS", Kind::Button, "NEXT ROD INSERT"},
    {"frmRodSelect.cmdCancelSelect", Kind::Button, "CANCEL SELECT"},
    {"frmRodSelect.cmdRodPattern", Kind::Button, "ROD PATTERN"},
    {"frmRodSelect.lblSelectError", Kind::Label, "", false},
    // Rod pattern report
    {"frmRodPattern.cmdDone", Kind::Button, "DONE"},
    {"frmRodPattern.Printout", Kind::Label, ""},

    // Emergency core cooling window
    {"frmECCS.lblLPCIStatus", Kind::Indicator, "STDBY"},
    {"frmECCS.lblCSSStatus", Kind::Indicator, "STDBY"},
    {"frmECCS.lblHPCIStatus", Kind::Indicator, "STDBY"},
    {"frmECCS.lblRCICStatus", Kind::Indicator, "STDBY"},
    {"frmECCS.lblLPCIFlow", Kind::Indicator, "0"},
    {"frmECCS.lblCSSFlow", Kind::Indicator, "0"},
    {"frmECCS.lblHPCIFlow", Kind::Indicator, "0"},
    {"frmECCS.lblRCICFlow", Kind::Indicator, "0"},
    {"frmECCS.lblLPCIOpen", Kind::Label, "OPEN"},
    {"frmECCS.lblLPCIClosed", Kind::Label, "CLOSED"},
    {"frmECCS.lblCSSOpen", Kind::Label, "OPEN"},
    {"frmECCS.lblCSSClosed", Kind::Label, "CLOSED"},
    {"frmECCS.lblSRVPosition", Kind::Indicator, "CLSD"},
    {"frmECCS.cmdSmallBreak", Kind::Button, "SMALL STEAMLINE BREAK"},
    {"frmECCS.cmdSORV", Kind::Button, "STUCK OPEN RELIEF VALVE"},
    {"frmECCS.cmdDBA", Kind::Button, "LARGE BREAK (DBA)"},
    {"frmECCS.cmdExit", Kind::Button, "CLOSE PANEL"},

    // Custom IC selection window (slot buttons and labels are added in the constructor)
    {"frmCustomIC.cmdLoadIC", Kind::Button, "LOAD IC", false},
    {"frmCustomIC.cmdDeleteIC", Kind::Button, "DELETE IC", false},
    {"frmCustomIC.cmdInstructions", Kind::Button, "HELP"},
    {"frmCustomIC.cmdExit", Kind::Button, "EXIT"},
};
// clang-format on

// Design geometry (twips) that the models read back: the bar frames.
constexpr double kBarFrameWidth = 3600;  // fraSRM, fraIRM and fraAPRM share one width
// Only the narrow-range level frame is sized here; the wide-range frame is not.
constexpr double kLevelFrameWidth = 1215;
constexpr double kLevelFrameHeight = 4815;

}  // namespace

// Builds the name of one element of a control array: Indexed("frmCustomIC.lblCustomICName", 3)
// gives "frmCustomIC.lblCustomICName(3)". The index is unpadded decimal, so element 10 sorts
// before element 2 in the ordered maps.
std::string Indexed(std::string_view name, int index) {
  std::string out(name);
  out += '(';
  out += std::to_string(index);
  out += ')';
  return out;
}

// Declared names enter both controls_ and declared_, while names later created by operator[] go to
// undeclared_ instead.
ViewState::ViewState() {
  auto declare = [this](const std::string& name, Kind kind, const char* caption, bool visible) {
    // emplace leaves an existing entry alone, so a name declared twice keeps its first
    // declaration.
    controls_.emplace(name, Designed(kind, caption, visible));
    declared_.insert(name);
  };
  for (const Declaration& d : kDeclarations) declare(d.name, d.kind, d.caption, d.visible);
  // The rod buttons are numbered from 0, from frmRodSelect.Command1(0) to Command1(184).
  for (int i = 0; i < 185; ++i) declare(Indexed("frmRodSelect.Command1", i), Kind::Button, "", true);
  // There are ten slots numbered from 1. Each button is captioned with its number, and each name
  // label starts as EMPTY on a white background instead of the label default, so every slot reads
  // as free until descriptions are loaded.
  for (int i = 1; i <= 10; ++i) {
    declare(Indexed("frmCustomIC.cmdCustomIC", i), Kind::Button, "", true);
    Control& label =
        (controls_[Indexed("frmCustomIC.lblCustomICName", i)] = Designed(Kind::Label, "EMPTY", true));
    label.backColor = kWhite;
    declared_.insert(Indexed("frmCustomIC.lblCustomICName", i));
    controls_[Indexed("frmCustomIC.cmdCustomIC", i)].caption = std::to_string(i);
  }
  for (const char* frame : {"frmPanel.fraSRM", "frmPanel.fraIRM", "frmPanel.fraAPRM"}) {
    controls_[frame].width = kBarFrameWidth;
    controls_[frame].height = 1500;
  }
  controls_["frmPanel.fraRPVLevelNR"].width = kLevelFrameWidth;
  controls_["frmPanel.fraRPVLevelNR"].height = kLevelFrameHeight;
  // The design copy is taken last, after every caption and size above, so ResetWindow restores
  // those too. Anything set after construction, such as a menu caption, is lost when its window is
  // reset.
  design_ = controls_;
}

// The map is ordered, so every key that begins with "window." follows lower_bound(prefix) in one
// run. "frmPanel." covers "frmPanel.cmdRun" but not "frmPanel" itself or "frmPanelX.a". The
// window's own entry is not reset, and controls created after construction keep their values.
void ViewState::ResetWindow(std::string_view window) {
  const std::string prefix = std::string(window) + ".";
  for (auto it = design_.lower_bound(prefix); it != design_.end() && it->first.starts_with(prefix); ++it) {
    controls_[it->first] = it->second;
  }
}

// Never fails: an unknown name gets a default Control, inserted once and recorded in undeclared_.
// A misspelt name therefore makes a separate control rather than an error.
Control& ViewState::operator[](std::string_view name) {
  auto it = controls_.find(name);
  if (it != controls_.end()) return it->second;
  undeclared_.insert(std::string(name));
  return controls_.emplace(std::string(name), Control{}).first->second;
}

// Unlike operator[], looks up without inserting, so it works on a const view; an unknown name
// gives nullptr.
const Control* ViewState::Find(std::string_view name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : &it->second;
}

// The new line goes to the top and becomes the selected item. A list name not yet in the view is
// created through operator[].
void ViewState::InsertTop(std::string_view listName, std::string line) {
  Control& list = (*this)[listName];
  list.items.insert(list.items.begin(), std::move(line));
  list.listIndex = 0;
}

}  // namespace oxa
