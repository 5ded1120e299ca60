/*
 * Runs the certification part of the trainer: the sign-in window, the certification screen and the
 * two result windows, each wired to its controls in RegisterCertificationActions. Sign-in moves
 * through the steps of SignInSession (Register or Listing, then Password or NewPassword). The
 * typed passwords are kept only in the session and are wiped whenever the window closes or an
 * attempt fails. A successful sign-in stores the encoded record in the session and copies its
 * fields into the shared plant values, which the certification screen reads. Every later write to
 * Students.dat goes through UpdateSignedInRecord, which needs that stored record and then
 * refreshes the shared values from what was written.
 */
#include "training/certification.h"

#include <sodium.h>

#include <functional>
#include <string>

#include "core/actions.h"
#include "core/format.h"
#include "core/help_topics.h"
#include "training/objectives.h"
#include "training/students.h"
#include "training/written_exam.h"

namespace oxa {

namespace {

using Step = SignInSession::Step;

constexpr const char* kEnterPassword = "ENTER YOUR PASSWORD AND CLICK SIGN IN";
constexpr const char* kChoosePassword =
    "CHOOSE A PASSWORD OF AT LEAST 8 CHARACTERS AND TYPE IT IN BOTH BOXES";
constexpr const char* kSetPassword =
    "YOUR RECORD HAS NO PASSWORD YET.  CHOOSE ONE OF AT LEAST 8 CHARACTERS, TYPE IT IN BOTH BOXES AND CLICK "
    "SIGN IN";
constexpr const char* kWrongPassword = "THE PASSWORD IS NOT CORRECT.";
// Shown instead of a password check when the stored hash's version is kForeignPassword.
constexpr const char* kForeignPasswordMessage =
    "YOUR PASSWORD WAS SET BY ANOTHER VERSION OF THIS PROGRAM AND CANNOT BE CHECKED HERE.  ASK YOUR "
    "INSTRUCTOR TO RESET IT.";

// The certification screen's right-click topics, shown in the help window type "MainNoShow", and its
// HELP page.
struct ControlTopic {
  const char* control;
  const char* topic;
};
// Each entry gets a right-click handler in RegisterCertificationActions and is also listed by
// CertificationHelpTopics.
constexpr ControlTopic kControlTopics[] = {
    {"frmCertification.cmdWritten", "Button Written Exam.htm"},
    {"frmCertification.cmdSimExam", "Button Simulator Exam.htm"},
    {"frmCertification.lblCertification", "Label Certification Status.htm"},
    {"frmCertification.lblWrittenScore", "Label Written Exam Score.htm"},
    {"frmCertification.lblSimScore", "Label Simulator Exam Score.htm"},
    {"frmCertification.lblOverallScore", "Label Overall Exam Score.htm"}};
constexpr const char* kHelpTopic = "Certification.htm";
constexpr const char* kDifferentPasswords = "THE TWO PASSWORDS ARE NOT THE SAME.";

// Forgets what was typed into the masked boxes, in memory and on screen.
void ClearTypedPasswords(Sim& sim) {
  SignInSession& session = sim.certification.signIn;
  // clear() only sets the length to zero, so the bytes are first overwritten with sodium_memzero;
  // an empty string has nothing to wipe and is skipped.
  for (std::string* typed : {&session.password, &session.passwordAgain}) {
    if (!typed->empty()) sodium_memzero(typed->data(), typed->size());
    typed->clear();
  }
  SetCaption(sim, "frmStudent.txtPassword", "");
  SetCaption(sim, "frmStudent.txtPasswordAgain", "");
}

// The record's fields into the shared student values.
void CopyToShared(Sim& sim, const StudentRecord& record, int recordNumber) {
  PlantState& s = sim.state;
  s.StudentRecordNo = recordNumber;
  s.StudentNumber = record.StudentNumber;
  s.StudentName = record.StudentName;
  s.WrittenScore = record.WrittenScore;
  s.WrittenExamDate = record.WrittenExamDate;
  s.SimScore = record.SimScore;
  s.SimExamDate = record.SimExamDate;
  s.StudentFlag = record.StudentFlag;
}

// The student of `record` (number `recordNumber`) is signed in.
void SignIn(Sim& sim, const StudentRecord& record, int recordNumber) {
  SignInSession& session = sim.certification.signIn;
  session.signedIn = true;
  session.recordNumber = recordNumber;
  // The record is kept as its encoded bytes, in a buffer of kRecordBytes zero-filled before
  // encoding; SignedInRecord decodes them later as the expected state of the record.
  session.recordAtSignIn.assign(kRecordBytes, 0);
  // When encoding fails the student does not count as signed in, so every later save or clear
  // reports that nobody is signed in, although the shared values below are still filled.
  if (!EncodeStudentRecord(record, session.recordAtSignIn.data()).ok) session.signedIn = false;
  CopyToShared(sim, record, recordNumber);
  // A new sign-in starts with no examination attempted.
  sim.state.SimExamAttempted = 0;
  sim.state.WrittenExamFailed = 0;
}

// The signed-in student's record as it stood at sign-in, or false when nobody is signed in.
bool SignedInRecord(const Sim& sim, StudentRecord& out) {
  const SignInSession& session = sim.certification.signIn;
  // Record numbers start at 1 and record 1 is reserved, so 0 (nothing selected yet) and 1 both
  // mean nobody; a buffer of any other size is refused before decoding.
  if (!session.signedIn || session.recordNumber < 2 || session.recordAtSignIn.size() != kRecordBytes)
    return false;
  return DecodeStudentRecord(session.recordAtSignIn.data(), session.recordNumber, out).ok;
}

// Reads record `recordNumber`; a message when the file or the record cannot be read.
bool ReadRecord(Sim& sim, int recordNumber, StudentRecord& out) {
  StudentFile file;
  // The whole file is read on each call, so the record reflects any change made since the last
  // read.
  const Status read = ReadStudentFile(StudentFilePath(sim), file);
  if (!read.ok) {
    ShowMessage(sim, read.message);
    return false;
  }
  // The count is refreshed even when the requested number turns out to be out of range.
  sim.state.StudentRecordCount = file.RecordCount();
  if (recordNumber < 2 || recordNumber > file.RecordCount()) {
    ShowMessage(sim, "The student file " + StudentFilePath(sim).string() + " holds no record " +
                         std::to_string(recordNumber) + ".");
    return false;
  }
  // Record numbers count from 1, so record 2 is at index 1.
  out = file.records[static_cast<std::size_t>(recordNumber - 1)];
  return true;
}

// Writes the signed-in student's record changed by `change`; a message when that cannot be done. The
// change applies to the record as the file holds it at the moment of writing (another program may have
// changed it since sign-in). The shared values follow the record as written.
bool UpdateSignedInRecord(Sim& sim, const std::function<void(StudentRecord&)>& change) {
  StudentRecord expected;
  // The record as encoded at sign-in is handed to ChangeStudentRecord together with the change;
  // without a signed-in record nothing is written.
  if (!SignedInRecord(sim, expected)) {
    ShowMessage(sim, "No student is signed in: nothing was saved.");
    return false;
  }
  const int number = sim.certification.signIn.recordNumber;
  StudentRecord written;
  const Status status = ChangeStudentRecord(StudentFilePath(sim), number, expected, change, written);
  if (!status.ok) {
    ShowMessage(sim, status.message);
    return false;
  }
  // The shared values follow `written`, the record as it went into the file, not the copy taken at
  // sign-in.
  CopyToShared(sim, written, number);
  return true;
}

// ---- The sign-in window ----

void ShowPasswordBoxes(Sim& sim, const char* prompt, bool twice) {
  SetCaption(sim, "frmStudent.lblPasswordPrompt", prompt);
  for (const char* control : {"lblPasswordPrompt", "lblPasswordTag", "txtPassword"}) {
    SetVisible(sim, std::string("frmStudent.") + control, true);
  }
  // The second tag and box follow `twice`, which callers set only when a new password is being
  // chosen.
  SetVisible(sim, "frmStudent.lblPasswordAgainTag", twice);
  SetVisible(sim, "frmStudent.txtPasswordAgain", twice);
}

// Also hides cmdSignIn, which ShowPasswordBoxes never shows, and wipes the typed text so nothing
// stays behind the hidden boxes.
void HidePasswordBoxes(Sim& sim) {
  for (const char* control : {"lblPasswordPrompt", "lblPasswordTag", "txtPassword", "lblPasswordAgainTag",
                              "txtPasswordAgain", "cmdSignIn"}) {
    SetVisible(sim, std::string("frmStudent.") + control, false);
  }
  ClearTypedPasswords(sim);
}

// Reached from NO and from Login when the file holds no student; it swaps the returning question
// for the name entry and asks for the new password twice.
void Register(Sim& sim) {
  sim.certification.signIn.step = Step::Register;
  for (const char* control : {"lblReturningQuestion", "cmdLogin", "cmdNoReturning"}) {
    SetVisible(sim, std::string("frmStudent.") + control, false);
  }
  for (const char* control : {"lblEnterName", "txtAcceptName", "cmdSubmitName"}) {
    SetVisible(sim, std::string("frmStudent.") + control, true);
  }
  ShowPasswordBoxes(sim, kChoosePassword, true);
}

void Login(Sim& sim) {
  StudentFile file;
  const Status read = ReadStudentFile(StudentFilePath(sim), file);
  if (!read.ok) {
    ShowMessage(sim, read.message);
    return;
  }
  // A missing or empty file counts as holding only its reserved record.
  sim.state.StudentRecordCount = std::max(1, file.RecordCount());
  // One record or none means there is no student to list, so registration opens instead.
  if (file.RecordCount() <= 1) {
    Register(sim);
    return;
  }
  Control& list = Ctl(sim, "frmStudent.lstStudents");
  list.items.clear();
  list.listIndex = -1;
  // Index 0 is the reserved record, so the list starts at index 1 and row r shows file.records[r +
  // 1].
  for (std::size_t i = 1; i < file.records.size(); ++i) list.items.push_back(file.records[i].StudentName);
  sim.certification.signIn.step = Step::Listing;
  for (const char* control : {"lblSelectName", "lstStudents", "cmdSelectName"}) {
    SetVisible(sim, std::string("frmStudent.") + control, true);
  }
  for (const char* control : {"lblReturningQuestion", "cmdLogin", "cmdNoReturning"}) {
    SetVisible(sim, std::string("frmStudent.") + control, false);
  }
}

void Select(Sim& sim) {
  const Control& list = Ctl(sim, "frmStudent.lstStudents");
  if (list.listIndex < 0 || static_cast<std::size_t>(list.listIndex) >= list.items.size()) {
    Beep(sim);
    return;
  }
  // Row 0 shows file.records[1], which is record number 2: row 3, for example, is record 5, which
  // ReadRecord takes from index 4.
  const int number = list.listIndex + 2;
  StudentRecord record;
  if (!ReadRecord(sim, number, record)) return;
  SignInSession& session = sim.certification.signIn;
  session.recordNumber = number;
  // A record with a stored hash asks for its password once; one without asks for a new one, typed
  // twice.
  session.step = record.password.Present() ? Step::Password : Step::NewPassword;
  for (const char* control : {"lblSelectName", "lstStudents", "cmdSelectName"}) {
    SetVisible(sim, std::string("frmStudent.") + control, false);
  }
  SetCaption(sim, "frmStudent.lblWelcome", "Welcome " + TrimmedName(record.StudentName));
  SetVisible(sim, "frmStudent.lblWelcome", true);
  ShowPasswordBoxes(sim, session.step == Step::Password ? kEnterPassword : kSetPassword,
                    session.step == Step::NewPassword);
  SetVisible(sim, "frmStudent.cmdSignIn", true);
}

// The two typed passwords as a new password check; a message when they cannot be one.
bool NewPasswordCheck(Sim& sim, PasswordHash& out) {
  // The checks run in order: the password's own rules, then equality of the two boxes, then
  // hashing; the first failure gives the only message. The boxes are not cleared here; each caller
  // does that.
  SignInSession& session = sim.certification.signIn;
  std::string reason;
  if (!AcceptablePassword(session.password, reason)) {
    ShowMessage(sim, reason);
    return false;
  }
  if (session.password != session.passwordAgain) {
    ShowMessage(sim, kDifferentPasswords);
    return false;
  }
  if (!HashPassword(session.password, out, reason)) {
    ShowMessage(sim, "The password cannot be set: " + reason + ".");
    return false;
  }
  return true;
}

void CloseSignIn(Sim& sim) {
  // The typed text is wiped before anything else, and the certification screen is shown before
  // frmStudent is unloaded.
  ClearTypedPasswords(sim);
  ShowCertificationScreen(sim);
  UnloadWindow(sim, "frmStudent");
}

void SignInClicked(Sim& sim) {
  SignInSession& session = sim.certification.signIn;
  const int number = session.recordNumber;
  StudentRecord record;
  // The record is read again at the click, so a password set or changed by another program since
  // SELECT is the one checked.
  if (!ReadRecord(sim, number, record)) return;
  if (session.step == Step::Password) {
    // A hash of the foreign version is refused before VerifyPassword is tried, with its own
    // message instead of the wrong-password one.
    if (record.password.version == kForeignPassword) {
      Beep(sim);
      ClearTypedPasswords(sim);
      ShowMessage(sim, kForeignPasswordMessage);
      return;
    }
    // A wrong password wipes both boxes and leaves the session at the Password step, so the
    // student may type again.
    if (!VerifyPassword(record.password, session.password)) {
      Beep(sim);
      ClearTypedPasswords(sim);
      ShowMessage(sim, kWrongPassword);
      return;
    }
    SignIn(sim, record, number);
    CloseSignIn(sim);
    return;
  }
  // Only the Password and NewPassword steps show a sign-in button; any other step does nothing
  // here.
  if (session.step != Step::NewPassword) return;
  // A record without a password: its student chooses one now, and it is stored before anything else.
  if (record.password.Present()) {
    // Someone set it meanwhile: ask for it as for any record.
    session.step = Step::Password;
    ClearTypedPasswords(sim);
    ShowPasswordBoxes(sim, kEnterPassword, false);
    return;
  }
  PasswordHash chosen;
  if (!NewPasswordCheck(sim, chosen)) {
    ClearTypedPasswords(sim);
    return;
  }
  StudentRecord updated;
  // The record read at the click is passed as the expected one, and only its password field is
  // changed.
  const Status written = ChangeStudentRecord(
      StudentFilePath(sim), number, record, [&](StudentRecord& r) { r.password = chosen; }, updated);
  if (!written.ok) {
    ClearTypedPasswords(sim);
    ShowMessage(sim, written.message);
    return;
  }
  // The student is signed in with the record as written, which carries the new hash.
  SignIn(sim, updated, number);
  CloseSignIn(sim);
}

void Submit(Sim& sim) {
  const std::string typed = Ctl(sim, "frmStudent.txtAcceptName").caption;
  // 1. No name, nothing to do.
  if (typed.find_first_not_of(' ') == std::string::npos) return;
  // The name must fit its field, and the password must do; nothing is written otherwise.
  StudentRecord record;
  // PadStudentName fills record.StudentName to the field's width, or fails when the typed name
  // does not fit.
  if (const Status padded = PadStudentName(typed, record.StudentName); !padded.ok) {
    ShowMessage(sim, "This name cannot be registered: " + padded.message + ".");
    return;
  }
  // The hash goes straight into the new record, so the record and its password are written in one
  // append.
  if (!NewPasswordCheck(sim, record.password)) {
    ClearTypedPasswords(sim);
    return;
  }
  // 3.-4. The next record of the file.
  int number = 0;
  // AppendStudentRecord reports the new record's number through `number`.
  const Status written = AppendStudentRecord(StudentFilePath(sim), record, number);
  // Wiped before the result is checked, so the typed passwords go whether the write worked or not.
  ClearTypedPasswords(sim);
  if (!written.ok) {
    ShowMessage(sim, written.message);
    return;
  }
  // The student number is one less than the record number, the reserved record 1 having none: the
  // first student, record 2, gets number 1.
  record.StudentNumber = number - 1;
  sim.state.StudentRecordCount = number;
  // 2. The welcome.
  for (const char* control : {"lblEnterName", "txtAcceptName", "cmdSubmitName"}) {
    SetVisible(sim, std::string("frmStudent.") + control, false);
  }
  HidePasswordBoxes(sim);
  SetCaption(sim, "frmStudent.lblWelcome", "Welcome " + TrimmedName(record.StudentName));
  SetVisible(sim, "frmStudent.lblWelcome", true);
  SetVisible(sim, "frmStudent.cmdContinue", true);
  // CloseSignIn right after unloads frmStudent, so the welcome set above is followed straight by
  // the certification screen.
  SignIn(sim, record, number);
  // 5. The certification screen.
  CloseSignIn(sim);
}

// A masked box: the session keeps the text, the view only a '*' per character.
void TypedPassword(Sim& sim, const char* box, std::string& kept, const std::string& text) {
  // The previous text is wiped before the new one replaces it, since the assignment alone would
  // not zero the old bytes.
  if (!kept.empty()) sodium_memzero(kept.data(), kept.size());
  kept = text;
  SetCaption(sim, std::string("frmStudent.") + box, std::string(CountCharacters(text), '*'));
}

// ---- The certification screen ----

void ShowTopic(Sim& sim, const char* topic, const char* helpWindow) {
  // ShowHelpTopic takes only the Sim, so the topic and the help window go through the shared state
  // first.
  sim.state.HelpTopic = topic;
  sim.state.HelpWindow = helpWindow;
  ShowHelpTopic(sim);
}

// ---- The result windows ----

void BackFromResult(Sim& sim, const char* window) {
  // ObjectiveNumber is reset before the screen is rebuilt, so no objective counts as in progress
  // afterwards.
  LeaveExamination(sim);
  ShowCertificationScreen(sim);
  UnloadWindow(sim, window);
}

}  // namespace

std::vector<std::string> CertificationHelpTopics() {
  // The six control topics followed by the HELP page, seven names in all.
  std::vector<std::string> topics;
  for (const ControlTopic& entry : kControlTopics) topics.emplace_back(entry.topic);
  topics.emplace_back(kHelpTopic);
  return topics;
}

std::filesystem::path StudentFilePath(const Sim& sim) {
  return sim.UserDir() / "Students.dat";
}

void OpenSignIn(Sim& sim) {
  sim.view.ResetWindow("frmStudent");
  SignInSession& session = sim.certification.signIn;
  // The old session's typed text is wiped before the session is replaced, since replacing it would
  // not zero those bytes.
  ClearTypedPasswords(sim);
  session = SignInSession();
  // Only the returning-student question shows at first; LOGIN and NO lead on to the list or to
  // registration.
  for (const char* control : {"lblReturningQuestion", "cmdLogin", "cmdNoReturning"}) {
    SetVisible(sim, std::string("frmStudent.") + control, true);
  }
  ShowWindow(sim, "frmStudent");
  HideWindow(sim, "frmInit");
}

void DisplayStudentData(Sim& sim) {
  PlantState& s = sim.state;
  // 1. The record as it is in the file now.
  StudentRecord record;
  // When the read fails a message is shown and the shared values stay as they were, so the screen
  // shows them unchanged.
  if (ReadRecord(sim, s.StudentRecordNo, record)) CopyToShared(sim, record, s.StudentRecordNo);
  // 2. CLEAR ALL EXAM DATA while there is something to clear.
  SetVisible(sim, "frmCertification.cmdClearExams",
             s.WrittenScore > 0 || s.SimScore > 0 || s.StudentFlag == 1);
  // 3. Dates and names.
  SetCaption(sim, "frmCertification.lblSimDate", s.SimExamDate);
  SetCaption(sim, "frmCertification.lblWrittenDate", s.WrittenExamDate);
  SetCaption(sim, "frmCertification.lblSimScore", "NOT TAKEN");
  SetCaption(sim, "frmCertification.lblWrittenScore", "NOT TAKEN");
  SetCaption(sim, "frmCertification.lblWelcome", TrimmedName(s.StudentName));
  // 4. A score below the pass mark counts as none.
  if (s.SimScore < 80) s.SimScore = 0;
  if (s.WrittenScore < 80) s.WrittenScore = 0;
  // A simulator score above 100 is shown as 100.
  if (s.SimScore > 100) s.SimScore = 100;
  // 5.-6. Each examination: its score, or TAKE EXAM.
  Control& simExam = Ctl(sim, "frmCertification.cmdSimExam");
  // A kept score disables its exam button; without one, the mark set when the exam starts turns
  // NOT TAKEN into NOT COMPLETED.
  if (s.SimScore != 0) {
    SetCaption(sim, "frmCertification.lblSimScore", std::to_string(s.SimScore) + " %");
    simExam.enabled = false;
  } else {
    simExam.enabled = true;
    if (s.SimExamAttempted != 0) SetCaption(sim, "frmCertification.lblSimScore", "NOT COMPLETED");
  }
  Control& written = Ctl(sim, "frmCertification.cmdWritten");
  if (s.WrittenScore != 0) {
    SetCaption(sim, "frmCertification.lblWrittenScore", std::to_string(s.WrittenScore) + " %");
    written.enabled = false;
  } else {
    written.enabled = true;
    if (s.WrittenExamFailed != 0) SetCaption(sim, "frmCertification.lblWrittenScore", "NOT COMPLETED");
  }
  // 7. Overall score.
  s.OverallScore = (s.SimScore + s.WrittenScore) / 2.0;
  if (s.OverallScore.Value() == static_cast<int>(s.OverallScore.Value())) {
    s.OverallScore = static_cast<int>(s.OverallScore.Value());
  }
  // A number is shown only when both scores are kept; otherwise INCOMPLETE, though OverallScore
  // still decides the status below.
  SetCaption(sim, "frmCertification.lblOverallScore",
             s.SimScore > 0 && s.WrittenScore > 0 ? NumberText(s.OverallScore) + "%" : "INCOMPLETE");
  // 8. Status.
  if (s.OverallScore >= 90) {
    s.CertificationStatus = "CERTIFIED SENIOR REACTOR OPERATOR";
  } else if (s.OverallScore >= 80) {
    s.CertificationStatus = "CERTIFIED REACTOR OPERATOR";
  } else {
    s.CertificationStatus = "STUDENT";
  }
  SetCaption(sim, "frmCertification.lblCertification", s.CertificationStatus);
  // 9. A certified student needs no help button.
  if (s.StudentFlag == 0 && s.OverallScore >= 80) SetVisible(sim, "frmCertification.cmdInstructions", false);
}

void ShowCertificationScreen(Sim& sim) {
  sim.view.ResetWindow("frmCertification");
  SetCaption(sim, "frmCertification.lblWelcome", TrimmedName(sim.state.StudentName));
  DisplayStudentData(sim);
  ShowWindow(sim, "frmBlank");
  ShowWindow(sim, "frmCertification");
}

void LeaveExamination(Sim& sim) {
  sim.state.ObjectiveNumber = 0;
}

void RegisterCertificationActions(ActionRegistry& registry) {
  // ---- Main menu ----
  registry["frmInit.cmdCertification"].click = OpenSignIn;

  // ---- Sign-in ----
  registry["frmStudent.cmdLogin"].click = Login;
  registry["frmStudent.cmdNoReturning"].click = Register;
  // Rows outside the list are ignored, so listIndex stays -1 until a real row is chosen, and
  // Select beeps until then.
  registry["frmStudent.lstStudents"].choose = [](Sim& sim, int row) {
    Control& list = Ctl(sim, "frmStudent.lstStudents");
    if (row >= 0 && static_cast<std::size_t>(row) < list.items.size()) list.listIndex = row;
  };
  registry["frmStudent.cmdSelectName"].click = Select;
  registry["frmStudent.txtAcceptName"].change = [](Sim& sim, const std::string& text) {
    // At most 24 characters, counted as the user sees them.
    std::string kept;
    std::size_t characters = 0;
    for (char c : text) {
      // Only lead bytes (not of the form 10xxxxxx) are counted; the loop breaks on the lead byte
      // of the first character past the limit, so no multi-byte character is cut and every kept
      // character keeps all its continuation bytes.
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && characters++ == kMaxTypedNameCharacters) break;
      kept += c;
    }
    SetCaption(sim, "frmStudent.txtAcceptName", kept);
  };
  registry["frmStudent.txtPassword"].change = [](Sim& sim, const std::string& text) {
    // The session keeps the plain text; TypedPassword puts only stars back into the box.
    TypedPassword(sim, "txtPassword", sim.certification.signIn.password, text);
  };
  registry["frmStudent.txtPasswordAgain"].change = [](Sim& sim, const std::string& text) {
    TypedPassword(sim, "txtPasswordAgain", sim.certification.signIn.passwordAgain, text);
  };
  registry["frmStudent.cmdSubmitName"].click = Submit;
  registry["frmStudent.cmdSignIn"].click = SignInClicked;
  registry["frmStudent.cmdContinue"].click = [](Sim& sim) {
    // CONTINUE acts only once a student is signed in.
    if (sim.certification.signIn.signedIn) CloseSignIn(sim);
  };
  registry["frmStudent.cmdExit"].click = [](Sim& sim) {
    ClearTypedPasswords(sim);
    ShowWindow(sim, "frmInit");
    UnloadWindow(sim, "frmStudent");
    // The name is cleared so the shared values no longer name the student who left.
    sim.state.StudentName.clear();
  };

