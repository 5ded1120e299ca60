// The written examination frmExam: twenty four-choice questions from one of three banks drawn at random,
// answered in any order, graded at LOCK-IN ANSWERS only when all twenty have an answer, then reviewed
// question by question with the verdict and the explanation, and handed to the result window
// frmCongratsWritten. Its dialogs: frmExitMessageLockin (unanswered questions) and frmExitMessageExam
// (leaving before lock-in).
//
// The questions are data: the pool of 21 questions in content/exam/questions.txt is embedded into the
// program when it is built and parsed once, as untrusted text, by ParseQuestionPool. Bank 1 is questions
// 1 to 20 of the pool; bank 2 replaces question 20 with question 21; bank 3 replaces question 1 with
// question 21.
//
// Reads StudentName; writes QuestionAnswered, WrittenScore, WrittenExamFailed and the examination of
// Sim::certification.exam.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_file.h"
#include "core/sim.h"

namespace oxa {

inline constexpr int kPoolQuestionCount = 21;
inline constexpr int kExamBankCount = 3;
inline constexpr int kWrittenPassingScore = 80;  // percent: 16 of 20

struct ExamQuestion {
  std::string question;
  std::array<std::string, 4> answers;  // answer numbers 1..4 at 0..3
  int key = 0;                         // 1..4
  std::string explanation;
};

// Parses the pool text: comment lines starting with '#', then one block per question of seven lines
// ("Q: ", "1: " .. "4: ", "KEY: " 1..4, "WHY: "), blocks separated by blank lines; line ends LF or CR LF.
// Exactly 21 questions; every text valid UTF-8, not empty and at most kMaxExamTextBytes long. An error
// names the line.
Status ParseQuestionPool(std::string_view text, std::vector<ExamQuestion>& out);
inline constexpr std::size_t kMaxExamTextBytes = 2000;
inline constexpr std::size_t kMaxPoolBytes = 1 << 20;

// The pool embedded in the program, parsed on first use; empty (with the reason) when it cannot be.
const std::vector<ExamQuestion>& QuestionPool(std::string* problem = nullptr);
// The pool positions (0-based) of bank `bank`'s twenty questions, in order.
std::array<int, kExamQuestionCount> BankQuestions(int bank);

// Loading the exam window: a bank drawn from the clock-seeded random numbers, its questions, the first
// question shown. False (after a message) when the pool cannot be read, and no window opens.
bool LoadExamWindow(Sim& sim);

}  // namespace oxa
