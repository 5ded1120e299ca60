// The panel's menu bar and help requests: help contents, the missing help file, the documents and the
// web site, and closing the panel window.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/actions.h"
#include "core/initial_conditions.h"
#include "fixtures/sim_fixture.h"

namespace oxa {
namespace {

using testing::TestSim;

// Compares each host log entry against the whole line, so a partial or prefix match does not
// count.
bool Logged(const TestSim& t, const std::string& line) {
  return std::find(t.host.log.begin(), t.host.log.end(), line) != t.host.log.end();
}

TEST(PanelMenu, HelpContentsOpenTheDefaultTopicInTheMainWindow) {
  TestSim t;
  t.UseHelpFile();
  t.Click("mnuHelp");
  EXPECT_TRUE(Logged(t, "help Default.htm Main"));
}

// Any nonzero ObjectiveNumber is expected to suppress the help request, and an empty log means the
// host saw no call at all.
TEST(PanelMenu, HelpContentsDoNothingDuringAnObjective) {
  TestSim t;
  t.UseHelpFile();
  t.s().ObjectiveNumber = 3;
  t.Click("mnuHelp");
  EXPECT_TRUE(t.host.log.empty());
}

TEST(PanelMenu, MissingHelpFileIsNamedInAMessage) {
  TestSim t;  // its data folder does not exist
  // Topic and window are set on the state directly and ShowHelpTopic is called without a menu
  // click; RunReady then runs whatever that call queued, which is where the message gets logged.
  t.sim.state.HelpTopic = "Label SRM.htm";
  t.sim.state.HelpWindow = "MainNoShow";
  ShowHelpTopic(t.sim);
  t.sim.scheduler.RunReady();
  const std::string expected =
      "message The file /nonexistent-oxa-data/OXA HTML.qch does not exist.\n"
      "Please make sure the correct path and file name have been specified.";
  EXPECT_TRUE(Logged(t, expected));
  // The help call must not follow the message: a missing file stops the request entirely.
  EXPECT_FALSE(Logged(t, "help Label SRM.htm MainNoShow"));
}

// A host whose message boxes stay open until the test dismisses them.
class HoldingHost final : public Host {
 public:
  void Beep() override {}
  void WindowShown(std::string_view) override {}
  void WindowHidden(std::string_view) override {}
  void WindowLoaded(std::string_view) override {}
  void WindowUnloaded(std::string_view) override {}
  // Records the id and returns true at once, so the box counts as open until MessageBoxClosed
  // runs.
  bool MessageBox(int id, std::string_view) override {
    open = id;
    return true;
  }
  // Clears the box whatever id is passed.
  void MessageBoxClosed(int) override { open = 0; }
  void ShowHelpTopic(std::string_view, std::string_view) override {}
  void CloseHelp() override {}
  bool ShellOpen(std::string_view) override { return false; }
  void EndProgram() override {}
  int open = 0;  // the id of the box up, 0 when none
};

TEST(PanelMenu, MessageHoldsTheRunUntilDismissed) {
  VirtualClock clock;
  HoldingHost host;
  Sim sim(clock, host);
  sim.dataDir = "/nonexistent-oxa-data";
  sim.state.ICNumber = 6;
  sim.scheduler.Spawn(StartInitialCondition(sim));
  // Runs ready work, then jumps the clock to each deadline that falls within the window, and
  // finally to the window's end. For example, starting at 0 with deadlines at 1 and 2, runFor(2.5)
  // runs at 0, 1 and 2, stops at the next deadline of 3, and leaves the clock at 2.5.
  const auto runFor = [&](double seconds) {
    const double end = clock.Now() + seconds;
    for (;;) {
      sim.scheduler.RunReady();
      const std::optional<double> next = sim.scheduler.NextDeadline();
      // A deadline exactly at the end is still run; only a later one, or none, stops the loop.
      if (!next || *next > end) break;
      clock.AdvanceTo(*next);
    }
    clock.AdvanceTo(end);
  };
  runFor(2.5);
  const long long ticks = sim.ticksCompleted;
  // Posted rather than called, so the request runs inside the scheduler while the initial
  // condition is already ticking.
  sim.scheduler.Post([&] { ShowHelpTopic(sim); });  // no help file: a message
  runFor(10);
  ASSERT_NE(host.open, 0);
  EXPECT_EQ(sim.ticksCompleted, ticks);  // no tick while the message is open
  // Answering with the open box's id is what lets ticks resume; the final check needs at least one
  // tick in the next 3 seconds.
  Dispatch(sim, AnswerInput(host.open));
  runFor(3);
  EXPECT_GT(sim.ticksCompleted, ticks);
}

// name becomes the test-name suffix, menu is the control clicked, and file is expected under
// programDir.
struct DocumentCase {
  const char* name;
  const char* menu;
  const char* file;
};

class PanelDocuments : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(PanelDocuments, OpenTheirFileOrSayThatNoViewerIsSet) {
  TestSim t;
  t.sim.programDir = "/opt/oxa";
  t.host.shellOpens = true;
  t.Click(GetParam().menu);
  EXPECT_TRUE(Logged(t, std::string("open /opt/oxa/") + GetParam().file));
  // Exactly one entry means a successful open shows no message.
  EXPECT_EQ(t.host.log.size(), 1u);
  t.host.shellOpens = false;
  t.Click(GetParam().menu);
  // The log is not cleared, so this looks for the message anywhere after the first click; every
  // case expects the same .pdf wording.
  EXPECT_TRUE(Logged(t, "message File Association for File Type: .pdf Not Set"));
}

// Test names come from DocumentCase::name, so each name must be unique and usable in an
// identifier.
INSTANTIATE_TEST_SUITE_P(
    PanelMenu, PanelDocuments,
    ::testing::Values(DocumentCase{"Map", "mnuMap", "Map.pdf"},
                      DocumentCase{"Sheet", "mnuSheet", "Rod Sequence.pdf"},
                      DocumentCase{"GettingStarted", "mnuGettingStarted", "Getting Started.pdf"}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return std::string(info.param.name); });

TEST(PanelMenu, WebSiteItemOpensTheAddressItShows) {
  TestSim t;
  // The address also sets the menu item's caption, checked before the click.
  SetWebAddress(t.sim, "https://training.example.net/oxa");
  EXPECT_EQ(t.view("frmPanel.mnuKestrow").caption, "https://training.example.net/oxa");
  t.Click("mnuKestrow");
  EXPECT_EQ(t.s().DocumentKey, "https://training.example.net/oxa");
  EXPECT_TRUE(Logged(t, "open https://training.example.net/oxa"));
  // With TestSim's default host, the click is expected both to log the open attempt and to show
  // the browser message.
  EXPECT_TRUE(Logged(t, "message File Association for File Type Not Set or Web Browser Not Found"));
}

struct TopicCase {
  const char* control;
  const char* topic;
};

class RightClickTopics : public ::testing::TestWithParam<TopicCase> {};

TEST_P(RightClickTopics, OpenTheControlsPageOutsideObjectives) {
  TestSim t;
  t.UseHelpFile();
  t.Press(GetParam().control, MouseButton::Right);
  // The log must hold exactly one help entry, always with the MainNoShow window.
  EXPECT_EQ(t.host.log, (std::vector<std::string>{std::string("help ") + GetParam().topic + " MainNoShow"}));
  // Cleared so the objective check sees only the second press.
  t.host.log.clear();
  t.s().ObjectiveNumber = 1;
  t.Press(GetParam().control, MouseButton::Right);
  EXPECT_TRUE(t.host.log.empty());
}

INSTANTIATE_TEST_SUITE_P(PanelMenu, RightClickTopics,
                         ::testing::Values(TopicCase{"lstAlarmDisplay", "Alarm Display.htm"},
                                           TopicCase{"lblSRM", "Label SRM.htm"},
                                           TopicCase{"LBLrpvpRESS", "Label Pressure.htm"},
                                           TopicCase{"cmdManualScram", "Button Manual Scram.htm"},
                                           TopicCase{"cmdShutdown", "Button Mode Switch.htm"},
                                           TopicCase{"cmdTermSpeed900", "Button Terminal Speed Control.htm"},
                                           TopicCase{"cmdBreakerOpen", "Button Breaker Control.htm"}),
                         [](const ::testing::TestParamInfo<TopicCase>& info) {
                           return std::string(info.param.control);
                         });

// One breaker state per button: raise with the breaker open gives the governor topic, and lower
// with it closed gives the load-set topic, in that log order.
TEST(PanelMenu, LoadButtonsAreTheGovernorsOffLine) {
  TestSim t;
  t.UseHelpFile();
  t.s().GeneratorBreakerClosed = 0;
  t.Press("cmdLoadRaise", MouseButton::Right);
  t.s().GeneratorBreakerClosed = 1;
  t.Press("cmdLoadLower", MouseButton::Right);
  EXPECT_EQ(t.host.log, (std::vector<std::string>{"help Button Governor Control.htm MainNoShow",
                                                  "help Button Load Set Control.htm MainNoShow"}));
}

TEST(PanelMenu, LeftPressOnALabelOpensNothing) {
  TestSim t;
  t.UseHelpFile();
  t.Press("lblSRM", MouseButton::Left);
  EXPECT_TRUE(t.host.log.empty());
}

TEST(PanelMenu, ClosingThePanelLeavesTheRunLikeQuit) {
  TestSim t;
  t.Start(6);
  t.RunTicks(2);
  const ControlActions* panel = Actions().Find("frmPanel");
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->unload);
  // Calls the form's unload action directly, as closing the window would.
  panel->unload(t.sim);
  EXPECT_EQ(t.s().PendingCommand, "End");
  EXPECT_FALSE(t.view("frmPanel").visible);
  EXPECT_TRUE(t.view("frmInit").visible);
  t.RunTicks(1);
  // One more tick must leave the scheduler empty, so the End command is expected to stop every
  // activity.
  EXPECT_FALSE(t.sim.scheduler.HasActivities());
}

}  // namespace
}  // namespace oxa
