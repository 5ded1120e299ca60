// The windows around the runs: title screen, welcome preference, main menu, tutorial menu,
// demonstrations, custom IC selection and the snapshot save with its description.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/menus.h"
#include "core/snapshot.h"
#include "fixtures/file_fixtures.h"
#include "fixtures/sim_fixture.h"

namespace oxa {
namespace {

using testing::CopyDataFolder;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::TestSim;

// Fixture that gives each test its own copy of the data folder in a scratch directory, so the slot
// descriptions and welcome preference a test writes cannot reach another test.
class Menus : public ::testing::Test {
 protected:
  // Deleting First.dat makes each test start with no stored welcome preference, so the first ENTER
  // shows the welcome. Hiding frmPanel means a run's panel is visible only in tests that turn it
  // on.
  Menus() {
    t.sim.dataDir = CopyDataFolder(scratch);
    std::filesystem::remove(t.sim.dataDir / "First.dat");
    t.view("frmPanel").visible = false;
  }
  bool Shown(const char* window) { return t.view(window).visible; }
  // Posts the control's change action on the sim's scheduler and runs the ready work, so typed
  // text goes through the same queue as other input. If the control has no registered actions,
  // ASSERT_NE records a fatal failure and returns from Type without typing.
  void Type(const std::string& control, const std::string& text) {
    const ControlActions* actions = Actions().Find(control);
    ASSERT_NE(actions, nullptr);
    t.sim.scheduler.Post([this, actions, text] { actions->change(t.sim, text); });
    t.sim.scheduler.RunReady();
  }

