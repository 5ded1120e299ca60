#include "ui/controller.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "core/actions.h"
#include "core/initial_conditions.h"
#include "core/malfunctions.h"
#include "core/menus.h"
#include "core/placement.h"
#include "core/window_layout.h"
#include "script/instructor.h"
#include "script/script_player.h"
#include "training/tutorial.h"
#include "ui/analysis.h"
#include "ui/annunciator.h"
#include "ui/desktop_probe.h"
#include "ui/help_viewer.h"
#include "ui/instructor_window.h"
#include "ui/mirror_window.h"
#include "ui/pdf_viewer.h"

namespace oxa::ui {

namespace {

constexpr double kSpeeds[] = {0.25, 0.5, 1, 2, 5, 10, 50};

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The window a control belongs to: the part of its name before the dot.
ControlId WindowOf(ControlId id) {
  const std::string_view name = ControlName(id);
  const auto dot = name.find('.');
  return dot == std::string_view::npos ? id : ControlHandle(name.substr(0, dot));
}

bool IsWindow(ControlId id) {
  return id < DeclaredControlCount() && LayoutOf(id).kind == ControlKind::Window;
}

bool IsBackdrop(ControlId id) {
  static const std::vector<ControlId> backdrops = [] {
    std::vector<ControlId> ids;
    for (const Declaration& d : Declarations()) {
      if (d.kind == ControlKind::Window && d.backdrop) ids.push_back(ControlHandle(d.name));
    }
    return ids;
  }();
  return std::find(backdrops.begin(), backdrops.end(), id) != backdrops.end();
}

// Makes `owner` (nullptr: none) the window `window` stays above, as window managers read it.
void SetTransientParent(QWidget* window, const QWidget* owner) {
  window->winId();  // the native window, so that it can be given a transient parent before it is mapped
  QWindow* parent = owner != nullptr ? owner->windowHandle() : nullptr;
  if (window->windowHandle()->transientParent() == parent) return;
  // The window manager reads the owner when the window is mapped: a shown window is mapped again.
  const bool shown = window->isVisible();
  if (shown) window->hide();
  window->windowHandle()->setTransientParent(parent);
  if (shown) window->show();
}

QString SpeedText(double factor) {
  return factor < 1 ? QString::number(factor) + QStringLiteral("x")
                    : QString::number(factor, 'f', 0) + QStringLiteral("x");
}

}  // namespace

Controller::Controller(Options options) : options_(std::move(options)) {
  if (options_.cacheDir.empty()) {
    options_.cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation).toStdString();
  }
  const double start =
      options_.startTimeOfDay.value_or(options_.virtualClock ? 12 * 3600.0 : LocalTimeOfDayNow());
  clock_ = std::make_unique<VirtualClock>(start);
  if (!options_.virtualClock) realClock_ = std::make_unique<ScaledRealClock>(options_.wallSeconds, start);
  sim_ = std::make_unique<Sim>(*clock_, *this);
  sim_->dataDir = options_.dataDir;
  sim_->userDir = options_.userDir;
  sim_->programDir = options_.programDir;
  analysis_ = std::make_unique<Analysis>(*sim_, start);
  annunciator_ = std::make_unique<Annunciator>();
  // Settings of the user's: the alarm tone muted or not, the maker's web address. The speed is not
  // remembered: every start is at 1x, so that nobody finds the plant racing without knowing why.
  const std::unique_ptr<QSettings> stored = Settings();
  QSettings& settings = *stored;
  annunciator_->SetMuted(settings.value(QStringLiteral("sound/muted"), false).toBool());
  annunciator_->SetSilent(!options_.sound);
  const QString web =
      settings.value(QStringLiteral("maker/webAddress"), FromUtf8(sim_->webAddress)).toString();
  SetWebAddress(*sim_, web.toStdString());
  const auto setting = [&settings](const char* key, std::string& value) {
    value = settings.value(QLatin1String(key), FromUtf8(value)).toString().toStdString();
  };
  setting("title/line1", sim_->titleText);
  setting("title/line2", sim_->subtitleText);
  setting("about/legal", sim_->legalNotice);
  setting("about/contact", sim_->contactLines);

