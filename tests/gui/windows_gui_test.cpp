// The windows as the desktop shows them, offscreen: every window owned by the window it is shown over,
// modal where the models hold the program, wholly inside the screen at every supported size; the lesson
// pop-up on the panel as drawn and clear of what its page asks for; the settings in the data folder; and
// the program ending on EXIT OXA.
#include <QAction>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/sim.h"
#include "core/window_layout.h"
#include "gui_options.h"
#include "training/tutorial.h"
#include "ui/controller.h"
#include "ui/help_viewer.h"
#include "ui/mirror_window.h"

using oxa::ControlHandle;
using oxa::testing::VirtualOptions;
using oxa::ui::Controller;
using oxa::ui::MirrorWindow;

namespace {

QRect GlobalRect(const QWidget* widget) {
  return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The window with the frame a window manager would put around it. (A maximised window is given the
// screen itself when the screen is given.)
QRect Outer(const MirrorWindow* w) {
  if (w->declaration().placement == oxa::WindowPlacement::Maximised) return w->geometry();
  return w->geometry().marginsAdded(w->FrameMargins());
}

QWidget* ControlWidget(Controller& c, const std::string& control) {
  const std::string window = control.substr(0, control.find('.'));
  MirrorWindow* w = c.window(window);
  return w == nullptr ? nullptr : w->widgetOf(ControlHandle(control));
}

// Counts the style changes of a widget: a style sheet set again is work even when it is the same.
class StyleChanges : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::StyleChange) ++count;
    return QObject::eventFilter(watched, event);
  }
};