  // ---- Certification screen ----
  registry["frmCertification.cmdSimExam"].click = [](Sim& sim) {
    PlantState& s = sim.state;
    // A nonzero mark: if this examination is abandoned, DisplayStudentData shows NOT COMPLETED for
    // the simulator score.
    s.SimExamAttempted = -1;
    // The run starts from a carried score of 100, from which the score screen computes each
    // objective's result.
    s.CarriedScore = 100;
    s.ExamTotalPoints = 0;
    // The examination begins at objective 1, whose text ShowObjectiveWindow loads.
    s.ObjectiveNumber = 1;
    // A new examination starts clean, whatever an abandoned one left.
    s.FailedOnce = 0;
    s.PassNotPossible = 0;
    s.CertificationTerminated = 0;
    ShowObjectiveWindow(sim);
    UnloadWindow(sim, "frmCertification");
  };
  registry["frmCertification.cmdWritten"].click = [](Sim& sim) {
    sim.state.WrittenExamFailed = 0;
    // When the exam window cannot be loaded, the certification screen stays open.
    if (!LoadExamWindow(sim)) return;
    UnloadWindow(sim, "frmCertification");
  };
  registry["frmCertification.cmdClearExams"].click = [](Sim& sim) {
    sim.scheduler.Spawn([](Sim& sim) -> Task<> {
      const int yes = co_await ShowModal(sim, "frmExitMessageClearExam", "frmCertification");
      // The confirmation is unloaded whatever the answer.
      UnloadWindow(sim, "frmExitMessageClearExam");
      if (yes != 1) co_return;
      const bool cleared = UpdateSignedInRecord(sim, [](StudentRecord& r) {
        r.WrittenScore = 0;
        r.SimScore = 0;
        r.WrittenExamDate.clear();
        r.SimExamDate.clear();
        r.StudentFlag = 0;
      });
      // The attempt marks are reset only when the record was cleared; the screen is refreshed from
      // the file in both cases.
      if (cleared) {
        sim.state.SimExamAttempted = 0;
        sim.state.WrittenExamFailed = 0;
      }
      DisplayStudentData(sim);
    }(sim));
  };
  registry["frmExitMessageClearExam.cmdYes"].click = [](Sim& sim) {
    AnswerModal(sim, "frmExitMessageClearExam", 1);
  };
  registry["frmExitMessageClearExam.cmdNo"].click = [](Sim& sim) {
    AnswerModal(sim, "frmExitMessageClearExam", 0);
  };
  registry["frmCertification.cmdInstructions"].click = [](Sim& sim) { ShowTopic(sim, kHelpTopic, "Main"); };
  registry["frmCertification.cmdExit"].click = [](Sim& sim) {
    ShowWindow(sim, "frmInit");
    UnloadWindow(sim, "frmCertification");
  };
  for (const ControlTopic& entry : kControlTopics) {
    const char* topic = entry.topic;
    // The topic is captured by value, so each handler keeps its own entry's page.
    registry[entry.control].mouseDown = [topic](Sim& sim, MouseButton button) {
      if (button == MouseButton::Right) ShowTopic(sim, topic, "MainNoShow");
    };
  }