  sink_ = [this](ControlId id, const InputEvent& event) { Input(id, event); };
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &Controller::Pump);
  sim_->tickCompleted.Add([this] {
    ScriptTick(static_cast<long>(sim_->ticksCompleted));
    emit tickCompleted(sim_->ticksCompleted);
  });
  probe_ = DesktopProbe::FromEnvironment();
}

Controller::~Controller() {
  timer_.stop();
  // Message boxes still open would set signals of activities that go with the simulator.
  for (const QPointer<QMessageBox>& box : messageBoxes_) {
    if (box) {
      box->disconnect();
      delete box.data();
    }
  }
  sim_->scheduler.Clear();
  help_.reset();  // before the panel, whose child window it is
  windows_.clear();
}

std::unique_ptr<QSettings> Controller::Settings() const {
  if (options_.settingsFile.empty()) return std::make_unique<QSettings>();
  return std::make_unique<QSettings>(QString::fromStdString(options_.settingsFile.string()),
                                     QSettings::IniFormat);
}

QRect Controller::screen() const {
  if (!options_.screen.isEmpty()) return options_.screen;
  const QScreen* primary = QGuiApplication::primaryScreen();
  return primary != nullptr ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
}

void Controller::StartRun(int ic, const std::function<void(PlantState&)>& setup) {
  sim_->state.ICNumber = ic;
  if (setup) setup(sim_->state);
  SessionHeader header;
  header.ic = ic;
  if (ic == 7) header.slot = sim_->state.CustomICSlot;
  StartSession(header);
  ShowWindow(*sim_, "frmPanel");
  HideWindow(*sim_, "frmBlank");
  sim_->scheduler.Spawn(StartInitialCondition(*sim_));
  ScriptTick(0);
  Pump();
}

void Controller::StartProgram() {
  // The check looks at the whole screen, not the part left free by panels and task bars.
  QSize size = options_.screen.size();
  if (options_.screen.isEmpty()) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    size = primary != nullptr ? primary->size() : QSize(1024, 768);
  }
  SessionHeader header;
  header.start = true;
  header.screenWidth = size.width();
  header.screenHeight = size.height();
  StartSession(header);
  oxa::StartProgram(*sim_, size.width(), size.height());
  ScriptTick(0);
  Pump();
}

void Controller::Input(ControlId id, const InputEvent& event) {
  if (probe_) probe_->Received(id, event);
  oxa::Input input;
  input.control = std::string(ControlName(id));
  input.button = event.button;
  switch (event.kind) {
    case InputEvent::Kind::MouseDown:
      input.kind = InputKind::Press;
      break;
    case InputEvent::Kind::MouseUp:
      input.kind = InputKind::Release;
      break;
    case InputEvent::Kind::Click:
      input.kind = InputKind::Click;
      break;
    case InputEvent::Kind::Change:
      input.kind = InputKind::Text;
      input.text = event.text;
      break;
    case InputEvent::Kind::Choose:
      input.kind = InputKind::Choose;
      input.row = event.row;
      break;
    case InputEvent::Kind::Unload:
      input.kind = InputKind::WindowClose;
      break;
  }
  Give(std::move(input));
}

void Controller::Give(oxa::Input input) {
  // What was due before the input came runs first (a late timer), so that it is stamped at its time.
  Pump();
  Dispatch(*sim_, std::move(input));
  Pump();
}

std::optional<double> Controller::NextDue() const {
  std::optional<double> next = sim_->scheduler.NextDeadline();
  const std::optional<double> script = ScriptNextDue();
  if (script && (!next || *script < *next)) next = script;
  return next;
}

void Controller::Pump() {
  if (pumping_) return;
  pumping_ = true;
  try {
    Advance(realClock_ ? realClock_->Now() + realOffset_ : clock_->Now());
  } catch (const std::exception& e) {
    // A model failure ends the run; say so rather than take the program down.
    sim_->scheduler.Clear();
    sim_->endReason = std::string("the run failed: ") + e.what();
    NewMessageBox(sim_->endReason)->show();
  }
  ApplyChanges();
  if (probe_) probe_->WindowsChanged();
  UpdateTimeControls();
  pumping_ = false;
  ArmTimer();
}

