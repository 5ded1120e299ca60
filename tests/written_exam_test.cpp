// The written examination: the question pool and its parser, the three banks, answering and moving, the
// lock-in with its messages and grading, the review's verdicts and colours, and the result window.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "fixtures/case_names.h"
#include "fixtures/sim_fixture.h"
#include "training/written_exam.h"

namespace oxa {
namespace {

using testing::TestSim;

constexpr Color kGreen = Rgb(0, 128, 0);

// Reads the embedded pool and streams the parse problem string on failure, so a wrong count also
// shows why. Keys count from 1: key 3 names answers[2], the "decreases and negative" answer. The
// set check makes sure no two questions share a text.
TEST(QuestionPool, EmbeddedPoolHoldsTheTwentyOneQuestions) {
  std::string problem;
  const std::vector<ExamQuestion>& pool = QuestionPool(&problem);
  ASSERT_EQ(pool.size(), 21u) << problem;
  EXPECT_EQ(pool[0].question,
            "As moderator (water) temperature rises, what happens to water density and reactivity?");
  EXPECT_EQ(pool[0].answers[0], "Water density increases and positive reactivity is added.");
  EXPECT_EQ(pool[0].answers[2], "Water density decreases and negative reactivity is added.");
  EXPECT_EQ(pool[0].key, 3);
  EXPECT_EQ(pool[20].question, "What system or component prevents excessive rod worths?");
  std::set<std::string> distinct;
  for (const ExamQuestion& q : pool) distinct.insert(q.question);
  EXPECT_EQ(distinct.size(), 21u);
}

// Each bank lists 20 of the 21 pool positions. Bank 1 takes positions 0 to 19 in order. Bank 2
// puts position 20 in its last slot (two[19] == 20), and bank 3 puts it in its first slot
// (three[0] == 20).
TEST(QuestionPool, BanksDifferFromBankOneOnlyAsGiven) {
  const auto one = BankQuestions(1);
  const auto two = BankQuestions(2);
  const auto three = BankQuestions(3);
  for (int q = 0; q < 20; ++q) {
    EXPECT_EQ(one[static_cast<std::size_t>(q)], q);
    EXPECT_EQ(two[static_cast<std::size_t>(q)], q == 19 ? 20 : q);
    EXPECT_EQ(three[static_cast<std::size_t>(q)], q == 0 ? 20 : q);
  }
}

// A pool of `count` well-formed questions; `edit` changes its text before parsing.
std::string PoolText(int count) {
  std::string text = "# comment\n\n";
  // Each question is seven lines (Q, four answers, KEY, WHY) followed by one blank separator line.
  for (int i = 1; i <= count; ++i) {
    text += "Q: Question " + std::to_string(i) +
            "?\n1: a\n2: b\n3: c\n4: d\nKEY: 2\nWHY: Because. (See Chapter 1)\n\n";
  }
  return text;
}

// name becomes the generated test name, text is the pool handed to the parser, and said is a
// fragment the refusal message must contain.
struct PoolCase {
  const char* name;
  std::string text;
  const char* said;
};

class BadPool : public ::testing::TestWithParam<PoolCase> {};

// A refused pool must also leave the output vector empty, so no half-parsed questions survive a
// failure.
TEST_P(BadPool, IsRefusedWithTheLine) {
  std::vector<ExamQuestion> out;
  const Status status = ParseQuestionPool(GetParam().text, out);
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find(GetParam().said), std::string::npos) << status.message;
  EXPECT_TRUE(out.empty());
}

// Only the first occurrence is replaced, so every edit lands in question 1, the block whose line
// numbers the cases name.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    WrittenExam, BadPool,
    ::testing::Values(
        PoolCase{"TwentyQuestions", PoolText(20), "holds 20 questions, not 21"},
        PoolCase{"TwentyTwoQuestions", PoolText(22), "more than 21 questions"},
        PoolCase{"KeyFive", Replace(PoolText(21), "KEY: 2", "KEY: 5"), "line 8: the key must be"},
        PoolCase{"MissingAnswer", Replace(PoolText(21), "3: c\n", ""),
                 "line 6: expected a line starting with '3: '"},
        PoolCase{"EmptyText", Replace(PoolText(21), "2: b", "2: "), "line 5: the text is empty"},
        PoolCase{"NotUtf8", Replace(PoolText(21), "1: a", "1: \xFF"), "line 4: the text is not valid UTF-8"},
        PoolCase{"EighthLine", Replace(PoolText(21), "(See Chapter 1)\n\n", "(See Chapter 1)\nmore\n\n"),
                 "line 10: a question has seven lines"},
        PoolCase{"OverlongText", Replace(PoolText(21), "Question 1?", std::string(2001, 'x')),
                 "longer than 2000 bytes"}),
    testing::CaseName());

