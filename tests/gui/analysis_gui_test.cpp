// The trend windows, the live power-to-flow map and the debrief from the panel's Simulator menu,
// offscreen on the virtual clock: a feed pump trip at 100 percent power seen on the trends and the map,
// the cursor's readings, CSV and PNG export, the map's lines against the printed map's, the debrief's
// text, and the windows closed during an examination objective.
#include <QAction>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QProcess>
#include <QScatterSeries>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sstream>
#include <string>

#include "core/recorder.h"
#include "core/trend_catalog.h"
#include "gui_options.h"
#include "tools/make_documents/document_data.h"
#include "ui/analysis.h"
#include "ui/controller.h"
#include "ui/flow_map_window.h"
#include "ui/trend_window.h"

using oxa::Recorder;
using oxa::ui::Controller;
using oxa::ui::TrendWindow;

namespace {

using oxa::testing::VirtualOptions;

void RunMore(Controller& c, long ticks) {
  c.RunVirtual(static_cast<long>(c.sim().ticksCompleted) + ticks);
}

void Click(Controller& c, const char* control) {
  oxa::Input input;
  input.control = control;
  c.Give(input);
  c.Pump();
}

std::size_t ChannelOf(const char* name) {
  return *Recorder::FindChannel(name);
}

std::string ReadFile(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A feed pump tripped at 100 percent power after tick 10, run to tick 200.
void TripAFeedPump(Controller& c) {
  c.StartRun(6);
  RunMore(c, 10);
  Click(c, "frmPanel.cmdStopFP");
  RunMore(c, 190);
}

}  // namespace

class AnalysisGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Ctrl+T opens a window each time; a preset gives its pens; the cursor reads each pen's recorded value;
  // the trip's action and alarms are marks with their text; the CSV is the recorder's for the pens and
  // span shown; the PNG is a picture.
  void trendWindowShowsTheRunback() {
    Controller c(VirtualOptions());
    TripAFeedPump(c);
    oxa::ui::Analysis& analysis = c.analysis();
    QVERIFY(analysis.trendAction() != nullptr);
    QCOMPARE(analysis.trendAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    analysis.trendAction()->trigger();
    analysis.trendAction()->trigger();
    QCOMPARE(analysis.trendWindows().size(), 2u);
    TrendWindow* trend = analysis.trendWindows().front();
    QVERIFY(trend->isVisible());
    // The second window starts with the next preset's pens.
    QCOMPARE(analysis.trendWindows()[1]->pens().front(), ChannelOf("RPVPressure"));
    trend->ApplyPreset("Vessel");

    trend->ApplyPreset("Reactor");
    QCOMPARE(trend->pens().size(), 4u);
    QCOMPARE(trend->pens()[0], ChannelOf("ReactorPower"));
    trend->SetSpan(120);
    QVERIFY(trend->live());
    const Recorder& recorder = analysis.recorder();
    QCOMPARE(trend->viewTo(), recorder.EndTime());
    QCOMPARE(trend->viewFrom(), recorder.EndTime() - 120);
    // One bucket a pixel column: at most four points a column, whatever the session's length.
    const int width = trend->findChild<QWidget*>(QStringLiteral("oxaTrendChart"))->width();
    for (std::size_t pen = 0; pen < 4; ++pen) {
      QVERIFY(trend->PointsDrawn(pen) > 0);
      QVERIFY(trend->PointsDrawn(pen) <= 4 * width + 1);
    }

    // The cursor before the trip and after the runback.
    const double before = recorder.TimeOf(5), after = recorder.TimeOf(190);
    trend->SetCursor(before);
    const std::string powerBefore = trend->CursorReadings()[0];
    trend->SetCursor(after);
    const std::vector<std::string> readings = trend->CursorReadings();
    QCOMPARE(readings.size(), 4u);
    const double power = *recorder.ValueAt(ChannelOf("ReactorPower"), after);
    QCOMPARE(readings[0], "REACTOR POWER = " + QString::number(power, 'g', 5).toStdString() + " percent");
    QVERIFY(readings[0] != powerBefore);
    QVERIFY(power < *recorder.ValueAt(ChannelOf("ReactorPower"), before));

    // The marks: the action and the alarms it brought.
    const oxa::Marker* action = nullptr;
    const oxa::Marker* alarm = nullptr;
    for (const oxa::Marker& m : recorder.Markers()) {
      if (m.kind == oxa::MarkerKind::Action && action == nullptr) action = &m;
      if (m.kind == oxa::MarkerKind::Alarm && alarm == nullptr) alarm = &m;
    }
    QVERIFY(action != nullptr && alarm != nullptr);
    QCOMPARE(action->text, "click frmPanel.cmdStopFP");
    QVERIFY(trend->MarkerTextNear(action->time, 0.5)
                .contains(QStringLiteral("ACTION: click frmPanel.cmdStopFP")));
    QVERIFY(trend->MarkerTextNear(alarm->time, 0.5).contains(QString::fromStdString(alarm->text)));

    // Export: the pens shown over the span shown.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("trend.csv"));
    QVERIFY(trend->ExportCsv(csv.toStdString()));
    std::ostringstream expected;
    oxa::WriteCsv(expected, recorder, trend->pens(), trend->viewFrom(), trend->viewTo());
    QCOMPARE(ReadFile(csv), expected.str());
    QVERIFY(
        expected.str().starts_with("time (s),ReactorPower (percent),ReactorPeriod (s),SRMCountRate (cps)"));
    const QString png = dir.filePath(QStringLiteral("trend.png"));
    QVERIFY(trend->ExportPng(png.toStdString()));
    QVERIFY(ReadFile(png).starts_with("\x89PNG"));

    // Panning leaves live; the span keeps its width.
    trend->Pan(-60);
    QVERIFY(!trend->live());
    QCOMPARE(trend->viewTo() - trend->viewFrom(), 120.0);
    const double to = trend->viewTo();
    RunMore(c, 5);
    trend->Refresh();
    QCOMPARE(trend->viewTo(), to);
    trend->Zoom(0.5, trend->viewFrom());
    QCOMPARE(trend->viewTo() - trend->viewFrom(), 60.0);
    trend->SetLive(true);
    QCOMPARE(trend->viewTo(), recorder.EndTime());
  }

  // The searchable list adds a pen by its panel name; a ninth pen is refused.
  void pensFromTheSearchableList() {
    Controller c(VirtualOptions());
    c.StartRun(6);
    RunMore(c, 3);
    TrendWindow* trend = c.analysis().OpenTrend();
    QVERIFY(trend != nullptr);
    // The first window starts with the Reactor preset.
    QCOMPARE(trend->pens().size(), 4u);
    QCOMPARE(trend->pens()[0], ChannelOf("ReactorPower"));
    trend->ClearPens();
    auto* search = trend->findChild<QLineEdit*>(QStringLiteral("oxaTrendSearch"));
    auto* picker = trend->findChild<QListWidget*>(QStringLiteral("oxaTrendPicker"));
    QVERIFY(search != nullptr && picker != nullptr);
    QTest::keyClicks(search, QStringLiteral("rpv pressure"));
    QVERIFY(picker->count() >= 1);
    QVERIFY(picker->item(0)->text().startsWith(QStringLiteral("RPV PRESSURE (psig)")));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(trend->pens().size(), 1u);
    QCOMPARE(trend->pens()[0], ChannelOf("RPVPressure"));
    for (const char* name : {"RPVLevel", "CoreFlow", "SteamFlowIndicated", "FeedwaterFlowIndicated",
                             "LoadSet", "TurbineSpeed", "GeneratorLoad"})
      QVERIFY(trend->AddPen(ChannelOf(name)));
    QCOMPARE(trend->pens().size(), TrendWindow::kMaxPens);
    QVERIFY(!trend->AddPen(ChannelOf("ReactorPower")));
  }

  // The map draws exactly the printed map's lines; the point is the last sample's core flow and power,
  // and the trail ends there.
  void mapShowsThePrintedLinesAndTheOperatingPoint() {
    Controller c(VirtualOptions());
    TripAFeedPump(c);
    oxa::ui::Analysis& analysis = c.analysis();
    QCOMPARE(analysis.mapAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    analysis.mapAction()->trigger();
    oxa::ui::FlowMapWindow* map = analysis.mapWindow();
    QVERIFY(map != nullptr && map->isVisible());
    const oxa::documents::OperatingMap printed = oxa::documents::PowerToFlowMap();
    QCOMPARE(map->lineSeries().size(), printed.lines.size());
    for (std::size_t i = 0; i < printed.lines.size(); ++i) {
      const QList<QPointF> points = map->lineSeries()[i]->points();
      QCOMPARE(map->lineSeries()[i]->name(), QString::fromStdString(printed.lines[i].label));
      QCOMPARE(points.size(), static_cast<qsizetype>(printed.lines[i].points.size()));
      for (qsizetype p = 0; p < points.size(); ++p) {
        QCOMPARE(points[p].x(), printed.lines[i].points[static_cast<std::size_t>(p)].flow);
        QCOMPARE(points[p].y(), printed.lines[i].points[static_cast<std::size_t>(p)].power);
      }
    }
    for (const char* region : {"ROD BLOCK (RUN)", "SCRAM (RUN)", "ROD BLOCK (STARTUP)", "SCRAM (STARTUP)",
                               "BELOW MINIMUM FLOW", "OPERATING REGION"})
      QVERIFY2(map->regionNames().contains(QString::fromLatin1(region)), region);
    const oxa::PlantState& s = c.sim().state;
    QCOMPARE(map->pointSeries()->count(), 1);
    QCOMPARE(map->pointSeries()->at(0),
             QPointF(static_cast<double>(s.CoreFlow), static_cast<double>(s.ReactorPower)));
    // The trail runs from full power down the map with the runback.
    const QList<QPointF> trail = map->trailSeries()->points();
    QVERIFY(trail.size() > 10);
    QCOMPARE(trail.back(), map->pointSeries()->at(0));
    QVERIFY(trail.front().y() > trail.back().y() + 5);
    // It follows the plant.
    RunMore(c, 5);
    map->Refresh();
    QCOMPARE(map->pointSeries()->at(0),
             QPointF(static_cast<double>(s.CoreFlow), static_cast<double>(s.ReactorPower)));
  }

  // The debrief from the menu's function: its pages hold the facts, the alarm lines and the action.
  void debriefHoldsTheAlarmsAndActionsInOrder() {
    Controller c(VirtualOptions());
    TripAFeedPump(c);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("debrief.pdf"));
    QVERIFY(c.analysis().WriteDebrief(pdf.toStdString(), QPageSize::Letter));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished());
    QVERIFY(
        QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("612 x 792 pts (letter)")));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    // Runs of blanks as one: the alarm lines pad their texts.
    const QString page = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    QVERIFY(page.contains(QStringLiteral("OXA DEBRIEF - 100 PERCENT POWER")));
    QVERIFY(page.contains(QStringLiteral("click frmPanel.cmdStopFP")));
    const oxa::ListLines& alarms = c.sim().view["frmPanel.lstAlarmDisplay"].items;
    QVERIFY(!alarms.empty());
    // Oldest first, each after the one before.
    qsizetype at = page.indexOf(QStringLiteral("Alarm history"));
    QVERIFY(at >= 0);
    for (auto line = alarms.rbegin(); line != alarms.rend(); ++line) {
      const qsizetype found = page.indexOf(QString::fromStdString(*line).simplified(), at);
      QVERIFY2(found > at, line->c_str());
      at = found;
    }
  }

  // An examination objective closes the trend and map windows and disables their items; the debrief
  // waits for the objective's end.
  void anExaminationClosesTheWindows() {
    Controller c(VirtualOptions());
    c.StartRun(6);
    RunMore(c, 3);
    oxa::ui::Analysis& analysis = c.analysis();
    QVERIFY(analysis.OpenTrend() != nullptr);
    QVERIFY(analysis.OpenMap() != nullptr);
    c.StartRun(1, [](oxa::PlantState& s) {
      s.ObjectiveNumber = 1;
      s.CarriedScore = 100;
    });
    RunMore(c, 3);
    QVERIFY(c.sim().state.ObjectiveNumber == 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(analysis.trendWindows().empty());
    QVERIFY(analysis.mapWindow() == nullptr);
    QVERIFY(!analysis.trendAction()->isEnabled());
    QVERIFY(!analysis.mapAction()->isEnabled());
    QVERIFY(!analysis.debriefAction()->isEnabled());
    QVERIFY(analysis.OpenTrend() == nullptr);
    QVERIFY(analysis.OpenMap() == nullptr);
    QTemporaryDir dir;
    QVERIFY(!analysis.WriteDebrief(dir.filePath(QStringLiteral("no.pdf")).toStdString()));
  }
};

int RunAnalysisGuiTests(int argc, char** argv) {
  AnalysisGuiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "analysis_gui_test.moc"