void Controller::Advance(double target) {
  for (;;) {
    ScriptDispatchDue(clock_->Now());
    sim_->scheduler.RunReady();
    // While no tick can come (no run, or a run held by a window), a script's next action runs at once.
    while (!NextDue() && ScriptReleaseNext()) sim_->scheduler.RunReady();
    const std::optional<double> next = NextDue();
    if (!next || *next > target) break;
    clock_->AdvanceTo(*next);
  }
  clock_->AdvanceTo(target);
}

Status Controller::RunVirtual(long ticks) {
  if (realClock_) return Status::Ok();
  // Time that passes without a tick (the turbine left synchronising) ends it as it ends oxa-sim.
  double lastTickAt = clock_->Now();
  long long lastTicks = sim_->ticksCompleted;
  for (int guard = 0; guard < 100000000; ++guard) {
    Pump();
    if (sim_->ticksCompleted >= ticks) break;
    if (sim_->ticksCompleted != lastTicks) {
      lastTicks = sim_->ticksCompleted;
      lastTickAt = clock_->Now();
    }
    const std::optional<double> next = NextDue();
    if (!next) break;  // waits for the user (a message box) or the run has ended
    if (*next - lastTickAt > kNoTickLimitSeconds) return Status::Error(NoTickMessage(kNoTickLimitSeconds));
    clock_->AdvanceTo(*next);
  }
  Pump();
  return Status::Ok();
}

void Controller::ArmTimer() {
  timer_.stop();
  if (realClock_ == nullptr) return;
  const std::optional<double> next = NextDue();
  if (!next) return;
  const double wall = realClock_->WallSecondsUntil(*next - realOffset_);
  if (!std::isfinite(wall)) return;  // frozen
  timer_.start(static_cast<int>(std::ceil(std::max(0.0, wall) * 1000)));
}

MirrorWindow* Controller::window(std::string_view name) const {
  const auto it = windows_.find(ControlHandle(name));
  return it == windows_.end() ? nullptr : it->second.get();
}

std::vector<MirrorWindow*> Controller::windows() const {
  std::vector<MirrorWindow*> out;
  for (const auto& [id, window] : windows_) out.push_back(window.get());
  return out;
}

MirrorWindow* Controller::EnsureWindow(ControlId id) {
  auto it = windows_.find(id);
  if (it != windows_.end()) return it->second.get();
  auto window = std::make_unique<MirrorWindow>(id, sim_->view, sink_);
  MirrorWindow* raw = window.get();
  windows_.emplace(id, std::move(window));
  if (ControlName(id) == "frmPanel") {
    InstallTimeControls(raw);
    // The window manager maximises the panel after it is shown: the windows placed beside its frames
    // follow it.
    raw->onRelayout = [this, raw] {
      if (!raw->isVisible()) return;
      for (MirrorWindow* w : windows()) {
        const Control& place = sim_->view.Get(w->windowId());
        if (w != raw && w->isVisible() && OwnerOf(w) == raw && (place.left != 0 || place.top != 0))
          w->ShowOn(screen(), raw, options_.screen.isEmpty());
      }
      KeepPopUpClear(true);
    };
  }
  if (ControlName(id) == "frmRodPattern") InstallPrintButton(raw);
  return raw;
}

