// Which window takes input while another is up: modal windows and message boxes hold every other window
// of the program, an ended objective takes nothing more from the panel, and the save, delete and load
// flows that such holds protect.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/menus.h"
#include "core/placement.h"
#include "core/snapshot.h"
#include "core/window_layout.h"
#include "fixtures/case_names.h"
#include "fixtures/file_fixtures.h"
#include "fixtures/sim_fixture.h"

namespace oxa {
namespace {

using testing::CopyDataFolder;
using testing::ScratchDir;
using testing::TestSim;

std::string WindowPart(std::string_view control) {
  return std::string(control.substr(0, control.find('.')));
}

// Every declared control that would take a click now (shown, enabled, in a shown window).
std::vector<std::string> ControlsTakingInput(Sim& sim) {
  std::vector<std::string> open;
  for (const Declaration& d : Declarations()) {
    if (d.kind == ControlKind::Window || d.kind == ControlKind::Menu) continue;
    if (AcceptsInput(sim, d.name)) open.push_back(d.name);
  }
  return open;
}

struct ModalCase {
  const char* name;
  const char* window;
};

class ModalWindow : public ::testing::TestWithParam<ModalCase> {};

// With the program's usual windows up around it, a modal window leaves input only to its own controls;
// once it is hidden the others take input again.
TEST_P(ModalWindow, HoldsEveryOtherWindow) {
  TestSim t;
  for (const char* w : {"frmPanel", "frmCustomIC", "frmSplashReg", "frmObjective", "frmScore",
                        "frmCertification", "frmExam", "frmRodSelect", "frmECCS", "frmPopTutorial"}) {
    t.view(w).visible = true;
  }
  const std::string modal = GetParam().window;
  ASSERT_FALSE(ControlsTakingInput(t.sim).empty());
  ShowWindow(t.sim, modal);
  const std::vector<std::string> open = ControlsTakingInput(t.sim);
  for (const std::string& control : open) EXPECT_EQ(WindowPart(control), modal) << control << " takes input";
  HideWindow(t.sim, modal);
  const std::vector<std::string> after = ControlsTakingInput(t.sim);
  EXPECT_TRUE(std::any_of(after.begin(), after.end(),
                          [](const std::string& c) { return WindowPart(c) == "frmPanel"; }));
}

std::vector<ModalCase> ModalCases() {
  std::vector<ModalCase> cases;
  static std::vector<std::string> names;
  names.reserve(64);
  for (ControlId id : DeclaredWindows()) {
    if (!LayoutOf(id).modal) continue;
    names.emplace_back(ControlName(id));
  }
  for (const std::string& n : names) cases.push_back({n.c_str(), n.c_str()});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Windows, ModalWindow, ::testing::ValuesIn(ModalCases()), testing::CaseName());

TEST(ModalWindows, AreTheConfirmationsAndMessagesShownModally) {
  std::vector<std::string> modal;
  for (ControlId id : DeclaredWindows()) {
    if (LayoutOf(id).modal) modal.emplace_back(ControlName(id));
  }
  for (const char* w : {"frmDeleteICMessage", "frmAbout", "frmPopSnapIC", "frmExitMessageObjective",
                        "frmExitMessageScore", "frmExitMessageClearExam", "frmExitMessageLockin",
                        "frmExitMessageExam", "frmResolutionLowTerminateMessage", "frmWelcomeOXA",
                        "frmScramMessageCert", "frmOutofPhaseMessageCert", "frmPointsZeroMessage"}) {
    EXPECT_NE(std::find(modal.begin(), modal.end(), w), modal.end()) << w;
  }
  // The panel's own small windows are not modal: the trainee operates the plant beside them.
  for (const char* w : {"frmPanel", "frmRodSelect", "frmECCS", "frmPopTutorial", "frmCustomIC"}) {
    EXPECT_EQ(std::find(modal.begin(), modal.end(), w), modal.end()) << w;
  }
}

TEST(ModalWindows, TheLastShownOfTwoHoldsTheInput) {
  TestSim t;
  ShowWindow(t.sim, "frmSplashReg");
  ShowWindow(t.sim, "frmResolutionLowTerminateMessage");
  ShowWindow(t.sim, "frmAbout");
  EXPECT_EQ(TopModalWindow(t.sim), "frmAbout");
  EXPECT_FALSE(AcceptsInput(t.sim, "frmResolutionLowTerminateMessage.cmdYes"));
  EXPECT_TRUE(AcceptsInput(t.sim, "frmAbout.cmdOK"));
  t.Click("frmAbout.cmdOK");
  EXPECT_EQ(TopModalWindow(t.sim), "frmResolutionLowTerminateMessage");
  EXPECT_TRUE(AcceptsInput(t.sim, "frmResolutionLowTerminateMessage.cmdYes"));
  // A window hidden by a direct write of the view state no longer holds anything.
  t.view("frmResolutionLowTerminateMessage").visible = false;
  EXPECT_EQ(TopModalWindow(t.sim), "");
  EXPECT_TRUE(AcceptsInput(t.sim, "frmSplashReg.cmdEnter"));
}

TEST(ModalWindows, AboutBoxHoldsTheTitleScreenUntilOk) {
  TestSim t;
  ShowWindow(t.sim, "frmSplashReg");
  t.Click("frmSplashReg.cmdAbout");
  ASSERT_TRUE(t.view("frmAbout").visible);
  t.Click("frmSplashReg.cmdEnter");  // held
  EXPECT_TRUE(t.view("frmSplashReg").visible);
  EXPECT_FALSE(t.view("frmWelcomeOXA").visible);
  EXPECT_FALSE(t.view("frmInit").visible);
  t.Click("frmAbout.cmdOK");
  EXPECT_FALSE(t.view("frmAbout").visible);
}

TEST(ModalWindows, AnOpenMessageBoxHoldsEveryWindow) {
  TestSim t;
  t.host.holdMessageBoxes = true;
  t.view("frmInit").visible = true;
  ShowMessage(t.sim, "a message");
  t.sim.scheduler.RunReady();
  ASSERT_EQ(t.host.openMessages.size(), 1u);
  EXPECT_TRUE(ControlsTakingInput(t.sim).empty());
  Dispatch(t.sim, AnswerInput());
  t.sim.scheduler.RunReady();
  EXPECT_TRUE(t.sim.messageBoxes.empty());
  EXPECT_TRUE(t.host.openMessages.empty());
  EXPECT_TRUE(AcceptsInput(t.sim, "frmInit.cmdExit"));
}

TEST(ModalWindows, AMessageBoxDroppedWithItsActivityHoldsNothing) {
  TestSim t;
  t.host.holdMessageBoxes = true;
  ShowMessage(t.sim, "a message");
  t.sim.scheduler.RunReady();
  ASSERT_EQ(t.sim.messageBoxes.size(), 1u);
  t.sim.scheduler.Clear();
  EXPECT_TRUE(t.sim.messageBoxes.empty());
  EXPECT_TRUE(t.host.openMessages.empty());  // the host was told to close it
}

class CustomIC : public ::testing::Test {
 protected:
  CustomIC() {
    t.sim.dataDir = CopyDataFolder(scratch);
    t.view("frmPanel").visible = false;
  }
  ScratchDir scratch;
  TestSim t;
};

// The delete confirmation holds the custom IC window: a click on another slot while it is up changes
// nothing, and YES deletes the slot that was chosen when DELETE IC was pressed.
TEST_F(CustomIC, DeleteConfirmationDeletesTheSlotItAskedAbout) {
  ASSERT_TRUE(WriteSlotDescription(t.sim.dataDir, 2, "SLOT TWO").ok);
  ASSERT_TRUE(WriteSlotDescription(t.sim.dataDir, 3, "SLOT THREE").ok);
  ShowWindow(t.sim, "frmInit");
  t.Click("frmInit.cmdCustomIC");
  t.Click("frmCustomIC.cmdCustomIC(2)");
  t.Click("frmCustomIC.cmdDeleteIC");
  ASSERT_TRUE(t.view("frmDeleteICMessage").visible);
  t.Click("frmCustomIC.cmdCustomIC(3)");  // held by the confirmation
  t.Click("frmDeleteICMessage.cmdYes");
  EXPECT_EQ(ReadSlotDescription(t.sim.dataDir, 2), "EMPTY");
  EXPECT_EQ(ReadSlotDescription(t.sim.dataDir, 3), "SLOT THREE");
  EXPECT_EQ(t.view("frmCustomIC.lblCustomICName(3)").caption, "SLOT THREE");
}

// A slot that cannot be read: the message, then the custom IC window again, with no panel behind it.
TEST_F(CustomIC, ASlotThatFailsToLoadLeavesNoPanel) {
  const std::filesystem::path slot = t.sim.dataDir / "IC4.dat";
  testing::WriteBytes(slot, testing::Bytes(70, 0xFF));
  t.host.holdMessageBoxes = true;
  ShowWindow(t.sim, "frmBlank");
  ShowWindow(t.sim, "frmInit");
  t.Click("frmInit.cmdCustomIC");
  t.s().CustomICSlot = 4;
  t.view("frmCustomIC.cmdLoadIC").visible = true;
  t.Click("frmCustomIC.cmdLoadIC");
  t.RunFor(0);
  ASSERT_EQ(t.host.openMessages.size(), 1u);
  EXPECT_FALSE(t.view("frmPanel").visible);
  EXPECT_TRUE(t.view("frmBlank").visible);
  EXPECT_FALSE(AcceptsInput(t.sim, "frmPanel.cmdRodOut"));
  Dispatch(t.sim, AnswerInput());
  t.RunFor(1);
  EXPECT_TRUE(t.view("frmCustomIC").visible);
  EXPECT_FALSE(t.view("frmPanel").visible);
  EXPECT_EQ(t.sim.activeRuns, 0);
}

// Frozen, no tick comes to look for a free slot: each save looks when it is asked for. (No run here at
// all: no tick ever comes.)
TEST_F(CustomIC, SavesWithoutATickFindTheFreeSlots) {
  t.view("frmPanel").visible = true;
  for (const char* description : {"first", "second"}) {
    t.host.log.clear();
    t.Click("mnuSaveIC");
    ASSERT_TRUE(t.view("frmPopSnapIC").visible) << description;
    // The panel is held while the description is typed.
    EXPECT_FALSE(AcceptsInput(t.sim, "frmPanel.cmdExitSim"));
    EXPECT_FALSE(AcceptsInput(t.sim, "frmPanel.mnuSaveIC"));
    t.sim.scheduler.Post(
        [this, description] { Actions().Find("frmPopSnapIC.txtCustomICName")->change(t.sim, description); });
    t.Click("frmPopSnapIC.cmdSaveIC");
    ASSERT_FALSE(t.view("frmPopSnapIC").visible);
    for (const std::string& line : t.host.log) EXPECT_EQ(line.find("All ten"), std::string::npos) << line;
  }
  EXPECT_EQ(ReadSlotDescription(t.sim.dataDir, 1).substr(0, 5), "FIRST");
  EXPECT_EQ(ReadSlotDescription(t.sim.dataDir, 2).substr(0, 6), "SECOND");
}

// While the end-of-objective message is up the run is over: EXIT OBJECTIVE on the panel does nothing, and
// the objective is scored once.
TEST(ObjectiveEnd, ThePanelTakesNoInputWhileTheMessageIsUp) {
  TestSim t;
  t.s().ObjectiveNumber = 1;
  t.s().CarriedScore = 100;
  t.Start(1);
  t.RunTicks(2);
  t.Click("frmPanel.cmdManualScram");
  t.RunFor(1);
  ASSERT_TRUE(t.view("frmScramMessageCert").visible);
  EXPECT_FALSE(AcceptsInput(t.sim, "frmPanel.cmdExitSim"));
  t.Click("frmPanel.cmdExitSim");
  t.RunFor(6);
  EXPECT_TRUE(t.view("frmScore").visible);
  EXPECT_EQ(std::count(t.host.log.begin(), t.host.log.end(), std::string("show frmScore")), 1);
  EXPECT_FALSE(t.view("frmPointsZeroMessage").visible);
}

// ---- Placement on the screen ----

struct InsideCase {
  const char* name;
  ScreenRect window;
  ScreenRect expected;
};

class KeepInsideTable : public ::testing::TestWithParam<InsideCase> {};

TEST_P(KeepInsideTable, MovesTheLeastDistance) {
  const ScreenRect area{0, 0, 1024, 740};
  EXPECT_EQ(KeepInside(GetParam().window, area), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Placement, KeepInsideTable,
    ::testing::Values(InsideCase{"AlreadyInside", {100, 100, 200, 100}, {100, 100, 200, 100}},
                      InsideCase{"BelowTheBottom", {200, 700, 560, 300}, {200, 440, 560, 300}},
                      InsideCase{"PastTheRight", {900, 10, 400, 300}, {624, 10, 400, 300}},
                      InsideCase{"AboveAndLeft", {-30, -5, 100, 100}, {0, 0, 100, 100}},
                      InsideCase{"LargerThanTheArea", {50, 50, 2000, 900}, {0, 0, 2000, 900}}),
    testing::CaseName());

TEST(Placement, PlaceClearKeepsAClearPlace) {
  const ScreenRect area{0, 0, 1024, 740};
  const ScreenRect window{100, 100, 300, 200};
  EXPECT_EQ(PlaceClear(window, area, {{600, 100, 50, 50}}), window);
}

TEST(Placement, PlaceClearMovesOffWhatItCoversByTheLeastDistance) {
  const ScreenRect area{0, 0, 1024, 740};
  const ScreenRect window{100, 100, 300, 200};
  const ScreenRect reading{350, 150, 60, 30};
  const ScreenRect placed = PlaceClear(window, area, {reading});
  EXPECT_FALSE(placed.Intersects(reading));
  EXPECT_TRUE(area.Contains(placed));
  EXPECT_EQ(placed, (ScreenRect{50, 100, 300, 200}));  // 50 px to the left beats 80 px down
}

TEST(Placement, PlaceClearAvoidsSeveralAndStaysOnScreen) {
  const ScreenRect area{0, 0, 1024, 740};
  const ScreenRect window{0, 0, 410, 230};
  const std::vector<ScreenRect> keep{{50, 50, 40, 40}, {700, 60, 40, 40}, {300, 600, 50, 30}};
  const ScreenRect placed = PlaceClear(window, area, keep);
  EXPECT_TRUE(area.Contains(placed));
  for (const ScreenRect& r : keep) EXPECT_FALSE(placed.Intersects(r));
}

TEST(Placement, PlaceClearGoesBelowABandAcrossTheTop) {
  const ScreenRect area{0, 0, 400, 300};
  const ScreenRect placed = PlaceClear({0, 0, 300, 250}, area, {{0, 0, 400, 40}});
  EXPECT_EQ(placed, (ScreenRect{0, 40, 300, 250}));
}

TEST(Placement, PlaceClearWithNoClearPlaceCoversTheLeast) {
  const ScreenRect area{0, 0, 400, 300};
  // Nowhere clear of both bands: the place that covers the least of them.
  const ScreenRect placed = PlaceClear({0, 0, 300, 250}, area, {{0, 0, 400, 40}, {0, 280, 400, 20}});
  EXPECT_TRUE(area.Contains(placed));
  EXPECT_EQ(placed.top, 30);  // 10 rows of the top band: no place covers less, and it is the nearest
}

}  // namespace
}  // namespace oxa
