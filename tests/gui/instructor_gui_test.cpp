// The instructor station as an instructor uses it, on the desktop program's real clock (a fake wall
// time): at full power "feedwater controller fails high" from the library, level up to the high-high
// trip; back two minutes; the same malfunction again, and this time the trainee stops a feed pump and
// the plant does not trip; the session saved and replayed headless ends in the same plant, bit for bit.
// And during an examination objective the station stays shut.
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/headless.h"
#include "fixtures/compare_sims.h"
#include "script/instructor.h"
#include "script/script_player.h"
#include "ui/controller.h"
#include "ui/instructor_window.h"
#include "ui/mirror_window.h"

using oxa::ui::Controller;

namespace {

constexpr double kStart = 14 * 3600.0 + 5 * 60;  // 14:05:00

template <class T>
T* Find(QWidget* parent, const char* name) {
  return parent == nullptr ? nullptr : parent->findChild<T*>(QString::fromLatin1(name));
}

bool PostedLine(const oxa::Sim& sim, const std::string& line) {
  const oxa::Control* list = sim.view.Find("frmPanel.lstAlarmDisplay");
  if (list == nullptr) return false;
  for (const std::string& item : list->items) {
    if (item.starts_with(line)) return true;
  }
  return false;
}

}  // namespace

class InstructorGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void anExerciseRewoundAndSavedReplaysHeadless() {
    double wall = 1000;
    // A copy of the program's files: the test saves a custom IC.
    QTemporaryDir data;
    std::filesystem::copy(OXA_GUI_DATA_DIR, data.path().toStdString(),
                          std::filesystem::copy_options::recursive);
    Controller::Options options;
    options.dataDir = data.path().toStdString();
    options.screen = QRect(0, 0, 1280, 1024);
    options.wallSeconds = [&wall] { return wall; };
    options.startTimeOfDay = kStart;
    options.sound = false;
    Controller c(options);
    c.StartRun(6);
    c.SetSpeed(10);
    // Time passes as the timer would let it, up to plant second `until` (or a condition).
    const auto runTo = [&](double until, const std::function<bool()>& stop = {}) {
      for (int guard = 0; guard < 200000 && c.PlantTime() < until; ++guard) {
        if (stop && stop()) return;
        wall += c.timerActive() ? c.timerInterval() / 1000.0 : 0.01;
        c.Pump();
      }
    };

    c.OpenInstructor();
    oxa::ui::InstructorWindow* station = c.instructorWindow();
    QVERIFY(station != nullptr && station->isVisible());
    auto* library = Find<QTreeWidget>(station, "oxaMalfunctionLibrary");
    QVERIFY(library != nullptr);
    const QList<QTreeWidgetItem*> fw03 =
        library->findItems(QStringLiteral("FW03"), Qt::MatchExactly | Qt::MatchRecursive, 1);
    QCOMPARE(fw03.size(), 1);

    // At plant second 100 the instructor inserts it from the library.
    runTo(100);
    library->setCurrentItem(fw03.front());
    QTest::mouseClick(Find<QPushButton>(station, "oxaInsertMalfunction"), Qt::LeftButton);
    QCOMPARE(c.sim().malfunctions.entries.size(), std::size_t{1});
    const double insertedAt = c.PlantTime();
    runTo(400, [&] { return c.sim().state.TurbineTripped == 1; });
    QCOMPARE(c.sim().state.TurbineTripped, oxa::Int16(1));
    QVERIFY(PostedLine(c.sim(), "REACTOR HIGH HIGH WATER LEVEL"));
    const double trippedAt = c.PlantTime();

    // Two minutes back, from the timeline; frozen there.
    const int back = static_cast<int>(trippedAt - 120);
    auto* timeline = Find<QSlider>(station, "oxaBacktrackTimeline");
    station->Refresh();
    QVERIFY(timeline->minimum() <= back && back <= timeline->maximum());
    timeline->setValue(back);
    QTest::mouseClick(Find<QPushButton>(station, "oxaGoBack"), Qt::LeftButton);
    QCOMPARE(c.PlantTime(), static_cast<double>(back));
    QVERIFY(c.frozen());
    QCOMPARE(c.sim().state.TurbineTripped, oxa::Int16(0));
    QCOMPARE(c.sim().state.FeedPumpsRunning, oxa::Int16(2));
    QVERIFY(c.sim().malfunctions.empty());  // inserted after that moment: gone with what followed
    wall += 30;                             // frozen: nothing moves
    c.Pump();
    QCOMPARE(c.PlantTime(), static_cast<double>(back));
    // The moment gone back to, kept as a custom IC from the panel's menu while frozen.
    const auto give = [&c](oxa::InputKind kind, const char* control, const char* text = "") {
      oxa::Input input;
      input.kind = kind;
      input.control = control;
      input.text = text;
      c.Give(std::move(input));
    };
    const oxa::PlantState atBack = c.sim().state;
    give(oxa::InputKind::Click, "frmPanel.mnuSaveIC");
    give(oxa::InputKind::Text, "frmPopSnapIC.txtCustomICName", "BEFORE THE TRIP");
    give(oxa::InputKind::Click, "frmPopSnapIC.cmdSaveIC");
    QVERIFY(std::filesystem::exists(data.filePath(QStringLiteral("IC1.dat")).toStdString()));
    QCOMPARE(c.PlantTime(), static_cast<double>(back));
    QCOMPARE(c.sim().state.RPVLevel, atBack.RPVLevel);

