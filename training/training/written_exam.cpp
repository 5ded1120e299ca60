/*
 * Runs the written examination window. The embedded pool bytes are parsed once into 21 questions.
 * LoadExamWindow then copies the 20 questions of a randomly drawn bank into the 1-based arrays of
 * the session kept in sim.certification.exam. While ReviewMode is 0, option clicks store
 * ChosenAnswer and flag QuestionAnswered, and NEXT, BACK and the index labels move
 * CurrentQuestion. LockIn refuses with a modal message until all twenty are flagged; it then
 * grades, scores and sets ReviewMode to 1, after which every move redraws the question with its
 * verdict appended. The exit button either abandons an unlocked attempt after confirmation or
 * opens the result window.
 */
#include "training/written_exam.h"

#include <cmath>
#include <string>

#include "core/actions.h"
#include "core/rich_text.h"
#include "training/certification.h"
#include "training/students.h"

namespace oxa {

// The bytes of content/exam/questions.txt, embedded at build time (the generated question_pool_text.cpp).
extern const unsigned char kQuestionPoolText[];
extern const std::size_t kQuestionPoolTextSize;

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr Color kGreen = Rgb(0, 128, 0);

// Splits `text` into lines ended by LF or CR LF.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // Splits at each LF and drops one trailing CR, so "a\r\nb" gives "a" and "b". A final LF adds no
  // empty line, because the loop stops once start reaches the end. "a\n\nb" keeps the empty middle
  // line, which the parser reads as a separator.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool IsBlank(std::string_view line) {
  // Also true for an empty line, since find_first_not_of then returns npos.
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

WrittenExamSession& Exam(Sim& sim) {
  return sim.certification.exam;
}

// Answer boxes and option buttons are indexed 1 to 4 like the answers, but the index labels are
// 0-based, so question 1 is Label8 index 0.
std::string AnswerBox(int answer) {
  return Indexed("frmExam.txtAnswer", answer);
}
std::string OptionButton(int answer) {
  return Indexed("frmExam.Option1", answer);
}
std::string IndexLabel(int question) {
  return Indexed("frmExam.Label8", question - 1);
}

// DisplayQuestion: the answering view.
void DisplayQuestion(Sim& sim) {
  const WrittenExamSession& e = Exam(sim);
  const int q = e.CurrentQuestion;
  // Resets the colours the review view may have left, then fills the question and the four answers
  // from the session arrays, which are indexed from 1.
  for (int k = 1; k <= 4; ++k) Ctl(sim, AnswerBox(k)).foreColor = kBlack;
  SetCaption(sim, "frmExam.txtQuestion", e.QuestionText[static_cast<std::size_t>(q)]);
  for (int k = 1; k <= 4; ++k) {
    SetCaption(sim, AnswerBox(k), e.AnswerText[static_cast<std::size_t>(k)][static_cast<std::size_t>(q)]);
  }
}

// DisplayAmendedQuestion: the verdict and the explanation under the question.
void DisplayAmendedQuestion(Sim& sim) {
  const WrittenExamSession& e = Exam(sim);
  const auto q = static_cast<std::size_t>(e.CurrentQuestion);
  const int c = e.ChosenAnswer[q];
  const int k = e.AnswerKey[q];
  // This appends to the caption already on txtQuestion rather than replacing it, so the caller
  // must set that caption first or the verdict would be added again.
  Ctl(sim, "frmExam.txtQuestion").foreColor = kBlack;
  for (int a = 1; a <= 4; ++a) Ctl(sim, AnswerBox(a)).foreColor = kBlack;
  Control& question = Ctl(sim, "frmExam.txtQuestion");
  const auto answerText = [&e, q](int a) { return e.AnswerText[static_cast<std::size_t>(a)][q]; };
  // A right choice only turns its box blue. A wrong one marks the chosen box red and the key's box
  // blue and prefixes both texts; the range checks keep a value outside 1..4 from naming a box.
  if (c == k) {
    question.caption +=
        "     You were right.  The answer is # " + std::to_string(k) + ".  " + e.Explanation[q];
    if (c >= 1 && c <= 4) Ctl(sim, AnswerBox(c)).foreColor = kBlue;
    return;
  }
  question.caption +=
      "     You were wrong.  The correct answer is # " + std::to_string(k) + ".  " + e.Explanation[q];
  if (c >= 1 && c <= 4) {
    Control& chosen = Ctl(sim, AnswerBox(c));
    chosen.foreColor = kRed;
    chosen.caption = "Your Answer: " + answerText(c);
  }
  if (k >= 1 && k <= 4) {
    Control& right = Ctl(sim, AnswerBox(k));
    right.foreColor = kBlue;
    right.caption = "Correct Answer: " + answerText(k);
  }
}

// DisplayAnswer: the review view.
void DisplayAnswer(Sim& sim) {
  const WrittenExamSession& e = Exam(sim);
  const auto q = static_cast<std::size_t>(e.CurrentQuestion);
  const int chosen = e.ChosenAnswer[q];
  for (int k = 1; k <= 4; ++k) {
    // Disabled, showing the student's own answer to the question on display.
    Control& option = Ctl(sim, OptionButton(k));
    option.enabled = false;
    option.checked = k == chosen;
    Control& box = Ctl(sim, AnswerBox(k));
    box.foreColor = kBlack;
    box.caption = e.AnswerText[static_cast<std::size_t>(k)][q];
  }
  // Rebuilds the question caption before the verdict is appended, with two line breaks so the
  // verdict starts on its own paragraph.
  SetCaption(sim, "frmExam.txtQuestion", e.QuestionText[q] + kCrLf + kCrLf);
  DisplayAmendedQuestion(sim);
}

// Exam: the current question in the mode in force.
void ShowExamQuestion(Sim& sim) {
  const WrittenExamSession& e = Exam(sim);
  SetCaption(sim, "frmExam.lblQuestionNum", "QUESTION  " + std::to_string(e.CurrentQuestion) + "  OF 20");
  // ReviewMode 0 is answering before lock-in; LockIn sets it to 1 for the rest of the session.
  if (e.ReviewMode == 0) {
    DisplayQuestion(sim);
  } else {
    DisplayAnswer(sim);
  }
}

// The option buttons show the stored answer of the current question.
void ShowChosenAnswer(Sim& sim) {
  const WrittenExamSession& e = Exam(sim);
  const int chosen = e.ChosenAnswer[static_cast<std::size_t>(e.CurrentQuestion)];
  // A stored 0 means no answer yet, so all four buttons are cleared.
  for (int k = 1; k <= 4; ++k) Ctl(sim, OptionButton(k)).checked = chosen > 0 && k == chosen;
}

// A move to `question`; in answering mode the option buttons follow it.
void MoveTo(Sim& sim, int question) {
  WrittenExamSession& e = Exam(sim);
  e.CurrentQuestion = question;
  // In review DisplayAnswer sets the buttons itself, so only answering mode restores them here.
  if (e.ReviewMode == 0) ShowChosenAnswer(sim);
  ShowExamQuestion(sim);
}

void ChooseAnswer(Sim& sim, int answer) {
  WrittenExamSession& e = Exam(sim);
  // Ignored after lock-in, so a graded answer cannot change.
  if (e.ReviewMode != 0) return;
  const int q = e.CurrentQuestion;
  e.ChosenAnswer[static_cast<std::size_t>(q)] = answer;
  // LockIn counts any nonzero flag as answered; the green index label shows the trainee which
  // questions have an answer.
  sim.state.QuestionAnswered[static_cast<std::size_t>(q)] = -1;
  ShowChosenAnswer(sim);
  Ctl(sim, IndexLabel(q)).foreColor = kGreen;
}

void LockIn(Sim& sim) {
  WrittenExamSession& e = Exam(sim);
  PlantState& s = sim.state;
  // 1. Answered and unanswered questions.
  e.AnsweredCount = 0;
  std::string unanswered;
  for (int q = 1; q <= kExamQuestionCount; ++q) {
    if (s.QuestionAnswered[static_cast<std::size_t>(q)] != 0) {
      ++e.AnsweredCount;
    } else {
      if (!unanswered.empty()) unanswered += ",";
      unanswered += std::to_string(q);
    }
  }
  // 2.-3. Refused until every question has an answer.
  if (e.AnsweredCount < kExamQuestionCount) {
    std::string message;
    // With 19 answered the single missing number is named; with 17 or 18 the two or three numbers
    // are listed; with 1 to 16 a general message replaces a long list; with 0 there is its own
    // text.
    if (e.AnsweredCount == 19) {
      message = "QUESTION " + unanswered + " HAS NOT BEEN COMPLETED.";
    } else if (e.AnsweredCount >= 17) {
      message = "QUESTIONS " + unanswered + " HAVE NOT BEEN COMPLETED.";
    } else if (e.AnsweredCount >= 1) {
      message = "INCOMPLETE QUESTION NUMBERS ARE SHOWN IN RED TO THE RIGHT.";
    } else {
      message = "NONE OF THE QUESTIONS HAVE YET BEEN COMPLETED.";
    }
    SetCaption(sim, "frmExitMessageLockin.lblIncomplete", message);
    // The dialog is shown from a spawned task that awaits it, so LockIn returns at once and the
    // exam stays as it was until the trainee locks in again.
    sim.scheduler.Spawn(
        [](Sim& sim) -> Task<> { co_await ShowModal(sim, "frmExitMessageLockin", "frmExam"); }(sim));
    return;
  }
  // 4. Grading; wrong questions red.
  e.CorrectCount = 0;
  for (int q = 1; q <= kExamQuestionCount; ++q) {
    const auto i = static_cast<std::size_t>(q);
    // An answer counts only when it equals the key, 1 to 4.
    if (e.ChosenAnswer[i] == e.AnswerKey[i]) {
      ++e.CorrectCount;
    } else {
      Ctl(sim, IndexLabel(q)).foreColor = kRed;
    }
  }
  // 5.-6. Score.
  s.WrittenScore = 100 * e.CorrectCount / kExamQuestionCount;
  SetCaption(sim, "frmExam.Label3", "YOUR SCORE:  " + std::to_string(static_cast<int>(s.WrittenScore)) + "%");
  SetCaption(sim, "frmExam.Label9",
             std::string("WRONG ANSWERS ARE IN RED.") + kCrLf + "CLICK ON NUMBER TO REVIEW.");
  // Hiding the button prevents a second grading.
  SetVisible(sim, "frmExam.cmdLockIn", false);
  // 7. Verdict.
  const bool passed = s.WrittenScore >= kWrittenPassingScore;
  Control& instructions = Ctl(sim, "frmExam.txtInstructions");
  instructions.backColor = kYellow;
  instructions.caption = std::string(passed ? "YOU PASSED!" : "SORRY, YOU HAVE FAILED") + kCrLf + kCrLf +
                         "REVIEW YOUR ANSWERS." + kCrLf + "CLICK CONTINUE WHEN READY.";
  // 8. Review from question 1.
  e.ReviewMode = 1;
  e.CurrentQuestion = 1;
  ShowExamQuestion(sim);
  SetCaption(sim, "frmExam.cmdExit", "CONTINUE");
}

// The written examination's result window, loaded afresh.
void ShowWrittenResult(Sim& sim, bool passed) {
  const WrittenExamSession& e = Exam(sim);
  // Reset before filling, so each call starts from a fresh window. A pass shows the save and
  // don't-save buttons; a fail shows only Continue.
  sim.view.ResetWindow("frmCongratsWritten");
  SetCaption(sim, "frmCongratsWritten.rtbCongrats",
             LoadRichTextPage(sim.dataDir / (passed ? "PassWritten.rtf" : "FailWritten.rtf")));
  SetCaption(sim, "frmCongratsWritten.lblLabel1", "Exam Score: ");
  SetCaption(sim, "frmCongratsWritten.lblLabelA",
             std::to_string(static_cast<int>(sim.state.WrittenScore)) + "%");
  SetCaption(sim, "frmCongratsWritten.lblLabel2", "Total Questions: ");
  SetCaption(sim, "frmCongratsWritten.lblLabelB", "20");
  SetCaption(sim, "frmCongratsWritten.lblLabel3", "Correct Answers: ");
  SetCaption(sim, "frmCongratsWritten.lblLabelC", std::to_string(e.CorrectCount));
  SetVisible(sim, "frmCongratsWritten.cmdSaveScore", passed);
  SetVisible(sim, "frmCongratsWritten.cmdDontSave", passed);
  SetVisible(sim, "frmCongratsWritten.cmdContinue", !passed);
  ShowWindow(sim, "frmCongratsWritten");
}

void ExitExam(Sim& sim) {
  if (Exam(sim).ReviewMode == 0) {
    // Before lock-in: the attempt is abandoned after the confirmation; nothing is stored.
    sim.scheduler.Spawn([](Sim& sim) -> Task<> {
      const int yes = co_await ShowModal(sim, "frmExitMessageExam", "frmExam");
      if (yes != 1) co_return;
      for (Int16& answered : sim.state.QuestionAnswered) answered = 0;
      ShowCertificationScreen(sim);
      UnloadWindow(sim, "frmExam");
    }(sim));
    return;
  }
  const bool passed = sim.state.WrittenScore >= kWrittenPassingScore;
  ShowWrittenResult(sim, passed);
  // Only a failure writes the flag here.
  if (!passed) sim.state.WrittenExamFailed = -1;
  UnloadWindow(sim, "frmExam");
}

}  // namespace