// Every LF becomes CRLF. The last question, a fourth answer and the key must then parse exactly as
// they do with LF.
TEST(QuestionPool, CrLfLinesParseAsLf) {
  std::string text = PoolText(21);
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::vector<ExamQuestion> out;
  ASSERT_TRUE(ParseQuestionPool(crlf, out).ok);
  EXPECT_EQ(out[20].question, "Question 21?");
  EXPECT_EQ(out[0].answers[3], "d");
  EXPECT_EQ(out[0].key, 2);
}

// The clock starts at 09:00:17 (9 * 3600 + 17 seconds), so the bank drawn from it is fixed for
// each test. The name is padded with trailing spaces, which the welcome label must trim. The
// constructor can only use EXPECT_TRUE, not ASSERT.
class ExamWindow : public ::testing::Test {
 protected:
  ExamWindow() : t(9 * 3600.0 + 17) {
    t.s().StudentName = "ALICE OPERATOR                ";
    EXPECT_TRUE(LoadExamWindow(t.sim));
  }
  WrittenExamSession& e() { return t.sim.certification.exam; }
  // Questions count from 1 but Label8 counts from 0, so question 5 is Label8(4).
  Control& Index(int question) { return t.view(Indexed("frmExam.Label8", question - 1)); }
  // The answer number is used directly as the Option1 index, 1 to 4.
  void Choose(int answer) { t.Click(Indexed("frmExam.Option1", answer)); }
  // Answers every question: the key for the first `right` questions, a wrong answer for the others.
  void AnswerAll(int right) {
    for (int q = 1; q <= 20; ++q) {
      t.Click(Indexed("frmExam.Label8", q - 1));
      // AnswerKey is indexed by question number from 1. For a wrong answer, key % 4 + 1 is always
      // another answer: key 4 gives 1, and key 2 gives 3.
      const int key = e().AnswerKey[static_cast<std::size_t>(q)];
      Choose(q <= right ? key : key % 4 + 1);
    }
  }
  TestSim t;
};

// Reseeding a fresh Rng with the same time of day repeats the window's own draw, floor(3 * Next()
// + 1), which gives the bank number.
TEST_F(ExamWindow, LoadsTheBankDrawnFromTheClock) {
  Rng rng;
  rng.Reseed(t.clock.TimeOfDay());
  const int expected = static_cast<int>(std::floor(3 * rng.Next() + 1));
  EXPECT_EQ(e().ExamBank, expected);
  EXPECT_EQ(t.view("frmExam.lblBank").caption, std::to_string(expected));
  EXPECT_EQ(t.view("frmExam.lblWelcome").caption, "ALICE OPERATOR");
  // The caption has two spaces before the number.
  EXPECT_EQ(t.view("frmExam.lblQuestionNum").caption, "QUESTION  1  OF 20");
  const std::vector<ExamQuestion>& pool = QuestionPool();
  const auto positions = BankQuestions(expected);
  EXPECT_EQ(t.view("frmExam.txtQuestion").caption, pool[static_cast<std::size_t>(positions[0])].question);
  EXPECT_EQ(t.view("frmExam.txtAnswer(4)").caption, pool[static_cast<std::size_t>(positions[0])].answers[3]);
  EXPECT_EQ(t.view("frmExam.txtInstructions").caption,
            "CHOOSE THE MOST\r\nCORRECT ANSWER\r\n\r\nREVIEW YOUR ANSWERS\r\nBEFORE LOCKING IN");
  EXPECT_TRUE(t.view("frmExam").visible);
}

