// Operator certification around the two examinations: the sign-in window frmStudent (LOGIN, SELECT,
// REGISTER, SUBMIT, CONTINUE, EXIT, and the password that every sign-in asks for), the certification
// screen frmCertification with DisplayStudentData and the certification status, CLEAR ALL EXAM DATA
// (frmExitMessageClearExam), and the result windows frmCongratsSim and frmCongratsWritten with SAVE SCORE
// and DON'T SAVE SCORE.
//
// Sign-in: the design lets anyone pick any name from the list. Here every record carries a salted, slow
// hash of its student's password (training/students.h): REGISTER asks for a password twice, SELECT asks
// for it before the certification screen opens, a wrong one is refused with a message and changes
// nothing, and a record made before passwords existed asks its student to choose one at the next
// sign-in. Saving and clearing act only on the signed-in student's record, and only while the file still
// holds that student there.
//
// Reads and writes the student values of the plant record (StudentRecordNo, StudentRecordCount,
// StudentNumber, StudentName, WrittenScore, WrittenExamDate, SimScore, SimExamDate, StudentFlag,
// SimExamAttempted, WrittenExamFailed, OverallScore, CertificationStatus), ObjectiveNumber, CarriedScore,
// ExamTotalPoints and the sign-in session of Sim::certification; reads and writes Students.dat in the
// user's folder.
#pragma once

#include <filesystem>

#include "core/sim.h"

namespace oxa {

// Where the student file is: Students.dat in the user's folder.
std::filesystem::path StudentFilePath(const Sim& sim);

// The main menu's CERTIFICATION: the sign-in window, fresh, in place of the menu.
void OpenSignIn(Sim& sim);
// Reloads the signed-in student's record and shows it on the certification screen: scores, dates, the
// overall score and the certification status.
void DisplayStudentData(Sim& sim);
// Loads the certification screen, refreshes it (DisplayStudentData) and shows it over the backdrop.
void ShowCertificationScreen(Sim& sim);
// The examination is over or abandoned: no objective is in progress any more.
void LeaveExamination(Sim& sim);

}  // namespace oxa
