// The desktop test's probe, offscreen: with OXA_DESKTOP_PROBE set, the program's file lists exactly the
// visible windows and controls at their places on the screen, and the input the program received, never
// what was typed.
#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "gui_options.h"
#include "ui/controller.h"
#include "ui/desktop_probe.h"
#include "ui/mirror_window.h"

using oxa::ui::Controller;

namespace {

using oxa::testing::VirtualOptions;

// Sets OXA_DESKTOP_PROBE for one test.
class ProbeVariable {
 public:
  explicit ProbeVariable(const QString& path) { qputenv("OXA_DESKTOP_PROBE", path.toUtf8()); }
  ~ProbeVariable() { qunsetenv("OXA_DESKTOP_PROBE"); }
};

QStringList ProbeLines(const QString& path) {
  QCoreApplication::processEvents();  // the probe writes once the event loop is idle
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QWidget* WidgetOf(Controller& c, const char* window, const char* control) {
  oxa::ui::MirrorWindow* w = c.window(window);
  return w == nullptr ? nullptr : w->findChild<QWidget*>(QString::fromLatin1(control));
}

// The probe's line for a control: its window, its name and its rectangle on the screen.
QString ControlLine(const char* window, QWidget* widget) {
  const QPoint at = widget->mapToGlobal(QPoint(0, 0));
  return QStringLiteral("control %1 %2 %3 %4 %5 %6")
      .arg(QLatin1String(window), widget->objectName())
      .arg(at.x())
      .arg(at.y())
      .arg(widget->width())
      .arg(widget->height());
}

bool HasLineStarting(const QStringList& lines, const QString& start) {
  for (const QString& line : lines) {
    if (line.startsWith(start)) return true;
  }
  return false;
}

}  // namespace

class DesktopProbeGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Without the variable there is no probe and no file.
  void noProbeWithoutTheVariable() {
    qunsetenv("OXA_DESKTOP_PROBE");
    QVERIFY(oxa::ui::DesktopProbe::FromEnvironment() == nullptr);
  }

  // The title screen: its window and its three buttons at their places on the screen; no line for a
  // window that is not shown. A click on ENTER is logged as received, and the next window is listed.
  void listsTheShownControlsAndTheInput() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("probe.txt"));
    ProbeVariable variable(path);
    Controller c(VirtualOptions());
    c.StartProgram();
    QStringList lines = ProbeLines(path);
    QVERIFY2(HasLineStarting(lines, QStringLiteral("window frmSplashReg ")), qPrintable(lines.join(u'\n')));
    for (const char* button : {"cmdEnter", "cmdAbout", "cmdExit"}) {
      QWidget* widget = WidgetOf(c, "frmSplashReg", button);
      QVERIFY(widget != nullptr);
      QVERIFY2(lines.contains(ControlLine("frmSplashReg", widget)), button);
    }
    QVERIFY(!HasLineStarting(lines, QStringLiteral("window frmAbout ")));
    QVERIFY(!HasLineStarting(lines, QStringLiteral("control frmAbout ")));
    QVERIFY(!HasLineStarting(lines, QStringLiteral("input ")));

    QTest::mouseClick(WidgetOf(c, "frmSplashReg", "cmdEnter"), Qt::LeftButton);
    lines = ProbeLines(path);
    QVERIFY2(lines.contains(QStringLiteral("input frmSplashReg.cmdEnter click")),
             qPrintable(lines.join(u'\n')));
    QVERIFY(HasLineStarting(lines, QStringLiteral("window frmWelcomeOXA ")));
    QVERIFY(!HasLineStarting(lines, QStringLiteral("window frmSplashReg ")));
    QWidget* next = WidgetOf(c, "frmWelcomeOXA", "cmdContinue");
    QVERIFY(next != nullptr);
    QVERIFY(lines.contains(ControlLine("frmWelcomeOXA", next)));
  }

  // A typed password is logged as a change of its box, never with the text.
  void logsTypingWithoutTheText() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("probe.txt"));
    ProbeVariable variable(path);
    Controller::Options options = VirtualOptions();
    options.userDir = folder.path().toStdString();  // no welcome preference, no students
    Controller c(options);
    c.StartProgram();
    const char* const route[][2] = {{"frmSplashReg", "cmdEnter"},
                                    {"frmWelcomeOXA", "cmdContinue"},
                                    {"frmInit", "cmdCertification"},
                                    {"frmStudent", "cmdNoReturning"}};
    for (const auto& step : route) {
      QWidget* widget = WidgetOf(c, step[0], step[1]);
      QVERIFY2(widget != nullptr && widget->isVisible(), step[1]);
      QTest::mouseClick(widget, Qt::LeftButton);
    }
    QWidget* password = WidgetOf(c, "frmStudent", "txtPassword");
    QVERIFY(password != nullptr && password->isVisible());
    QTest::keyClicks(password, QStringLiteral("secret-words"));
    const QStringList lines = ProbeLines(path);
    QVERIFY2(lines.contains(QStringLiteral("input frmStudent.txtPassword change")),
             qPrintable(lines.join(u'\n')));
    for (const QString& line : lines) QVERIFY2(!line.contains(QStringLiteral("secret")), qPrintable(line));
  }
};

int RunDesktopProbeGuiTests(int argc, char** argv) {
  DesktopProbeGuiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "desktop_probe_gui_test.moc"