void Controller::ApplyChanges() {
  std::vector<ControlId> windowChanges;
  for (ControlId id : sim_->view.TakeChanges()) {
    if (IsWindow(id)) {
      windowChanges.push_back(id);
      if (MirrorWindow* w = window(ControlName(id))) w->Apply(id);
      continue;
    }
    const auto it = windows_.find(WindowOf(id));
    if (it != windows_.end()) it->second->Apply(id);
  }
  // Windows hidden, then windows shown in the order the models showed them, so that a backdrop shown
  // before a menu stays behind it.
  bool stackingChanged = false;
  for (ControlId id : windowChanges) {
    if (sim_->view.Get(id).visible) {
      if (std::find(toRaise_.begin(), toRaise_.end(), id) == toRaise_.end()) toRaise_.push_back(id);
    } else if (MirrorWindow* w = window(ControlName(id)); w != nullptr && w->isVisible()) {
      w->hide();
      stackingChanged = true;
    }
  }
  // Backdrops first: the windows shown over them belong to them.
  std::stable_partition(toRaise_.begin(), toRaise_.end(), [](ControlId id) { return IsBackdrop(id); });
  bool popUpShown = false;
  std::vector<MirrorWindow*> shown;
  for (ControlId id : toRaise_) {
    if (!sim_->view.Get(id).visible || !IsWindow(id)) continue;
    MirrorWindow* w = EnsureWindow(id);
    // A main window shown again while it is up is not raised again: that could lift it over its own small
    // windows.
    if (!(w->isVisible() && w->declaration().placement == WindowPlacement::Maximised)) shown.push_back(w);
    SetOwner(w);
    w->ShowOn(screen(), VisiblePanel(), options_.screen.isEmpty());
    std::erase(shownOrder_, id);
    shownOrder_.push_back(id);
    if (ControlName(id) == "frmPopTutorial") popUpShown = true;
    stackingChanged = true;
  }
  toRaise_.clear();
  if (!shown.empty()) RestoreStacking(shown);
  KeepPopUpClear(popUpShown || stackingChanged);
}

MirrorWindow* Controller::VisiblePanel() const {
  MirrorWindow* panel = window("frmPanel");
  return panel != nullptr && panel->isVisible() ? panel : nullptr;
}

MirrorWindow* Controller::OwnerOf(const MirrorWindow* w) const {
  if (w->declaration().backdrop) return nullptr;
  if (!w->declaration().owner.empty()) {
    if (MirrorWindow* owner = window(w->declaration().owner); owner != nullptr && owner->isVisible())
      return owner;
  }
  if (!w->declaration().toolWindow) return nullptr;
  // A small window shown while the panel is up belongs to the panel; otherwise to the backdrop it stands
  // on. (A small window that belongs to nothing is stacked at the window manager's whim: openbox puts it
  // below the backdrop.)
  if (MirrorWindow* panel = VisiblePanel()) return panel;
  return VisibleBackdrop();
}

MirrorWindow* Controller::VisibleBackdrop() const {
  for (auto it = shownOrder_.rbegin(); it != shownOrder_.rend(); ++it) {
    MirrorWindow* w = window(ControlName(*it));
    if (w != nullptr && w->isVisible() && w->declaration().backdrop) return w;
  }
  return nullptr;
}

void Controller::SetOwner(MirrorWindow* w) {
  MirrorWindow* owner = OwnerOf(w);
  SetTransientParent(w, owner);
}

QWidget* Controller::TopWindow() const {
  // The modal window that holds the program, else the window shown last that is still shown.
  const std::string_view modal = TopModalWindow(*sim_);
  if (!modal.empty()) {
    if (MirrorWindow* w = window(modal); w != nullptr && w->isVisible()) return w;
  }
  for (auto it = shownOrder_.rbegin(); it != shownOrder_.rend(); ++it) {
    MirrorWindow* w = window(ControlName(*it));
    if (w != nullptr && w->isVisible() && !w->declaration().backdrop) return w;
  }
  return VisibleBackdrop();
}

void Controller::RestoreStacking(const std::vector<MirrorWindow*>& shown) {
  // What a window manager does with the owners, done by hand for a display without one: each window shown
  // now goes above what it is shown over, with the windows it owns above it again; backdrops at the
  // bottom; the lesson pop-up above the panel's other windows, and a modal window above everything. Only
  // the windows shown now are raised, so that a window manager (which keeps owned windows above their
  // owner itself) is never asked to raise an owner over its own small windows.
  std::vector<MirrorWindow*> order;
  for (ControlId id : shownOrder_) {
    MirrorWindow* w = window(ControlName(id));
    if (w != nullptr && w->isVisible() && !w->declaration().backdrop) order.push_back(w);
  }
  const auto raiseWithOwned = [this, &order](auto&& self, MirrorWindow* w) -> void {
    w->raise();
    for (MirrorWindow* other : order) {
      if (other != w && OwnerOf(other) == w) self(self, other);
    }
  };
  for (MirrorWindow* w : shown) {
    if (!w->isVisible()) continue;
    if (w->declaration().backdrop) {
      w->lower();
    } else if (std::find(order.begin(), order.end(), w) != order.end()) {
      raiseWithOwned(raiseWithOwned, w);
    }
  }
  if (MirrorWindow* popUp = window("frmPopTutorial"); popUp != nullptr && popUp->isVisible()) popUp->raise();
  if (QWidget* top = TopWindow(); top != nullptr && !TopModalWindow(*sim_).empty()) top->raise();
  for (const QPointer<QMessageBox>& box : messageBoxes_) {
    if (box && box->isVisible()) box->raise();
  }
}

