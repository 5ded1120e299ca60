// Tutorial highlighting: once a tick while a lesson runs, the control that the current step talks about
// blinks (an indicator's digits red on odd ticks and black on even ones; a button the face colour on odd
// ticks and white on even ones), and the controls an earlier step made blink are put back to their
// steady look. No state of its own: the look follows from TutorialStep and the parity of TickCount.
//
// Reads TutorialStep, TickCount and the press flags that end a "blinking until"; writes only the text
// colour of panel indicators and the background colour of buttons on frmPanel, frmRodSelect and frmECCS.
#include "plant/panel_animation.h"

#include <initializer_list>
#include <string>

#include "core/actions.h"

namespace oxa {

namespace {

// Indicator sets of the table.
constexpr const char* kRodSet[] = {"lblSelected", "lblGroupNum", "lblPosition"};
constexpr const char* kVesselSet[] = {"LBLrpvpRESS", "lblRPVTemp"};

class Highlighter {
 public:
  explicit Highlighter(Sim& sim) : sim_(sim), odd_(sim.state.TickCount % 2 != 0) {
    sim.run.tutorialFocus.clear();
  }

  // Indicators of frmPanel, by short name.
  void Blink(std::initializer_list<const char*> indicators) {
    for (const char* name : indicators) BlinkIndicator(name);
  }
  void Steady(std::initializer_list<const char*> indicators) {
    for (const char* name : indicators) Indicator(name, kRed);
  }
  void BlinkRodSet() {
    for (const char* name : kRodSet) BlinkIndicator(name);
  }
  void SteadyRodSet() {
    for (const char* name : kRodSet) Indicator(name, kRed);
  }
  void BlinkVesselSet() {
    for (const char* name : kVesselSet) BlinkIndicator(name);
  }
  void SteadyVesselSet() {
    for (const char* name : kVesselSet) Indicator(name, kRed);
  }
  // Every indicator of the lesson's first pages: the rod set, the vessel set, the period, the SRM
  // detector position, the SRM and the wide-range level; `srm` false leaves the SRM as it is.
  void SteadyAll(bool srm = true) {
    SteadyRodSet();
    SteadyVesselSet();
    Steady({"lblPeriod", "lblSRMPos", "lblRPVLevelWR"});
    if (srm) Steady({"lblSRM"});
  }

  // Buttons by qualified name.
  void BlinkButton(const std::string& button) {
    SetBackColor(sim_, button, odd_ ? kButtonFace : kWhite);
    sim_.run.tutorialFocus.push_back(ControlHandle(button));
  }
  // Blinks until `done`; from then on the button stays in the face colour. True while it blinks.
  bool BlinkButtonUntil(const std::string& button, bool done) {
    if (done) {
      SteadyButton(button);
      return false;
    }
    BlinkButton(button);
    return true;
  }
  void SteadyButton(const std::string& button) { SetBackColor(sim_, button, kButtonFace); }
  void WhiteButton(const std::string& button) {
    SetBackColor(sim_, button, kWhite);
    sim_.run.tutorialFocus.push_back(ControlHandle(button));
  }

 private:
  void Indicator(const char* name, Color colour) {
    SetForeColor(sim_, std::string("frmPanel.") + name, colour);
  }
  void BlinkIndicator(const char* name) {
    const std::string control = std::string("frmPanel.") + name;
    SetForeColor(sim_, control, odd_ ? kRed : kBlack);
    sim_.run.tutorialFocus.push_back(ControlHandle(control));
  }

