/*
 * Checks AcceptsInput, with a control taking input only when both the control and its window are
 * visible and enabled, turning off one flag at a time. Also checks that a click on a hidden button
 * runs no handler until the button is shown again.
 */
#include <gtest/gtest.h>

#include "core/actions.h"
#include "fixtures/sim_fixture.h"

namespace oxa {
namespace {

using testing::TestSim;

// `name` becomes the suffix of each generated test name.
struct InputCase {
  const char* name;
  bool windowVisible, windowEnabled, controlVisible, controlEnabled;
  bool accepts;
};

class AcceptsInputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(AcceptsInputTest, OnlyShownAndEnabledControlsOfShownAndEnabledWindows) {
  const InputCase& c = GetParam();
  TestSim t;
  t.view("frmECCS").visible = c.windowVisible;
  t.view("frmECCS").enabled = c.windowEnabled;
  t.view("frmECCS.cmdExit").visible = c.controlVisible;
  t.view("frmECCS.cmdExit").enabled = c.controlEnabled;
  EXPECT_EQ(AcceptsInput(t.sim, "frmECCS.cmdExit"), c.accepts);
}

// Each failing case turns off exactly one of the four flags.
INSTANTIATE_TEST_SUITE_P(Cases, AcceptsInputTest,
                         ::testing::Values(InputCase{"AllShown", true, true, true, true, true},
                                           InputCase{"WindowHidden", false, true, true, true, false},
                                           InputCase{"WindowDisabled", true, false, true, true, false},
                                           InputCase{"ControlHidden", true, true, false, true, false},
                                           InputCase{"ControlDisabled", true, true, true, false, false}),
                         [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });

// ManualScram stays 0 after the hidden click and becomes 1 only after the button is shown again.
TEST(AcceptsInput, AClickOnAHiddenButtonRunsNoHandler) {
  TestSim t;
  t.Start(6);
  SetVisible(t.sim, "frmPanel.cmdManualScram", false);
  t.Click("cmdManualScram");
  EXPECT_EQ(t.s().ManualScram, 0);
  SetVisible(t.sim, "frmPanel.cmdManualScram", true);
  t.Click("cmdManualScram");
  EXPECT_EQ(t.s().ManualScram, 1);
}

}  // namespace
}  // namespace oxa