    // Again, and this time the trainee answers: one feed pump stopped; the controller repaired later.
    Find<QCheckBox>(station, "oxaInstructorFreeze")->click();
    QVERIFY(!c.frozen());
    runTo(insertedAt);
    QCOMPARE(c.InsertMalfunction("FW03"), std::string());
    runTo(insertedAt + 12);
    QWidget* stop = Find<QWidget>(c.window("frmPanel"), "cmdStopFP");
    QVERIFY(stop != nullptr);
    QTest::mouseClick(stop, Qt::LeftButton, {}, stop->rect().center());
    runTo(insertedAt + 200);
    auto* inserted = Find<QTreeWidget>(station, "oxaInsertedMalfunctions");
    station->Refresh();
    QCOMPARE(inserted->topLevelItemCount(), 1);
    inserted->setCurrentItem(inserted->topLevelItem(0));
    QTest::mouseClick(Find<QPushButton>(station, "oxaClearMalfunction"), Qt::LeftButton);
    runTo(insertedAt + 600);
    QCOMPARE(c.sim().state.ScramActive, oxa::Int16(0));
    QCOMPARE(c.sim().state.TurbineTripped, oxa::Int16(0));
    QCOMPARE(c.sim().state.FeedPumpsRunning, oxa::Int16(1));
    QVERIFY(!c.station()->Events().empty());

    // The session, saved and replayed headless from its header.
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("exercise.oxs")).toStdString();
    QCOMPARE(c.SaveSession(path), std::string());
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::optional<oxa::SessionHeader> header = oxa::ReadSessionHeader(text.str());
    QVERIFY(header.has_value());
    QCOMPARE(header->ic, 6);
    QCOMPARE(*header->clockSeconds, kStart);
    QCOMPARE(header->ticks, static_cast<long>(c.sim().ticksCompleted));
    QVERIFY(text.str().find("malfunction FW03") != std::string::npos);
    QVERIFY(text.str().find("clear FW03") != std::string::npos);
    QVERIFY(text.str().find("# ") != std::string::npos);

    oxa::RunOptions replay;
    replay.ic = header->ic;
    replay.ticks = header->ticks;
    replay.clockSeconds = *header->clockSeconds;
    // On the program's files as the session found them (it saves its own custom IC).
    QTemporaryDir fresh;
    std::filesystem::copy(OXA_GUI_DATA_DIR, fresh.path().toStdString(),
                          std::filesystem::copy_options::recursive);
    replay.dataDir = fresh.path().toStdString();
    const oxa::Status parsed = oxa::ParseScriptText(text.str(), replay.script);
    QVERIFY2(parsed.ok, parsed.message.c_str());
    oxa::HeadlessRunner runner(replay);
    const oxa::Status ran = runner.Run();
    QVERIFY2(ran.ok, ran.message.c_str());
    // The slot file's path names the folder the program writes into, which is another one here.
    oxa::PlantState replayed = runner.sim().state;
    QVERIFY(replayed.ICFilePath.ends_with("IC1.dat"));
    replayed.ICFilePath = c.sim().state.ICFilePath;
    const std::string difference = oxa::testing::StateDifference(c.sim().state, replayed);
    QVERIFY2(difference.empty(), difference.c_str());
  }

  void anExaminationKeepsTheStationShut() {
    Controller::Options options;
    options.dataDir = OXA_GUI_DATA_DIR;
    options.screen = QRect(0, 0, 1280, 1024);
    options.virtualClock = true;
    options.sound = false;
    Controller c(options);
    c.StartRun(1, [](oxa::PlantState& s) { s.ObjectiveNumber = 1; });
    QVERIFY(c.RunVirtual(3).ok);
    QVERIFY(!c.station()->WhyLocked().empty());
    c.OpenInstructor();
    QVERIFY(c.instructorWindow() == nullptr || !c.instructorWindow()->isVisible());
    QVERIFY(!c.InsertMalfunction("FW03").empty());
    QVERIFY(!c.RewindTo(1).empty());
    QVERIFY(c.sim().malfunctions.empty());
    for (const QPointer<QMessageBox>& box : c.messageBoxes()) {
      if (box) box->close();
    }
  }
};

int RunInstructorGuiTests(int argc, char** argv) {
  InstructorGuiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "instructor_gui_test.moc"