  Sim& sim_;
  bool odd_;
};

const std::string kRodOut = "frmPanel.cmdRodOut";
const std::string kRodIn = "frmPanel.cmdRodIn";
const std::string kSelect = "frmPanel.cmdSelect";
const std::string kNextRodWD = "frmRodSelect.cmdNextRodWD";
// The button of rod 170 on the selection map.
const std::string kRod170 = Indexed("frmRodSelect.Command1", 169);

}  // namespace

void Flasher(Sim& sim) {
  const PlantState& s = sim.state;
  Highlighter h(sim);
  switch (static_cast<int>(s.TutorialStep)) {
    case 101:
    case 102:
      h.SteadyAll(false);
      h.SteadyButton(kRodOut);
      break;
    case 103:
      h.BlinkVesselSet();
      h.Steady({"lblPeriod", "lblSRMPos", "lblRPVLevelWR", "lblSRM"});
      h.SteadyRodSet();
      h.SteadyButton(kRodOut);
      break;
    case 104:
      h.Blink({"lblRPVLevelWR"});
      h.Steady({"lblPeriod", "lblSRMPos", "lblSRM"});
      h.SteadyVesselSet();
      h.SteadyRodSet();
      h.SteadyButton(kRodOut);
      break;
    case 105:
      h.Blink({"lblSRM"});
      h.Steady({"lblPeriod", "lblSRMPos", "lblRPVLevelWR"});
      h.SteadyVesselSet();
      h.SteadyRodSet();
      h.SteadyButton(kRodOut);
      break;
    case 106:
      h.Blink({"lblPeriod", "lblSRMPos"});
      h.Steady({"lblRPVLevelWR", "lblSRM"});
      h.SteadyVesselSet();
      h.SteadyRodSet();
      h.SteadyButton(kRodOut);
      break;
    case 107:
      h.BlinkRodSet();
      h.Steady({"lblRPVLevelWR", "lblPeriod", "lblSRMPos"});
      h.SteadyVesselSet();
      h.SteadyButton(kRodOut);
      break;
    case 108:
      h.SteadyAll(false);
      h.SteadyButton(kRodOut);
      break;
    case 109:
      h.SteadyAll();
      h.SteadyButton(kRodOut);
      break;
    case 110:
      h.Blink({"lblPeriod", "lblSRM"});
      h.SteadyRodSet();
      h.Steady({"lblSRMPos", "lblRPVLevelWR"});
      h.SteadyVesselSet();
      h.SteadyButton(kRodOut);
      break;
    case 111:
      h.BlinkButton(kRodOut);
      h.SteadyAll();
      h.SteadyButton(kRodIn);
      break;
    case 112:
      h.SteadyAll();
      h.SteadyButton(kRodOut);
      break;
    case 114:
      h.SteadyAll(false);
      h.SteadyButton(kRodOut);
      h.SteadyButton(kRodIn);
      break;
    case 115:
      h.BlinkButton(kRodIn);
      h.SteadyButton(kRodOut);
      break;
    case 116:
      h.SteadyButton(kRodOut);
      h.SteadyButton(kRodIn);
      h.SteadyButton(kSelect);
      break;
    case 122:
      h.SteadyButton(kSelect);
      h.SteadyButton(kRodIn);
      break;
    case 123:
      h.BlinkButton(kSelect);
      break;
    case 124:
      h.SteadyButton(kSelect);
      break;
    case 125:
      h.SteadyButton(kSelect);
      h.SteadyButton(kNextRodWD);
      break;
    case 126:
      if (h.BlinkButtonUntil(kNextRodWD, s.NextRodWithdrawUsed == 1)) h.SteadyButton(kRod170);
      break;
    case 127:
      h.SteadyButton(kNextRodWD);
      break;
    case 128:
      h.SteadyButton(kRod170);
      break;
    case 133:
      h.SteadyButton("frmPanel.cmdSRMWithdraw");
      break;
    case 134:
      if (h.BlinkButtonUntil("frmPanel.cmdSRMWithdraw", s.SRMDetectorPosition > 0))
        h.SteadyButton("frmPanel.cmdIRMRaise");
      break;
    case 135:
      h.BlinkButton("frmPanel.cmdIRMRaise");
      h.SteadyButton("frmPanel.cmdSRMWithdraw");
      break;
    case 136:
      h.SteadyButton("frmPanel.cmdIRMRaise");
      break;
    case 200:
      h.SteadyButton("frmPanel.cmdRecircSpeedInc");
      break;
    case 204:
      h.Steady({"lblAPRM"});
      break;
    case 205:
      h.Blink({"lblAPRM"});
      h.SteadyButton("frmPanel.cmdMSIVOpen");
      break;
    case 206:
      h.BlinkButtonUntil("frmPanel.cmdMSIVOpen", s.MSIVOpenPressed == 1);
      h.Steady({"lblAPRM"});
      break;
    case 207:
      if (s.MSIVClosePressed != 1) h.WhiteButton("frmPanel.cmdMSIVOpen");
      break;
    case 306:
    case 308:
      h.Steady({"lblBypassPos"});
      break;
    case 307:
      h.Blink({"lblBypassPos"});
      break;
    case 312:
      h.SteadyButton("frmPanel.cmdRateSlow");
      break;
    case 313:
      h.BlinkButton("frmPanel.cmdRateSlow");
      h.SteadyButton("frmPanel.cmdTermSpeed900");
      break;
    case 314:
      h.BlinkButton("frmPanel.cmdTermSpeed900");
      h.WhiteButton("frmPanel.cmdRateSlow");
      break;
    case 315:
      h.SteadyButton("frmPanel.cmdTermSpeed900");
      break;
    case 317:
    case 319:
      h.SteadyButton("frmPanel.cmdLoadRaise");
      break;
    case 318:
      h.BlinkButton("frmPanel.cmdLoadRaise");
      break;
    case 402:
      h.Steady({"lblCoreFlow"});
      break;
    case 405:
      h.Steady({"lblRecircSpeed"});
      break;
    case 403:
      h.Blink({"lblCoreFlow"});
      h.Steady({"lblRecircSpeed"});
      break;
    case 404:
      h.Blink({"lblRecircSpeed"});
      h.Steady({"lblCoreFlow"});
      break;
    case 411:
    case 506:
      h.BlinkButtonUntil("frmPanel.cmdRecircSpeedInc", s.RecircRaisePressed == 1);
      break;
    case 412:
    case 507:
      h.SteadyButton("frmPanel.cmdRecircSpeedInc");
      break;
    case 503:
      h.SteadyButton("frmPanel.cmdStartFP");
      break;
    case 504:
      h.BlinkButton("frmPanel.cmdStartFP");
      break;
    case 505:
      h.SteadyButton("frmPanel.cmdStartFP");
      h.SteadyButton("frmPanel.cmdRecircSpeedInc");
      break;
    case 605:
      h.BlinkButtonUntil("frmPanel.cmdLoadLower", s.LoadSetLowerPressed == 1);
      break;
    case 606:
      h.SteadyButton("frmPanel.cmdLoadLower");
      break;
    case 607:
      h.BlinkButtonUntil("frmPanel.cmdLevelSetLower", s.LevelSetLowerPressed == 1);
      break;
    case 608:
      h.SteadyButton("frmPanel.cmdLevelSetLower");
      break;
    case 611:
      h.BlinkButton("frmPanel.cmdStopFP");
      break;
    case 612:
      h.SteadyButton("frmPanel.cmdStopFP");
      break;
    case 613:
      h.BlinkButtonUntil("frmPanel.cmdBreakerOpen", s.TurbineTripped == 1);
      break;
    case 614:
      h.SteadyButton("frmPanel.cmdBreakerOpen");
      break;
    case 615:
      h.BlinkButtonUntil("frmPanel.cmdMSIVClose", s.MSIVClosed == 1);
      break;
    case 619:
      h.BlinkButtonUntil("frmECCS.cmdSmallBreak", s.AccidentType == 1);
      h.BlinkButtonUntil("frmPanel.cmdECCS", s.ECCSPanelOpened == 1);
      break;
    case 621:
      h.BlinkButtonUntil("frmECCS.cmdSORV", s.AccidentType == 3);
      h.BlinkButtonUntil("frmPanel.cmdECCS", s.ECCSPanelOpened == 1);
      break;
    case 623:
      h.BlinkButtonUntil("frmECCS.cmdDBA", s.AccidentType == 2);
      h.BlinkButtonUntil("frmPanel.cmdECCS", s.ECCSPanelOpened == 1);
      break;
    case 620:
      h.SteadyButton("frmECCS.cmdSmallBreak");
      h.SteadyButton("frmPanel.cmdECCS");
      break;
    case 622:
      h.SteadyButton("frmECCS.cmdSORV");
      h.SteadyButton("frmPanel.cmdECCS");
      break;
    case 624:
      h.SteadyButton("frmECCS.cmdDBA");
      h.SteadyButton("frmPanel.cmdECCS");
      break;
    case 904:
    case 906:
      h.Steady({"lblPeriod"});
      break;
    case 905:
      h.Blink({"lblPeriod"});
      break;
    default:
      break;  // a step without a row changes no colour
  }
}

}  // namespace oxa
