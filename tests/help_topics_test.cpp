// The help file against the program: every topic a handler can ask for has its page, in the compiled
// help file's file list and in its contents; every page is reachable from the contents; every link
// between pages lands on a page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/actions.h"
#include "core/help_topics.h"
#include "fixtures/case_names.h"
#include "fixtures/sim_fixture.h"
#include "training/students.h"
#include "training/tutorial.h"

namespace oxa {
namespace {

namespace fs = std::filesystem;
using testing::TestSim;

// Every path below is rooted at OXA_SOURCE_DIR, which the build has to define as a string for this
// line to compile.
const fs::path kHelpDir = fs::path(OXA_SOURCE_DIR) / "help";

// Reads the whole file as raw bytes, so line endings stay as stored. A file that cannot be opened
// gives an empty string, and the test using it then fails on its own checks rather than here.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The pages in help/html.
std::set<std::string> PagesOnDisk() {
  std::set<std::string> pages;
  // Looks only at the top level of help/html and only at the exact extension ".htm". Bare file
  // names are kept, so they compare directly with the project entries and the topics the handlers
  // ask for. directory_iterator throws if the folder is missing.
  for (const auto& entry : fs::directory_iterator(kHelpDir / "html")) {
    if (entry.path().extension() == ".htm") pages.insert(entry.path().filename().string());
  }
  return pages;
}

// Every match of group 1 of `pattern` in `text`.
std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
  // Each match adds the text of its group 1, in order of appearance and with repeats kept. Every
  // pattern passed here must therefore have a first capture group.
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1].str());
  return found;
}

