/*
 * Owns the session's recorder, created with the object, and opens analysis windows over it: any
 * number of trend windows in trends_ and at most one flow map in map_, each a transient window of
 * the owner given to InstallMenu. The lists hold QPointers, so windows closed and deleted
 * elsewhere read as null and are skipped or pruned, and the destructor deletes those still alive.
 * Update closes the windows and disables the items while AnalysisWindowsAllowed is false. The
 * debrief goes through a save dialog and DebriefAllowed is checked again once a file is chosen.
 */
#include "ui/analysis.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#include "core/debrief.h"
#include "core/sim.h"
#include "core/trend_catalog.h"
#include "ui/debrief_report.h"
#include "ui/flow_map_window.h"
#include "ui/trend_window.h"
#include "ui/viewer_placement.h"

namespace oxa::ui {

namespace {

// Makes `window` a window of `owner`'s, which window managers keep above it, before it is mapped.
void BelongTo(QWidget* window, QWidget* owner) {
  if (owner == nullptr) return;
  window->setParent(owner, kOwnedWindowFlags);
  // winId() creates the native window now, so windowHandle() is not null for the transient-parent
  // call.
  window->winId();
  window->windowHandle()->setTransientParent(owner->windowHandle());
}

// Puts a new analysis window at the top left of its owner's screen, moved by `offset`, shrunk to the
// screen if it is larger, with its frame wholly on the screen.
void PlaceOnOwnersScreen(QWidget* window, const QWidget* owner, QPoint offset) {
  // Falls back to the primary screen when there is no owner, and to PrimaryScreenArea when no
  // screen is found.
  const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->availableGeometry() : PrimaryScreenArea();
  window->setGeometry(FitOnScreen(QRect(ClientArea(area).topLeft() + offset, window->size()), area));
}

}  // namespace

Analysis::Analysis(Sim& sim, double startTimeOfDay, QObject* parent)
    : QObject(parent),
      sim_(sim),
      startTimeOfDay_(startTimeOfDay),
      recorder_(std::make_unique<Recorder>(sim, &ActionText)) {}

Analysis::~Analysis() {
  // QPointer yields null for windows already destroyed, and deleting null does nothing.
  for (const QPointer<TrendWindow>& trend : trends_) delete trend.data();
  delete map_.data();
}

void Analysis::InstallMenu(QMenu* menu, QWidget* owner) {
  owner_ = owner;
  menu->addSeparator();
  trendAction_ = menu->addAction(QStringLiteral("New &Trend Window"));
  trendAction_->setObjectName(QStringLiteral("oxaTrend"));
  trendAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  connect(trendAction_, &QAction::triggered, this, [this] { OpenTrend(); });
  mapAction_ = menu->addAction(QStringLiteral("Power-to-Flow &Map"));
  mapAction_->setObjectName(QStringLiteral("oxaFlowMap"));
  mapAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  connect(mapAction_, &QAction::triggered, this, [this] { OpenMap(); });
  debriefAction_ = menu->addAction(QStringLiteral("&Debrief Report..."));
  debriefAction_->setObjectName(QStringLiteral("oxaDebrief"));
  connect(debriefAction_, &QAction::triggered, this, &Analysis::StartDebrief);
  Update();
}

void Analysis::Update() {
  const bool allowed = AnalysisWindowsAllowed(sim_);
  if (!allowed) {
    for (const QPointer<TrendWindow>& trend : trends_) {
      if (trend) trend->close();
    }
    if (map_) map_->close();
  }
  // The actions exist only after InstallMenu, which creates all three together, so testing one
  // covers them.
  if (trendAction_ != nullptr) {
    trendAction_->setEnabled(allowed);
    mapAction_->setEnabled(allowed);
    debriefAction_->setEnabled(DebriefAllowed(sim_));
  }
}

std::vector<TrendWindow*> Analysis::trendWindows() const {
  std::vector<TrendWindow*> open;
  for (const QPointer<TrendWindow>& trend : trends_) {
    if (trend) open.push_back(trend.data());
  }
  return open;
}

FlowMapWindow* Analysis::mapWindow() const {
  return map_.data();
}

TrendWindow* Analysis::OpenTrend() {
  if (!AnalysisWindowsAllowed(sim_)) return nullptr;
  // Dropping destroyed windows first makes the count below the number still open. With two open,
  // the new window is offset by (60, 60) and takes the preset at index 2, wrapping by the preset
  // count.
  trends_.erase(std::remove_if(trends_.begin(), trends_.end(), [](const auto& t) { return t.isNull(); }),
                trends_.end());
  auto* trend = new TrendWindow(*recorder_, startTimeOfDay_);
  // Belongs to the panel, so that the window manager keeps it above it.
  BelongTo(trend, owner_);
  PlaceOnOwnersScreen(trend, owner_, QPoint(30, 30) * static_cast<int>(trends_.size()));
  // A new window starts with a preset's pens, the next preset for each window open: Reactor, then Vessel...
  const std::vector<TrendPreset>& presets = TrendPresets();
  trend->ApplyPreset(presets[trends_.size() % presets.size()].name);
  trends_.push_back(trend);
  trend->show();
  return trend;
}

FlowMapWindow* Analysis::OpenMap() {
  if (!AnalysisWindowsAllowed(sim_)) return nullptr;
  // Only one map exists; a second request shows and raises the existing window.
  if (!map_) {
    map_ = new FlowMapWindow(*recorder_);
    BelongTo(map_, owner_);
    PlaceOnOwnersScreen(map_, owner_, QPoint(0, 0));
  }
  map_->show();
  map_->raise();
  return map_;
}

bool Analysis::WriteDebrief(const std::filesystem::path& out, QPageSize::PageSizeId page) {
  if (!DebriefAllowed(sim_)) return false;
  const DebriefContent content = MakeDebrief(sim_, *recorder_, startTimeOfDay_);
  return WriteDebriefPdf(content, *recorder_, startTimeOfDay_, out, page).ok;
}

void Analysis::StartDebrief() {
  // Opened, not executed: the report is written when a file is chosen.
  auto* dialog = new QFileDialog(owner_, QStringLiteral("Save the debrief report"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setNameFilters({QStringLiteral("PDF, A4 (*.pdf)"), QStringLiteral("PDF, Letter (*.pdf)")});
  dialog->setDefaultSuffix(QStringLiteral("pdf"));
  connect(dialog, &QFileDialog::fileSelected, this, [this, dialog](const QString& file) {
    // Checked again because the state may have changed while the dialog was open.
    if (!DebriefAllowed(sim_)) return;
    // Any filter naming Letter gives Letter; otherwise the report is A4.
    const QPageSize::PageSizeId page =
        dialog->selectedNameFilter().contains(QStringLiteral("Letter")) ? QPageSize::Letter : QPageSize::A4;
    const DebriefContent content = MakeDebrief(sim_, *recorder_, startTimeOfDay_);
    const Status written = WriteDebriefPdf(content, *recorder_, startTimeOfDay_, file.toStdString(), page);
    // A failure is shown in a non-modal warning that deletes itself when closed.
    if (!written.ok) {
      auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("OXA"),
                                  QString::fromStdString(written.message), QMessageBox::Ok, owner_);
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->open();
    }
  });
  dialog->open();
}

}  // namespace oxa::ui