Status ParseQuestionPool(std::string_view text, std::vector<ExamQuestion>& pool) {
  // The output is cleared first and assigned only on full success, so any error leaves it empty.
  pool.clear();
  std::vector<ExamQuestion> out;
  if (text.size() > kMaxPoolBytes) return Status::Error("the question pool is larger than 1 MiB");
  const std::vector<std::string_view> lines = Lines(text);
  // Each block must give these seven prefixes in this order, one per line; the space after the
  // colon is part of the prefix.
  static const char* const kFields[] = {"Q: ", "1: ", "2: ", "3: ", "4: ", "KEY: ", "WHY: "};
  std::size_t i = 0;
  const auto where = [](std::size_t index) { return "line " + std::to_string(index + 1) + ": "; };
  while (i < lines.size()) {
    // Blank lines and comments between blocks.
    if (IsBlank(lines[i]) || lines[i].starts_with("#")) {
      ++i;
      continue;
    }
    // Checked before a block is read, so a 22nd block fails at its first line.
    if (out.size() == kPoolQuestionCount) return Status::Error(where(i) + "more than 21 questions");
    ExamQuestion question;
    for (int field = 0; field < 7; ++field, ++i) {
      const std::string_view prefix = kFields[field];
      if (i >= lines.size() || !lines[i].starts_with(prefix)) {
        // When the text ends inside a block, i is clamped to the line count, so the message names
        // the line just past the last one.
        return Status::Error(where(std::min(i, lines.size())) + "expected a line starting with '" +
                             std::string(prefix) + "'");
      }
      const std::string_view value = lines[i].substr(prefix.size());
      // A value of only spaces or tabs also counts as empty.
      if (value.empty() || IsBlank(value)) return Status::Error(where(i) + "the text is empty");
      if (value.size() > kMaxExamTextBytes) {
        return Status::Error(where(i) + "the text is longer than " + std::to_string(kMaxExamTextBytes) +
                             " bytes");
      }
      // The text is rejected whenever ValidUtf8 returns anything other than the value itself.
      if (ValidUtf8(value) != value) return Status::Error(where(i) + "the text is not valid UTF-8");
      const std::string v(value);
      switch (field) {
        case 0:
          question.question = v;
          break;
        case 5:
          // The key must be a single character from '1' to '4' and is stored as 1 to 4, so "KEY:
          // 12" or "KEY: 0" fail.
          if (v.size() != 1 || v[0] < '1' || v[0] > '4') {
            return Status::Error(where(i) + "the key must be 1, 2, 3 or 4");
          }
          question.key = v[0] - '0';
          break;
        case 6:
          question.explanation = v;
          break;
        default:
          // Fields 1 to 4 are the answers, stored at 0 to 3.
          question.answers[static_cast<std::size_t>(field - 1)] = v;
          break;
      }
    }
    // After the seventh line, the next line, if there is one, must be blank; the end of the text
    // is also accepted.
    if (i < lines.size() && !IsBlank(lines[i])) {
      return Status::Error(where(i) + "a question has seven lines; a blank line must follow");
    }
    out.push_back(std::move(question));
  }
  // Fewer than 21 blocks are caught here, after every line has been read.
  if (out.size() != kPoolQuestionCount) {
    return Status::Error("the pool holds " + std::to_string(out.size()) + " questions, not 21");
  }
  pool = std::move(out);
  return Status::Ok();
}