double RelativeLuminance(const QColor& c) {
  const auto channel = [](double v) {
    v /= 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

}  // namespace

class WindowsGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Each window shown while the panel is up: inside the screen, frame included, and above its owner.
  void everyWindowLiesInsideTheScreen_data() {
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x1024") << QSize(1280, 1024);
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
  }
  void everyWindowLiesInsideTheScreen() {
    QFETCH(QSize, screen);
    Controller c(VirtualOptions(screen));
    c.StartRun(6);
    c.RunVirtual(2);
    for (oxa::ControlId id : oxa::DeclaredWindows()) {
      const std::string name(oxa::ControlName(id));
      const bool wasShown = c.sim().view.Get(id).visible;
      oxa::ShowWindow(c.sim(), name);
      c.Pump();
      MirrorWindow* w = c.window(name);
      QVERIFY2(w != nullptr && w->isVisible(), name.c_str());
      QVERIFY2(c.screen().contains(Outer(w)), (name + " leaves the screen").c_str());
      const std::string& owner = oxa::LayoutOf(id).owner;
      if (owner == "frmPanel" || (owner.empty() && w->declaration().toolWindow)) {
        QVERIFY2(w->windowHandle()->transientParent() == c.window("frmPanel")->windowHandle(), name.c_str());
      }
      QCOMPARE(w->isModal(), oxa::LayoutOf(id).modal);
      QVERIFY2(!w->windowFlags().testFlag(Qt::WindowStaysOnTopHint), name.c_str());
      if (!wasShown) oxa::HideWindow(c.sim(), name);
      c.Pump();
    }
  }

  // The emergency cooling window opens beside the turbine frame, low on the panel: wholly on screen.
  void eccsWindowStaysOnScreen_data() { everyWindowLiesInsideTheScreen_data(); }
  void eccsWindowStaysOnScreen() {
    QFETCH(QSize, screen);
    Controller c(VirtualOptions(screen));
    c.StartRun(6);
    c.RunVirtual(2);
    c.Input(ControlHandle("frmPanel.cmdECCS"),
            {oxa::ui::InputEvent::Kind::Click, oxa::MouseButton::Left, {}});
    MirrorWindow* eccs = c.window("frmECCS");
    QVERIFY(eccs != nullptr && eccs->isVisible());
    QVERIFY(c.screen().contains(Outer(eccs)));
    QCOMPARE(eccs->windowHandle()->transientParent(), c.window("frmPanel")->windowHandle());
  }

  // On a wide screen the panel is scaled and centred: the pop-up follows the frame it is placed beside.
  void popUpFollowsThePanelAsDrawn() {
    Controller c(VirtualOptions(QSize(1920, 1080)));
    c.StartRun(1, [](oxa::PlantState& s) {
      s.LessonNumber = 1;
      s.TutorialActive = 1;
      s.TutorialStep = 101;
    });
    c.RunVirtual(1);
    MirrorWindow* popUp = c.window("frmPopTutorial");
    QVERIFY(popUp != nullptr && popUp->isVisible());
    const QWidget* frame = ControlWidget(c, "frmPanel.fraGovControl");
    QVERIFY(frame != nullptr);
    // Page 101 starts at the governor frame's left edge.
    QVERIFY2(std::abs(popUp->x() - GlobalRect(frame).left()) <= 2,
             qPrintable(
                 QStringLiteral("pop-up at %1, frame at %2").arg(popUp->x()).arg(GlobalRect(frame).left())));
  }

  // Lesson 5's pages 507 to 511 ask the trainee to watch APRM and CORE FLOW: the pop-up moves off them.
  void popUpKeepsClearOfTheReadingsItsPageNames() {
    Controller c(VirtualOptions(QSize(1024, 768)));
    c.StartRun(5, [](oxa::PlantState& s) {
      s.LessonNumber = 5;
      s.TutorialActive = 1;
      s.TutorialStep = 501;
    });
    c.RunVirtual(1);
    MirrorWindow* popUp = c.window("frmPopTutorial");
    QVERIFY(popUp != nullptr && popUp->isVisible());
    const QWidget* aprm = ControlWidget(c, "frmPanel.fraAPRM");
    QVERIFY(GlobalRect(aprm).intersects(Outer(popUp)));  // where page 501 puts it
    c.sim().state.TutorialStep = 507;
    oxa::ShowTutorialStep(c.sim());
    c.Pump();
    QVERIFY(!GlobalRect(aprm).intersects(Outer(popUp)));
    QVERIFY(c.screen().contains(Outer(popUp)));
  }

  // Page 131 names rods 18-03 and 34-03: with the rod map open, the pop-up covers neither.
  void popUpKeepsClearOfTheRodsItsPageNames() {
    Controller c(VirtualOptions(QSize(1024, 768)));
    c.StartRun(1, [](oxa::PlantState& s) {
      s.LessonNumber = 1;
      s.TutorialActive = 1;
      s.TutorialStep = 101;
    });
    c.RunVirtual(1);
    c.sim().state.TutorialStep = 131;
    oxa::ShowTutorialStep(c.sim());
    c.Input(ControlHandle("frmPanel.cmdSelect"),
            {oxa::ui::InputEvent::Kind::Click, oxa::MouseButton::Left, {}});
    MirrorWindow* rods = c.window("frmRodSelect");
    MirrorWindow* popUp = c.window("frmPopTutorial");
    QVERIFY(rods != nullptr && rods->isVisible() && popUp->isVisible());
    int named = 0;
    for (int i = 0; i < oxa::kRodCount; ++i) {
      const std::string button = "frmRodSelect.Command1(" + std::to_string(i) + ")";
      const std::string& rod = c.sim().view.Get(ControlHandle(button)).caption;
      if (rod != "18-03" && rod != "34-03") continue;
      ++named;
      QVERIFY2(!GlobalRect(ControlWidget(c, button)).intersects(Outer(popUp)), rod.c_str());
    }
    QCOMPARE(named, 2);
  }

  // MORE INFO on a demonstration's page opens its help beside the pop-up, never over it.
  void moreInfoHelpNeverCoversThePopUp_data() { everyWindowLiesInsideTheScreen_data(); }
  void moreInfoHelpNeverCoversThePopUp() {
    QFETCH(QSize, screen);
    Controller c(VirtualOptions(screen));
    c.StartRun(6, [](oxa::PlantState& s) {
      s.LessonNumber = 7;
      s.TutorialActive = 1;
      s.TutorialStep = 603;
    });
    c.RunVirtual(1);
    MirrorWindow* popUp = c.window("frmPopTutorial");
    QVERIFY(popUp != nullptr && popUp->isVisible());
    c.Input(ControlHandle("frmPopTutorial.cmdMoreInfo"),
            {oxa::ui::InputEvent::Kind::Click, oxa::MouseButton::Left, {}});
    QWidget* help = c.helpViewer();
    QVERIFY(help != nullptr && help->isVisible());
    const QRect helpOuter = help->frameGeometry().marginsAdded(QMargins(0, 40, 0, 0));
    QVERIFY2(!helpOuter.intersects(Outer(popUp)),
             qPrintable(QStringLiteral("help %1,%2 %3x%4 over the pop-up at %5,%6")
                            .arg(help->x())
                            .arg(help->y())
                            .arg(help->width())
                            .arg(help->height())
                            .arg(popUp->x())
                            .arg(popUp->y())));
  }

  // A modal window's own window manager hints: application modal, owned by the window it answers.
  void deleteConfirmationIsModalOverTheCustomICWindow() {
    Controller c(VirtualOptions(QSize(1024, 768)));
    c.StartProgram();
    oxa::ShowWindow(c.sim(), "frmBlank");
    oxa::ShowWindow(c.sim(), "frmCustomIC");
    c.Pump();
    oxa::ShowWindow(c.sim(), "frmDeleteICMessage");
    c.Pump();
    MirrorWindow* confirm = c.window("frmDeleteICMessage");
    QVERIFY(confirm != nullptr && confirm->isVisible());
    QCOMPARE(confirm->windowModality(), Qt::ApplicationModal);
    QCOMPARE(confirm->windowHandle()->transientParent(), c.window("frmCustomIC")->windowHandle());
    // The backdrop lies below everything and takes no focus.
    MirrorWindow* backdrop = c.window("frmBlank");
    QVERIFY(backdrop->windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
    QVERIFY(backdrop->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  }

  // With --data, the settings live in that folder.
  void settingsLiveInTheDataFolderWhenGiven() {
    QTemporaryDir dir;
    Controller::Options options = VirtualOptions(QSize(1024, 768));
    options.virtualClock = false;
    options.wallSeconds = [] { return 0.0; };
    options.settingsFile = dir.filePath(QStringLiteral("oxa.ini")).toStdString();
    Controller c(options);
    c.StartRun(1);
    auto* mute = c.window("frmPanel")->findChild<QAction*>(QStringLiteral("oxaMute"));
    QVERIFY(mute != nullptr);
    mute->trigger();
    QSettings written(dir.filePath(QStringLiteral("oxa.ini")), QSettings::IniFormat);
    QCOMPARE(written.value(QStringLiteral("sound/muted")).toBool(), true);
  }

  // The speed label reads well on the panel and is restyled only when the speed changes.
  void speedLabelIsReadableAndRestyledOnlyOnAChange() {
    Controller::Options options = VirtualOptions(QSize(1024, 768));
    options.virtualClock = false;
    options.wallSeconds = [] { return 0.0; };
    Controller c(options);
    c.StartRun(1);
    auto* label = c.window("frmPanel")->findChild<QLabel*>(QStringLiteral("oxaTimeStatus"));
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), QStringLiteral("SPEED 1x"));
    const QColor text = label->palette().color(QPalette::WindowText);
    const double l1 = RelativeLuminance(text) + 0.05;
    const double l2 = RelativeLuminance(QColor(64, 64, 64)) + 0.05;
    QVERIFY2(l1 / l2 >= 4.5, qPrintable(QStringLiteral("contrast %1").arg(l1 / l2)));
    StyleChanges changes;
    label->installEventFilter(&changes);
    for (int i = 0; i < 50; ++i) c.Pump();
    QCOMPARE(changes.count, 0);
    c.SetSpeed(5);
    QCOMPARE(label->text(), QStringLiteral("SPEED 5x"));
    QVERIFY(changes.count > 0);
  }

  // EXIT AND ADJUST on the screen-size note (the offscreen screen is 800 pixels wide), EXIT OXA on the
  // title screen, and EXIT on the main menu then EXIT OXA, each end the program with status 0.
  void exitOxaEndsTheProgram_data() {
    QTest::addColumn<QString>("script");
    QTest::newRow("adjust") << QStringLiteral("0 click frmResolutionLowTerminateMessage.cmdYes\n");
    QTest::newRow("title") << QStringLiteral(
        "0 click frmResolutionLowTerminateMessage.cmdContinue\n0 click frmSplashReg.cmdExit\n");
    QTest::newRow("menu") << QStringLiteral(
        "0 click frmResolutionLowTerminateMessage.cmdContinue\n0 click frmSplashReg.cmdEnter\n"
        "0 click frmWelcomeOXA.cmdContinue\n0 click frmInit.cmdExit\n0 click frmSplashReg.cmdExit\n");
  }
  void exitOxaEndsTheProgram() {
    QFETCH(QString, script);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("exit.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
    file.close();
    // A scratch data folder: the program writes its preference there.
    QVERIFY(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(OXA_GUI_DATA_DIR),
                                                     dir.filePath(QStringLiteral("Data"))}) == 0);
    QProcess oxa;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    oxa.setProcessEnvironment(env);
    oxa.start(QStringLiteral(OXA_GUI_PROGRAM),
              {QStringLiteral("--data"), dir.filePath(QStringLiteral("Data")), QStringLiteral("--script"),
               file.fileName()});
    QVERIFY(oxa.waitForStarted());
    const bool ended = oxa.waitForFinished(20000);
    if (!ended) oxa.kill();
    QVERIFY2(ended, "oxa is still running after EXIT OXA");
    QCOMPARE(oxa.exitStatus(), QProcess::NormalExit);
    QCOMPARE(oxa.exitCode(), 0);
  }
};

int RunWindowsGuiTests(int argc, char** argv) {
  WindowsGuiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "windows_gui_test.moc"