// The sixty clocks run from 10:00:00 one second apart, each in its own TestSim. Every draw must
// lie in 1 to 3, and all three banks must appear at least once.
TEST_F(ExamWindow, EveryClockDrawsOneOfTheThreeBanksAndAllThreeOccur) {
  std::set<int> banks;
  for (int second = 0; second < 60; ++second) {
    TestSim other(10 * 3600.0 + second);
    ASSERT_TRUE(LoadExamWindow(other.sim));
    const int bank = other.sim.certification.exam.ExamBank;
    ASSERT_GE(bank, 1);
    ASSERT_LE(bank, 3);
    banks.insert(bank);
  }
  EXPECT_EQ(banks.size(), 3u);
}

// Back on question 1 and Next on question 20 each beep once and stay put. The final Back from 20
// moves to 19 without a beep, so the count stays at +2.
TEST_F(ExamWindow, PrevOnTheFirstAndNextOnTheLastBeepAndStay) {
  const int beeps = t.sim.beepCount;
  t.Click("frmExam.cmdBack");
  EXPECT_EQ(t.sim.beepCount, beeps + 1);
  EXPECT_EQ(e().CurrentQuestion, 1);
  t.Click("frmExam.Label8(19)");
  EXPECT_EQ(t.view("frmExam.lblQuestionNum").caption, "QUESTION  20  OF 20");
  t.Click("frmExam.cmdNext");
  EXPECT_EQ(t.sim.beepCount, beeps + 2);
  EXPECT_EQ(e().CurrentQuestion, 20);
  t.Click("frmExam.cmdBack");
  EXPECT_EQ(e().CurrentQuestion, 19);
  EXPECT_EQ(t.sim.beepCount, beeps + 2);
}

// Label8(4) selects question 5. Of the two choices only the last is stored, and QuestionAnswered
// holds -1 for an answered question. Question 6 has no answer and stays red.
TEST_F(ExamWindow, AnAnswerTurnsItsNumberGreenAndTheLastChoiceCounts) {
  t.Click("frmExam.Label8(4)");
  Choose(2);
  Choose(4);
  EXPECT_EQ(e().ChosenAnswer[5], 4);
  EXPECT_EQ(t.s().QuestionAnswered[5], -1);
  EXPECT_EQ(Index(5).foreColor, kGreen);
  EXPECT_EQ(Index(6).foreColor, kRed);
  EXPECT_FALSE(t.view("frmExam.Option1(2)").checked);
  EXPECT_TRUE(t.view("frmExam.Option1(4)").checked);
  // Moving away clears the buttons; coming back shows the stored answer.
  t.Click("frmExam.cmdNext");
  for (int k = 1; k <= 4; ++k) EXPECT_FALSE(t.view(Indexed("frmExam.Option1", k)).checked) << k;
  t.Click("frmExam.cmdBack");
  EXPECT_TRUE(t.view("frmExam.Option1(4)").checked);
}

// unanswered holds question numbers counted from 1. Being a set, it lists them in ascending order
// whatever order the case gives.
struct LockInCase {
  const char* name;
  std::set<int> unanswered;
  const char* message;
};

class LockInRefused : public ExamWindow, public ::testing::WithParamInterface<LockInCase> {};

