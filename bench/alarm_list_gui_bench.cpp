// The alarm list in the desktop program, offscreen on the virtual clock: a line a tick added to a list of
// `range(0)` lines (10 or 100,000), through the controller's apply path into the list widget, the list's
// layout and a repaint of the list as the screen would show it. At 50x a tick has 20 ms of wall time; the
// list's work per tick stays under 1 ms and the same at 10 and at 100,000 lines, so the plant runs at the
// speed the panel shows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QStandardPaths>

#include <string>
#include <vector>

#include "core/alarms.h"
#include "ui/controller.h"
#include "ui/mirror_window.h"

namespace {

oxa::ui::Controller::Options Offscreen() {
  oxa::ui::Controller::Options options;
  options.dataDir = OXA_SOURCE_DIR "/Data";
  options.virtualClock = true;
  options.screen = QRect(0, 0, 1024, 768);
  options.sound = false;
  return options;
}

// A panel of a 100 percent power run, one tick in, whose alarm list holds `lines` lines.
struct Panel {
  explicit Panel(long lines) : c(Offscreen()) {
    c.StartRun(6);
    c.RunVirtual(1);
    for (long i = 0; i < lines; ++i) oxa::PostAlarmLine(c.sim(), "REACTOR HIGH PRESSURE    ");
    c.Pump();
    oxa::ui::MirrorWindow* panel = c.window("frmPanel");
    list = panel == nullptr ? nullptr : panel->findChild<QListWidget*>(QStringLiteral("lstAlarmDisplay"));
    if (list != nullptr) screen = QImage(list->viewport()->size(), QImage::Format_RGB32);
  }
  bool Shown() {
    return list != nullptr &&
           static_cast<std::size_t>(list->count()) ==
               c.sim().view.Get(oxa::ControlHandle("frmPanel.lstAlarmDisplay")).items.size();
  }
  // What the list does at the next turn of the event loop: its delayed layout and a repaint.
  void Draw() {
    list->doItemsLayout();
    list->viewport()->render(&screen);
  }

  oxa::ui::Controller c;
  QListWidget* list = nullptr;
  QImage screen;
};

// The alarm list's own work in a tick: a line posted, the controller's apply path (the change feed into
// the widget) and the list drawn.
void BM_AlarmLineApplied(benchmark::State& state) {
  Panel p(state.range(0));
  if (!p.Shown()) {
    state.SkipWithError("no alarm list on the panel");
    return;
  }
  for (auto _ : state) {
    oxa::PostAlarmLine(p.c.sim(), "REACTOR HIGH PRESSURE CLEAR    ");
    p.c.Pump();
    p.Draw();
  }
  if (!p.Shown()) state.SkipWithError("the widget does not show the list");
  state.counters["lines"] = static_cast<double>(p.list->count());
}
BENCHMARK(BM_AlarmLineApplied)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The whole tick around it, for scale: the plant's tick, every indicator that changed, the line and the
// list drawn.
void BM_AlarmListTick(benchmark::State& state) {
  Panel p(state.range(0));
  if (!p.Shown()) {
    state.SkipWithError("no alarm list on the panel");
    return;
  }
  for (auto _ : state) {
    oxa::PostAlarmLine(p.c.sim(), "REACTOR HIGH PRESSURE CLEAR    ");
    p.c.RunVirtual(static_cast<long>(p.c.sim().ticksCompleted) + 1);
    p.Draw();
  }
  if (!p.Shown()) state.SkipWithError("the widget does not show the list");
  state.counters["lines"] = static_cast<double>(p.list->count());
}
BENCHMARK(BM_AlarmListTick)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::vector<char*> qtArgs{argv[0], nullptr};
  int qtArgc = 1;
  QApplication app(qtArgc, qtArgs.data());
  QStandardPaths::setTestModeEnabled(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
