// The effects the core asks of its surroundings that are not view state: sounds, window visibility
// changes, message boxes, help topics and documents. The GUI implements it with Qt; the headless runner
// and the tests use RecordingHost, which keeps a log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace oxa {

class Host {
 public:
  virtual ~Host() = default;
  // The system beep.
  virtual void Beep() = 0;
  // A window was shown, hidden, loaded or unloaded ("frmPanel"). The view state already holds the
  // window's visibility when this is called.
  virtual void WindowShown(std::string_view window) = 0;
  virtual void WindowHidden(std::string_view window) = 0;
  virtual void WindowLoaded(std::string_view window) = 0;
  virtual void WindowUnloaded(std::string_view window) = 0;
  // A modal message box with an OK button, numbered `id`. Its OK is an input (InputKind::Answer with the
  // id) given to Dispatch. False when the host has nobody to ask: the box counts as answered at once.
  virtual bool MessageBox(int id, std::string_view text) = 0;
  // Message box `id` was answered (by any source) or dropped with its run: close it if it is still up.
  virtual void MessageBoxClosed(int id) = 0;
  // Help: show `topic` in the help window type `helpWindow`, or close every help window.
  virtual void ShowHelpTopic(std::string_view topic, std::string_view helpWindow) = 0;
  virtual void CloseHelp() = 0;
  // Hands a file path or web address to the desktop to open, as the shell's "open" verb does. False when
  // nothing could open it (no program for the file type, no browser, a missing file).
  virtual bool ShellOpen(std::string_view target) = 0;
  // The program ends (EXIT OXA).
  virtual void EndProgram() = 0;
};

// Records every effect as a line of text ("beep", "show frmPanel", ...). Message boxes are answered at
// once, or, with `holdMessageBoxes`, stay open until an Answer input; ShellOpen opens nothing and answers
// `shellOpens`; EndProgram sets `programEnded`.
class RecordingHost final : public Host {
 public:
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

  bool holdMessageBoxes = false;
  bool programEnded = false;
  // Message boxes open now (held ones), oldest first.
  struct OpenMessage {
    int id;
    std::string text;
  };
  std::vector<OpenMessage> openMessages;
  bool shellOpens = false;
  int beeps = 0;
  std::vector<std::string> log;
};

}  // namespace oxa