// The help project's file list and contents references, page names without the "html/" folder.
struct HelpProject {
  std::set<std::string> files;
  std::set<std::string> contents;
};
HelpProject ReadProject() {
  const std::string qhp = ReadFile(kHelpDir / "oxa.qhp");
  HelpProject project;
  for (const std::string& f : Matches(qhp, R"(<file>html/([^<]+\.htm)</file>)")) project.files.insert(f);
  for (const std::string& r : Matches(qhp, R"re(<section [^>]*ref="html/([^"]+\.htm)")re"))
    project.contents.insert(r);
  return project;
}

// Decodes the %20 escapes a link may use for blanks.
std::string Unescape(const std::string& href) {
  std::string out;
  for (std::size_t i = 0; i < href.size(); ++i) {
    if (href[i] == '%' && i + 2 < href.size()) {
      out += static_cast<char>(std::stoi(href.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += href[i];
    }
  }
  return out;
}

// This is the union of every module's list, so a topic that several modules share is counted once.
std::set<std::string> AllTopicNames() {
  std::set<std::string> names;
  for (const ModuleHelpTopics& module : AllHelpTopics())
    names.insert(module.topics.begin(), module.topics.end());
  return names;
}

// ---- Every module's topics exist ----

struct ModuleCase {
  std::string name;
  ModuleHelpTopics topics;
};

// Blanks in a module's name become underscores so that the name can serve as a test name, for
// example "Main Panel" becomes "Main_Panel".
std::vector<ModuleCase> ModuleCases() {
  std::vector<ModuleCase> cases;
  for (ModuleHelpTopics& module : AllHelpTopics()) {
    std::string name = module.module;
    for (char& c : name) {
      if (c == ' ') c = '_';
    }
    cases.push_back({name, std::move(module)});
  }
  return cases;
}

class ModuleTopics : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(ModuleTopics, EveryTopicHasItsPageInTheFileListAndTheContents) {
  const ModuleHelpTopics& module = GetParam().topics;
  // A module with no topics would pass the loop below without checking anything, so it is rejected
  // first.
  ASSERT_FALSE(module.topics.empty());
  const std::set<std::string> pages = PagesOnDisk();
  const HelpProject project = ReadProject();
  for (const std::string& topic : module.topics) {
    EXPECT_TRUE(pages.count(topic)) << topic << " has no page in help/html";
    EXPECT_TRUE(project.files.count(topic)) << topic << " is missing from oxa.qhp's file list";
    EXPECT_TRUE(project.contents.count(topic)) << topic << " is missing from oxa.qhp's contents";
  }
}

INSTANTIATE_TEST_SUITE_P(HelpTopics, ModuleTopics, ::testing::ValuesIn(ModuleCases()), testing::CaseName());

TEST(HelpTopics, CertificationTopicsAreTheStudentWindowsPages) {
  const std::vector<std::string> topics = CertificationHelpTopics();
  const std::set<std::string> wanted = {"Button Written Exam.htm",
                                        "Button Simulator Exam.htm",
                                        "Label Certification Status.htm",
                                        "Label Written Exam Score.htm",
                                        "Label Simulator Exam Score.htm",
                                        "Label Overall Exam Score.htm",
                                        "Certification.htm"};
  // The comparison is between sets, so order and repeats in CertificationHelpTopics do not matter,
  // but any extra or missing page fails.
  EXPECT_EQ(std::set<std::string>(topics.begin(), topics.end()), wanted);
}

// The certification page tells the student the password rules that the sign-in applies: the shortest
// and the longest password it accepts.
TEST(HelpTopics, CertificationPageStatesThePasswordLengthsTheSignInAccepts) {
  // The limits are tested on both sides first, so the numbers the page must quote are the ones
  // AcceptablePassword actually enforces: one character under the shortest or over the longest is
  // refused, and both limits are accepted.
  const std::size_t shortest = kMinPasswordCharacters;
  const std::size_t longest = kMaxPasswordCharacters;
  std::string reason;
  EXPECT_FALSE(AcceptablePassword(std::string(shortest - 1, 'p'), reason));
  EXPECT_TRUE(AcceptablePassword(std::string(shortest, 'p'), reason)) << reason;
  EXPECT_TRUE(AcceptablePassword(std::string(longest, 'p'), reason)) << reason;
  EXPECT_FALSE(AcceptablePassword(std::string(longest + 1, 'p'), reason));

  // Every run of whitespace, including line breaks in the HTML, is collapsed to one blank. This
  // lets the sentence wrap in the page source. With limits of 6 and 12 the page would need "a
  // password of 6 to 12 characters twice".
  const std::string page = std::regex_replace(ReadFile(kHelpDir / "html" / "Certification.htm"),
                                              std::regex(R"(\s+)"), std::string(" "));
  const std::string rule =
      "a password of " + std::to_string(shortest) + " to " + std::to_string(longest) + " characters twice";
  EXPECT_NE(page.find(rule), std::string::npos) << "Certification.htm does not say \"" << rule << "\"";
}

// ---- The help project and the pages agree ----

TEST(HelpTopics, EveryPageIsInTheFileListAndTheContentsAndNothingElseIs) {
  const std::set<std::string> pages = PagesOnDisk();
  const HelpProject project = ReadProject();
  // The check works in both directions: a page with no entry fails, and so does an entry with no
  // page.
  EXPECT_EQ(project.files, pages) << "oxa.qhp's file list and help/html differ";
  EXPECT_EQ(project.contents, pages) << "oxa.qhp's contents and help/html differ";
}

TEST(HelpTopics, EveryLinkBetweenPagesLandsOnAPage) {
  const std::set<std::string> pages = PagesOnDisk();
  for (const std::string& page : pages) {
    const std::string text = ReadFile(kHelpDir / "html" / page);
    // Only links written as <a href="..."> with double quotes are checked. After unescaping, the
    // target must equal a page's file name exactly, so a link with a "#" anchor, a folder or an
    // outside address fails as well.
    for (const std::string& href : Matches(text, R"(<a href="([^"]*)\")")) {
      const std::string target = Unescape(href);
      EXPECT_TRUE(pages.count(target)) << page << " links to '" << href << "', which is no page";
    }
  }
}

// ---- The handlers ask only for listed topics ----

// The topic of the last help request in the host's log ("help Label SRM.htm MainNoShow").
std::string LastTopic(const TestSim& t) {
  // Searches the log from newest to oldest, and the first line starting with "help " decides. For
  // "help Label SRM.htm MainNoShow", ".htm" is found at index 14, so substr(5, 13) gives "Label
  // SRM.htm". A line without ".htm" yields everything after "help ", and no help line yields an
  // empty string.
  for (auto it = t.host.log.rbegin(); it != t.host.log.rend(); ++it) {
    if (it->rfind("help ", 0) != 0) continue;
    const std::size_t end = it->find(".htm");
    return end == std::string::npos ? it->substr(5) : it->substr(5, end + 4 - 5);
  }
  return {};
}

TEST(HelpTopics, EveryRightPressAsksForAListedTopic) {
  const std::set<std::string> listed = AllTopicNames();
  // Counts the right presses that did ask for a topic, so the test cannot pass by reaching no
  // handler at all.
  int requests = 0;
  for (const auto& [control, actions] : Actions().All()) {
    if (!actions.mouseDown) continue;
    // Both load set topics: with the generator breaker open and closed.
    for (const int breaker : {0, 1}) {
      // A fresh simulator for each press keeps one handler's log and state out of the next.
      TestSim t;
      t.UseHelpFile();
      t.s().GeneratorBreakerClosed = breaker;
      actions.mouseDown(t.sim, MouseButton::Right);
      const std::string topic = LastTopic(t);
      // Controls that ask for no help on a right press are skipped rather than failed.
      if (topic.empty()) continue;
      ++requests;
      EXPECT_TRUE(listed.count(topic)) << control << " asks for " << topic << ", which no module lists";
    }
  }
  EXPECT_GT(requests, 50);  // the panel's controls alone are more
}

TEST(HelpTopics, EveryHelpButtonAsksForAListedTopic) {
  const std::set<std::string> listed = AllTopicNames();
  for (const char* control :
       {"frmPanel.mnuHelp", "frmInit.Command1", "frmTutorial.cmdHelp", "frmCustomIC.cmdInstructions"}) {
    TestSim t;
    t.UseHelpFile();
    // Find gives null for an unknown control name. The ASSERT stops the test there, so a renamed
    // control fails instead of dereferencing null.
    const ControlActions* actions = Actions().Find(control);
    ASSERT_TRUE(actions != nullptr && actions->click) << control;
    actions->click(t.sim);
    const std::string topic = LastTopic(t);
    // Unlike right presses, every one of these help buttons must ask for some topic.
    EXPECT_FALSE(topic.empty()) << control << " asked for no topic";
    EXPECT_TRUE(listed.count(topic)) << control << " asks for " << topic << ", which no module lists";
  }
}

TEST(HelpTopics, EveryMoreInfoStepAsksForAListedTopic) {
  const std::set<std::string> listed = AllTopicNames();
  int requests = 0;
  // Tries every three-digit step, 900 runs in all. Steps whose help asks for nothing are skipped,
  // but more than 40 must ask for a topic.
  for (int step = 100; step <= 999; ++step) {
    TestSim t;
    t.UseHelpFile();
    t.s().TutorialStep = step;
    TutorialHelp(t.sim);
    const std::string topic = LastTopic(t);
    if (topic.empty()) continue;
    ++requests;
    EXPECT_TRUE(listed.count(topic)) << "step " << step << " asks for " << topic;
  }
  EXPECT_GT(requests, 40);
}

}  // namespace
}  // namespace oxa
