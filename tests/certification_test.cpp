// Operator certification: the sign-in window with its password, the certification screen's scores,
// status and buttons, clearing and saving a score, always on the signed-in student's record only.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "fixtures/case_names.h"
#include "fixtures/file_fixtures.h"
#include "fixtures/sim_fixture.h"
#include "training/certification.h"
#include "training/students.h"

namespace oxa {
namespace {

using testing::Bytes;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::TestSim;
using testing::WriteBytes;

// Fixture for the sign-in and certification windows. Each test gets its own scratch folder as the
// data directory, so Students.dat starts out missing. The helpers post every control action on the
// scheduler and then run what is ready, so input arrives the way a queued event would.
class Certification : public ::testing::Test {
 protected:
  Certification() {
    // The student file lives in the scratch folder, so tests cannot see each other's records.
    t.sim.dataDir = scratch.path();
    // Pinning today lets a saved score's date be compared exactly: "2/14/2026" in
    // SaveScoreWritesOnlyTheSignedInRecordWithTodaysDate.
    t.sim.today = [] { return std::string("2/14/2026"); };
    t.view("frmPanel").visible = false;
  }
  // Tests read this file as raw bytes, 128 per record, with record 1 at bytes 0–127.
  std::filesystem::path File() const { return scratch / "Students.dat"; }
  // An ASSERT in a void helper ends only this helper, not the calling test, so a missing control
  // also stops the test from posting anything.
  void Type(const std::string& control, const std::string& text) {
    const ControlActions* actions = Actions().Find(control);
    ASSERT_NE(actions, nullptr);
    t.sim.scheduler.Post([this, actions, text] { actions->change(t.sim, text); });
    t.sim.scheduler.RunReady();
  }
  // Row is the zero-based position in the list. Record 1 is reserved, so with two students
  // Choose(1) picks record 3. The choice is dropped when AcceptsInput says the list does not take
  // input, just as a click on a hidden list would be.
  void Choose(int row) {
    const ControlActions* actions = Actions().Find("frmStudent.lstStudents");
    t.sim.scheduler.Post([this, actions, row] {
      if (AcceptsInput(t.sim, "frmStudent.lstStudents")) actions->choose(t.sim, row);
    });
    t.sim.scheduler.RunReady();
  }
  // A student in the file, with a password, as an earlier registration left it.
  int AddStudent(const std::string& name, const std::string& password, int written = 0, int sim = 0,
                 const std::string& date = "") {
    StudentRecord record;
    EXPECT_TRUE(PadStudentName(name, record.StudentName).ok);
    record.WrittenScore = written;
    record.SimScore = sim;
    if (written != 0) record.WrittenExamDate = date;
    if (sim != 0) record.SimExamDate = date;
    std::string reason;
    if (!password.empty()) {
      EXPECT_TRUE(HashPassword(password, record.password, reason)) << reason;
    }
    int number = 0;
    EXPECT_TRUE(AppendStudentRecord(File(), record, number).ok);
    return number;
  }
  // Takes the new-student path: NO (not returning), then name, password and confirmation, then
  // SUBMIT.
  void Register(const std::string& name, const std::string& password, const std::string& again) {
    OpenSignIn(t.sim);
    t.Click("frmStudent.cmdNoReturning");
    Type("frmStudent.txtAcceptName", name);
    Type("frmStudent.txtPassword", password);
    Type("frmStudent.txtPasswordAgain", again);
    t.Click("frmStudent.cmdSubmitName");
  }
  // Takes the returning-student path: LOGIN, choose a row, SELECT, then the password and SIGN IN.
  void SignIn(int row, const std::string& password) {
    OpenSignIn(t.sim);
    t.Click("frmStudent.cmdLogin");
    Choose(row);
    t.Click("frmStudent.cmdSelectName");
    Type("frmStudent.txtPassword", password);
    t.Click("frmStudent.cmdSignIn");
  }
  bool Shown(const char* window) { return t.view(window).visible; }
  // Matches whole host log lines only, so a message must be given exactly, without a trailing
  // space.
  bool Said(const std::string& message) {
    for (const std::string& line : t.host.log) {
      if (line == "message " + message) return true;
    }
    return false;
  }

