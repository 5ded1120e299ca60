// One kind of user input for every source: the desktop program's widgets, scripts, message boxes and,
// later, an instructor. Every input reaches the models through Dispatch, so a session written down as a
// list of inputs (a script) replays exactly what a person did.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/actions.h"

namespace oxa {

class Sim;

enum class InputKind : std::uint8_t {
  Click,        // a click (the button's Click after the mouse came up over it)
  Press,        // a mouse button went down on the control (`button`: left or right)
  Release,      // the mouse button came up (a click follows as its own input when it came up inside)
  Text,         // a text box's text changed to `text`
  Choose,       // a list box's line `row` (from 0) was chosen
  WindowClose,  // the user closed the window `control` from its frame
  Answer,       // OK on message box `row` (its id; -1: the oldest open one)
  Select,       // a rod by its identifier `control` ("02-19"): ROD SELECT first when its window is shut
  Command,      // the command word `control` posted for the next tick, as a button posts it
  Malfunction,  // the instructor inserts the malfunction `text` gives (identifier, parameters, trigger)
  Clear,        // the instructor clears malfunction `control`
};

struct Input {
  InputKind kind = InputKind::Click;
  // The qualified control name ("frmPanel.cmdRodOut"), the window for WindowClose, the rod identifier
  // for Select, the word for Command, the malfunction's identifier for Clear; empty for Answer.
  std::string control;
  MouseButton button = MouseButton::Left;  // Press only
  std::string text;                        // Text; Malfunction: its words
  int row = -1;                            // Choose: the line from 0; Answer: the message box id

  bool operator==(const Input&) const = default;
};

// OK on message box `boxId` (-1: the oldest open one).
inline Input AnswerInput(int boxId = -1) {
  Input input;
  input.kind = InputKind::Answer;
  input.row = boxId;
  return input;
}

// Queues `input` as a user-interface event of the simulator's scheduler, after telling every listener of
// Sim::inputDispatched. When the event runs, a control that does not take input now (AcceptsInput:
// hidden, disabled, held by a modal window or a message box) ignores it. A window can be closed while it
// is shown and nothing holds it (disabled or not); closing one whose closing the models give no meaning
// ends the program.
void Dispatch(Sim& sim, Input input);

// Rod number 1..185 of an identifier such as "02-19", 0 if it names no rod.
int RodOfIdentifier(std::string_view id);

}  // namespace oxa
