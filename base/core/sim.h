// One simulator: the plant state record, the view state, the scheduler, the random numbers and the
// host that carries out effects. Every model procedure takes it by reference; tests make fresh ones.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/certification_session.h"
#include "core/faults.h"
#include "core/host.h"
#include "core/input.h"
#include "core/layer_hooks.h"
#include "core/observers.h"
#include "core/plant_state.h"
#include "core/rng.h"
#include "core/scheduler.h"
#include "core/view_state.h"

namespace oxa {

// A message box waiting for its OK.
struct OpenMessageBox {
  int id = 0;  // from 1, in the order the boxes opened
  std::string text;
  Signal* closed = nullptr;  // set by the answer; owned by the waiting activity
};

// The values of a run kept beside the plant record: what the windows and the driver remember that is
// not a plant value. Plain data, copied whole into a checkpoint.
struct RunData {
  // The welcome screen preference last read from or written to First.dat.
  std::string WelcomePreference;
  // The panel's form-level flag: -1 while the objective pop-up is showing, else 0.
  int ObjectiveShown = 0;
  // The custom IC window has read the ten slot files.
  bool customICLoaded = false;
  // Modal windows in the order they were shown; the last one still shown holds the program's input.
  std::vector<ControlId> modalWindows;
  // Controls the tutorial highlighting blinks now: what the page asks the trainee to use or watch.
  std::vector<ControlId> tutorialFocus;
  // An ended objective is being handed to the score screen: the run is over and the panel takes no input.
  bool objectiveEnding = false;

  bool operator==(const RunData&) const = default;
};

class Sim {
 public:
  // Defined by the composition root (root/core/composition.cpp), which installs the hooks.
  Sim(Clock& clock, Host& host);
  ~Sim();
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;

  PlantState state;
  ViewState view;
  RunData run;
  // The instructor's malfunctions and the faults they put into the models.
  MalfunctionSet malfunctions;
  Scheduler scheduler;
  Host& host;
  Rng rng;
  // Calls into the layers above: the driver, the tutorial engine, the objectives, the score screen.
  LayerHooks hooks{};

  // Folder of the shipped data files (pages, the help file), read-only.
  std::filesystem::path dataDir = "Data";
  // Folder of the files the program writes (snapshot slots, First.dat, Students.dat); empty: dataDir.
  std::filesystem::path userDir;
  const std::filesystem::path& UserDir() const { return userDir.empty() ? dataDir : userDir; }
  // Folder of the printable documents (the program's folder).
  std::filesystem::path programDir = ".";
  // Settings: the maker's web site address (the caption of the panel's web site menu item, shown on the
  // title screen and in the About box), the title screen's two title lines, and the About box's legal
  // notice and contact lines. The desktop program reads them from its settings (see the README).
  std::string webAddress = "https://oxa-simulator.example.org/";
  std::string titleText = "OXA";
  std::string subtitleText = "BOILING WATER REACTOR\nPLANT SIMULATOR";
  std::string legalNotice =
      "Copyright (C) 2026 the OXA developers. For training only: not for the operation of a real plant.";
  std::string contactLines =
      "OXA training simulator. Questions and reports: through the maker's web site, shown above.";
  // The primary screen's size in pixels, read once at program start.
  int ScreenWidth = 0;
  int ScreenHeight = 0;
  // Set when the snapshot description window closes; the save holds the run until then.
  Signal snapWindowClosed;
  // The certification windows' own state: modal answers, typed passwords, the written examination.
  CertificationSession certification;
  // Today's date as the system's short date ("2/14/2026"); tests set it, otherwise the computer's.
  std::function<std::string()> today;

  // Listeners: after every completed tick of the driver; for every input given to Dispatch, when it is
  // given (before it runs).
  Observers<> tickCompleted;
  Observers<const Input&> inputDispatched;
  // Hooks for the headless runner and tests.
  std::function<bool()> stopRequested;           // checked at the top of every tick; true ends the run
  std::string endReason;                         // why the last run ended
  std::function<void(const char*)> onModelCall;  // before each model procedure of a tick, by name

