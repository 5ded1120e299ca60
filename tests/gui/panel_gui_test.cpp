// The desktop program's windows with real widgets and real mouse events, offscreen, on the virtual clock
// (and on the real clock with a fake wall time for the time controls): what a trainee does on the panel
// reaches the same handlers as a script, and what the models write reaches the screen.
#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <set>
#include <string>

#include "core/actions.h"
#include "core/window_layout.h"
#include "gui_options.h"
#include "script/script_player.h"
#include "ui/annunciator.h"
#include "ui/controller.h"
#include "ui/help_viewer.h"
#include "ui/mirror_window.h"
#include "ui/pdf_viewer.h"
#include "ui/widgets.h"

using oxa::ControlHandle;
using oxa::ui::Controller;
using oxa::ui::MirrorWindow;

namespace {

using oxa::testing::VirtualOptions;

// The widget of `control` ("frmPanel.cmdRodOut") in its window.
QWidget* WidgetOf(Controller& c, const char* window, const char* control) {
  MirrorWindow* w = c.window(window);
  return w == nullptr ? nullptr : w->findChild<QWidget*>(QString::fromLatin1(control));
}

QString IndicatorText(Controller& c, const char* control) {
  auto* indicator = dynamic_cast<oxa::ui::IndicatorWidget*>(WidgetOf(c, "frmPanel", control));
  return indicator == nullptr ? QString() : indicator->text();
}

void RunMore(Controller& c, long ticks) {
  c.RunVirtual(static_cast<long>(c.sim().ticksCompleted) + ticks);
}

}  // namespace

class PanelGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Pressing OUT starts continuous withdrawal of the selected rod, releasing it stops after the move in
  // progress, and the position indicator follows the rod.
  void pressAndReleaseOutMovesTheSelectedRod() {
    Controller c(VirtualOptions());
    c.StartRun(1);
    c.RunVirtual(2);
    const int rod = c.sim().state.SelectedRod;
    const int before = c.sim().state.RodPosition[rod];
    QWidget* out = WidgetOf(c, "frmPanel", "cmdRodOut");
    QVERIFY(out != nullptr);
    QTest::mousePress(out, Qt::LeftButton);
    RunMore(c, 3);
    QTest::mouseRelease(out, Qt::LeftButton);
    RunMore(c, 3);
    const int after = c.sim().state.RodPosition[rod];
    QVERIFY2(after > before, "the rod did not move");
    QCOMPARE(IndicatorText(c, "lblPosition"), QStringLiteral("%1").arg(after, 2, 10, QLatin1Char('0')));
    RunMore(c, 3);
    QCOMPARE(static_cast<int>(c.sim().state.RodPosition[rod]), after);  // released: the rod stays
  }

  // A right press on an indicator opens its topic in the help viewer; MANUAL SCRAM closes it.
  void rightPressOpensHelpAndScramClosesIt() {
    Controller c(VirtualOptions());
    c.StartRun(6);
    c.RunVirtual(2);
    QTest::mousePress(WidgetOf(c, "frmPanel", "lblSRM"), Qt::RightButton);
    QVERIFY(c.helpViewer() != nullptr);
    QVERIFY(c.helpViewer()->ready());
    QVERIFY(c.helpViewer()->isVisible());
    QCOMPARE(c.helpViewer()->windowType(), QStringLiteral("MainNoShow"));
    QVERIFY(c.helpViewer()->currentPage().toString().endsWith(QStringLiteral("/Label SRM.htm")));
    // A second topic replaces the first in the same window.
    QTest::mousePress(WidgetOf(c, "frmPanel", "lblAPRM"), Qt::RightButton);
    QVERIFY(c.helpViewer()->currentPage().toString().endsWith(QStringLiteral("/Label APRM.htm")));
    QTest::mouseClick(WidgetOf(c, "frmPanel", "cmdManualScram"), Qt::LeftButton);
    QVERIFY(!c.helpViewer()->isVisible());
    QCOMPARE(static_cast<int>(c.sim().state.ScramActive), 1);
  }

  // SHUTDOWN scrams at once and the alarm list shows the line on top.
  void shutdownScramsAndTheAlarmListShowsIt() {
    Controller c(VirtualOptions());
    c.StartRun(6);
    c.RunVirtual(3);
    QTest::mouseClick(WidgetOf(c, "frmPanel", "cmdShutdown"), Qt::LeftButton);
    QCOMPARE(static_cast<int>(c.sim().state.ScramActive), 1);
    QVERIFY(c.annunciator().played() > 0);  // the scram sounds the alarm tone
    auto* list = qobject_cast<QListWidget*>(WidgetOf(c, "frmPanel", "lstAlarmDisplay"));
    QVERIFY(list != nullptr);
    QVERIFY(list->count() > 0);
    bool scramLine = false;
    for (int i = 0; i < list->count(); ++i)
      scramLine = scramLine || list->item(i)->text().contains(QStringLiteral("SCRAM"));
    QVERIFY2(scramLine, qPrintable(list->item(0)->text()));
    QCOMPARE(list->item(0)->text(),
             QString::fromStdString(c.sim().view.Get(ControlHandle("frmPanel.lstAlarmDisplay")).items[0]));
  }

  // A rod is selected by clicking its button on the core map; a rod of another group is a SELECT ERROR.
  void rodIsSelectedOnTheMapAndAWrongOneIsRefused() {
    Controller c(VirtualOptions());
    c.StartRun(1);
    c.RunVirtual(2);
    QTest::mouseClick(WidgetOf(c, "frmPanel", "cmdSelect"), Qt::LeftButton);
    MirrorWindow* select = c.window("frmRodSelect");
    QVERIFY(select != nullptr && select->isVisible());
    QTest::mouseClick(WidgetOf(c, "frmRodSelect", "Command1(70)"), Qt::LeftButton);  // 02-35
    RunMore(c, 2);
    QCOMPARE(static_cast<int>(c.sim().state.SelectedRod), 71);
    QCOMPARE(IndicatorText(c, "lblSelected"), QStringLiteral("02-35"));
    QVERIFY(!select->isVisible());

    QTest::mouseClick(WidgetOf(c, "frmPanel", "cmdSelect"), Qt::LeftButton);
    QVERIFY(select->isVisible());
    QTest::mouseClick(WidgetOf(c, "frmRodSelect", "Command1(92)"), Qt::LeftButton);  // 30-31
    auto* error = dynamic_cast<oxa::ui::LabelWidget*>(WidgetOf(c, "frmRodSelect", "lblSelectError"));
    QVERIFY(error != nullptr);
    QVERIFY(error->isVisible());
    QCOMPARE(error->text(), QStringLiteral("SELECT ERROR"));
    RunMore(c, 3);
    QCOMPARE(static_cast<int>(c.sim().state.SelectedRod), 71);
    QVERIFY(!select->isVisible());
  }

  // ROD PATTERN shows the report in its window beside a print button; the report prints as a document.
  void rodPatternReportShowsAndPrints() {
    Controller c(VirtualOptions());
    c.StartRun(1);
    c.RunVirtual(2);
    QTest::mouseClick(WidgetOf(c, "frmPanel", "cmdSelect"), Qt::LeftButton);
    QTest::mouseClick(WidgetOf(c, "frmRodSelect", "cmdRodPattern"), Qt::LeftButton);
    MirrorWindow* report = c.window("frmRodPattern");
    QVERIFY(report != nullptr && report->isVisible());
    auto* printout = dynamic_cast<oxa::ui::LabelWidget*>(WidgetOf(c, "frmRodPattern", "Printout"));
    QVERIFY(printout != nullptr);
    QVERIFY(printout->text().contains(QStringLiteral("OD-7  CONTROL ROD NOTCH POSITIONS, NEW SCAN")));
    QVERIFY(report->findChild<QAbstractButton*>(QStringLiteral("oxaPrint")) != nullptr);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("report.pdf")));
    oxa::ui::PrintReport(printer, c.sim().view.Get(ControlHandle("frmRodPattern.Printout")).caption);
    QFile pdf(dir.filePath(QStringLiteral("report.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    QVERIFY(pdf.size() > 1000);
    QTest::mouseClick(WidgetOf(c, "frmRodPattern", "cmdDone"), Qt::LeftButton);
    QVERIFY(!report->isVisible());
    QVERIFY(c.window("frmRodSelect")->isVisible());
  }

  // A script plays in the live window exactly as in oxa-sim: the same actions at the same ticks.
  void scriptPlaysInTheWindow() {
    std::vector<oxa::ScriptAction> script;
    QVERIFY(oxa::ParseScriptText("3 select 02-35\n6 click cmdManualScram\n", script).ok);
    Controller c(VirtualOptions());
    c.PlayScript(script);
    c.StartRun(1);
    c.RunVirtual(5);
    QCOMPARE(static_cast<int>(c.sim().state.SelectedRod), 71);
    QCOMPARE(IndicatorText(c, "lblSelected"), QStringLiteral("02-35"));
    QCOMPARE(static_cast<int>(c.sim().state.ScramActive), 0);
    c.RunVirtual(8);
    QCOMPARE(static_cast<int>(c.sim().state.ScramActive), 1);
  }

  // The ECCS window opens from the panel and its accident button starts the accident.
  void eccsAccidentButtonStartsItsAccident() {
    Controller c(VirtualOptions());
    c.StartRun(6);
    c.RunVirtual(2);
    QTest::mouseClick(WidgetOf(c, "frmPanel", "cmdECCS"), Qt::LeftButton);
    MirrorWindow* eccs = c.window("frmECCS");
    QVERIFY(eccs != nullptr && eccs->isVisible());
    QTest::mouseClick(WidgetOf(c, "frmECCS", "cmdSmallBreak"), Qt::LeftButton);
    RunMore(c, 2);
    QCOMPARE(static_cast<int>(c.sim().state.AccidentType), 1);
    QVERIFY(!WidgetOf(c, "frmECCS", "cmdExit")->isVisible());
  }

  // Freeze stops the ticks; at 10x ten ticks run in a second of wall time.
  void freezeStopsTicksAndTenTimesRunsTenASecond() {
    double wall = 1000;
    Controller::Options options;
    options.dataDir = OXA_GUI_DATA_DIR;
    options.screen = QRect(0, 0, 1024, 768);
    options.wallSeconds = [&wall] { return wall; };
    options.sound = false;
    Controller c(options);
    c.SetSpeed(1);
    c.StartRun(6);
    wall += 2.5;
    c.Pump();
    const long long atStart = c.sim().ticksCompleted;
    QVERIFY(atStart >= 2);
    QVERIFY(c.timerActive());
    c.SetFrozen(true);
    QVERIFY(!c.timerActive());  // nothing is armed while frozen
    wall += 30;
    c.Pump();
    QCOMPARE(c.sim().ticksCompleted, atStart);
    c.SetFrozen(false);
    c.SetSpeed(10);
    QVERIFY(c.timerInterval() <= 100);
    // Ten seconds of wall time, the timer firing as armed: a hundred ticks (the last may be a few
    // milliseconds short, as the timer rounds up to whole milliseconds).
    const double end = wall + 10;
    while (wall < end) {
      QVERIFY(c.timerActive());
      wall = std::min(end, wall + c.timerInterval() / 1000.0);
      c.Pump();
    }
    QVERIFY2(c.sim().ticksCompleted - atStart >= 99 && c.sim().ticksCompleted - atStart <= 100,
             qPrintable(QString::number(c.sim().ticksCompleted - atStart)));
  }

  // While an objective runs the time controls are locked at 1x.
  void objectiveLocksTheTimeControls() {
    double wall = 0;
    Controller::Options options;
    options.dataDir = OXA_GUI_DATA_DIR;
    options.screen = QRect(0, 0, 1024, 768);
    options.wallSeconds = [&wall] { return wall; };
    options.sound = false;
    Controller c(options);
    c.SetSpeed(5);
    c.StartRun(4, [](oxa::PlantState& s) {
      s.ObjectiveNumber = 1;
      s.CarriedScore = 100;
    });
    QVERIFY(c.timeLocked());
    QCOMPARE(c.speed(), 1.0);
    c.SetFrozen(true);
    QVERIFY(!c.frozen());
    c.SetSpeed(50);
    QCOMPARE(c.speed(), 1.0);
  }

  // A message box is shown, not executed: the call returns, the run waits for the answer, and OK lets
  // it go on.
  void messageBoxDoesNotStopTheEventLoop() {
    Controller c(VirtualOptions());
    c.StartRun(6);
    c.RunVirtual(2);
    QAction* map = c.window("frmPanel")->findChild<QAction*>(QStringLiteral("mnuMap"));
    QVERIFY(map != nullptr);
    map->trigger();  // no PDF viewer offscreen: "File Association for File Type: .pdf Not Set"
    QCOMPARE(c.messageBoxes().size(), std::size_t{1});
    QMessageBox* box = c.messageBoxes().front();
    QVERIFY(box != nullptr && box->isVisible());
    QCOMPARE(box->text(), QStringLiteral("File Association for File Type: .pdf Not Set"));
    const long long held = c.sim().ticksCompleted;
    RunMore(c, 5);
    QCOMPARE(c.sim().ticksCompleted, held);  // the run waits for the answer
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    c.RunVirtual(held + 3);
    QCOMPARE(c.sim().ticksCompleted, held + 3);
  }

  // Enter and Esc on the panel press SHOW OBJECTIVE while an objective runs.
  void enterAndEscToggleTheObjective() {
    Controller c(VirtualOptions());
    c.StartRun(4, [](oxa::PlantState& s) {
      s.ObjectiveNumber = 1;
      s.CarriedScore = 100;
    });
    c.RunVirtual(2);
    QTest::keyClick(c.window("frmPanel"), Qt::Key_Return);
    const auto caption = [&c] { return c.sim().view.Get(ControlHandle("frmPanel.cmdObjective")).caption; };
    QCOMPARE(caption(), std::string("HIDE OBJECTIVE"));
    QTest::keyClick(c.window("frmPanel"), Qt::Key_Escape);
    QCOMPARE(caption(), std::string("SHOW OBJECTIVE"));
  }

  // Every window: each declared control has its widget (menu items their action), and each named
  // widget or action stands for a declared control. The GUI's own widgets are named "oxa...".
  void narrowScreenNoteThenTheTitleOverABackdropThatTakesNoInput() {
    Controller::Options options = VirtualOptions();
    options.screen = QRect(0, 0, 800, 600);
    Controller c(options);
    c.StartProgram();
    MirrorWindow* note = c.window("frmResolutionLowTerminateMessage");
    MirrorWindow* backdrop = c.window("frmBlank");
    QVERIFY(note != nullptr && note->isVisible());
    QVERIFY(backdrop != nullptr && backdrop->isVisible());
    QVERIFY(!backdrop->isEnabled());
    QVERIFY(backdrop->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(note->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(c.window("frmSplashReg") == nullptr || !c.window("frmSplashReg")->isVisible());
    QTest::mouseClick(WidgetOf(c, "frmResolutionLowTerminateMessage", "cmdContinue"), Qt::LeftButton);
    QVERIFY(!note->isVisible());
    QVERIFY(backdrop->isVisible());
    QVERIFY(c.window("frmSplashReg") != nullptr && c.window("frmSplashReg")->isVisible());
  }

  void tutorialPopUpTakesEnterForNextAndItsAccessKeys() {
    Controller c(VirtualOptions());
    c.StartRun(6, [](oxa::PlantState& s) {
      s.LessonNumber = 9;
      s.TutorialActive = 1;
      s.TutorialStep = 901;
    });
    RunMore(c, 1);
    MirrorWindow* popUp = c.window("frmPopTutorial");
    QVERIFY(popUp != nullptr && popUp->isVisible());
    // It floats over the panel, its owner, not over other programs' windows.
    QVERIFY(!popUp->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(popUp->windowHandle()->transientParent(), c.window("frmPanel")->windowHandle());
    QTest::keyClick(popUp, Qt::Key_Return);
    QCOMPARE(static_cast<int>(c.sim().state.TutorialStep), 902);
    // Alt+B is BACK's access key; the caption shows the letter underlined, without the ampersand.
    popUp->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(popUp));  // shortcuts go to the active window
    QTest::keyClick(popUp, Qt::Key_B, Qt::AltModifier);
    QCOMPARE(static_cast<int>(c.sim().state.TutorialStep), 901);
    // Page 901 shows no BACK: its access key does nothing there.
    QTest::keyClick(popUp, Qt::Key_B, Qt::AltModifier);
    QCOMPARE(static_cast<int>(c.sim().state.TutorialStep), 901);
    QVERIFY(WidgetOf(c, "frmPopTutorial", "rtbTutorial") != nullptr);
  }

  void everyWindowMirrorsExactlyItsDeclaredControls() {
    oxa::ViewState view;
    const oxa::ui::InputSink sink;
    for (oxa::ControlId windowId : oxa::DeclaredWindows()) {
      MirrorWindow window(windowId, view, sink);
      const std::string windowName(oxa::ControlName(windowId));
      QCOMPARE(window.objectName(), QString::fromStdString(windowName));
      std::set<QString> declared;
      for (oxa::ControlId id : oxa::DeclaredControlsOf(windowName)) {
        const std::string name(oxa::ControlName(id));
        const QString shortName = QString::fromStdString(name.substr(name.find('.') + 1));
        declared.insert(shortName);
        const bool menu = oxa::LayoutOf(id).kind == oxa::ControlKind::Menu;
        const bool found = menu ? window.findChild<QAction*>(shortName) != nullptr
                                : window.findChild<QWidget*>(shortName) != nullptr;
        QVERIFY2(found, qPrintable(QString::fromStdString(name) + QStringLiteral(" has no widget")));
      }
      const auto check = [&](const QObject* object) {
        const QString name = object->objectName();
        if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")) ||
            name.startsWith(QStringLiteral("oxa")))
          return;
        QVERIFY2(declared.count(name) == 1,
                 qPrintable(QString::fromStdString(windowName) + QStringLiteral(".") + name +
                            QStringLiteral(" is not a declared control")));
      };
      for (const QWidget* child : window.findChildren<QWidget*>()) check(child);
      for (const QAction* child : window.findChildren<QAction*>()) check(child);
    }
  }

  // Documents: where the desktop has no PDF reader, the program's own viewer shows an existing document,
  // from each place that opens one; a missing document gets the message instead.
  void documentOpensInTheProgramsViewerWithoutADesktopReader_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("message");
    const QString pdfMessage =
        QStringLiteral("File Association for File Type: .pdf Not Set or Adobe Acrobat Not Found");
    const QString panelMessage = QStringLiteral("File Association for File Type: .pdf Not Set");
    QTest::newRow("main menu manual") << QStringLiteral("frmInit.cmdManual")
                                      << QStringLiteral("OXA Simulator Manual.pdf") << true << QString();
    QTest::newRow("welcome rod sequence") << QStringLiteral("frmWelcomeOXA.cmdRodSequence")
                                          << QStringLiteral("Rod Sequence.pdf") << true << QString();
    QTest::newRow("panel map") << QStringLiteral("frmPanel.mnuMap") << QStringLiteral("Map.pdf") << true
                               << QString();
    QTest::newRow("panel getting started missing")
        << QStringLiteral("frmPanel.mnuGettingStarted") << QStringLiteral("Getting Started.pdf") << false
        << panelMessage;
    QTest::newRow("welcome map missing")
        << QStringLiteral("frmWelcomeOXA.cmdP2FlowMap") << QStringLiteral("Map.pdf") << false << pdfMessage;
  }
  void documentOpensInTheProgramsViewerWithoutADesktopReader() {
    QFETCH(QString, control);
    QFETCH(QString, file);
    QFETCH(bool, present);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (present) {
      QVERIFY(QFile::copy(QStringLiteral(OXA_GUI_DOCUMENTS_DIR "/") + file, folder.filePath(file)));
    }
    Controller::Options options = VirtualOptions();
    options.programDir = folder.path().toStdString();
    QList<QUrl> asked;
    options.desktopOpener = [&asked](const QUrl& url) {
      asked.append(url);
      return false;  // no program for PDF files
    };
    Controller c(options);
    const oxa::ControlActions* actions = oxa::Actions().Find(control.toStdString());
    QVERIFY(actions != nullptr && actions->click);
    c.sim().scheduler.Post([&] { actions->click(c.sim()); });
    c.Pump();
    if (present) {
      QCOMPARE(asked.size(), 1);  // the desktop first
      QCOMPARE(asked.front(), QUrl::fromLocalFile(folder.filePath(file)));
      QVERIFY(c.pdfViewer() != nullptr);
      QVERIFY(c.pdfViewer()->isVisible());
      QCOMPARE(c.pdfViewer()->path(), folder.filePath(file));
      QVERIFY(c.pdfViewer()->document()->pageCount() >= 1);
      QVERIFY(c.messageBoxes().empty());
      // Zoom works on the shown document.
      const qreal before = c.pdfViewer()->view()->zoomFactor();
      c.pdfViewer()->ZoomIn();
      QVERIFY(c.pdfViewer()->view()->zoomFactor() > before);
    } else {
      QVERIFY(asked.isEmpty());  // nothing to hand over
      QVERIFY(c.pdfViewer() == nullptr);
      QCOMPARE(c.messageBoxes().size(), std::size_t{1});
      QCOMPARE(c.messageBoxes().front()->text(), message);
    }
  }

  // A desktop that opens PDF files gets the document and the program's viewer stays closed.
  void documentGoesToTheDesktopReaderWhereThereIsOne() {
    QTemporaryDir folder;
    QVERIFY(QFile::copy(QStringLiteral(OXA_GUI_DOCUMENTS_DIR "/Map.pdf"),
                        folder.filePath(QStringLiteral("Map.pdf"))));
    Controller::Options options = VirtualOptions();
    options.programDir = folder.path().toStdString();
    QList<QUrl> asked;
    options.desktopOpener = [&asked](const QUrl& url) {
      asked.append(url);
      return true;
    };
    Controller c(options);
    c.sim().scheduler.Post([&] { oxa::Actions().Find("frmWelcomeOXA.cmdP2FlowMap")->click(c.sim()); });
    c.Pump();
    QCOMPARE(asked.size(), 1);
    QVERIFY(c.pdfViewer() == nullptr);
    QVERIFY(c.messageBoxes().empty());
  }
};

int RunPanelGuiTests(int argc, char** argv) {
  PanelGuiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "panel_gui_test.moc"