const std::vector<ExamQuestion>& QuestionPool(std::string* problem) {
  // Both statics live for the program. The pool lambda runs on the first call only; on failure it
  // leaves the pool empty and keeps the message in reason, which every later caller that passes a
  // string receives.
  static std::string reason;
  static const std::vector<ExamQuestion> pool = [] {
    std::vector<ExamQuestion> parsed;
    const Status status = ParseQuestionPool(
        std::string_view(reinterpret_cast<const char*>(kQuestionPoolText), kQuestionPoolTextSize), parsed);
    if (!status.ok) {
      reason = status.message;
      parsed.clear();
    }
    return parsed;
  }();
  if (problem != nullptr) *problem = reason;
  return pool;
}

// Positions are 0-based in the pool. Bank 1, or any number other than 2 or 3, keeps 0 to 19. Bank
// 2 puts position 20 in the last slot, exam question 20; bank 3 puts it in the first slot.
std::array<int, kExamQuestionCount> BankQuestions(int bank) {
  std::array<int, kExamQuestionCount> positions{};
  for (int q = 0; q < kExamQuestionCount; ++q) positions[static_cast<std::size_t>(q)] = q;
  if (bank == 2) positions[kExamQuestionCount - 1] = kPoolQuestionCount - 1;
  if (bank == 3) positions[0] = kPoolQuestionCount - 1;
  return positions;
}