  // Beeps counted over the life of the simulator.
  int beepCount = 0;
  // Ticks completed over the life of the simulator (not reset by a new run).
  long long ticksCompleted = 0;
  // Runs of the driver active right now (a lesson restart nests one run in another).
  int activeRuns = 0;
  // The driver is between two ticks: from the listeners of a completed tick until the next tick begins.
  bool atTickBoundary = false;
  // Message boxes waiting for their OK, oldest first: while one is open no window takes input.
  std::vector<OpenMessageBox> messageBoxes;
  int lastMessageBoxId = 0;
};

// ---- Helpers shared by every model and handler ----

// Waits `seconds` of simulated time while the user interface stays alive: WaitSeconds.
Scheduler::WaitAwaiter WaitSeconds(Sim& sim, double seconds);

// The system beep.
void Beep(Sim& sim);

// The current time of day as the alarm list and the clock show it.
std::string TimeOfDay(const Sim& sim);

// Reseeds the random numbers from the clock, as the models that draw random numbers do.
void ReseedFromClock(Sim& sim);

// Posts a command word for the next tick. Once "End" is posted the run is leaving, and nothing but the
// start of a new run replaces it, so a command posted after QUIT cannot keep the run alive.
void PostCommand(Sim& sim, std::string_view word);
// Clears the command word unless it is "End".
void ClearCommand(Sim& sim);

// A message box with an OK button. It holds the run (the tick and every waiting handler) until it is
// dismissed; the user interface stays alive meanwhile, but no window takes input.
void ShowMessage(Sim& sim, std::string text);
// The same, awaited by the caller: returns when OK has been pressed.
Task<> AwaitMessageBox(Sim& sim, std::string text);

// The modal window that holds the program's input now: the last one shown that is still shown. Empty
// when none is.
std::string_view TopModalWindow(const Sim& sim);

// The compiled help file.
std::filesystem::path HelpFilePath(const Sim& sim);
// Shows HelpTopic in the help window type HelpWindow: ShowHelpTopic. When the help file is missing, a
// message names it and nothing opens.
void ShowHelpTopic(Sim& sim);

// The maker's web site address: the setting and the caption of the panel's web site menu item.
void SetWebAddress(Sim& sim, std::string address);

// Opens DocumentKey (a web address, unchanged) through the desktop, with a message when nothing can.
void OpenDocument(Sim& sim);

// Today's date as text in the system's short date format, month/day/year: Sim::today when set.
std::string TodayText(const Sim& sim);

// A modal window: `window` is shown over `owner`, which takes no input meanwhile (nor does anything the
// owner would open); the awaiting activity, and any run below it, waits until a button of the window
// answers with AnswerModal, which hides it. The answer is AnswerModal's.
Task<int> ShowModal(Sim& sim, std::string window, std::string owner);
void AnswerModal(Sim& sim, std::string_view window, int answer);

// Window effects: update the view state's visibility and tell the host.
void ShowWindow(Sim& sim, std::string_view window);
void HideWindow(Sim& sim, std::string_view window);
void LoadWindow(Sim& sim, std::string_view window);
void UnloadWindow(Sim& sim, std::string_view window);

// Shorthands for the view state.
inline Control& Ctl(Sim& sim, std::string_view name) {
  return sim.view[name];
}
inline void SetCaption(Sim& sim, std::string_view name, std::string text) {
  sim.view[name].caption = std::move(text);
}
inline void SetBackColor(Sim& sim, std::string_view name, Color color) {
  sim.view[name].backColor = color;
}
inline void SetForeColor(Sim& sim, std::string_view name, Color color) {
  sim.view[name].foreColor = color;
}
inline void SetVisible(Sim& sim, std::string_view name, bool visible) {
  sim.view[name].visible = visible;
}

}  // namespace oxa
