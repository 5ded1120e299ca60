// The windows around the runs: title screen, welcome screen, main menu, tutorial menu, demonstrations,
// custom IC selection and the snapshot save. See core/menus.cpp.
#pragma once

#include <filesystem>
#include <string>

#include "core/record_file.h"

namespace oxa {

class Sim;

// Record 1 of the welcome preference file First.dat: "Keep Welcome", "Kill Welcome", or "" when the file
// is missing, empty or unreadable (which counts as "Keep Welcome").
std::string ReadWelcomePreference(const std::filesystem::path& dataDir);
// Writes the preference file with `preference` in record 1 (a new file, renamed over the old one).
Status WriteWelcomePreference(const std::filesystem::path& dataDir, const std::string& preference);

// The narrowest screen the windows are laid out for, in pixels.
inline constexpr int kMinimumScreenWidth = 1024;

// Program start on a screen of `width` x `height` pixels: on a screen narrower than kMinimumScreenWidth
// the note that asks to adjust it (its CONTINUE goes on, its EXIT AND ADJUST ends the program); then the
// title screen in front of its backdrop. Only the width is tested.
void StartProgram(Sim& sim, int width, int height);
// The title screen in front of its backdrop, with the title texts and web address of the settings.
void ShowTitleScreen(Sim& sim);
// ENTER on the title screen: the welcome screen, unless the trainee switched it off, else the main menu.
void Enter(Sim& sim);
// The panel's "Save As New IC     ": saves a snapshot into the lowest free slot and asks for its
// description, holding the run meanwhile; with all ten slots used, a message instead.
void StartSaveAsNewIC(Sim& sim);
// The delete confirmation's YES: slot CustomICSlot becomes free again.
void DeleteIC(Sim& sim);

}  // namespace oxa
