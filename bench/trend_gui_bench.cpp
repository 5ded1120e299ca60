// The trend window and the debrief over a whole eight-hour session (a lesson, then a feed pump trip at
// full power: tests/flows/lesson_then_feed_pump_trip.txt, recorded once): a redraw of eight pens over
// the whole session, with and without painting the chart, and the debrief's PDF.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QFile>

#include <memory>

#include "cli/headless.h"
#include "core/debrief.h"
#include "core/recorder.h"
#include "ui/debrief_report.h"
#include "ui/trend_window.h"

namespace {

constexpr double kStartTimeOfDay = 12 * 3600.0;

// The session, run once for every benchmark of this file.
struct Session {
  Session() {
    oxa::RunOptions options;
    options.start = true;
    options.dataDir = OXA_SOURCE_DIR "/Data";
    options.ticks = 8 * 3600;
    oxa::ParseScriptFile(OXA_SOURCE_DIR "/tests/flows/lesson_then_feed_pump_trip.txt", options.script);
    runner = std::make_unique<oxa::HeadlessRunner>(std::move(options));
    recorder = std::make_unique<oxa::Recorder>(runner->sim(), &oxa::ui::ActionText);
    runner->Run();
  }
  std::unique_ptr<oxa::HeadlessRunner> runner;
  std::unique_ptr<oxa::Recorder> recorder;
};

Session& EightHours() {
  static Session session;
  return session;
}

// Eight pens over the whole session in a window of 1280 x 800; range(0) 1 also paints the chart.
void BM_TrendRedrawEightPensEightHours(benchmark::State& state) {
  Session& session = EightHours();
  oxa::ui::TrendWindow window(*session.recorder, kStartTimeOfDay);
  window.resize(1280, 800);
  window.show();
  for (const char* pen : {"ReactorPower", "RPVPressure", "RPVLevel", "CoreFlow", "FeedwaterFlowIndicated",
                          "SteamFlowIndicated", "GeneratorLoad", "ReactorPeriod"})
    window.AddPen(*oxa::Recorder::FindChannel(pen));
  window.SetSpan(0);
  auto* chart = window.findChild<QChartView*>(QStringLiteral("oxaTrendChart"));
  double cursor = 100;
  for (auto _ : state) {
    // A cursor move makes the window read every pen again and replace its series.
    window.SetCursor(cursor += 1);
    if (state.range(0) != 0) benchmark::DoNotOptimize(chart->grab());
  }
  state.counters["samples"] = static_cast<double>(session.recorder->SampleCount());
  state.counters["points_pen1"] = static_cast<double>(window.PointsDrawn(0));
}
BENCHMARK(BM_TrendRedrawEightPensEightHours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The debrief of the whole session as a PDF on A4.
void BM_DebriefEightHours(benchmark::State& state) {
  Session& session = EightHours();
  const std::string out = QDir::tempPath().toStdString() + "/oxa_bench_debrief.pdf";
  for (auto _ : state) {
    const oxa::DebriefContent content =
        oxa::MakeDebrief(session.runner->sim(), *session.recorder, kStartTimeOfDay);
    if (!oxa::ui::WriteDebriefPdf(content, *session.recorder, kStartTimeOfDay, out).ok)
      state.SkipWithError("cannot write the debrief");
  }
  QFile::remove(QString::fromStdString(out));
}
BENCHMARK(BM_DebriefEightHours)->Unit(benchmark::kMillisecond);

}  // namespace
