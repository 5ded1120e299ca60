// The collection of every module's help topics. Like the driver's table of models, this is a place in
// core/ that names functions of the modules above it.
#include "core/help_topics.h"

namespace oxa {

std::vector<ModuleHelpTopics> AllHelpTopics() {
  return {{"panel", PanelHelpTopics()},
          {"reactor panel", ReactorPanelHelpTopics()},
          {"rod selection", RodSelectHelpTopics()},
          {"menus", MenuHelpTopics()},
          {"tutorial", TutorialHelpTopics()},
          {"certification", CertificationHelpTopics()}};
}

}  // namespace oxa