bool LoadExamWindow(Sim& sim) {
  std::string problem;
  const std::vector<ExamQuestion>& pool = QuestionPool(&problem);
  // A pool that failed to parse is empty, so this test stops before any session or window state
  // changes.
  if (pool.size() != kPoolQuestionCount) {
    ShowMessage(sim,
                "The written examination cannot be given: its question pool is damaged (" + problem + ").");
    return false;
  }
  PlantState& s = sim.state;
  WrittenExamSession& e = Exam(sim);
  // Fresh session and fresh window, so nothing of an earlier attempt remains.
  e = WrittenExamSession();
  sim.view.ResetWindow("frmExam");
  // 1. Student; no question answered.
  SetCaption(sim, "frmExam.lblWelcome", TrimmedName(s.StudentName));
  for (Int16& answered : s.QuestionAnswered) answered = 0;
  // 2. The bank, from the clock-seeded random numbers.
  ReseedFromClock(sim);
  // If Next returns values in [0, 1), this yields 1, 2 or 3; for example, 0.5 gives floor(2.5) =
  // 2, bank 2.
  e.ExamBank = static_cast<int>(std::floor(3 * sim.rng.Next() + 1));
  SetCaption(sim, "frmExam.lblBank", std::to_string(e.ExamBank));
  // 3. Its questions; no answer chosen.
  const std::array<int, kExamQuestionCount> positions = BankQuestions(e.ExamBank);
  for (int q = 1; q <= kExamQuestionCount; ++q) {
    const auto i = static_cast<std::size_t>(q);
    // positions is 0-based while the session arrays are 1-based, hence i - 1.
    const ExamQuestion& from = pool[static_cast<std::size_t>(positions[i - 1])];
    e.QuestionText[i] = from.question;
    for (int k = 1; k <= 4; ++k)
      e.AnswerText[static_cast<std::size_t>(k)][i] = from.answers[static_cast<std::size_t>(k - 1)];
    e.AnswerKey[i] = from.key;
    e.Explanation[i] = from.explanation;
    e.ChosenAnswer[i] = 0;
  }
  for (int k = 1; k <= 4; ++k) Ctl(sim, OptionButton(k)).checked = false;
  // 4. Instructions.
  SetCaption(sim, "frmExam.txtInstructions",
             std::string("CHOOSE THE MOST") + kCrLf + "CORRECT ANSWER" + kCrLf + kCrLf +
                 "REVIEW YOUR ANSWERS" + kCrLf + "BEFORE LOCKING IN");
  // 5. The first question.
  e.CurrentQuestion = 1;
  e.ReviewMode = 0;
  ShowWindow(sim, "frmBlank");
  ShowWindow(sim, "frmExam");
  ShowExamQuestion(sim);
  return true;
}