// Every question not named in the case gets answer 1. The message depends on how many are missing.
// One, two or three are listed ascending: {20, 1, 9} shows as "1,9,20". Four or more point to the
// red numbers. All twenty get a message of their own.
TEST_P(LockInRefused, NamesWhatIsMissingAndGradesNothing) {
  for (int q = 1; q <= 20; ++q) {
    if (GetParam().unanswered.count(q) != 0) continue;
    t.Click(Indexed("frmExam.Label8", q - 1));
    Choose(1);
  }
  t.Click("frmExam.cmdLockIn");
  EXPECT_TRUE(t.view("frmExitMessageLockin").visible);
  EXPECT_EQ(t.view("frmExitMessageLockin.lblIncomplete").caption, GetParam().message);
  // The fixed line is shown too, in a place of its own.
  const Control& fixed = t.view("frmExitMessageLockin.lblMustComplete");
  const Control& message = t.view("frmExitMessageLockin.lblIncomplete");
  EXPECT_EQ(fixed.caption, "YOU MUST FIRST COMPLETE ALL QUESTIONS OR EXIT THE EXAM.");
  EXPECT_TRUE(fixed.visible);
  EXPECT_TRUE(message.visible);
  // The two labels must not share any vertical span.
  EXPECT_TRUE(fixed.top + fixed.height <= message.top || message.top + message.height <= fixed.top)
      << "the fixed line and the message overlap";
  // Nothing was graded: review mode is still off and LOCK IN is still shown.
  EXPECT_EQ(e().ReviewMode, 0);
  EXPECT_TRUE(t.view("frmExam.cmdLockIn").visible);
  // The exam takes no input until OK.
  const int before = e().CurrentQuestion;
  t.Click("frmExam.cmdBack");
  t.Click("frmExam.Label8(0)");
  EXPECT_EQ(e().CurrentQuestion, before);
  t.Click("frmExitMessageLockin.cmdOK");
  EXPECT_FALSE(t.view("frmExitMessageLockin").visible);
  t.Click("frmExam.Label8(0)");
  EXPECT_EQ(e().CurrentQuestion, 1);
}

INSTANTIATE_TEST_SUITE_P(
    WrittenExam, LockInRefused,
    ::testing::Values(
        LockInCase{"OneMissing", {7}, "QUESTION 7 HAS NOT BEEN COMPLETED."},
        LockInCase{"TwoMissing", {3, 12}, "QUESTIONS 3,12 HAVE NOT BEEN COMPLETED."},
        LockInCase{"ThreeMissing", {20, 1, 9}, "QUESTIONS 1,9,20 HAVE NOT BEEN COMPLETED."},
        LockInCase{"FourMissing", {2, 4, 6, 8}, "INCOMPLETE QUESTION NUMBERS ARE SHOWN IN RED TO THE RIGHT."},
        LockInCase{"NoneAnswered",
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
                   "NONE OF THE QUESTIONS HAVE YET BEEN COMPLETED."}),
    testing::CaseName());

// The score is 5 points per right answer: 16 gives 80, 15 gives 75 and 20 gives 100. The pass line
// lies between 75 and 80.
struct GradeCase {
  const char* name;
  int right;
  int score;
  const char* verdict;
  bool passed;
};

class Grading : public ExamWindow, public ::testing::WithParamInterface<GradeCase> {};

// With every question answered, lock-in shows no incomplete message and goes straight to grading
// and review.
TEST_P(Grading, ScoreVerdictAndResultWindow) {
  const GradeCase& c = GetParam();
  AnswerAll(c.right);
  t.Click("frmExam.cmdLockIn");
  EXPECT_FALSE(t.view("frmExitMessageLockin").visible);
  EXPECT_EQ(e().CorrectCount, c.right);
  EXPECT_EQ(t.s().WrittenScore, c.score);
  EXPECT_EQ(t.view("frmExam.Label3").caption, "YOUR SCORE:  " + std::to_string(c.score) + "%");
  EXPECT_EQ(t.view("frmExam.Label9").caption, "WRONG ANSWERS ARE IN RED.\r\nCLICK ON NUMBER TO REVIEW.");
  EXPECT_EQ(t.view("frmExam.txtInstructions").caption,
            std::string(c.verdict) + "\r\n\r\nREVIEW YOUR ANSWERS.\r\nCLICK CONTINUE WHEN READY.");
  EXPECT_EQ(t.view("frmExam.txtInstructions").backColor, kYellow);
  EXPECT_FALSE(t.view("frmExam.cmdLockIn").visible);
  EXPECT_EQ(t.view("frmExam.cmdExit").caption, "CONTINUE");
  EXPECT_EQ(t.view("frmExam.lblQuestionNum").caption, "QUESTION  1  OF 20");
  // Leaving the review: the result window with the score.
  t.Click("frmExam.cmdExit");
  EXPECT_FALSE(t.view("frmExam").visible);
  EXPECT_TRUE(t.view("frmCongratsWritten").visible);
  EXPECT_EQ(t.view("frmCongratsWritten.lblLabelA").caption, std::to_string(c.score) + "%");
  EXPECT_EQ(t.view("frmCongratsWritten.lblLabelB").caption, "20");
  EXPECT_EQ(t.view("frmCongratsWritten.lblLabelC").caption, std::to_string(c.right));
  // A pass offers SAVE SCORE and a fail offers CONTINUE. WrittenExamFailed is -1 after a fail and
  // 0 after a pass.
  EXPECT_EQ(t.view("frmCongratsWritten.cmdSaveScore").visible, c.passed);
  EXPECT_EQ(t.view("frmCongratsWritten.cmdContinue").visible, !c.passed);
  EXPECT_EQ(t.s().WrittenExamFailed, c.passed ? 0 : -1);
}