void Controller::KeepPopUpClear(bool moved) {
  MirrorWindow* popUp = window("frmPopTutorial");
  MirrorWindow* panel = VisiblePanel();
  if (popUp == nullptr || panel == nullptr || !popUp->isVisible()) {
    popUpFocusKey_ = {};
    return;
  }
  // Looked at again only when the page, the highlighting or the rod map has changed, or a window moved.
  static const ControlId kRodMap = ControlHandle("frmRodSelect");
  const PopUpFocusKey key{static_cast<int>(sim_->state.TutorialStep), sim_->view.Get(kRodMap).visible,
                          sim_->run.tutorialFocus};
  if (!moved && key == popUpFocusKey_) return;
  popUpFocusKey_ = key;
  // What the page asks the trainee to use or watch, on screen now.
  const std::vector<ControlId> focus = TutorialFocus(*sim_);
  std::vector<ScreenRect> keepClear;
  for (ControlId id : focus) {
    const MirrorWindow* owner = window(ControlName(WindowOf(id)));
    if (owner == nullptr || !owner->isVisible()) continue;
    const QWidget* widget = owner->widgetOf(id);
    if (widget == nullptr || !widget->isVisible()) continue;
    keepClear.push_back(ToScreenRect(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())));
  }
  if (keepClear.empty()) return;
  // The pop-up stays where it is (or where the trainee put it) unless it covers one of them.
  const QMargins frame = popUp->FrameMargins();
  const ScreenRect outer = ToScreenRect(popUp->geometry().marginsAdded(frame));
  const ScreenRect placed = PlaceClear(outer, ToScreenRect(screen()), keepClear);
  if (placed == outer) return;
  popUp->setGeometry(placed.left + frame.left(), placed.top + frame.top(), popUp->width(), popUp->height());
}

// ---- Printing the rod pattern report ----

void Controller::InstallPrintButton(MirrorWindow* report) {
  auto* print = new QPushButton(QStringLiteral("&PRINT"));
  print->setObjectName(QStringLiteral("oxaPrint"));
  print->setToolTip(QStringLiteral("Print the rod pattern report"));
  report->AddOverlay(print, QRectF(150, 524, 120, 34));
  connect(print, &QPushButton::clicked, this, [this, report] {
    // The print dialog is opened, not executed; the report is printed when the user accepts it.
    auto* printer = new QPrinter(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(printer, report);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, printer](int result) {
      if (result == QDialog::Accepted) {
        PrintReport(*printer, sim_->view.Get(ControlHandle("frmRodPattern.Printout")).caption);
      }
      delete printer;
    });
    dialog->open();
  });
}

void PrintReport(QPrinter& printer, const std::string& report) {
  QTextDocument document;
  QFont font(QStringLiteral("Liberation Mono"));
  font.setStyleHint(QFont::Monospace);
  font.setPointSizeF(9);
  document.setDefaultFont(font);
  // Line ends of the report are CR LF for its rows, LF for the rest; a printed page wants plain lines.
  QString text = QString::fromUtf8(report.data(), static_cast<qsizetype>(report.size()));
  text.remove(QLatin1Char('\r'));
  document.setPlainText(text);
  document.print(&printer);
}

// ---- Time controls ----