void RegisterWrittenExamActions(ActionRegistry& registry) {
  for (int k = 1; k <= 4; ++k) {
    // Option k stores answer k for the current question.
    registry[Indexed("frmExam.Option1", k)].click = [k](Sim& sim) { ChooseAnswer(sim, k); };
  }
  registry["frmExam.cmdNext"].click = [](Sim& sim) {
    const int q = Exam(sim).CurrentQuestion;
    // Beeps at either end instead of wrapping.
    if (q >= kExamQuestionCount) {
      Beep(sim);
      return;
    }
    MoveTo(sim, q + 1);
  };
  registry["frmExam.cmdBack"].click = [](Sim& sim) {
    const int q = Exam(sim).CurrentQuestion;
    if (q <= 1) {
      Beep(sim);
      return;
    }
    MoveTo(sim, q - 1);
  };
  for (int i = 0; i < kExamQuestionCount; ++i) {
    // Label8 index i opens question i + 1, the inverse of IndexLabel.
    registry[Indexed("frmExam.Label8", i)].click = [i](Sim& sim) { MoveTo(sim, i + 1); };
  }
  registry["frmExam.cmdLockIn"].click = LockIn;
  registry["frmExam.cmdExit"].click = ExitExam;
  registry["frmExitMessageLockin.cmdOK"].click = [](Sim& sim) {
    // These values are what the tasks awaiting ShowModal receive: 1 for OK or YES, 0 for NO.
    AnswerModal(sim, "frmExitMessageLockin", 1);
  };
  registry["frmExitMessageExam.cmdYes"].click = [](Sim& sim) { AnswerModal(sim, "frmExitMessageExam", 1); };
  registry["frmExitMessageExam.cmdNo"].click = [](Sim& sim) { AnswerModal(sim, "frmExitMessageExam", 0); };
}

}  // namespace oxa
