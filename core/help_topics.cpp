// The collection of every module's help topics. Like the driver's table of models, this is a place in
// core/ that names functions of the modules above it.
#include "core/help_topics.h"

namespace oxa {

std::vector<std::string> CertificationHelpTopics() {
  // The student window's exam buttons, its score and status labels, and the main menu's CERTIFICATION.
  return {"Button Written Exam.htm",
          "Button Simulator Exam.htm",
          "Label Certification Status.htm",
          "Label Written Exam Score.htm",
          "Label Simulator Exam Score.htm",
          "Label Overall Exam Score.htm",
          "Certification.htm"};
}

std::vector<ModuleHelpTopics> AllHelpTopics() {
  return {{"panel", PanelHelpTopics()},
          {"reactor panel", ReactorPanelHelpTopics()},
          {"rod selection", RodSelectHelpTopics()},
          {"menus", MenuHelpTopics()},
          {"tutorial", TutorialHelpTopics()},
          {"certification", CertificationHelpTopics()}};
}

}  // namespace oxa
