// The session's analysis tools in the desktop program: the recorder (on from the program's start), the
// trend windows, the live power-to-flow map and the debrief report, with their items in the panel's
// Simulator menu. During an examination objective the trend and map windows are closed and their items
// disabled; the debrief waits for the objective's end.
#pragma once

#include <QObject>
#include <QPageSize>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <vector>

#include "core/recorder.h"

class QAction;
class QMenu;
class QWidget;

namespace oxa::ui {

class FlowMapWindow;
class TrendWindow;

class Analysis final : public QObject {
  Q_OBJECT

 public:
  // `startTimeOfDay`: seconds since midnight at plant time 0.
  Analysis(Sim& sim, double startTimeOfDay, QObject* parent = nullptr);
  ~Analysis() override;

  Recorder& recorder() { return *recorder_; }
  // Adds the items to `menu`: New Trend Window (Ctrl+T), Power-to-Flow Map (Ctrl+M), Debrief Report.
  void InstallMenu(QMenu* menu, QWidget* owner);
  // Closes the windows and disables the items that an examination forbids; call after every change.
  void Update();

  // A new trend window (nullptr when an examination forbids it).
  TrendWindow* OpenTrend();
  // The map window, opened or raised (nullptr when an examination forbids it).
  FlowMapWindow* OpenMap();
  // Writes the debrief of the session so far to `out`; false when it may not be made now or fails.
  bool WriteDebrief(const std::filesystem::path& out, QPageSize::PageSizeId page = QPageSize::A4);

  std::vector<TrendWindow*> trendWindows() const;
  FlowMapWindow* mapWindow() const;
  QAction* trendAction() const { return trendAction_; }
  QAction* mapAction() const { return mapAction_; }
  QAction* debriefAction() const { return debriefAction_; }

 private:
  void StartDebrief();

  Sim& sim_;
  double startTimeOfDay_;
  std::unique_ptr<Recorder> recorder_;
  QPointer<QWidget> owner_;
  std::vector<QPointer<TrendWindow>> trends_;
  QPointer<FlowMapWindow> map_;
  QAction* trendAction_ = nullptr;
  QAction* mapAction_ = nullptr;
  QAction* debriefAction_ = nullptr;
};

}  // namespace oxa::ui
