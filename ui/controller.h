// The GUI's side of one simulator: it owns the Sim, runs its scheduler from the Qt event loop, mirrors the
// view state into the windows, turns the user's input into the same handlers that scripts call, and
// carries out the models' effects (the alarm tone, message boxes, help, documents).
//
// Time: on the real clock the event loop runs what is due and arms one single-shot timer for the next
// deadline, so the program sleeps between ticks; nothing polls. On the virtual clock (screenshots, tests)
// the caller advances time explicitly. There is no nested event loop anywhere: a message box is a modal
// window whose OK button sets the signal that the waiting activity resumes on.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/record_file.h"
#include "core/scheduler.h"
#include "core/sim.h"
#include "ui/widgets.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMessageBox;
class QPrinter;
class QSettings;
class QUrl;

namespace oxa {
class InstructorStation;
class ScriptPlayer;
struct SessionHeader;
struct ScriptAction;
}  // namespace oxa

namespace oxa::ui {

class Analysis;
class Annunciator;
class DesktopProbe;
class HelpViewer;
class InstructorWindow;
class MirrorWindow;
class PdfViewer;

// Prints the rod pattern report (its text as the report window shows it) on `printer`.
void PrintReport(QPrinter& printer, const std::string& report);

class Controller final : public QObject, public Host {
  Q_OBJECT

 public:
  struct Options {
    std::filesystem::path dataDir = "Data";  // shipped files
    std::filesystem::path userDir;           // files the program writes; empty: dataDir
    std::filesystem::path programDir = ".";
    // Virtual time (screenshots, tests): stands still until RunVirtual advances it. Otherwise the real
    // clock, scaled by the speed.
    bool virtualClock = false;
    // The time of day at the start, in seconds since midnight; empty: 12:00:00 on virtual time, the
    // computer's time of day on the real clock. The run's time of day is this plus plant time.
    std::optional<double> startTimeOfDay;
    // Real clock: the wall-time source in seconds (tests give a fake one); empty: the steady clock.
    std::function<double()> wallSeconds;
    // The screen the windows are placed on; empty: the primary screen's work area.
    QRect screen;
    // The alarm tone; tests go without it, so that no audio system is started.
    bool sound = true;
    // The settings (mute, the maker's address, the title texts) as an INI file; empty: the user's own
    // settings of the desktop.
    std::filesystem::path settingsFile;
    // Where the help collection and the alarm tone are cached.
    std::filesystem::path cacheDir;
    // Hands a file or web address to the desktop; false when nothing there can open it. Empty:
    // QDesktopServices::openUrl. Tests give one that fails, as a desktop without a PDF reader does.
    std::function<bool(const QUrl&)> desktopOpener;
  };

  explicit Controller(Options options);
  ~Controller() override;

  Sim& sim() { return *sim_; }
  const Options& options() const { return options_; }

  // Starts the program at its title screen.
  void StartProgram();
  // Starts a run of initial condition `ic` with the mode values set by `setup`, as a start button does.
  void StartRun(int ic, const std::function<void(PlantState&)>& setup = {});
  // Plays `actions` (a script) against this simulator: actions due at tick N run after tick N completes.
  void PlayScript(std::vector<ScriptAction> actions);

  // Runs what is due, applies the view state's changes to the windows and arms the timer.
  void Pump();
  // Virtual clock only: advances time deadline by deadline until `ticks` ticks have completed since the
  // simulator began, or nothing is left to do. An error when no tick completes for kNoTickLimitSeconds.
  Status RunVirtual(long ticks);

  // The user's input on a control, as the widgets report it.
  void Input(ControlId id, const InputEvent& event);
  // Gives `input` to the simulator, stamped at the real clock's time: what is due before it runs first.
  void Give(oxa::Input input);
  // The time of day the run started at, in seconds since midnight (see Options::startTimeOfDay).
  double startTimeOfDay() const { return clock_->StartTimeOfDay(); }

  MirrorWindow* window(std::string_view name) const;
  std::vector<MirrorWindow*> windows() const;
  HelpViewer* helpViewer() const { return help_.get(); }
  // The program's own PDF viewer, once a document has needed it.
  PdfViewer* pdfViewer() const { return pdfViewer_.get(); }
  Annunciator& annunciator() { return *annunciator_; }
  // The recorder, the trend and map windows and the debrief.
  Analysis& analysis() { return *analysis_; }
  const std::vector<QPointer<QMessageBox>>& messageBoxes() const { return messageBoxes_; }
  QRect screen() const;

  // Time controls: freeze and speed, locked at 1x and running while an objective is timed.
  void SetFrozen(bool frozen);
  void SetSpeed(double factor);
  bool frozen() const;
  double speed() const;
  bool timeLocked() const;
  bool timerActive() const { return timer_.isActive(); }
  int timerInterval() const { return timer_.interval(); }
  // The speeds the Simulator menu offers.
  static std::span<const double> Speeds();

