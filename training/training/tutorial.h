// The tutorial engine: the guided lessons and the demonstrations. While a lesson runs, the pop-up
// frmPopTutorial floats over the panel with one rich-text page per step; the trainee presses NEXT or BACK,
// or operates the plant as the page asks, and the engine moves on once per tick when the plant reaches
// the condition that the step waits for.
//
// Step codes: the hundreds digit is the family (1 criticality, 2 heat-up, 3 turbine start-up, 4 core
// flow, 5 full power, 6 demonstrations, 9 introduction), the rest the page; 666 ends a lesson on a scram,
// 777 a turbine start-up on an out-of-phase synchronisation. The page of step s is <data>/s.rtf.
#pragma once

#include <string>
#include <vector>

#include "core/sim.h"

namespace oxa {

// Shows the page of TutorialStep with its buttons (and moves the pop-up for the steps that start beside a
// panel frame). Does nothing unless TutorialActive is set, or for a step its family does not list.
void ShowTutorialStep(Sim& sim);
// The per-tick engine: ends a lesson on a scram (page 666), then tests the conditions of the lesson's
// steps in order of step code, each test seeing the step as the tests before it left it.
void AdvanceTutorial(Sim& sim);
// Sets the visibility of MORE INFO, NEXT and BACK and shows the page of TutorialStep.
void PresentStep(Sim& sim, bool moreInfo, bool next, bool back);
// MORE INFO: the help topic of the step, if it has one.
void TutorialHelp(Sim& sim);

// The controls that the page on show asks the trainee to use or watch, so that the pop-up can stay clear
// of them: what the highlighting blinks, the readings a page names without blinking them, and, while the
// rod map is open, the rod buttons the page names ("18-03").
std::vector<ControlId> TutorialFocus(const Sim& sim);

// The page of step `step` ("Blank" for the empty one) as the pop-up shows it.
std::string TutorialPage(const Sim& sim, const std::string& step);

}  // namespace oxa