INSTANTIATE_TEST_SUITE_P(WrittenExam, Grading,
                         ::testing::Values(GradeCase{"SixteenRightPass", 16, 80, "YOU PASSED!", true},
                                           GradeCase{"FifteenRightFail", 15, 75, "SORRY, YOU HAVE FAILED",
                                                     false},
                                           GradeCase{"AllRight", 20, 100, "YOU PASSED!", true}),
                         testing::CaseName());

// The first 15 answers are right and questions 16 to 20 are wrong. Review then opens on question
// 1.
TEST_F(ExamWindow, ReviewShowsTheVerdictAndKeepsItsColoursWhileMoving) {
  AnswerAll(15);  // 16 to 20 wrong
  t.Click("frmExam.cmdLockIn");
  // Review colours: right green, wrong red.
  for (int q = 1; q <= 20; ++q) EXPECT_EQ(Index(q).foreColor, q <= 15 ? kGreen : kRed) << q;
  // The session arrays count from 1, so question 1 is index 1.
  const std::size_t first = 1;
  const int key = e().AnswerKey[first];
  EXPECT_EQ(t.view("frmExam.txtQuestion").caption, e().QuestionText[first] +
                                                       "\r\n\r\n     You were right.  The answer is # " +
                                                       std::to_string(key) + ".  " + e().Explanation[first]);
  EXPECT_EQ(t.view(Indexed("frmExam.txtAnswer", key)).foreColor, kBlue);
  for (int k = 1; k <= 4; ++k) EXPECT_FALSE(t.view(Indexed("frmExam.Option1", k)).enabled);
  // A wrong one: the chosen answer red with "Your Answer: ", the key blue with "Correct Answer: ".
  t.Click("frmExam.Label8(16)");
  const std::size_t q = 17;
  const int right = e().AnswerKey[q];
  const int chosen = e().ChosenAnswer[q];
  EXPECT_EQ(t.view("frmExam.txtQuestion").caption,
            e().QuestionText[q] + "\r\n\r\n     You were wrong.  The correct answer is # " +
                std::to_string(right) + ".  " + e().Explanation[q]);
  // AnswerText is indexed by answer number first, then by question.
  EXPECT_EQ(t.view(Indexed("frmExam.txtAnswer", chosen)).caption,
            "Your Answer: " + e().AnswerText[static_cast<std::size_t>(chosen)][q]);
  EXPECT_EQ(t.view(Indexed("frmExam.txtAnswer", chosen)).foreColor, kRed);
  EXPECT_EQ(t.view(Indexed("frmExam.txtAnswer", right)).caption,
            "Correct Answer: " + e().AnswerText[static_cast<std::size_t>(right)][q]);
  EXPECT_EQ(t.view(Indexed("frmExam.txtAnswer", right)).foreColor, kBlue);
  // Moving through the review changes no answer and no colour.
  for (int i = 0; i < 25; ++i) t.Click("frmExam.cmdNext");
  for (int i = 0; i < 25; ++i) t.Click("frmExam.cmdBack");
  // The option buttons are disabled in review, so this click must leave the stored answer
  // unchanged.
  t.Click(Indexed("frmExam.Option1", right));  // disabled: no effect
  EXPECT_EQ(e().ChosenAnswer[q], chosen);
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(Index(n).foreColor, n <= 15 ? kGreen : kRed) << n;
  EXPECT_EQ(e().CurrentQuestion, 1);
}

}  // namespace
}  // namespace oxa
