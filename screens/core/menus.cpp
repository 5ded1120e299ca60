// The windows around the runs: the title screen and its About box, the welcome screen with its
// preference file, the main menu, the tutorial menu, the demonstrations window, the custom IC windows and
// the panel's snapshot save. What each button does is decided here, for the GUI and scripts alike; the
// runs themselves start through the entry points of the initial conditions.
//
// Reads and writes: WelcomePreference, ObjectiveNumber, CustomICSlot, FreeICSlot, ICDescription,
// AlarmLineCount, SavedAlarmLines, HelpTopic, HelpWindow, DocumentKey; the preference file First.dat and
// the snapshot slot files.
#include "core/menus.h"

#include <algorithm>

#include "core/actions.h"
#include "core/file_lock.h"
#include "core/help_topics.h"
#include "core/record_file.h"
#include "core/sim.h"
#include "core/snapshot.h"

namespace oxa {

namespace {

// Help for a button of a menu: `topic` in `helpWindow`.
void ShowTopic(Sim& sim, const char* topic, const char* helpWindow) {
  sim.state.HelpTopic = topic;
  sim.state.HelpWindow = helpWindow;
  ShowHelpTopic(sim);
}

// A document of the program's folder, through the desktop; `failure` when nothing can open it.
void OpenProgramDocument(Sim& sim, const char* fileName, const char* failure) {
  const std::filesystem::path path = sim.programDir / fileName;
  if (!sim.host.ShellOpen(path.string())) ShowMessage(sim, failure);
}

// Right-click help on the main menu's buttons; `always`: also during an objective.
struct MenuTopic {
  const char* control;
  const char* topic;
  bool always;
};
constexpr MenuTopic kMenuTopics[] = {
    {"frmInit.cmdIC_SR", "IC.htm", false},
    {"frmInit.cmdIC_IR", "IC.htm", false},
    {"frmInit.cmdIC_TS", "IC.htm", false},
    {"frmInit.cmdIC_20", "IC.htm", false},
    {"frmInit.cmdIC_40", "IC.htm", false},
    {"frmInit.cmdIC_100", "IC.htm", false},
    {"frmInit.cmdCustomIC", "Custom.htm", false},
    {"frmInit.cmdTutorial", "Tutorial.htm", false},
    {"frmInit.cmdCertification", "Certification.htm", true},
};
// The HELP buttons: the contents, the tutorial's page and the custom IC instructions.
constexpr const char* kContentsTopic = "Default.htm";
constexpr const char* kTutorialTopic = "Tutorial.htm";
constexpr const char* kCustomTopic = "Custom.htm";

constexpr const char* kPdfFailure = "File Association for File Type: .pdf Not Set or Adobe Acrobat Not Found";

// ---- Custom IC selection ----

// Back to the design look: every label on the window background, every slot button the face colour,
// LOAD IC and DELETE IC hidden.
void ResetSlotColours(Sim& sim, Color labelColour) {
  for (int i = 1; i <= kSlotCount; ++i) {
    SetBackColor(sim, Indexed("frmCustomIC.cmdCustomIC", i), kButtonFace);
    SetBackColor(sim, Indexed("frmCustomIC.lblCustomICName", i), labelColour);
  }
  SetVisible(sim, "frmCustomIC.cmdLoadIC", false);
  SetVisible(sim, "frmCustomIC.cmdDeleteIC", false);
}

void ChooseSlot(Sim& sim, int slot) {
  const bool used = Ctl(sim, Indexed("frmCustomIC.lblCustomICName", slot)).caption != "EMPTY";
  sim.state.CustomICSlot = slot;
  ResetSlotColours(sim, kWhite);
  SetVisible(sim, "frmCustomIC.cmdDeleteIC", used);
  SetVisible(sim, "frmCustomIC.cmdLoadIC", used);
  SetBackColor(sim, Indexed("frmCustomIC.cmdCustomIC", slot), kWhite);
  SetBackColor(sim, Indexed("frmCustomIC.lblCustomICName", slot), kYellow);
}

// ---- Snapshot description window ----

constexpr std::size_t kDescriptionLength = 55;  // characters a description may have

void LoadSnapWindow(Sim& sim) {
  sim.view.ResetWindow("frmPopSnapIC");
  SetCaption(sim, "frmPopSnapIC.Label1", "ENTER A DESCRIPTION FOR YOUR IC\r\nOR CLICK EXIT WITHOUT SAVING");
}

}  // namespace

std::string ReadWelcomePreference(const std::filesystem::path& dataDir) {
  RecordFile file;
  if (!RecordFile::Load(dataDir / "First.dat", file).ok) return "";
  std::string text;
  std::string error;
  if (!file.ReadText(1, text, error)) return "";
  return text;
}

Status WriteWelcomePreference(const std::filesystem::path& dataDir, const std::string& preference) {
  RecordFile file;
  file.WriteText(1, preference);
  const std::filesystem::path path = dataDir / "First.dat";
  return ChangeLocked(path, [&] { return file.Save(path); });
}

void StartProgram(Sim& sim, int width, int height) {
  sim.ScreenWidth = width;
  sim.ScreenHeight = height;
  if (width < kMinimumScreenWidth) {
    ShowWindow(sim, "frmBlank");
    ShowWindow(sim, "frmResolutionLowTerminateMessage");
    return;  // the note's buttons go on from here
  }
  ShowTitleScreen(sim);
}

void ShowTitleScreen(Sim& sim) {
  SetCaption(sim, "frmSplashReg.Label2", sim.titleText);
  SetCaption(sim, "frmSplashReg.Label1", sim.subtitleText);
  SetCaption(sim, "frmSplashReg.Label3", sim.webAddress);
  ShowWindow(sim, "frmBlankSplash");
  ShowWindow(sim, "frmSplashReg");
}

void Enter(Sim& sim) {
  // 1. The preference; a missing or unreadable file counts as "Keep Welcome", as does any value that is
  // not "Kill Welcome" (only the welcome screen writes the file).
  sim.run.WelcomePreference = ReadWelcomePreference(sim.UserDir());
  ShowWindow(sim, "frmBlank");
  HideWindow(sim, "frmSplashReg");
  HideWindow(sim, "frmBlankSplash");
  if (sim.run.WelcomePreference != "Kill Welcome") {
    // 2. The welcome screen, which opens the main menu itself when it closes.
    sim.view.ResetWindow("frmWelcomeOXA");
    Ctl(sim, "frmWelcomeOXA.Check1").checked = true;
    ShowWindow(sim, "frmWelcomeOXA");
    return;
  }
  // 3. Straight to the main menu.
  ShowWindow(sim, "frmInit");
}

void DeleteIC(Sim& sim) {
  PlantState& s = sim.state;
  const int slot = s.CustomICSlot;
  if (slot < 1 || slot > kSlotCount) return;
  // 1.-2. The label and record 1 of the file; the other records stay as they were.
  const Status written = WriteSlotDescription(sim.UserDir(), slot, "EMPTY");
  if (!written.ok) {
    ShowMessage(sim, "The custom IC could not be deleted: " + written.message);
    return;
  }
  SetCaption(sim, Indexed("frmCustomIC.lblCustomICName", slot), "EMPTY");
  s.ICDescription = "EMPTY";
  // 3. Nothing left to load or delete.
  SetVisible(sim, "frmCustomIC.cmdLoadIC", false);
  SetVisible(sim, "frmCustomIC.cmdDeleteIC", false);
}

void StartSaveAsNewIC(Sim& sim) {
  PlantState& s = sim.state;
  // 1. No free slot. The slot is looked up now: the tick that keeps it current does not come while the
  // plant is frozen.
  UpdateFreeICSlot(sim);
  if (s.FreeICSlot == 0) {
    ShowMessage(sim, "All ten Custom IC's have been created.  Delete one or more to save a new IC.");
    return;
  }
  // 2. The alarm list, newest first.
  const Control& alarms = Ctl(sim, "frmPanel.lstAlarmDisplay");
  s.AlarmLineCount = static_cast<int>(alarms.items.size());
  s.SavedAlarmLines = std::vector<std::string>(alarms.items);
  // 3. The snapshot, marked "EMPTY" until its description is saved.
  const Status saved = SaveCustomIC(sim);
  if (!saved.ok) {
    ShowMessage(sim, "The snapshot could not be saved: " + saved.message);
    return;
  }
  // 4. The description window, modal: the run waits until it closes.
  sim.scheduler.Spawn([](Sim& sim) -> Task<> {
    LoadSnapWindow(sim);
    sim.snapWindowClosed.Reset();
    ShowWindow(sim, "frmPopSnapIC");
    co_await sim.scheduler.WaitFor(sim.snapWindowClosed);
  }(sim));
}

std::vector<std::string> MenuHelpTopics() {
  std::vector<std::string> topics{kContentsTopic, kTutorialTopic, kCustomTopic};
  for (const MenuTopic& entry : kMenuTopics) topics.emplace_back(entry.topic);
  return topics;
}

void RegisterMenuActions(ActionRegistry& registry) {
  // ---- Screen-size note ----
  registry["frmResolutionLowTerminateMessage.cmdYes"].click = [](Sim& sim) {
    HideWindow(sim, "frmResolutionLowTerminateMessage");
    sim.host.EndProgram();
  };
  registry["frmResolutionLowTerminateMessage.cmdContinue"].click = [](Sim& sim) {
    // The blue backdrop stays up behind the title screen.
    UnloadWindow(sim, "frmResolutionLowTerminateMessage");
    ShowTitleScreen(sim);
  };

  // ---- Title screen and About box ----
  registry["frmSplashReg.cmdEnter"].click = [](Sim& sim) { Enter(sim); };
  registry["frmSplashReg.cmdAbout"].click = [](Sim& sim) {
    SetCaption(sim, "frmAbout.lblVersion", std::string("Version ") + OXA_VERSION);
    SetCaption(sim, "frmAbout.lblCopyright", sim.legalNotice);
    SetCaption(sim, "frmAbout.lblWebAddress", sim.webAddress);
    SetCaption(sim, "frmAbout.lblDescription", sim.contactLines);
    ShowWindow(sim, "frmAbout");
  };
  registry["frmSplashReg.cmdExit"].click = [](Sim& sim) {
    sim.host.CloseHelp();
    sim.host.EndProgram();
  };
  registry["frmAbout.cmdOK"].click = [](Sim& sim) { HideWindow(sim, "frmAbout"); };

  // ---- Welcome screen ----
  registry["frmWelcomeOXA.cmdGettingStarted"].click = [](Sim& sim) {
    OpenProgramDocument(sim, "Getting Started.pdf", kPdfFailure);
  };
  registry["frmWelcomeOXA.cmdRodSequence"].click = [](Sim& sim) {
    OpenProgramDocument(sim, "Rod Sequence.pdf", kPdfFailure);
  };
  registry["frmWelcomeOXA.cmdP2FlowMap"].click = [](Sim& sim) {
    OpenProgramDocument(sim, "Map.pdf", kPdfFailure);
  };
  registry["frmWelcomeOXA.Check1"].click = [](Sim& sim) {
    Control& check = Ctl(sim, "frmWelcomeOXA.Check1");
    check.checked = !check.checked;
  };
  registry["frmWelcomeOXA.cmdContinue"].click = [](Sim& sim) {
    sim.run.WelcomePreference = Ctl(sim, "frmWelcomeOXA.Check1").checked ? "Keep Welcome" : "Kill Welcome";
    const Status written = WriteWelcomePreference(sim.UserDir(), sim.run.WelcomePreference);
    UnloadWindow(sim, "frmWelcomeOXA");
    ShowWindow(sim, "frmBlank");
    ShowWindow(sim, "frmInit");
    if (!written.ok) ShowMessage(sim, "The welcome preference could not be saved: " + written.message);
  };

  // ---- Main menu ----
  registry["frmInit.cmdCustomIC"].click = [](Sim& sim) {
    LoadCustomICWindow(sim);
    ShowWindow(sim, "frmCustomIC");
    HideWindow(sim, "frmInit");
  };
  registry["frmInit.cmdTutorial"].click = [](Sim& sim) {
    ShowWindow(sim, "frmTutorial");
    HideWindow(sim, "frmInit");
  };
  registry["frmInit.cmdManual"].click = [](Sim& sim) {
    OpenProgramDocument(sim, "OXA Simulator Manual.pdf", kPdfFailure);
  };
  registry["frmInit.cmdKestrow"].click = [](Sim& sim) {
    sim.state.DocumentKey = sim.webAddress;
    OpenDocument(sim);
  };
  registry["frmInit.Command1"].click = [](Sim& sim) { ShowTopic(sim, kContentsTopic, "Main"); };
  registry["frmInit.cmdExit"].click = [](Sim& sim) {
    ShowTitleScreen(sim);
    HideWindow(sim, "frmObjective");
    HideWindow(sim, "frmInit");
  };
  // Right-click help on the menu's buttons; the IC, custom IC and tutorial buttons not during an
  // objective.
  for (const MenuTopic& entry : kMenuTopics) {
    const char* topic = entry.topic;
    const bool always = entry.always;
    registry[entry.control].mouseDown = [topic, always](Sim& sim, MouseButton button) {
      if (button != MouseButton::Right || (!always && sim.state.ObjectiveNumber != 0)) return;
      ShowTopic(sim, topic, "MainNoShow");
    };
  }

  // ---- Tutorial menu and demonstrations ----
  registry["frmTutorial.cmdAccidents"].click = [](Sim& sim) {
    ShowWindow(sim, "frmBlank");
    UnloadWindow(sim, "frmAccidents");  // it starts fresh every time
    ShowWindow(sim, "frmAccidents");
    HideWindow(sim, "frmTutorial");
  };
  registry["frmTutorial.cmdHelp"].click = [](Sim& sim) { ShowTopic(sim, kTutorialTopic, "Main"); };
  registry["frmTutorial.cmdExit"].click = [](Sim& sim) {
    ShowWindow(sim, "frmInit");
    HideWindow(sim, "frmTutorial");
  };
  registry["frmAccidents.cmdExit"].click = [](Sim& sim) {
    ShowWindow(sim, "frmTutorial");
    HideWindow(sim, "frmAccidents");
  };

  // ---- Custom IC selection ----
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    registry[Indexed("frmCustomIC.cmdCustomIC", slot)].click = [slot](Sim& sim) { ChooseSlot(sim, slot); };
  }
  // LOAD IC starts the run through its entry point; the window is put back first.
  ControlActions& load = registry["frmCustomIC.cmdLoadIC"];
  load.click = [start = load.click](Sim& sim) {
    ResetSlotColours(sim, kWindowBackground);
    if (start) start(sim);
  };
  registry["frmCustomIC.cmdDeleteIC"].click = [](Sim& sim) { ShowWindow(sim, "frmDeleteICMessage"); };
  registry["frmCustomIC.cmdInstructions"].click = [](Sim& sim) { ShowTopic(sim, kCustomTopic, "Main"); };
  registry["frmCustomIC.cmdExit"].click = [](Sim& sim) {
    ResetSlotColours(sim, kWindowBackground);
    ShowWindow(sim, "frmInit");
    HideWindow(sim, "frmCustomIC");
  };
  registry["frmDeleteICMessage.cmdYes"].click = [](Sim& sim) {
    HideWindow(sim, "frmDeleteICMessage");
    DeleteIC(sim);
  };
  registry["frmDeleteICMessage.cmdNo"].click = [](Sim& sim) { UnloadWindow(sim, "frmDeleteICMessage"); };

