// A session on the desktop program's real clock (a fake wall time that wakes the program late and
// irregularly, as a busy desktop does) with the trainee's mouse on the panel: written down as a script
// and played by the headless player on virtual time from the same start time of day, it gives the same
// plant, tick by tick, bit for bit. And the time of day follows plant time: fast at 50x, still while
// frozen.
#include <QMouseEvent>
#include <QTest>

#include <string>
#include <vector>

#include "core/format.h"
#include "core/initial_conditions.h"
#include "fixtures/compare_sims.h"
#include "script/script_player.h"
#include "ui/controller.h"
#include "ui/mirror_window.h"

using oxa::ui::Controller;

namespace {

constexpr double kStart = 8 * 3600.0 + 15 * 60 + 30.25;  // 08:15:30.25

Controller::Options RealClockOptions(double& wall) {
  Controller::Options options;
  options.dataDir = OXA_GUI_DATA_DIR;
  options.screen = QRect(0, 0, 1280, 1024);
  options.wallSeconds = [&wall] { return wall; };
  options.startTimeOfDay = kStart;
  options.sound = false;
  return options;
}

QWidget* Widget(Controller& c, const char* window, const char* control) {
  oxa::ui::MirrorWindow* w = c.window(window);
  return w == nullptr ? nullptr : w->findChild<QWidget*>(QString::fromLatin1(control));
}

}  // namespace

class SessionGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void aSessionWrittenAsAScriptReplaysHeadlessBitForBit() {
    double wall = 500;
    Controller c(RealClockOptions(wall));
    oxa::ScriptRecorder recorder(c.sim());
    std::vector<oxa::PlantState> states;  // after each tick, from tick 1
    connect(&c, &Controller::tickCompleted, this, [&](long long) { states.push_back(c.sim().state); });
    c.SetSpeed(5);
    c.StartRun(6);

    // The trainee's hand, at these plant seconds (the clicks land between the wake-ups of the timer).
    struct Hand {
      double at;
      const char* window;
      const char* control;
      enum { Click, Press, Release } what;
    };
    const Hand hands[] = {
        {3.3, "frmPanel", "cmdRecircSpeedInc", Hand::Click},
        {7.9, "frmPanel", "cmdSelect", Hand::Click},
        {9.2, "frmRodSelect", "Command1(92)", Hand::Click},
        {12.6, "frmPanel", "cmdRodIn", Hand::Press},
        {13.45, "frmPanel", "cmdRodIn", Hand::Release},
        {20.1, "frmPanel", "cmdLevelSetLower", Hand::Click},
        {31.7, "frmPanel", "cmdRecircSpeedInc", Hand::Click},
        {60.05, "frmPanel", "cmdManualScram", Hand::Click},
    };
    std::size_t next = 0;
    int wake = 0;
    while (c.sim().ticksCompleted < 120) {
      // The timer fires a little late, by a different amount each time.
      const double late = 0.001 * ((wake++ * 37) % 23);
      double step = (c.timerActive() ? c.timerInterval() / 1000.0 : 0.05) + late;
      if (next < std::size(hands)) {
        const double handWall = 500 + hands[next].at / 5;
        if (wall + step >= handWall) {
          wall = handWall;
          QWidget* widget = Widget(c, hands[next].window, hands[next].control);
          QVERIFY2(widget != nullptr, hands[next].control);
          const QPoint centre = widget->rect().center();
          switch (hands[next].what) {
            case Hand::Click:
              QTest::mouseClick(widget, Qt::LeftButton, {}, centre);
              break;
            case Hand::Press:
              QTest::mousePress(widget, Qt::LeftButton, {}, centre);
              break;
            case Hand::Release:
              QTest::mouseRelease(widget, Qt::LeftButton, {}, centre);
              break;
          }
          ++next;
          continue;
        }
      }
      wall += step;
      c.Pump();
    }
    QCOMPARE(next, std::size(hands));
    const std::vector<std::string>& lines = recorder.Lines();
    QVERIFY(lines.size() >= std::size(hands));

    // The same start time of day and the written-down inputs, on virtual time.
    std::vector<oxa::ScriptAction> actions;
    const oxa::Status parsed = oxa::ParseScriptText(recorder.Text(), actions);
    QVERIFY2(parsed.ok, parsed.message.c_str());
    oxa::VirtualClock clock(kStart);
    oxa::RecordingHost host;
    host.holdMessageBoxes = true;
    oxa::Sim sim(clock, host);
    sim.dataDir = OXA_GUI_DATA_DIR;
    oxa::ScriptPlayer player(sim, actions);
    std::size_t tick = 0;
    std::string difference;
    sim.tickCompleted.Add([&] {
      if (difference.empty() && tick < states.size()) {
        difference = oxa::testing::StateDifference(states[tick], sim.state);
        if (!difference.empty()) difference += " after tick " + std::to_string(tick + 1);
      }
      ++tick;
      player.OnTick(static_cast<long>(sim.ticksCompleted));
    });
    sim.state.ICNumber = 6;
    oxa::ShowWindow(sim, "frmPanel");
    oxa::HideWindow(sim, "frmBlank");
    sim.scheduler.Spawn(oxa::StartInitialCondition(sim));
    player.OnTick(0);
    while (tick < states.size()) {
      sim.scheduler.RunReady();
      std::optional<double> due = sim.scheduler.NextDeadline();
      if (const auto script = player.NextDue(); script && (!due || *script < *due)) due = script;
      QVERIFY(due.has_value());
      clock.AdvanceTo(*due);
      player.DispatchDue(clock.Now());
    }
    QVERIFY2(difference.empty(), difference.c_str());
    QCOMPARE(static_cast<int>(sim.state.ScramActive), 1);  // the session did reach its scram
  }

  // TIME is the start time plus plant time: fifty seconds a wall second at 50x, standing while frozen.
  void timeOfDayFollowsPlantTime() {
    double wall = 100;
    Controller c(RealClockOptions(wall));
    c.SetSpeed(50);
    c.StartRun(6);
    for (int i = 0; i < 100; ++i) {
      wall += 0.01;
      c.Pump();
    }
    const auto shown = [&c] { return c.sim().view.Get(oxa::ControlHandle("frmPanel.lblTime")).caption; };
    // Fifty seconds of plant time in one wall second: the first tick at plant second 0, the last at 49 or
    // 50 (the sum of a hundred 0.01 s steps is not exactly 1).
    const long long ticks = c.sim().ticksCompleted;
    QVERIFY2(ticks == 50 || ticks == 51, qPrintable(QString::number(ticks)));
    const std::string atLastTick = oxa::TimeOfDayText(kStart + static_cast<double>(ticks - 1));
    QCOMPARE(shown(), atLastTick);
    QCOMPARE(oxa::TimeOfDay(c.sim()), oxa::TimeOfDayText(kStart + c.sim().scheduler.Now()));
    c.SetFrozen(true);
    wall += 100;
    c.Pump();
    QCOMPARE(shown(), atLastTick);
    QCOMPARE(c.sim().ticksCompleted, ticks);
    QCOMPARE(c.startTimeOfDay(), kStart);
  }
};

int RunSessionGuiTests(int argc, char** argv) {
  SessionGuiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "session_gui_test.moc"