  // scratch is declared before t, so t is destroyed first.
  ScratchDir scratch;
  TestSim t;
};

// With no file, LOGIN shows the registration boxes instead of an empty list. A file holding only
// the reserved record counts one record and acts the same way.
TEST_F(Certification, MissingFileAndReservedRecordOnlyGoStraightToRegistration) {
  OpenSignIn(t.sim);
  EXPECT_TRUE(Shown("frmStudent"));
  EXPECT_FALSE(Shown("frmInit"));
  EXPECT_TRUE(t.view("frmStudent.cmdLogin").visible);
  t.Click("frmStudent.cmdLogin");
  EXPECT_TRUE(t.view("frmStudent.txtAcceptName").visible);
  EXPECT_TRUE(t.view("frmStudent.txtPasswordAgain").visible);
  EXPECT_FALSE(t.view("frmStudent.lstStudents").visible);
  // The same with a file holding only its reserved record.
  Bytes reservedOnly(128, 0);
  // Builds a 128-byte file whose only record is the reserved one.
  ASSERT_TRUE(EncodeStudentRecord(ReservedStudentRecord(), reservedOnly.data()).ok);
  WriteBytes(File(), reservedOnly);
  OpenSignIn(t.sim);
  t.Click("frmStudent.cmdLogin");
  EXPECT_TRUE(t.view("frmStudent.txtAcceptName").visible);
  EXPECT_EQ(t.s().StudentRecordCount, 1);
}

// Trailing spaces of the typed name are dropped and leading ones are kept. The stored name is then
// padded to 30 characters: "  Jane Q Operator" is 17 characters plus 13 spaces. The file grows to
// 256 bytes, the reserved record plus this one. The plain password must not appear anywhere in the
// bytes.
TEST_F(Certification, RegistrationStoresTheNameAndOnlyAHash) {
  Register("  Jane Q Operator  ", "feedwater-pump-2", "feedwater-pump-2");
  EXPECT_TRUE(Shown("frmCertification"));
  EXPECT_FALSE(Shown("frmStudent"));
  EXPECT_EQ(t.view("frmCertification.lblWelcome").caption, "  Jane Q Operator");
  EXPECT_EQ(t.s().StudentRecordNo, 2);
  EXPECT_EQ(t.s().StudentName, "  Jane Q Operator" + std::string(13, ' '));
  EXPECT_EQ(t.view("frmCertification.lblSimScore").caption, "NOT TAKEN");
  EXPECT_EQ(t.view("frmCertification.lblOverallScore").caption, "INCOMPLETE");
  EXPECT_EQ(t.view("frmCertification.lblCertification").caption, "STUDENT");
  const Bytes bytes = ReadBytes(File());
  ASSERT_EQ(bytes.size(), 256u);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.find("feedwater"), std::string::npos);
  StudentFile file;
  ASSERT_TRUE(ReadStudentFile(File(), file).ok);
  EXPECT_TRUE(VerifyPassword(file.records[1].password, "feedwater-pump-2"));
  // Neither the view nor the session keeps what was typed.
  EXPECT_EQ(t.view("frmStudent.txtPassword").caption, "");
  EXPECT_TRUE(t.sim.certification.signIn.password.empty());
}

TEST_F(Certification, MaskedBoxShowsOnlyStars) {
  OpenSignIn(t.sim);
  t.Click("frmStudent.cmdNoReturning");
  Type("frmStudent.txtPassword", "s\u00e9cret12");
  EXPECT_EQ(t.view("frmStudent.txtPassword").caption, "********");
  EXPECT_EQ(t.sim.certification.signIn.password, "s\u00e9cret12");
}

// name labels the case; studentName is what is typed. An empty message means the case checks for
// no particular message.
struct RefusedRegistration {
  const char* name;
  const char* studentName;
  const char* password;
  const char* again;
  const char* message;
};

class RegistrationRefused : public Certification,
                            public ::testing::WithParamInterface<RefusedRegistration> {};

// A refused registration must not even create the file, and it leaves the sign-in window up.
TEST_P(RegistrationRefused, WritesNothing) {
  const RefusedRegistration& c = GetParam();
  Register(c.studentName, c.password, c.again);
  EXPECT_FALSE(std::filesystem::exists(File()));
  EXPECT_TRUE(Shown("frmStudent"));
  EXPECT_FALSE(Shown("frmCertification"));
  EXPECT_FALSE(t.sim.certification.signIn.signedIn);
  if (c.message[0] != '\0') {
    EXPECT_TRUE(Said(c.message)) << c.message;
  }
}

// CaseName() names each case by its name field, which case_names_test requires of every table.
INSTANTIATE_TEST_SUITE_P(
    Certification, RegistrationRefused,
    ::testing::Values(RefusedRegistration{"EmptyName", "", "password1", "password1", ""},
                      RefusedRegistration{"BlankName", "   ", "password1", "password1", ""},
                      RefusedRegistration{"PasswordsDiffer", "BOB", "password1", "password2",
                                          "THE TWO PASSWORDS ARE NOT THE SAME."},
                      RefusedRegistration{"PasswordTooShort", "BOB", "short", "short",
                                          "A PASSWORD NEEDS AT LEAST 8 CHARACTERS."}),
    testing::CaseName());

// The 26 letters typed keep only their first 24 characters.
TEST_F(Certification, NameIsCutAtTwentyFourCharacters) {
  OpenSignIn(t.sim);
  t.Click("frmStudent.cmdNoReturning");
  Type("frmStudent.txtAcceptName", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(t.view("frmStudent.txtAcceptName").caption, "ABCDEFGHIJKLMNOPQRSTUVWX");
}

// List entries are padded to 30 characters, like StudentName. Row 1 of the list maps to record 3.
// A returning student with a password sees only one password box.
TEST_F(Certification, LoginListsTheStudentsAndTheSecondIsRecordThree) {
  AddStudent("FIRST STUDENT", "first-password");
  AddStudent("SECOND STUDENT", "second-password", 85, 0, "1/5/2026");
  OpenSignIn(t.sim);
  t.Click("frmStudent.cmdLogin");
  ASSERT_TRUE(t.view("frmStudent.lstStudents").visible);
  // "FIRST STUDENT" has 13 characters, so 17 spaces of padding follow it.
  EXPECT_EQ(t.view("frmStudent.lstStudents").items,
            (std::vector<std::string>{"FIRST STUDENT                 ", "SECOND STUDENT                "}));
  // SELECT without a choice beeps.
  const int beeps = t.sim.beepCount;
  t.Click("frmStudent.cmdSelectName");
  EXPECT_EQ(t.sim.beepCount, beeps + 1);
  EXPECT_TRUE(t.view("frmStudent.lstStudents").visible);
  Choose(1);
  t.Click("frmStudent.cmdSelectName");
  EXPECT_TRUE(t.view("frmStudent.txtPassword").visible);
  EXPECT_FALSE(t.view("frmStudent.txtPasswordAgain").visible);
  EXPECT_EQ(t.view("frmStudent.lblPasswordPrompt").caption, "ENTER YOUR PASSWORD AND CLICK SIGN IN");
  Type("frmStudent.txtPassword", "second-password");
  t.Click("frmStudent.cmdSignIn");
  EXPECT_TRUE(Shown("frmCertification"));
  EXPECT_EQ(t.s().StudentRecordNo, 3);
  EXPECT_EQ(t.view("frmCertification.lblWrittenScore").caption, "85 %");
  EXPECT_EQ(t.view("frmCertification.lblWrittenDate").caption, "1/5/2026");
  EXPECT_FALSE(t.view("frmCertification.cmdWritten").enabled);
}

// A wrong password leaves the file's bytes, the plant state's student fields and the session
// unchanged, and it empties the password box. The right password then works from the same screen
// without reopening it.
TEST_F(Certification, WrongPasswordIsRefusedAndChangesNothing) {
  AddStudent("FIRST STUDENT", "first-password", 90, 0, "1/1/2026");
  const Bytes before = ReadBytes(File());
  const PlantState stateBefore = t.s();
  SignIn(0, "second-password");
  EXPECT_TRUE(Said("THE PASSWORD IS NOT CORRECT."));
  EXPECT_FALSE(Shown("frmCertification"));
  EXPECT_TRUE(Shown("frmStudent"));
  EXPECT_FALSE(t.sim.certification.signIn.signedIn);
  EXPECT_EQ(t.s().StudentName, stateBefore.StudentName);
  EXPECT_EQ(t.s().WrittenScore, stateBefore.WrittenScore);
  EXPECT_EQ(t.view("frmStudent.txtPassword").caption, "");
  EXPECT_EQ(ReadBytes(File()), before);
  // The right one then signs in.
  Type("frmStudent.txtPassword", "first-password");
  t.Click("frmStudent.cmdSignIn");
  EXPECT_TRUE(Shown("frmCertification"));
}

// A record without a password shows the second box and a "NO PASSWORD YET" prompt. The password
// chosen there is hashed into that record, and a wrong one is refused at the next sign-in.
TEST_F(Certification, RecordWithoutPasswordAsksForOneAtTheNextSignIn) {
  AddStudent("OLD RECORD", "");
  OpenSignIn(t.sim);
  t.Click("frmStudent.cmdLogin");
  Choose(0);
  t.Click("frmStudent.cmdSelectName");
  EXPECT_TRUE(t.view("frmStudent.txtPasswordAgain").visible);
  EXPECT_NE(t.view("frmStudent.lblPasswordPrompt").caption.find("NO PASSWORD YET"), std::string::npos);
  Type("frmStudent.txtPassword", "brand-new-pass");
  Type("frmStudent.txtPasswordAgain", "brand-new-pass");
  t.Click("frmStudent.cmdSignIn");
  EXPECT_TRUE(Shown("frmCertification"));
  StudentFile file;
  ASSERT_TRUE(ReadStudentFile(File(), file).ok);
  EXPECT_TRUE(VerifyPassword(file.records[1].password, "brand-new-pass"));
  // From now on it is asked for.
  SignIn(0, "not-the-password");
  EXPECT_TRUE(Said("THE PASSWORD IS NOT CORRECT."));
}

// Filler left by an older writer after the fields is no password: only that record asks for one.
TEST_F(Certification, RecordWithFillerOfAnOlderWriterAsksForAPassword) {
  AddStudent("PADDED RECORD", "");
  AddStudent("SECOND STUDENT", "second-password");
  Bytes bytes = ReadBytes(File());
  // The first student starts at byte 128, so bytes 198–255 are that record's bytes 70–127. Only
  // the padded record is touched; records[2] must still check against its own password.
  for (std::size_t i = 128 + 70; i < 256; ++i) bytes[i] = 0xCC;
  WriteBytes(File(), bytes);
  OpenSignIn(t.sim);
  t.Click("frmStudent.cmdLogin");
  Choose(0);
  t.Click("frmStudent.cmdSelectName");
  EXPECT_NE(t.view("frmStudent.lblPasswordPrompt").caption.find("NO PASSWORD YET"), std::string::npos);
  Type("frmStudent.txtPassword", "brand-new-pass");
  Type("frmStudent.txtPasswordAgain", "brand-new-pass");
  t.Click("frmStudent.cmdSignIn");
  EXPECT_TRUE(Shown("frmCertification"));
  StudentFile file;
  ASSERT_TRUE(ReadStudentFile(File(), file).ok);
  EXPECT_TRUE(VerifyPassword(file.records[1].password, "brand-new-pass"));
  EXPECT_TRUE(VerifyPassword(file.records[2].password, "second-password"));
}

// A marked password block of a form this program does not know: that student is told to ask for a
// reset, and nothing changes.
TEST_F(Certification, PasswordOfAnotherVersionIsNotCheckedButExplained) {
  AddStudent("LATER VERSION", "later-password");
  Bytes bytes = ReadBytes(File());
  // Offset 202 is byte 74 of the first student record.
  bytes[128 + 74] = 9;  // the form byte after the marker
  WriteBytes(File(), bytes);
  SignIn(0, "later-password");
  EXPECT_TRUE(
      Said("YOUR PASSWORD WAS SET BY ANOTHER VERSION OF THIS PROGRAM AND CANNOT BE CHECKED HERE.  "
           "ASK YOUR INSTRUCTOR TO RESET IT."));
  EXPECT_FALSE(t.sim.certification.signIn.signedIn);
  // No attempt changes the file, byte for byte.
  EXPECT_EQ(ReadBytes(File()), bytes);
}

// Cutting 10 bytes from 256 leaves 246, so the file ends inside record 2. The damage is reported
// at LOGIN and the list stays hidden. A registration afterwards must not write to the file or open
// the certification screen.
TEST_F(Certification, DamagedFileIsReportedAtLoginAndLeftAlone) {
  AddStudent("FIRST STUDENT", "first-password");
  Bytes bytes = ReadBytes(File());
  bytes.resize(bytes.size() - 10);
  WriteBytes(File(), bytes);
  OpenSignIn(t.sim);
  t.Click("frmStudent.cmdLogin");
  ASSERT_FALSE(t.host.log.empty());
  EXPECT_NE(t.host.log.back().find("is damaged: it ends inside a record"), std::string::npos)
      << t.host.log.back();
  EXPECT_FALSE(t.view("frmStudent.lstStudents").visible);
  Register("NEW STUDENT", "new-password", "new-password");
  EXPECT_EQ(ReadBytes(File()), bytes);
  EXPECT_FALSE(Shown("frmCertification"));
}

// flag is written into StudentFlag before sign-in. clearShown and helpShown are the expected
// visibility of CLEAR ALL EXAM DATA and the instructions button.
struct StatusCase {
  const char* name;
  int written;
  int sim;
  int flag;
  const char* writtenText;
  const char* simText;
  const char* overall;
  const char* status;
  bool clearShown;
  bool helpShown;
};

class CertificationStatus : public Certification, public ::testing::WithParamInterface<StatusCase> {};

// ReplaceStudentRecord is given both the record as read and the changed copy. The simulator
// examination stays enabled only while the simulator score is below 80.
TEST_P(CertificationStatus, ScoresOverallAndStatus) {
  const StatusCase& c = GetParam();
  const int number = AddStudent("STATUS CASE", "status-password", c.written, c.sim, "3/3/2026");
  if (c.flag != 0) {
    StudentFile file;
    ASSERT_TRUE(ReadStudentFile(File(), file).ok);
    StudentRecord flagged = file.records[static_cast<std::size_t>(number - 1)];
    flagged.StudentFlag = c.flag;
    ASSERT_TRUE(
        ReplaceStudentRecord(File(), number, file.records[static_cast<std::size_t>(number - 1)], flagged).ok);
  }
  SignIn(0, "status-password");
  ASSERT_TRUE(Shown("frmCertification"));
  EXPECT_EQ(t.view("frmCertification.lblWrittenScore").caption, c.writtenText);
  EXPECT_EQ(t.view("frmCertification.lblSimScore").caption, c.simText);
  EXPECT_EQ(t.view("frmCertification.lblOverallScore").caption, c.overall);
  EXPECT_EQ(t.view("frmCertification.lblCertification").caption, c.status);
  EXPECT_EQ(t.s().CertificationStatus, c.status);
  EXPECT_EQ(t.view("frmCertification.cmdClearExams").visible, c.clearShown);
  EXPECT_EQ(t.view("frmCertification.cmdInstructions").visible, c.helpShown);
  EXPECT_EQ(t.view("frmCertification.cmdSimExam").enabled, c.sim < 80);
}

// Overall is the mean of the two scores: 80 and 85 give 82.5%, and 85 and 95 give 90%. A written
// 75 reads NOT TAKEN, so the overall is INCOMPLETE even with a simulator 95. Only the "Nothing"
// case, with no scores and no flag, hides the clear button.
INSTANTIATE_TEST_SUITE_P(
    Certification, CertificationStatus,
    ::testing::Values(
        StatusCase{"Senior", 85, 95, 0, "85 %", "95 %", "90%", "CERTIFIED SENIOR REACTOR OPERATOR", true,
                   false},
        StatusCase{"Operator", 80, 85, 0, "80 %", "85 %", "82.5%", "CERTIFIED REACTOR OPERATOR", true, false},
        StatusCase{"WrittenOnly", 100, 0, 0, "100 %", "NOT TAKEN", "INCOMPLETE", "STUDENT", true, true},
        StatusCase{"BelowPassCountsAsNone", 75, 95, 0, "NOT TAKEN", "95 %", "INCOMPLETE", "STUDENT", true,
                   true},
        StatusCase{"FlagKeepsHelp", 90, 90, 1, "90 %", "90 %", "90%", "CERTIFIED SENIOR REACTOR OPERATOR",
                   true, true},
        StatusCase{"Nothing", 0, 0, 0, "NOT TAKEN", "NOT TAKEN", "INCOMPLETE", "STUDENT", false, true},
        StatusCase{"FlagAlone", 0, 0, 1, "NOT TAKEN", "NOT TAKEN", "INCOMPLETE", "STUDENT", true, true}),
    testing::CaseName());

// Starting the simulator examination opens objective 1. Leaving it with a confirmed exit marks it
// NOT COMPLETED. Clearing asks first: NO leaves the file as it was, and YES zeroes the scores and
// dates but keeps the password.
TEST_F(Certification, AttemptedExamReadsNotCompletedUntilCleared) {
  AddStudent("TRIER", "trier-password", 90, 0, "3/3/2026");
  SignIn(0, "trier-password");
  t.Click("frmCertification.cmdSimExam");
  EXPECT_TRUE(Shown("frmObjective"));
  EXPECT_FALSE(Shown("frmCertification"));
  EXPECT_EQ(t.s().ObjectiveNumber, 1);
  // EXIT CERTIFICATION, confirmed.
  t.Click("frmObjective.cmdExit");
  EXPECT_TRUE(Shown("frmExitMessageObjective"));
  // While the exit confirmation is up, CONTINUE in the window beneath does nothing, so the panel
  // does not appear.
  t.Click("frmObjective.cmdContinue");  // the confirmation holds the window
  EXPECT_FALSE(Shown("frmPanel"));
  t.Click("frmExitMessageObjective.cmdYes");
  EXPECT_TRUE(Shown("frmCertification"));
  EXPECT_EQ(t.s().ObjectiveNumber, 0);
  EXPECT_EQ(t.view("frmCertification.lblSimScore").caption, "NOT COMPLETED");
  // CLEAR ALL EXAM DATA: NO keeps, YES clears.
  const Bytes before = ReadBytes(File());
  t.Click("frmCertification.cmdClearExams");
  EXPECT_TRUE(Shown("frmExitMessageClearExam"));
  t.Click("frmExitMessageClearExam.cmdNo");
  EXPECT_EQ(ReadBytes(File()), before);
  t.Click("frmCertification.cmdClearExams");
  t.Click("frmExitMessageClearExam.cmdYes");
  EXPECT_FALSE(Shown("frmExitMessageClearExam"));
  EXPECT_EQ(t.view("frmCertification.lblSimScore").caption, "NOT TAKEN");
  EXPECT_EQ(t.view("frmCertification.lblWrittenScore").caption, "NOT TAKEN");
  EXPECT_FALSE(t.view("frmCertification.cmdClearExams").visible);
  StudentFile file;
  ASSERT_TRUE(ReadStudentFile(File(), file).ok);
  EXPECT_EQ(file.records[1].WrittenScore, 0);
  EXPECT_EQ(file.records[1].WrittenExamDate, "");
  EXPECT_TRUE(VerifyPassword(file.records[1].password, "trier-password"));  // the password stays
}

// Signs in the middle of three students (row 1, record 3) and shows the passed-examination window
// directly, with SimScore set by hand. Saving must change only record 3, stamping it with the
// pinned date and keeping its written 85. Written 85 and simulator 95 give a senior certification.
TEST_F(Certification, SaveScoreWritesOnlyTheSignedInRecordWithTodaysDate) {
  AddStudent("OTHER STUDENT", "other-password", 80, 80, "1/1/2026");
  AddStudent("SAVER", "saver-password", 85, 0, "1/1/2026");
  AddStudent("THIRD STUDENT", "third-password");
  SignIn(1, "saver-password");
  ASSERT_EQ(t.s().StudentRecordNo, 3);
  const Bytes before = ReadBytes(File());
  // A passed simulator examination: the result window with SAVE SCORE.
  t.view("frmCertification").visible = false;
  t.s().SimScore = 95;
  t.view("frmCongratsSim").visible = true;
  t.view("frmCongratsSim.cmdSaveScore").visible = true;
  t.Click("frmCongratsSim.cmdSaveScore");
  EXPECT_FALSE(Shown("frmCongratsSim"));
  EXPECT_TRUE(Shown("frmCertification"));
  EXPECT_EQ(t.view("frmCertification.lblSimScore").caption, "95 %");
  EXPECT_EQ(t.view("frmCertification.lblSimDate").caption, "2/14/2026");
  EXPECT_EQ(t.view("frmCertification.lblCertification").caption, "CERTIFIED SENIOR REACTOR OPERATOR");
  const Bytes after = ReadBytes(File());
  ASSERT_EQ(after.size(), before.size());
  // Each record's 128 bytes must be unchanged; record 4, for example, covers bytes 384–511.
  for (std::size_t record : {1u, 2u, 4u}) {
    EXPECT_TRUE(std::equal(after.begin() + static_cast<long>(128 * (record - 1)),
                           after.begin() + static_cast<long>(128 * record),
                           before.begin() + static_cast<long>(128 * (record - 1))))
        << record;
  }
  StudentFile file;
  ASSERT_TRUE(ReadStudentFile(File(), file).ok);
  EXPECT_EQ(file.records[2].SimScore, 95);
  EXPECT_EQ(file.records[2].SimExamDate, "2/14/2026");
  EXPECT_EQ(file.records[2].WrittenScore, 85);
}

// The rename step of the save fails with EIO.
TEST_F(Certification, FailedSaveIsReportedLeavesTheFileAndStillShowsTheScreen) {
  AddStudent("SAVER", "saver-password", 85, 0, "1/1/2026");
  SignIn(0, "saver-password");
  const Bytes before = ReadBytes(File());
  t.view("frmCertification").visible = false;
  t.s().WrittenScore = 90;
  t.view("frmCongratsWritten").visible = true;
  t.view("frmCongratsWritten.cmdSaveScore").visible = true;
  // The hook is cleared right after the click, so it applies only to this save.
  SetSaveFaultForTesting([](SaveStep step) { return step == SaveStep::kRename ? EIO : 0; });
  t.Click("frmCongratsWritten.cmdSaveScore");
  SetSaveFaultForTesting(nullptr);
  // After the failure the file is unchanged, and the screen still shows the stored 85, not the 90
  // that was set in memory.
  EXPECT_EQ(ReadBytes(File()), before);
  EXPECT_TRUE(Shown("frmCertification"));
  EXPECT_FALSE(Shown("frmCongratsWritten"));
  ASSERT_FALSE(t.host.log.empty());
  bool reported = false;
  for (const std::string& line : t.host.log)
    reported = reported || line.find("cannot be saved") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_EQ(t.view("frmCertification.lblWrittenScore").caption, "85 %");
}

// Setting StudentRecordNo by hand is not signing in. The save must leave the file alone and say
// why.
TEST_F(Certification, NothingIsSavedWithoutASignedInStudent) {
  AddStudent("SOMEONE", "someone-password", 0, 0);
  const Bytes before = ReadBytes(File());
  t.s().StudentRecordNo = 2;
  t.s().SimScore = 100;
  t.view("frmCongratsSim").visible = true;
  t.view("frmCongratsSim.cmdSaveScore").visible = true;
  t.Click("frmCongratsSim.cmdSaveScore");
  EXPECT_EQ(ReadBytes(File()), before);
  EXPECT_TRUE(Said("No student is signed in: nothing was saved."));
}

}  // namespace
}  // namespace oxa