  // The instructor station: the session since the program or the run started (empty before), its
  // window, and what the window does through it. Each returns the text of what was wrong, empty when
  // done.
  InstructorStation* station() { return station_.get(); }
  InstructorWindow* instructorWindow() const { return instructor_.get(); }
  // Opens the instructor window; refused (with a message) during an examination objective.
  void OpenInstructor();
  double PlantTime() const { return clock_->Now(); }
  std::string InsertMalfunction(const std::string& words);
  std::string ClearMalfunction(const std::string& id);
  // Back to plant time `time`, frozen.
  std::string RewindTo(double time);
  std::string SaveSession(const std::string& path);
  // Clicks a button of the main menu for the instructor, as the trainee would ("frmInit.cmdIC_100").
  std::string PressMenuButton(const std::string& control);

  // Host.
  void Beep() override;
  void WindowShown(std::string_view window) override;
  void WindowHidden(std::string_view window) override;
  void WindowLoaded(std::string_view window) override;
  void WindowUnloaded(std::string_view window) override;
  bool MessageBox(int id, std::string_view text) override;
  void MessageBoxClosed(int id) override;
  void ShowHelpTopic(std::string_view topic, std::string_view helpWindow) override;
  void CloseHelp() override;
  bool ShellOpen(std::string_view target) override;
  void EndProgram() override;

 signals:
  // A tick of the driver has completed (its number over the life of the simulator).
  void tickCompleted(long long tick);

 private:
  // Runs everything due up to `target` simulated seconds, moving the simulator's clock deadline by
  // deadline as oxa-sim does: the run is the same whenever the event loop happens to wake.
  void Advance(double target);
  // A new message box over TopWindow(), shown (not executed).
  QMessageBox* NewMessageBox(std::string_view text);
  MirrorWindow* EnsureWindow(ControlId window);
  void ApplyChanges();
  // The panel when it is shown, else nullptr.
  MirrorWindow* VisiblePanel() const;
  // The backdrop shown last that is still shown, else nullptr.
  MirrorWindow* VisibleBackdrop() const;
  // The window `w` is shown over, which it stays above: its declared owner when shown, the panel for a
  // small window while the panel is up, else none.
  MirrorWindow* OwnerOf(const MirrorWindow* w) const;
  // Makes OwnerOf(w) the transient parent of `w`, as window managers read it.
  void SetOwner(MirrorWindow* w);
  // The window a new message box or viewer belongs over: the modal window up, else the one shown last.
  QWidget* TopWindow() const;
  // Makes the help or PDF window belong to TopWindow().
  void OwnViewer(QWidget* viewer);
  // Stacks the windows just shown as their owners say (for a display without a window manager).
  void RestoreStacking(const std::vector<MirrorWindow*>& shown);
  // Moves the lesson pop-up off what its page asks the trainee to use or watch, when it covers it.
  void KeepPopUpClear(bool moved);
  void ArmTimer();
  std::optional<double> NextDue() const;
  void InstallTimeControls(MirrorWindow* panel);
  void InstallPrintButton(MirrorWindow* report);
  // The script being played (defined with the script player).
  void ScriptTick(long tick);
  std::optional<double> ScriptNextDue() const;
  void ScriptDispatchDue(double now);
  bool ScriptReleaseNext();
  void UpdateTimeControls();
  // A new session for the instructor station: the program or a run starts.
  void StartSession(SessionHeader header);
  std::unique_ptr<QSettings> Settings() const;

  Options options_;
  // The simulator always runs on virtual time; on the real clock the event loop moves it up to
  // realClock_'s time.
  std::unique_ptr<VirtualClock> clock_;
  std::unique_ptr<ScaledRealClock> realClock_;
  std::unique_ptr<Sim> sim_;
  InputSink sink_;
  std::map<ControlId, std::unique_ptr<MirrorWindow>> windows_;
  std::vector<ControlId> toRaise_;     // windows shown since the last turn, in order
  std::vector<ControlId> shownOrder_;  // every window shown, the latest last
  // What the pop-up was last kept clear of: the step, the rod map shown, the highlighted controls.
  struct PopUpFocusKey {
    int step = 0;
    bool rodMap = false;
    std::vector<ControlId> highlighted;
    bool operator==(const PopUpFocusKey&) const = default;
  };
  PopUpFocusKey popUpFocusKey_;
  std::unique_ptr<HelpViewer> help_;
  std::unique_ptr<PdfViewer> pdfViewer_;
  std::unique_ptr<Annunciator> annunciator_;
  std::unique_ptr<InstructorStation> station_;
  std::unique_ptr<InstructorWindow> instructor_;
  // Plant time minus the real clock's: a rewind moves plant time back while the real clock goes on.
  double realOffset_ = 0;
  std::vector<QPointer<QMessageBox>> messageBoxes_;
  std::shared_ptr<ScriptPlayer> script_;  // shared: the player's type is complete only where it is used
  QTimer timer_;
  bool pumping_ = false;
  // Time controls on the panel.
  QMenu* timeMenu_ = nullptr;
  QAction* freezeAction_ = nullptr;
  QAction* muteAction_ = nullptr;
  QActionGroup* speedGroup_ = nullptr;
  QLabel* timeStatus_ = nullptr;
  QString timeStatusShown_;              // what the label shows, so that it is restyled only on a change
  std::unique_ptr<DesktopProbe> probe_;  // the desktop test's view of the windows; usually none
  std::unique_ptr<Analysis> analysis_;   // after sim_: its recorder listens to the simulator
};

}  // namespace oxa::ui
