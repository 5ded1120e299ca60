/*
 * RecordingHost turns each Host effect into one line of text appended to `log`, so a test can
 * compare the exact order of effects. Message boxes are kept in `openMessages` only while
 * `holdMessageBoxes` is set. MessageBoxClosed then logs "answer <text>" and drops that box.
 * ShellOpen opens nothing and reports `shellOpens`.
 */
#include "core/host.h"

#include "core/scheduler.h"

namespace oxa {

void RecordingHost::Beep() {
  ++beeps;
  log.emplace_back("beep");
}
void RecordingHost::WindowShown(std::string_view window) {
  log.push_back("show " + std::string(window));
}
void RecordingHost::WindowHidden(std::string_view window) {
  log.push_back("hide " + std::string(window));
}
void RecordingHost::WindowLoaded(std::string_view window) {
  log.push_back("load " + std::string(window));
}
void RecordingHost::WindowUnloaded(std::string_view window) {
  log.push_back("unload " + std::string(window));
}
bool RecordingHost::MessageBox(int id, std::string_view text) {
  log.push_back("message " + std::string(text));
  // Not holding: returning false makes the caller count the box as answered at once, so nothing is
  // stored and no later "answer" line appears.
  if (!holdMessageBoxes) return false;
  openMessages.push_back({id, std::string(text)});
  return true;
}
void RecordingHost::MessageBoxClosed(int id) {
  // Only the first box with this id is answered; an unknown id, such as a box that was never held,
  // logs nothing and changes nothing.
  for (auto it = openMessages.begin(); it != openMessages.end(); ++it) {
    if (it->id != id) continue;
    log.push_back("answer " + it->text);
    openMessages.erase(it);
    return;
  }
}
void RecordingHost::ShowHelpTopic(std::string_view topic, std::string_view helpWindow) {
  log.push_back("help " + std::string(topic) + " " + std::string(helpWindow));
}
void RecordingHost::CloseHelp() {
  log.emplace_back("close help");
}
bool RecordingHost::ShellOpen(std::string_view target) {
  log.push_back("open " + std::string(target));
  return shellOpens;
}

void RecordingHost::EndProgram() {
  log.emplace_back("end program");
  programEnded = true;
}

}  // namespace oxa