  // ---- Snapshot save and its description ----
  registry["frmPanel.mnuSaveIC"].click = [](Sim& sim) { StartSaveAsNewIC(sim); };
  registry["frmPopSnapIC.txtCustomICName"].change = [](Sim& sim, const std::string& text) {
    // At most 55 characters (counted as the user sees them, not as bytes).
    std::string kept;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if ((byte & 0xC0) != 0x80 && characters++ == kDescriptionLength) break;
      kept += text[i];
    }
    SetCaption(sim, "frmPopSnapIC.txtCustomICName", kept);
    SetVisible(sim, "frmPopSnapIC.cmdSaveIC", true);
    SetCaption(sim, "frmPopSnapIC.Label1", "CLICK ON SAVE IC \r\nOR CLICK EXIT WITHOUT SAVING");
  };
  registry["frmPopSnapIC.cmdSaveIC"].click = [](Sim& sim) {
    PlantState& s = sim.state;
    // 1. The lowest free slot, by the labels.
    s.FreeICSlot = 0;
    for (int i = 1; i <= kSlotCount; ++i) {
      if (Ctl(sim, Indexed("frmCustomIC.lblCustomICName", i)).caption == "EMPTY") {
        s.FreeICSlot = i;
        break;
      }
    }
    if (s.FreeICSlot != 0) {
      // 2.-4. The description, in capitals with the date, in the label and in record 1 of the slot.
      // As the slot file will hold it (a character outside Windows-1252 becomes '?'), so that the list
      // shows now what it shows after a restart; every Windows-1252 letter that has a capital gets it.
      s.ICDescription = Cp1252ToUtf8(UpperCp1252(
          Utf8ToCp1252(Ctl(sim, "frmPopSnapIC.txtCustomICName").caption + "  (" + TodayText(sim) + ")")));
      s.CustomICSlot = s.FreeICSlot;
      const Status written = WriteSlotDescription(sim.UserDir(), s.CustomICSlot, s.ICDescription);
      if (written.ok) {
        SetCaption(sim, Indexed("frmCustomIC.lblCustomICName", s.CustomICSlot), s.ICDescription);
      } else {
        ShowMessage(sim, "The description could not be saved: " + written.message);
      }
    }
    // 5. The driver finds the next free slot at its next tick.
    s.FreeICSlot = 0;
    UnloadWindow(sim, "frmPopSnapIC");
    sim.snapWindowClosed.Set();
  };
  registry["frmPopSnapIC.cmdAbort"].click = [](Sim& sim) {
    UnloadWindow(sim, "frmPopSnapIC");
    sim.snapWindowClosed.Set();
  };
}

}  // namespace oxa
