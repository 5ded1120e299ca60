// The certification windows with real widgets, offscreen: the masked password box keeps the password
// out of the view, a click on a student's name chooses that line, the written exam's option buttons and
// question numbers take clicks, and the read-only text boxes show the model's texts in its colours.
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <filesystem>
#include <string>

#include "training/certification.h"
#include "training/scoring.h"
#include "training/students.h"
#include "training/written_exam.h"
#include "ui/controller.h"
#include "ui/mirror_window.h"
#include "ui/widgets.h"

using oxa::ui::Controller;

namespace {

// A controller on the virtual clock whose every file is in `dir`.
Controller::Options Options(const QTemporaryDir& dir) {
  Controller::Options options;
  options.dataDir = dir.path().toStdString();
  options.virtualClock = true;
  options.screen = QRect(0, 0, 1024, 768);
  options.sound = false;
  return options;
}

QWidget* WidgetOf(Controller& c, const char* window, const char* control) {
  oxa::ui::MirrorWindow* w = c.window(window);
  return w == nullptr ? nullptr : w->findChild<QWidget*>(QString::fromLatin1(control));
}

// Types `text` into `box` as a keyboard or an input method does: one key press and release per character
// (code point), carrying the whole character, two UTF-16 units for one outside the Basic Multilingual
// Plane; the event loop's turn (Pump) follows each key, as in the program. QTest::keyClicks cannot carry
// such a character: it sends each UTF-16 unit through QChar::toLatin1(), which turns it into nothing.
void TypeCharacters(Controller& c, QWidget* box, const QString& text) {
  for (const char32_t cp : text.toUcs4()) {
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString::fromUcs4(&cp, 1), Qt::NoModifier);
    c.Pump();
  }
}

}  // namespace

class CertificationGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { oxa::SetPasswordCostForTesting(1, 8); }
  void cleanupTestCase() { oxa::SetPasswordCostForTesting(0, 0); }

  // What is typed into a masked box shows as dots and reaches the sign-in, never the view state.
  void maskedBoxKeepsThePasswordOutOfTheView() {
    QTemporaryDir dir;
    Controller c(Options(dir));
    oxa::OpenSignIn(c.sim());
    c.Pump();
    QTest::mouseClick(WidgetOf(c, "frmStudent", "cmdNoReturning"), Qt::LeftButton);
    auto* box = qobject_cast<QLineEdit*>(WidgetOf(c, "frmStudent", "txtPassword"));
    QVERIFY(box != nullptr && box->isVisible());
    QCOMPARE(box->echoMode(), QLineEdit::Password);
    QTest::keyClicks(box, QStringLiteral("secret-pass"));
    c.Pump();
    QCOMPARE(QString::fromStdString(c.sim().view["frmStudent.txtPassword"].caption),
             QStringLiteral("***********"));
    QCOMPARE(QString::fromStdString(c.sim().certification.signIn.password), QStringLiteral("secret-pass"));
    QCOMPARE(box->text(), QStringLiteral("secret-pass"));
    // The model empties it.
    c.sim().view["frmStudent.txtPassword"].caption.clear();
    c.Pump();
    QVERIFY(box->text().isEmpty());
  }

  // A password holding characters outside the Basic Multilingual Plane, typed key by key: the box keeps
  // what was typed (no character turns into literal stars), the right password signs in, and a wrong one
  // with the same tail does not. The box takes 64 such characters, as the rule counts them.
  void passwordsOutsideTheBmpAreKeptAsTyped() {
    QTemporaryDir dir;
    Controller c(Options(dir));
    oxa::OpenSignIn(c.sim());
    c.Pump();
    QTest::mouseClick(WidgetOf(c, "frmStudent", "cmdNoReturning"), Qt::LeftButton);
    c.Pump();
    auto* box = qobject_cast<QLineEdit*>(WidgetOf(c, "frmStudent", "txtPassword"));
    auto* again = qobject_cast<QLineEdit*>(WidgetOf(c, "frmStudent", "txtPasswordAgain"));
    QVERIFY(box != nullptr && again != nullptr);
    const QString right = QStringLiteral("\U0001F512 rods in, rods out");  // a lock, then ASCII
    const QString wrong = QStringLiteral("\U0001F600 rods in, rods out");  // a face, the same tail
    QTest::keyClicks(WidgetOf(c, "frmStudent", "txtAcceptName"), QStringLiteral("EMOJI STUDENT"));
    c.Pump();
    TypeCharacters(c, box, right);
    QCOMPARE(box->text(), right);
    QCOMPARE(QString::fromStdString(c.sim().certification.signIn.password), right);
    QCOMPARE(QString::fromStdString(c.sim().view["frmStudent.txtPassword"].caption), QString(19, u'*'));
    TypeCharacters(c, again, right);
    QTest::mouseClick(WidgetOf(c, "frmStudent", "cmdSubmitName"), Qt::LeftButton);
    c.Pump();
    QVERIFY(c.sim().certification.signIn.signedIn);
    oxa::StudentFile file;
    QVERIFY(oxa::ReadStudentFile(std::filesystem::path(dir.path().toStdString()) / "Students.dat", file).ok);
    QCOMPARE(file.RecordCount(), 2);
    QVERIFY(oxa::VerifyPassword(file.records[1].password, right.toStdString()));

    // Signing in again: the wrong one is refused, the right one signs in.
    auto signInWith = [&](const QString& password) {
      oxa::OpenSignIn(c.sim());
      c.Pump();
      QTest::mouseClick(WidgetOf(c, "frmStudent", "cmdLogin"), Qt::LeftButton);
      c.Pump();
      auto* list = qobject_cast<QListWidget*>(WidgetOf(c, "frmStudent", "lstStudents"));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
      QTest::mouseClick(WidgetOf(c, "frmStudent", "cmdSelectName"), Qt::LeftButton);
      c.Pump();
      auto* passwordBox = qobject_cast<QLineEdit*>(WidgetOf(c, "frmStudent", "txtPassword"));
      TypeCharacters(c, passwordBox, password);
      QTest::mouseClick(WidgetOf(c, "frmStudent", "cmdSignIn"), Qt::LeftButton);
      c.Pump();
      return c.sim().certification.signIn.signedIn;
    };
    QVERIFY(!signInWith(wrong));
    QCOMPARE(c.messageBoxes().size(), std::size_t{1});
    QMessageBox* refused = c.messageBoxes().front();
    QCOMPARE(refused->text(), QStringLiteral("THE PASSWORD IS NOT CORRECT."));
    QTest::mouseClick(refused->button(QMessageBox::Ok), Qt::LeftButton);
    c.Pump();
    QVERIFY(signInWith(right));

    // 65 characters outside the BMP: the box stops at 64 characters (128 UTF-16 units).
    oxa::OpenSignIn(c.sim());
    c.Pump();
    QTest::mouseClick(WidgetOf(c, "frmStudent", "cmdNoReturning"), Qt::LeftButton);
    c.Pump();
    QString long65;
    for (int i = 0; i < 65; ++i) long65 += QStringLiteral("\U0001F512");
    box = qobject_cast<QLineEdit*>(WidgetOf(c, "frmStudent", "txtPassword"));
    TypeCharacters(c, box, long65);
    QCOMPARE(box->text(), long65.left(128));
    QCOMPARE(c.sim().view["frmStudent.txtPassword"].caption, std::string(64, '*'));
  }

  // A click on a name chooses its line; SELECT then asks for that student's password.
  void clickOnANameChoosesIt() {
    QTemporaryDir dir;
    for (const char* name : {"FIRST STUDENT", "SECOND STUDENT"}) {
      oxa::StudentRecord record;
      QVERIFY(oxa::PadStudentName(name, record.StudentName).ok);
      int number = 0;
      QVERIFY(oxa::AppendStudentRecord(std::filesystem::path(dir.path().toStdString()) / "Students.dat",
                                       record, number)
                  .ok);
    }
    Controller c(Options(dir));
    oxa::OpenSignIn(c.sim());
    c.Pump();
    QTest::mouseClick(WidgetOf(c, "frmStudent", "cmdLogin"), Qt::LeftButton);
    auto* list = qobject_cast<QListWidget*>(WidgetOf(c, "frmStudent", "lstStudents"));
    QVERIFY(list != nullptr && list->isVisible());
    QCOMPARE(list->count(), 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCOMPARE(c.sim().view["frmStudent.lstStudents"].listIndex, 1);
    QCOMPARE(list->currentRow(), 1);
    QTest::mouseClick(WidgetOf(c, "frmStudent", "cmdSelectName"), Qt::LeftButton);
    QCOMPARE(c.sim().certification.signIn.recordNumber, 3);
    QVERIFY(WidgetOf(c, "frmStudent", "txtPasswordAgain")->isVisible());  // no password yet: set one
  }

  // The written exam: an option button records the answer, a question number moves, and the question
  // and answers show in their read-only boxes.
  void examTakesOptionAndNumberClicks() {
    QTemporaryDir dir;
    Controller c(Options(dir));
    c.sim().state.StudentName = "ALICE";
    QVERIFY(oxa::LoadExamWindow(c.sim()));
    c.Pump();
    QWidget* option = WidgetOf(c, "frmExam", "Option1(3)");
    QVERIFY(option != nullptr);
    QTest::mouseClick(option, Qt::LeftButton);
    QCOMPARE(c.sim().certification.exam.ChosenAnswer[1], 3);
    QVERIFY(dynamic_cast<oxa::ui::CheckBoxWidget*>(option)->checkedShown());
    auto* number = dynamic_cast<oxa::ui::LabelWidget*>(WidgetOf(c, "frmExam", "Label8(0)"));
    QVERIFY(number != nullptr);
    QCOMPARE(number->foreColor(), QColor(0, 128, 0));
    QTest::mouseClick(WidgetOf(c, "frmExam", "Label8(6)"), Qt::LeftButton);
    QCOMPARE(c.sim().certification.exam.CurrentQuestion, 7);
    auto* question = dynamic_cast<oxa::ui::TextAreaWidget*>(WidgetOf(c, "frmExam", "txtQuestion"));
    QVERIFY(question != nullptr);
    QVERIFY(question->isReadOnly());
    QCOMPARE(question->toPlainText(), QString::fromStdString(c.sim().certification.exam.QuestionText[7]));
    QVERIFY(!dynamic_cast<oxa::ui::CheckBoxWidget*>(option)->checkedShown());
  }

  // A red, centred verdict on the score screen shows red.
  void scoreScreenShowsItsColours() {
    QTemporaryDir dir;
    Controller c(Options(dir));
    oxa::PlantState& s = c.sim().state;
    s.ObjectiveNumber = 1;
    s.CarriedScore = 80;
    s.TickCount = 300;
    oxa::LoadScoreScreen(c.sim());
    oxa::ShowWindow(c.sim(), "frmScore");
    c.Pump();
    auto* verdict = dynamic_cast<oxa::ui::TextAreaWidget*>(WidgetOf(c, "frmScore", "txtResults3"));
    QVERIFY(verdict != nullptr && verdict->isVisible());
    QCOMPARE(verdict->textColor(), QColor(255, 0, 0));
    QVERIFY(verdict->toPlainText().endsWith(QStringLiteral("POINTS DEDUCTED: 70")));
    QCOMPARE(verdict->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
  }
};

int RunCertificationGuiTests(int argc, char** argv) {
  CertificationGuiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "certification_gui_test.moc"
