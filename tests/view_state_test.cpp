// The view state: handles, the change feed, and the design-time look of the windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/view_state.h"
#include "core/window_layout.h"

namespace oxa {
namespace {

TEST(ViewState, HandlesAreStableAndNameTheirControl) {
  const ControlId srm = ControlHandle("frmPanel.lblSRM");
  EXPECT_EQ(ControlHandle("frmPanel.lblSRM"), srm);
  EXPECT_EQ(ControlName(srm), "frmPanel.lblSRM");
  EXPECT_LT(srm, DeclaredControlCount());
  ViewState view;
  view[srm].caption = "1.0E+03";
  EXPECT_EQ(view.Find("frmPanel.lblSRM")->caption, "1.0E+03");
  EXPECT_TRUE(view.Undeclared().empty());
}

TEST(ViewState, UndeclaredNameGetsAHandleAndIsReported) {
  ViewState view;
  view["frmPanel.lblMisspelt"].caption = "x";
  EXPECT_EQ(view.Undeclared(), (std::set<std::string>{"frmPanel.lblMisspelt"}));
  EXPECT_FALSE(view.IsDeclared("frmPanel.lblMisspelt"));
  ViewState other;  // another view never wrote it
  EXPECT_EQ(other.Find("frmPanel.lblMisspelt"), nullptr);
}

TEST(ViewState, ChangeFeedListsEachChangedControlOnceInOrder) {
  ViewState view;
  const ControlId a = ControlHandle("frmPanel.lblAPRM");
  const ControlId b = ControlHandle("frmPanel.lblIRM");
  view.TakeChanges();  // a fresh view starts clean
  EXPECT_FALSE(view.HasChanges());
  view.SetCaption(b, "12");
  view.SetCaption(a, "40");
  view.SetCaption(b, "13");
  EXPECT_EQ(view.TakeChanges(), (std::vector<ControlId>{b, a}));
  // Writing the same value again is no change.
  view.SetCaption(a, "40");
  view.SetForeColor(a, view.Get(a).foreColor);
  EXPECT_FALSE(view.HasChanges());
  view.SetVisible(a, false);
  EXPECT_EQ(view.TakeChanges(), (std::vector<ControlId>{a}));
}

TEST(ViewState, ResetWindowRestoresTheDesignAndReportsTheChange) {
  ViewState view;
  const ControlId status = ControlHandle("frmECCS.lblHPCIStatus");
  view.SetCaption(status, "INIT");
  view.TakeChanges();
  view.ResetWindow("frmECCS");
  EXPECT_EQ(view.Get(status).caption, "STDBY");
  const std::vector<ControlId> changes = view.TakeChanges();
  EXPECT_NE(std::find(changes.begin(), changes.end(), status), changes.end());
}

TEST(ViewState, WindowsHaveTheirDesignColours) {
  const ViewState view;
  EXPECT_EQ(view.Find("frmRodSelect")->backColor, kDarkBlue);
  EXPECT_EQ(view.Find("frmRodPattern")->backColor, kWhite);
  EXPECT_EQ(view.Find("frmRodSelect.lblSelectError")->foreColor, kRed);
  EXPECT_EQ(view.Find("frmECCS")->backColor, kDarkBlue);
  EXPECT_EQ(view.Find("frmPanel")->backColor, kPanelGrey);
  EXPECT_EQ(view.Find("frmPanel.cmdManualScram")->backColor, kRed);
}

// Every declared control sits inside its window's design area, in a frame that is declared before it.
TEST(ViewState, LayoutIsConsistent) {
  std::set<std::string> seen;
  double windowWidth = 0, windowHeight = 0;
  for (const Declaration& d : Declarations()) {
    SCOPED_TRACE(d.name);
    EXPECT_TRUE(seen.insert(d.name).second) << "declared twice";
    if (d.kind == ControlKind::Window) {
      windowWidth = d.width;
      windowHeight = d.height;
      continue;
    }
    if (d.kind == ControlKind::Menu) continue;
    if (!d.parent.empty()) {
      ASSERT_TRUE(seen.count(d.parent)) << "parent " << d.parent;
      continue;
    }
    EXPECT_GE(d.left, 0);
    EXPECT_GE(d.top, 0);
    EXPECT_LE(d.left + d.width, windowWidth + 1e-6);
    EXPECT_LE(d.top + d.height, windowHeight + 1e-6);
  }
}

TEST(ViewState, RodButtonsStandOnTheCoreGrid) {
  const ViewState view;
  // Rod 1 is 18-59: left 480 + 720 x 16 / 4, top 720.
  const Control* first = view.Find("frmRodSelect.Command1(0)");
  ASSERT_NE(first, nullptr);
  EXPECT_DOUBLE_EQ(first->left, 480 + 720.0 * 16 / 4);
  EXPECT_DOUBLE_EQ(first->top, 720);
  EXPECT_DOUBLE_EQ(first->width, 612);
  EXPECT_DOUBLE_EQ(first->height, 372);
}

}  // namespace
}  // namespace oxa
