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
void RecordingHost::MessageBox(std::string_view text, Signal& closed) {
  log.push_back("message " + std::string(text));
  if (holdMessageBoxes) {
    openMessages.push_back({std::string(text), &closed});
  } else {
    closed.Set();
  }
}
bool RecordingHost::AnswerMessageBox() {
  if (openMessages.empty()) return false;
  log.push_back("answer " + openMessages.front().text);
  Signal* closed = openMessages.front().closed;
  openMessages.erase(openMessages.begin());
  closed->Set();
  return true;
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