  // Members are destroyed in reverse order, so t is torn down before the scratch directory that
  // holds its data folder.
  ScratchDir scratch;
  TestSim t;
};

TEST_F(Menus, FirstEnterShowsTheWelcomeAndItsClearedBoxSkipsItNextTime) {
  ShowTitleScreen(t.sim);
  EXPECT_TRUE(Shown("frmSplashReg"));
  EXPECT_EQ(t.view("frmSplashReg.Label2").caption, t.sim.titleText);
  t.Click("frmSplashReg.cmdEnter");
  EXPECT_TRUE(Shown("frmWelcomeOXA"));
  EXPECT_FALSE(Shown("frmSplashReg"));
  // The box starts checked. One click clears it, and a cleared box is what makes later ENTERs skip
  // the welcome.
  EXPECT_TRUE(t.view("frmWelcomeOXA.Check1").checked);
  t.Click("frmWelcomeOXA.Check1");  // clear it
  t.Click("frmWelcomeOXA.cmdContinue");
  EXPECT_FALSE(Shown("frmWelcomeOXA"));
  EXPECT_TRUE(Shown("frmInit"));
  // Record 1 of First.dat: a 16-bit length, then the characters.
  const testing::Bytes bytes = ReadBytes(t.sim.dataDir / "First.dat");
  // 14 bytes are a 2-byte length plus the 12 characters of "Kill Welcome". The length is stored
  // low byte first, so the bytes are 12 and then 0.
  ASSERT_GE(bytes.size(), 14u);
  EXPECT_EQ(bytes[0], 12);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(std::string(bytes.begin() + 2, bytes.begin() + 14), "Kill Welcome");
  // The next ENTER goes straight to the main menu.
  t.Click("frmInit.cmdExit");
  EXPECT_TRUE(Shown("frmSplashReg"));
  t.Click("frmSplashReg.cmdEnter");
  EXPECT_TRUE(Shown("frmInit"));
  EXPECT_FALSE(Shown("frmWelcomeOXA"));
}

TEST_F(Menus, KeptWelcomeComesBackAndAnUnknownValueCountsAsKeep) {
  ASSERT_TRUE(WriteWelcomePreference(t.sim.dataDir, "Keep Welcome").ok);
  EXPECT_EQ(ReadWelcomePreference(t.sim.dataDir), "Keep Welcome");
  // A value other than the two known texts, here "garbage", is read as keep, so the welcome is
  // still shown.
  ASSERT_TRUE(WriteWelcomePreference(t.sim.dataDir, "garbage").ok);
  ShowTitleScreen(t.sim);
  t.Click("frmSplashReg.cmdEnter");
  EXPECT_TRUE(Shown("frmWelcomeOXA"));
}

TEST_F(Menus, AboutBoxShowsTheMakersAddressItsContactLinesReferTo) {
  const std::string defaultContactLines = t.sim.contactLines;
  // The address is set before the title screen opens, so the about box must take its caption from
  // the sim rather than from a fixed text.
  t.sim.webAddress = "https://training.example.net/oxa";
  ShowTitleScreen(t.sim);
  t.Click("frmSplashReg.cmdAbout");
  ASSERT_TRUE(Shown("frmAbout"));
  const Control& address = t.view("frmAbout.lblWebAddress");
  const Control& contact = t.view("frmAbout.lblDescription");
  EXPECT_TRUE(address.visible);
  EXPECT_EQ(address.caption, "https://training.example.net/oxa");
  // The contact lines (the default setting) point at the address: it must be shown above them.
  EXPECT_EQ(contact.caption, defaultContactLines);
  EXPECT_NE(contact.caption.find("web site"), std::string::npos);
  EXPECT_NE(contact.caption.find("above"), std::string::npos);
  // The address label's bottom edge (top + height) must not pass the contact label's top, so the
  // two cannot overlap.
  EXPECT_LE(address.top + address.height, contact.top) << "the address is not above the contact lines";
  EXPECT_GT(address.width, 0);
}

// One screen size, and whether the low-resolution note is expected for it.
struct ScreenCase {
  const char* name;
  int width, height;
  bool note;
};

// Derives from Menus, so each screen size also gets a fresh copy of the data folder.
class ScreenCheck : public Menus, public ::testing::WithParamInterface<ScreenCase> {};

// Only the width counts: 1024 passes, 1023 shows the note whatever the height.
TEST_P(ScreenCheck, NarrowScreensGetTheNoteFirst) {
  const ScreenCase& c = GetParam();
  // The size must be recorded on the sim. The note and frmBlank go together, as do the title
  // screen and frmBlankSplash.
  StartProgram(t.sim, c.width, c.height);
  EXPECT_EQ(t.sim.ScreenWidth, c.width);
  EXPECT_EQ(t.sim.ScreenHeight, c.height);
  EXPECT_EQ(Shown("frmResolutionLowTerminateMessage"), c.note);
  EXPECT_EQ(Shown("frmBlank"), c.note);
  EXPECT_EQ(Shown("frmSplashReg"), !c.note);
  EXPECT_EQ(Shown("frmBlankSplash"), !c.note);
}

// The name generator uses each case's name field, so a failing case reads as, for example,
// Menus/ScreenCheck.NarrowScreensGetTheNoteFirst/Width1023.
INSTANTIATE_TEST_SUITE_P(Menus, ScreenCheck,
                         ::testing::Values(ScreenCase{"Width1024", 1024, 768, false},
                                           ScreenCase{"Width1023", 1023, 768, true},
                                           ScreenCase{"Wide1280ByShort600", 1280, 600, false},
                                           ScreenCase{"Narrow800ByTall1200", 800, 1200, true}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

TEST_F(Menus, ContinueOnTheNoteLeavesTheBackdropAndShowsTheTitle) {
  // 800 is below the 1024 width, so the note is shown first.
  StartProgram(t.sim, 800, 600);
  t.Click("frmResolutionLowTerminateMessage.cmdContinue");
  EXPECT_FALSE(Shown("frmResolutionLowTerminateMessage"));
  EXPECT_TRUE(Shown("frmBlank"));
  EXPECT_TRUE(Shown("frmSplashReg"));
  // std::find returns end() when no log entry matches, meaning the program was not asked to end.
  EXPECT_EQ(std::find(t.host.log.begin(), t.host.log.end(), "end program"), t.host.log.end());
}

TEST_F(Menus, ExitAndAdjustEndsTheProgram) {
  StartProgram(t.sim, 800, 600);
  t.Click("frmResolutionLowTerminateMessage.cmdYes");
  EXPECT_FALSE(Shown("frmResolutionLowTerminateMessage"));
  EXPECT_FALSE(Shown("frmSplashReg"));
  // YES on the note is checked through the host's programEnded flag, while EXIT OXA below is
  // checked through the "end program" log entry.
  EXPECT_TRUE(t.host.programEnded);
}

TEST_F(Menus, ExitOxaEndsTheProgram) {
  ShowTitleScreen(t.sim);
  t.Click("frmSplashReg.cmdExit");
  EXPECT_NE(std::find(t.host.log.begin(), t.host.log.end(), "end program"), t.host.log.end());
}

TEST_F(Menus, MainMenuLeadsToTheTutorialAndDemonstrationsAndBack) {
  ShowWindow(t.sim, "frmInit");
  // Each move between menus hides the window it leaves, and each EXIT shows the menu one level up.
  t.Click("frmInit.cmdTutorial");
  EXPECT_TRUE(Shown("frmTutorial"));
  EXPECT_FALSE(Shown("frmInit"));
  t.Click("frmTutorial.cmdAccidents");
  EXPECT_TRUE(Shown("frmAccidents"));
  EXPECT_FALSE(Shown("frmTutorial"));
  t.Click("frmAccidents.cmdExit");
  EXPECT_TRUE(Shown("frmTutorial"));
  t.Click("frmTutorial.cmdExit");
  EXPECT_TRUE(Shown("frmInit"));
}

TEST_F(Menus, RightClickHelpOnTheMenuOutsideObjectives) {
  t.UseHelpFile();
  ShowWindow(t.sim, "frmInit");
  // The log is cleared after the window opens, so only the four presses below can add help
  // entries.
  t.host.log.clear();
  t.Press("frmInit.cmdIC_20", MouseButton::Right);
  t.Press("frmInit.cmdCustomIC", MouseButton::Right);
  t.s().ObjectiveNumber = 2;
  // Setting ObjectiveNumber to 2 after the first two presses means those two ran outside an
  // objective. The expected log has no entry for the tutorial button.
  t.Press("frmInit.cmdTutorial", MouseButton::Right);       // nothing during an objective
  t.Press("frmInit.cmdCertification", MouseButton::Right);  // always
  EXPECT_EQ(t.host.log, (std::vector<std::string>{"help IC.htm MainNoShow", "help Custom.htm MainNoShow",
                                                  "help Certification.htm MainNoShow"}));
}

TEST_F(Menus, ChoosingASlotShowsLoadAndDeleteOnlyForAUsedOne) {
  // Slot 3 is written before the window opens, so its label must be filled from the file. Slot 2
  // is taken as unused in the copied data.
  ASSERT_TRUE(WriteSlotDescription(t.sim.dataDir, 3, "MY PLANT  (1/2/2026)").ok);
  ShowWindow(t.sim, "frmInit");
  t.Click("frmInit.cmdCustomIC");
  EXPECT_TRUE(Shown("frmCustomIC"));
  EXPECT_EQ(t.view("frmCustomIC.lblCustomICName(3)").caption, "MY PLANT  (1/2/2026)");
  t.Click("frmCustomIC.cmdCustomIC(2)");
  EXPECT_FALSE(t.view("frmCustomIC.cmdLoadIC").visible);
  // The chosen slot's label turns yellow. Choosing another slot sets the earlier label and button
  // back to white.
  EXPECT_EQ(t.view("frmCustomIC.lblCustomICName(2)").backColor, kYellow);
  t.Click("frmCustomIC.cmdCustomIC(3)");
  EXPECT_TRUE(t.view("frmCustomIC.cmdLoadIC").visible);
  EXPECT_TRUE(t.view("frmCustomIC.cmdDeleteIC").visible);
  EXPECT_EQ(t.view("frmCustomIC.lblCustomICName(2)").backColor, kWhite);
  EXPECT_EQ(t.view("frmCustomIC.cmdCustomIC(3)").backColor, kWhite);
  // DELETE IC asks; NO keeps the slot, YES frees it in the window and in the file.
  t.Click("frmCustomIC.cmdDeleteIC");
  EXPECT_TRUE(Shown("frmDeleteICMessage"));
  t.Click("frmDeleteICMessage.cmdNo");
  EXPECT_FALSE(Shown("frmDeleteICMessage"));
  // NO must leave the file untouched.
  EXPECT_EQ(ReadSlotDescription(t.sim.dataDir, 3), "MY PLANT  (1/2/2026)");
  t.Click("frmCustomIC.cmdDeleteIC");
  t.Click("frmDeleteICMessage.cmdYes");
  // YES writes "EMPTY", the same description an unused slot reads as before a save, and it hides
  // LOAD IC again.
  EXPECT_EQ(ReadSlotDescription(t.sim.dataDir, 3), "EMPTY");
  EXPECT_EQ(t.view("frmCustomIC.lblCustomICName(3)").caption, "EMPTY");
  EXPECT_FALSE(t.view("frmCustomIC.cmdLoadIC").visible);
}

// Saving a snapshot from a run holds the run while the description is typed; SAVE IC writes the
// description in capitals with the date, and the slot then starts a run of its own.
TEST_F(Menus, SavedSnapshotIsDescribedAndStartsAgain) {
  t.view("frmPanel").visible = true;
  t.Start(6);
  t.RunTicks(3);
  // The copied data has no used slots, so the first free slot is 1.
  ASSERT_EQ(t.s().FreeICSlot, 1);
  t.Click("mnuSaveIC");
  EXPECT_TRUE(Shown("frmPopSnapIC"));
  // Opening the pop-up writes nothing. The slot stays free until SAVE IC.
  EXPECT_EQ(ReadSlotDescription(t.sim.dataDir, 1), "EMPTY");  // free until described
  // The completed tick count is captured, and RunFor(10) must not advance it while the pop-up
  // waits for text.
  const long long held = t.sim.ticksCompleted;
  t.RunFor(10);
  EXPECT_EQ(t.sim.ticksCompleted, held);  // the run waits for the description
  // SAVE IC stays hidden until some description has been typed.
  EXPECT_FALSE(t.view("frmPopSnapIC.cmdSaveIC").visible);
  Type("frmPopSnapIC.txtCustomICName", "full power, steady");
  EXPECT_TRUE(t.view("frmPopSnapIC.cmdSaveIC").visible);
  EXPECT_EQ(t.view("frmPopSnapIC.Label1").caption, "CLICK ON SAVE IC \r\nOR CLICK EXIT WITHOUT SAVING");
  t.Click("frmPopSnapIC.cmdSaveIC");
  EXPECT_FALSE(Shown("frmPopSnapIC"));
  const std::string description = ReadSlotDescription(t.sim.dataDir, 1);
  // Only the prefix and the closing parenthesis are checked, because the date between them changes
  // from day to day.
  EXPECT_TRUE(description.starts_with("FULL POWER, STEADY  (")) << description;
  EXPECT_EQ(description.back(), ')');
  // The custom IC list is refreshed with exactly the text stored in the file.
  EXPECT_EQ(t.view("frmCustomIC.lblCustomICName(1)").caption, description);
  t.RunTicks(2);  // the run goes on; the next free slot is 2
  // Once the save completes, the held run resumes, and the used slot moves the next free slot to
  // 2.
  EXPECT_EQ(t.s().FreeICSlot, 2);
}

// A character that a slot file cannot hold is shown as the file will hold it, so the list reads the
// same before and after a restart; the record around it is not disturbed.
TEST_F(Menus, DescriptionOutsideWindows1252ReadsTheSameAfterARestart) {
  t.view("frmPanel").visible = true;
  t.Start(6);
  t.RunTicks(2);
  t.Click("mnuSaveIC");
  Type("frmPopSnapIC.txtCustomICName", "caf\xc3\xa9 \xce\xa9 \xe2\x82\xac");  // é (in cp1252), Ω (not), €
  t.Click("frmPopSnapIC.cmdSaveIC");
  const std::string label = t.view("frmCustomIC.lblCustomICName(1)").caption;
  // The label already shows the unrepresentable character as "?", and reading the file back gives
  // the same text, so the list does not change after a restart.
  EXPECT_TRUE(label.starts_with("CAF\xc3\x89 ? \xe2\x82\xac  (")) << label;
  EXPECT_EQ(ReadSlotDescription(t.sim.dataDir, 1), label);
  // The slot file must still load and its snapshot still parse, showing that writing the
  // description left the other records readable.
  RecordFile file;
  PlantState loaded;
  ASSERT_TRUE(RecordFile::Load(SlotFilePath(t.sim.dataDir, 1), file).ok);
  EXPECT_TRUE(ReadSnapshot(file, loaded).ok);
}

TEST_F(Menus, DescriptionCapitalisesEveryWindows1252Letter) {
  t.view("frmPanel").visible = true;
  t.Start(6);
  t.RunTicks(2);
  t.Click("mnuSaveIC");
  // après, œuvre, ÿ and š take their capitals; ß has none in Windows-1252.
  Type("frmPopSnapIC.txtCustomICName", "apr\xc3\xa8s \xc5\x93uvre \xc3\xbf \xc5\xa1 \xc3\x9f");
  t.Click("frmPopSnapIC.cmdSaveIC");
  const std::string label = t.view("frmCustomIC.lblCustomICName(1)").caption;
  EXPECT_TRUE(label.starts_with("APR\xc3\x88S \xc5\x92UVRE \xc5\xb8 \xc5\xa0 \xc3\x9f  (")) << label;
  // The list label and the stored description must agree here too.
  EXPECT_EQ(ReadSlotDescription(t.sim.dataDir, 1), label);
}

// The cut is made by characters, not bytes. 60 'a' plus an accented letter keeps 55 'a'. 54 'b'
// plus the accented letter plus "xyz" keeps the two-byte letter as the 55th character.
TEST_F(Menus, DescriptionIsCutAtFiftyFiveCharacters) {
  ShowWindow(t.sim, "frmPopSnapIC");
  Type("frmPopSnapIC.txtCustomICName", std::string(60, 'a') + "\xc3\xa9");
  EXPECT_EQ(t.view("frmPopSnapIC.txtCustomICName").caption, std::string(55, 'a'));
  Type("frmPopSnapIC.txtCustomICName", std::string(54, 'b') + "\xc3\xa9xyz");
  EXPECT_EQ(t.view("frmPopSnapIC.txtCustomICName").caption, std::string(54, 'b') + "\xc3\xa9");
}

TEST_F(Menus, FullSlotsGiveTheMessageAndSaveNothing) {
  t.view("frmPanel").visible = true;
  // All ten slots are written as used before the run starts, so no free slot remains.
  for (int slot = 1; slot <= 10; ++slot) {
    ASSERT_TRUE(WriteSlotDescription(t.sim.dataDir, slot, "USED " + std::to_string(slot)).ok);
  }
  t.Start(6);
  t.RunTicks(1);
  t.Click("mnuSaveIC");
  // The host log must contain the full-slots message, and no pop-up opens, so nothing can be
  // saved.
  EXPECT_NE(std::find(t.host.log.begin(), t.host.log.end(),
                      "message All ten Custom IC's have been created.  Delete one or more to save a new IC."),
            t.host.log.end());
  EXPECT_FALSE(Shown("frmPopSnapIC"));
}

}  // namespace
}  // namespace oxa