void Controller::InstallTimeControls(MirrorWindow* panel) {
  QMenuBar* bar = panel->menuBar();
  if (bar == nullptr) return;
  timeMenu_ = bar->addMenu(QStringLiteral("&Simulator"));
  timeMenu_->setObjectName(QStringLiteral("oxaSimulatorMenu"));
  freezeAction_ = timeMenu_->addAction(QStringLiteral("&Freeze"));
  freezeAction_->setObjectName(QStringLiteral("oxaFreeze"));
  freezeAction_->setCheckable(true);
  freezeAction_->setShortcuts({QKeySequence(Qt::Key_Pause), QKeySequence(Qt::Key_F9)});
  connect(freezeAction_, &QAction::triggered, this, [this](bool on) { SetFrozen(on); });
  timeMenu_->addSeparator();
  speedGroup_ = new QActionGroup(timeMenu_);
  int key = 1;
  for (double factor : kSpeeds) {
    QAction* action = timeMenu_->addAction(QStringLiteral("Speed ") + SpeedText(factor));
    action->setObjectName(QStringLiteral("oxaSpeed") + QString::number(key));
    action->setCheckable(true);
    action->setData(factor);
    action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + key)));
    speedGroup_->addAction(action);
    connect(action, &QAction::triggered, this, [this, factor] { SetSpeed(factor); });
    ++key;
  }
  timeMenu_->addSeparator();
  muteAction_ = timeMenu_->addAction(QStringLiteral("&Mute alarm tone"));
  muteAction_->setObjectName(QStringLiteral("oxaMute"));
  muteAction_->setCheckable(true);
  muteAction_->setChecked(annunciator_->muted());
  timeMenu_->addSeparator();
  QAction* instructor = timeMenu_->addAction(QStringLiteral("&Instructor station..."));
  instructor->setObjectName(QStringLiteral("oxaOpenInstructor"));
  instructor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  connect(instructor, &QAction::triggered, this, [this] { OpenInstructor(); });
  connect(muteAction_, &QAction::triggered, this, [this](bool on) {
    annunciator_->SetMuted(on);
    Settings()->setValue(QStringLiteral("sound/muted"), on);
  });
  analysis_->InstallMenu(timeMenu_, panel);
  // The speed and FROZEN beside QUIT, so that an instructor sees at a glance that time is not real.
  timeStatus_ = new QLabel;
  timeStatus_->setObjectName(QStringLiteral("oxaTimeStatus"));
  timeStatus_->setAlignment(Qt::AlignCenter);
  panel->AddOverlay(timeStatus_, QRectF(708, 10, 150, 36));
  UpdateTimeControls();
}

bool Controller::timeLocked() const {
  return sim_->state.ObjectiveNumber != 0;
}

bool Controller::frozen() const {
  return realClock_ != nullptr && realClock_->Paused();
}

double Controller::speed() const {
  return realClock_ != nullptr ? realClock_->Speed() : 1.0;
}

void Controller::SetFrozen(bool frozen) {
  if (realClock_ == nullptr || (frozen && timeLocked())) return;
  if (frozen != realClock_->Paused() && station_) station_->NoteFreeze(frozen);
  realClock_->SetPaused(frozen);
  UpdateTimeControls();
  ArmTimer();
  if (instructor_ && instructor_->isVisible()) instructor_->Refresh();
}

void Controller::SetSpeed(double factor) {
  if (realClock_ == nullptr || timeLocked()) return;
  if (factor != realClock_->Speed() && station_) station_->NoteSpeed(factor);
  realClock_->SetSpeed(factor);
  UpdateTimeControls();
  ArmTimer();
  if (instructor_ && instructor_->isVisible()) instructor_->Refresh();
}

std::span<const double> Controller::Speeds() {
  return kSpeeds;
}

void Controller::StartSession(SessionHeader header) {
  header.clockSeconds = clock_->StartTimeOfDay();
  header.date = TodayText(*sim_);
  // The window stays open: it reads the controller's station anew on every refresh.
  station_ = std::make_unique<InstructorStation>(*sim_, std::move(header));
  if (instructor_ && instructor_->isVisible()) instructor_->Refresh();
}

