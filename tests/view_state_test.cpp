// The view state: handles, the change feed, and the design-time look of the windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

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

TEST(ViewState, HandleWriteToAnUndeclaredNameIsReported) {
  ViewState view;
  const ControlId misspelt = ControlHandle("frmPanel.lblMisspeltByHandle");
  view.SetCaption(misspelt, "x");
  EXPECT_EQ(view.Undeclared(), (std::set<std::string>{"frmPanel.lblMisspeltByHandle"}));
}

TEST(ViewState, ControlArrayHandlesNameTheirMembers) {
  const std::vector<ControlId> buttons = ControlArrayHandles("frmRodSelect.Command1", 0, 185);
  ASSERT_EQ(buttons.size(), 185u);
  EXPECT_EQ(ControlName(buttons.front()), "frmRodSelect.Command1(0)");
  EXPECT_EQ(ControlName(buttons.back()), "frmRodSelect.Command1(184)");
  const std::vector<ControlId> slots = ControlArrayHandles("frmCustomIC.lblCustomICName", 1, 10);
  EXPECT_EQ(ControlName(slots.front()), "frmCustomIC.lblCustomICName(1)");
  EXPECT_EQ(ControlName(slots.back()), "frmCustomIC.lblCustomICName(10)");
  for (ControlId id : slots) EXPECT_LT(id, DeclaredControlCount()) << ControlName(id);
}

TEST(ViewState, GeometryWritersMarkOnlyARealChange) {
  ViewState view;
  const ControlId bar = ControlHandle("frmPanel.shaAPRMLeft");
  const Control before = view.Get(bar);
  view.TakeChanges();
  view.SetLeft(bar, before.left);
  view.SetTop(bar, before.top);
  view.SetWidth(bar, before.width);
  view.SetHeight(bar, before.height);
  EXPECT_FALSE(view.HasChanges());
  view.SetWidth(bar, before.width + 15);
  view.SetHeight(bar, before.height + 15);
  EXPECT_EQ(view.TakeChanges(), (std::vector<ControlId>{bar}));
  EXPECT_EQ(view.Get(bar).width, before.width + 15);
  EXPECT_EQ(view.Get(bar).height, before.height + 15);
}

// A number caption is formatted when the text it shows can have changed, and only then marked changed.
TEST(ViewState, NumberCaptionChangesOnlyWithItsText) {
  ViewState view;
  const ControlId temperature = ControlHandle("frmPanel.lblRPVTemp");
  view.SetNumberCaption(temperature, NumberFormat::Int, 547.2);
  EXPECT_EQ(view.Get(temperature).caption, "547");
  view.TakeChanges();
  view.SetNumberCaption(temperature, NumberFormat::Int, 547.9);  // same whole part
  EXPECT_FALSE(view.HasChanges());
  view.SetNumberCaption(temperature, NumberFormat::Int, 548.0);
  EXPECT_EQ(view.Get(temperature).caption, "548");
  EXPECT_EQ(view.TakeChanges(), (std::vector<ControlId>{temperature}));
  // Another format of the same number is another text.
  view.SetNumberCaption(temperature, NumberFormat::Fixed1, 548.0);
  EXPECT_EQ(view.Get(temperature).caption, "548.0");
}

// Whatever else writes the caption in between, the next number shows again, even the same number.
TEST(ViewState, NumberCaptionShowsAgainAfterAnyOtherWrite) {
  const ControlId period = ControlHandle("frmPanel.lblPeriod");
  const ControlId status = ControlHandle("frmECCS.lblHPCIStatus");
  struct Writer {
    const char* name;
    void (*write)(ViewState&, ControlId);
  };
  const Writer writers[] = {
      {"SetCaption", [](ViewState& v, ControlId id) { v.SetCaption(id, "*****"); }},
      {"Subscript", [](ViewState& v, ControlId id) { v[id].caption = "*****"; }},
      {"ByName", [](ViewState& v, ControlId id) { v[ControlName(id)].caption.clear(); }},
      {"ResetWindow",
       [](ViewState& v, ControlId id) {
         const std::string_view name = ControlName(id);
         v.ResetWindow(name.substr(0, name.find('.')));
       }},
  };
  for (const Writer& writer : writers) {
    for (ControlId id : {period, status}) {
      SCOPED_TRACE(std::string(writer.name) + " " + std::string(ControlName(id)));
      ViewState view;
      view.SetNumberCaption(id, NumberFormat::Hashes, 74.75);
      ASSERT_EQ(view.Get(id).caption, "75");
      writer.write(view, id);
      ASSERT_NE(view.Get(id).caption, "75");
      view.TakeChanges();
      view.SetNumberCaption(id, NumberFormat::Hashes, 74.75);
      EXPECT_EQ(view.Get(id).caption, "75");
      EXPECT_EQ(view.TakeChanges(), (std::vector<ControlId>{id}));
    }
  }
}

// Views remember their own captions: a number shown in one view is still written into another.
TEST(ViewState, NumberCaptionsOfTwoViewsAreIndependent) {
  const ControlId level = ControlHandle("frmPanel.lblRPVLevelWR");
  ViewState first;
  ViewState second;
  first.SetNumberCaption(level, NumberFormat::Int, 195);
  second.SetNumberCaption(level, NumberFormat::Int, 195);
  EXPECT_EQ(second.Get(level).caption, "195");
  ViewState copy = first;
  copy.SetCaption(level, "0");
  copy.SetNumberCaption(level, NumberFormat::Int, 195);
  EXPECT_EQ(copy.Get(level).caption, "195");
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

// A text beside an indicator is drawn inside its frame, clear of the frame's border line on the left
// (about 3 pixels in) and at the bottom; unit tags at the right end their box at the frame's edge, their
// left-aligned text well inside it.
TEST(ViewState, DecorationTextsStayInsideTheirFrames) {
  constexpr double kBorderTwips = 3 * 15;
  for (const StaticItem& item : StaticItems()) {
    if (item.kind != StaticKind::Text || item.parent.empty() || item.text.empty()) continue;
    SCOPED_TRACE(item.parent + " \"" + item.text + "\"");
    const auto frame = std::find_if(Declarations().begin(), Declarations().end(),
                                    [&item](const Declaration& d) { return d.name == item.parent; });
    ASSERT_NE(frame, Declarations().end());
    EXPECT_GE(item.left, kBorderTwips);
    EXPECT_LE(item.left + item.width, frame->width + 1e-6);
    EXPECT_LE(item.top + item.height, frame->height - 2 * 15 + 1e-6);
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