  // ---- Result windows ----
  registry["frmCongratsSim.cmdSaveScore"].click = [](Sim& sim) {
    // Score and date are taken first, since UpdateSignedInRecord overwrites the shared values with
    // the record as written.
    const int score = sim.state.SimScore;
    const std::string today = TodayText(sim);
    // A failed write is reported; the certification screen opens in any case.
    UpdateSignedInRecord(sim, [score, &today](StudentRecord& r) {
      r.SimScore = score;
      r.SimExamDate = today;
    });
    BackFromResult(sim, "frmCongratsSim");
  };
  registry["frmCongratsWritten.cmdSaveScore"].click = [](Sim& sim) {
    const int score = sim.state.WrittenScore;
    const std::string today = TodayText(sim);
    UpdateSignedInRecord(sim, [score, &today](StudentRecord& r) {
      r.WrittenScore = score;
      r.WrittenExamDate = today;
    });
    BackFromResult(sim, "frmCongratsWritten");
  };
  for (const char* window : {"frmCongratsSim", "frmCongratsWritten"}) {
    for (const char* button : {"cmdDontSave", "cmdContinue"}) {
      // DON'T SAVE and CONTINUE of both windows, four handlers in all, leave without writing
      // anything.
      registry[std::string(window) + "." + button].click = [window](Sim& sim) {
        BackFromResult(sim, window);
      };
    }
  }
}

}  // namespace oxa