void Controller::OpenInstructor() {
  if (!station_) return;
  if (const std::string locked = station_->WhyLocked(); !locked.empty()) {
    NewMessageBox(locked)->show();
    return;
  }
  if (!instructor_) {
    instructor_ = std::make_unique<InstructorWindow>(*this);
    // Beside the panel: on a second screen where there is one; wholly on its screen, frame included.
    QRect area = screen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() > 1 && options_.screen.isEmpty()) {
      const QScreen* primary = QGuiApplication::primaryScreen();
      for (const QScreen* s : screens) {
        if (s != primary) {
          area = s->availableGeometry();
          break;
        }
      }
    }
    const QMargins frame(8, 40, 8, 8);  // a generous title bar and borders, before the window has any
    const QSize size = instructor_->size().boundedTo(area.size().shrunkBy(frame));
    instructor_->resize(size);
    instructor_->move(area.right() - frame.right() - size.width(), area.top() + frame.top());
  }
  instructor_->Refresh();
  instructor_->show();
  instructor_->raise();
  instructor_->activateWindow();
}

std::string Controller::InsertMalfunction(const std::string& words) {
  if (!station_) return "no session";
  Pump();
  const std::string error = station_->Insert(words);
  Pump();
  return error;
}

std::string Controller::ClearMalfunction(const std::string& id) {
  if (!station_) return "no session";
  Pump();
  const std::string error = station_->Clear(id);
  Pump();
  return error;
}

std::string Controller::RewindTo(double time) {
  if (!station_) return "no session";
  if (const std::string locked = station_->WhyLocked(); !locked.empty()) return locked;
  Pump();
  const std::string error = station_->RewindTo(*clock_, time);
  if (!error.empty()) return error;
  // The plant stands at `time`, frozen until the instructor runs it.
  if (realClock_) {
    realClock_->SetPaused(true);
    realOffset_ = time - realClock_->Now();
  }
  Pump();
  return {};
}

std::string Controller::SaveSession(const std::string& path) {
  if (!station_) return "no session";
  return station_->SaveSession(path);
}

std::string Controller::PressMenuButton(const std::string& control) {
  const Control* menu = sim_->view.Find("frmInit");
  if (menu == nullptr || !menu->visible)
    return "Go back to the main menu first (EXIT SIMULATOR on the panel).";
  oxa::Input input;
  input.kind = InputKind::Click;
  input.control = control;
  Give(std::move(input));
  return {};
}

void Controller::UpdateTimeControls() {
  analysis_->Update();
  // An examination is timed: while an objective runs the plant runs at 1x and cannot be frozen.
  if (realClock_ != nullptr && timeLocked() && (realClock_->Paused() || realClock_->Speed() != 1.0)) {
    realClock_->SetPaused(false);
    realClock_->SetSpeed(1.0);
  }
  if (timeMenu_ == nullptr) return;
  const bool locked = timeLocked();
  freezeAction_->setEnabled(!locked);
  freezeAction_->setChecked(frozen());
  for (QAction* action : speedGroup_->actions()) {
    action->setEnabled(!locked);
    action->setChecked(action->data().toDouble() == speed());
  }
  const QString status = frozen() ? QStringLiteral("FROZEN") : QStringLiteral("SPEED ") + SpeedText(speed());
  // Restyled only when it changes: parsing a style sheet on every turn of the event loop costs.
  if (status == timeStatusShown_) return;
  timeStatusShown_ = status;
  timeStatus_->setText(status);
  const bool normal = !frozen() && speed() == 1.0;
  // Real time reads quietly (light grey on the panel's dark grey); anything else stands out in yellow.
  timeStatus_->setStyleSheet(
      normal ? QStringLiteral("color: rgb(225,225,225); background: transparent;")
             : QStringLiteral("color: black; background: rgb(255,255,128); border: 1px solid black;"));
}

// ---- Host ----

void Controller::Beep() {
  annunciator_->Play();
}

void Controller::WindowShown(std::string_view window) {
  const ControlId id = ControlHandle(window);
  toRaise_.erase(std::remove(toRaise_.begin(), toRaise_.end(), id), toRaise_.end());
  toRaise_.push_back(id);
}

