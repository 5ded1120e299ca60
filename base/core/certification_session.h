// What the certification windows keep while the program runs, beside the plant state record: the
// answers of the modal windows being waited on, the sign-in window's typed passwords and the signed-in
// student's identity, and the written examination of the exam window. Data only; the logic is in
// training/. Never written to the state dump or a log: it holds what a student types into the masked
// password boxes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/plant_state.h"
#include "core/scheduler.h"

namespace oxa {

// A modal window being waited on: set when one of its buttons answers.
struct ModalState {
  Signal closed;
  int answer = 0;
};

struct SignInSession {
  // What the sign-in window asks for now.
  enum class Step { Start, Listing, Register, Password, NewPassword } step = Step::Start;
  // Typed into the masked boxes; the view shows only '*'. Cleared as soon as they are used.
  std::string password;
  std::string passwordAgain;
  // The signed-in student: record number, and the record's 128 bytes as they stood at sign-in (its name
  // field and password check identify the student at every later write).
  bool signedIn = false;
  int recordNumber = 0;
  std::vector<std::uint8_t> recordAtSignIn;
};

// The written examination of the exam window, by the names of its design. Index 1..20 (0 unused);
// answers by answer number 1..4.
struct WrittenExamSession {
  int ExamBank = 0;                                                           // 1..3
  std::array<std::string, kExamQuestionCount + 1> QuestionText;               // of the drawn bank
  std::array<std::array<std::string, kExamQuestionCount + 1>, 5> AnswerText;  // [answer][question]
  std::array<int, kExamQuestionCount + 1> AnswerKey{};                        // 1..4
  std::array<std::string, kExamQuestionCount + 1> Explanation;
  std::array<int, kExamQuestionCount + 1> ChosenAnswer{};  // 0 none, 1..4
  int CurrentQuestion = 1;                                 // 1..20
  int ReviewMode = 0;                                      // 0 answering, 1 after lock-in
  int AnsweredCount = 0;
  int CorrectCount = 0;
};

struct CertificationSession {
  std::map<std::string, ModalState, std::less<>> modals;  // by window name; nodes stay put
  SignInSession signIn;
  WrittenExamSession exam;
};

}  // namespace oxa