void Controller::WindowHidden(std::string_view window) {
  const ControlId id = ControlHandle(window);
  toRaise_.erase(std::remove(toRaise_.begin(), toRaise_.end(), id), toRaise_.end());
}

void Controller::WindowLoaded(std::string_view) {}

void Controller::WindowUnloaded(std::string_view) {}

QMessageBox* Controller::NewMessageBox(std::string_view text) {
  // Over the window it answers for: the modal window up, else the one shown last.
  QWidget* owner = TopWindow();
  auto* box =
      new QMessageBox(QMessageBox::NoIcon, QStringLiteral("OXA"), FromUtf8(text), QMessageBox::Ok, owner);
  box->setObjectName(QStringLiteral("oxaMessageBox"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Modal for the user, but shown, not executed: the event loop goes on and the activity that waits for
  // the answer resumes when OK is pressed.
  box->setWindowModality(Qt::ApplicationModal);
  messageBoxes_.erase(std::remove_if(messageBoxes_.begin(), messageBoxes_.end(),
                                     [](const QPointer<QMessageBox>& b) { return b.isNull(); }),
                      messageBoxes_.end());
  messageBoxes_.emplace_back(box);
  return box;
}

bool Controller::MessageBox(int id, std::string_view text) {
  QMessageBox* box = NewMessageBox(text);
  box->setProperty("oxaMessageBoxId", id);
  // OK is an input like any other: it reaches the simulator through the event queue.
  connect(box, &QMessageBox::finished, this, [this, id] { Give(AnswerInput(id)); });
  box->show();
  return true;
}

void Controller::MessageBoxClosed(int id) {
  for (const QPointer<QMessageBox>& box : messageBoxes_) {
    if (!box || box->property("oxaMessageBoxId").toInt() != id) continue;
    // Answered elsewhere (a script) or dropped with its run: closed without answering again.
    disconnect(box, &QMessageBox::finished, this, nullptr);
    box->close();
  }
}

void Controller::ShowHelpTopic(std::string_view topic, std::string_view helpWindow) {
  if (!help_) help_ = std::make_unique<HelpViewer>(HelpFilePath(*sim_), options_.cacheDir / "help");
  // Over the window that asked for it, so that it stays above it (and a modal window does not hold it).
  OwnViewer(help_.get());
  // The lesson pop-up's help (MORE INFO) stands beside the pop-up, never over its text and buttons.
  QRect keepClear;
  if (MirrorWindow* popUp = window("frmPopTutorial"); popUp != nullptr && popUp->isVisible())
    keepClear = popUp->geometry().marginsAdded(popUp->FrameMargins());
  help_->ShowTopic(FromUtf8(topic), FromUtf8(helpWindow), screen(), keepClear);
  // Focused, so that Esc and Ctrl+W reach it.
  help_->activateWindow();
}

void Controller::OwnViewer(QWidget* viewer) {
  SetTransientParent(viewer, TopWindow());
}

void Controller::CloseHelp() {
  if (help_) help_->CloseAll();
}

void Controller::EndProgram() {
  // exit(), not quit(): quit() first asks every window to close, and the program's windows refuse (what
  // closing one means is the models' to decide). The help and PDF windows go with the controller.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

bool Controller::ShellOpen(std::string_view target) {
  const QString text = FromUtf8(target);
  const auto openOnDesktop = [this](const QUrl& url) {
    return options_.desktopOpener ? options_.desktopOpener(url) : QDesktopServices::openUrl(url);
  };
  QUrl url(text);
  if (!url.scheme().isEmpty() && url.scheme().size() > 1) return openOnDesktop(url);  // a web address
  // A file: one that is missing cannot be opened, and the caller says so.
  const QFileInfo file(text);
  if (!file.isFile()) return false;
  url = QUrl::fromLocalFile(file.absoluteFilePath());
  if (openOnDesktop(url)) return true;
  // A desktop with no PDF reader: the program's own viewer.
  if (file.suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) != 0) return false;
  if (!pdfViewer_) pdfViewer_ = std::make_unique<PdfViewer>();
  OwnViewer(pdfViewer_.get());
  return pdfViewer_->Open(file.absoluteFilePath(), screen());
}

}  // namespace oxa::ui
