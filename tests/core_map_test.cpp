// The core map: rod identifiers on the lattice, the rod lists and group limits, the list scan and the
// rod patterns that BuildRodPattern lays down.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/core_map.h"
#include "core/format.h"
#include "fixtures/sim_fixture.h"

namespace oxa {
namespace {

using oxa::testing::TestSim;

// The core map by rod list, rows 59 down to 03, columns 02 to 58: a number is the list (named by its
// first group) that holds the rod, "-" a rod in no list, "." no rod at that place.
// clang-format off
const char* const kCoreMap[15] = {
    ".  .  .  .  6  39 3  -  6  39 3  .  .  .  .",
    ".  .  .  2  9  1  13 2  13 1  9  2  .  .  .",
    ".  .  6  -  3  -  6  -  3  -  6  -  3  .  .",
    ".  2  10 1  15 2  11 1  11 2  15 1  10 2  .",
    "6  -  3  -  6  -  3  -  6  -  3  -  6  -  3",
    "37 1  14 2  12 1  16 2  16 1  12 2  14 1  37",
    "3  -  6  -  3  -  6  -  3  -  6  -  3  -  6",
    "13 2  11 1  16 2  12 1  12 2  16 1  11 2  13",
    "6  -  3  -  6  -  3  -  6  -  3  -  6  -  3",
    "37 1  14 2  12 1  16 2  16 1  12 2  14 1  37",
    "3  -  6  -  3  -  6  -  3  -  6  -  3  -  6",
    ".  2  10 1  15 2  11 1  11 2  15 1  10 2  .",
    ".  .  3  -  6  -  3  -  6  -  3  -  6  .  .",
    ".  .  .  2  9  1  13 2  13 1  9  2  .  .  .",
    ".  .  .  .  3  39 6  -  3  39 6  .  .  .  .",
};
// clang-format on

constexpr int kNoList = 0;

// Identifier -> list name (kNoList for an ungrouped rod), read from the map above.
std::map<std::string, int> ListOfIdentifier() {
  // Keys are made only for places that hold a rod; a "." cell adds no key, so the key set is the
  // set of rod places on the lattice.
  std::map<std::string, int> out;
  for (int r = 0; r < 15; ++r) {
    std::istringstream cells(kCoreMap[r]);
    std::string cell;
    // Reads at most 15 blank-separated cells; a row whose text runs out sooner just ends early.
    for (int c = 0; c < 15 && cells >> cell; ++c) {
      if (cell == ".") continue;
      // Cell c of row r sits at column 2 + 4c and row 59 - 4r: row 0, cell 4 gives "18-59", the
      // first rod's identifier, whose cell reads 6.
      const std::string id = TwoDigits(2 + 4 * c) + "-" + TwoDigits(59 - 4 * r);
      // "-" becomes kNoList, 0, which no name in kListNames uses, so an ungrouped rod never
      // matches a real list.
      out[id] = cell == "-" ? kNoList : std::stoi(cell);
    }
  }
  return out;
}

// The first group of each list name, which is the group whose list text the tables hold.
const int kListNames[] = {1, 2, 3, 6, 9, 10, 11, 12, 13, 14, 15, 16, 37, 39};

// A default record with only FillGroupTables applied and no simulation built, so tests that need
// rod identifiers take them from RodIDs.
PlantState Tables() {
  PlantState s;
  FillGroupTables(s);
  return s;
}

std::vector<std::string> RodIDs() {
  TestSim t;
  InitRodIDs(t.sim);
  // Slot 0 of RodID is unused because the arrays count from 1, so dropping it makes ids[n - 1] the
  // identifier of rod n.
  return {t.s().RodID.begin() + 1, t.s().RodID.end()};
}

// rod is the 1-based rod number, id the identifier it must get, name the suffix of the test's
// name.
struct IdentifierCase {
  const char* name;
  int rod;
  const char* id;
};

class RodIdentifierTest : public ::testing::TestWithParam<IdentifierCase> {};

TEST_P(RodIdentifierTest, RodHasItsIdentifierAndButtonCaption) {
  const IdentifierCase& c = GetParam();
  TestSim t;
  // The buttons are numbered from 0, hence rod - 1; painting the button red first shows that
  // InitRodIDs sets its colour back to the button face rather than leaving it.
  t.view(Indexed("frmRodSelect.Command1", c.rod - 1)).backColor = kRed;
  InitRodIDs(t.sim);
  EXPECT_EQ(t.s().RodID[c.rod], c.id);
  const Control& button = t.view(Indexed("frmRodSelect.Command1", c.rod - 1));
  EXPECT_EQ(button.caption, c.id);
  EXPECT_EQ(button.backColor, kButtonFace);
}

// Row 19 is a full row of 15 places, columns 02 to 58: rod 131 is its first, rod 140 its tenth at
// column 2 + 4 * 9 = 38, and rod 145 its last.
INSTANTIATE_TEST_SUITE_P(
    CoreMap, RodIdentifierTest,
    ::testing::Values(IdentifierCase{"FirstRod", 1, "18-59"}, IdentifierCase{"Row55", 8, "14-55"},
                      IdentifierCase{"Row35First", 71, "02-35"}, IdentifierCase{"Row19First", 131, "02-19"},
                      IdentifierCase{"Row19Middle", 140, "38-19"}, IdentifierCase{"Row19Last", 145, "58-19"},
                      IdentifierCase{"Row11First", 159, "10-11"}, IdentifierCase{"LastRod", 185, "42-03"}),
    [](const ::testing::TestParamInfo<IdentifierCase>& info) { return info.param.name; });

TEST(CoreMap, EveryIdentifierOccursOnceAndMatchesTheMap) {
  const std::vector<std::string> ids = RodIDs();
  const std::set<std::string> unique(ids.begin(), ids.end());
  // A repeated identifier would make the set smaller than the vector.
  EXPECT_EQ(unique.size(), ids.size());
  std::set<std::string> onMap;
  for (const auto& [id, list] : ListOfIdentifier()) onMap.insert(id);
  // Equality in both directions: every rod's identifier is a place on the map, and every rod place
  // on the map has a rod.
  EXPECT_EQ(unique, onMap);
}

TEST(CoreMap, RodsAreNumberedRowByRowFromTheTopLeft) {
  for (int n = 2; n <= kRodCount; ++n) {
    // Each step to the next rod either moves four columns right in the same row or drops one
    // lattice row, which is four in the row number.
    const bool sameRow = RodRow(n) == RodRow(n - 1);
    if (sameRow) {
      EXPECT_EQ(RodColumn(n), RodColumn(n - 1) + 4) << "rod " << n;
    } else {
      EXPECT_EQ(RodRow(n), RodRow(n - 1) - 4) << "rod " << n;
    }
  }
  // Rods 131 to 145 lie in row 19 and the rods on either side do not, so that row holds exactly
  // these 15.
  for (int n = 131; n <= 145; ++n) EXPECT_EQ(RodRow(n), 19) << "rod " << n;
  EXPECT_NE(RodRow(130), 19);
  EXPECT_NE(RodRow(146), 19);
}

TEST(CoreMap, ListScanStopsAtTheFirstBlank) {
  std::string list = "171/177/15/9/";
  list.resize(91, ' ');
  // The text is padded with blanks to 91 characters; the scan ends at the first blank, so the
  // padding yields no rods.
  EXPECT_EQ(ScanRodList(list), (std::vector<int>{171, 177, 15, 9}));
  // Numbers after a blank are dropped even when more follow.
  EXPECT_EQ(ScanRodList("1/2/ 3/4/"), (std::vector<int>{1, 2}));
  EXPECT_EQ(ScanRodList("5/6/"), (std::vector<int>{5, 6}));  // no blank: the text's end ends it
  EXPECT_TRUE(ScanRodList("   71/").empty());
  EXPECT_TRUE(ScanRodList("").empty());
}

TEST(CoreMap, GroupListsHold91CharactersAndMatchTheMap) {
  const PlantState s = Tables();
  const std::map<std::string, int> listOf = ListOfIdentifier();
  const std::vector<std::string> ids = RodIDs();
  std::set<int> grouped;
  for (int list : kListNames) {
    SCOPED_TRACE("list " + std::to_string(list));
    ASSERT_EQ(s.GroupRodList[list].size(), 91u);
    const std::string& text = s.GroupRodList[list];
    // Both finds give the same place only when the text ends in a slash followed by blanks alone,
    // or when it holds neither character.
    EXPECT_EQ(text.find_last_not_of(' '), text.find_last_of('/'));  // blanks only after the last rod
    for (int rod : ScanRodList(text)) {
      ASSERT_GE(rod, 1);
      ASSERT_LE(rod, kRodCount);
      // The map cell of each listed rod must carry this list's name.
      EXPECT_EQ(listOf.at(ids[rod - 1]), list) << "rod " << rod << " " << ids[rod - 1];
      // insert reports false for a rod already met in an earlier list.
      EXPECT_TRUE(grouped.insert(rod).second) << "rod " << rod << " is in two lists";
    }
  }
  // Every rod the map puts in a list is in that list.
  for (int n = 1; n <= kRodCount; ++n) {
    // The reverse check: a rod is in some list exactly when its map cell holds a number rather
    // than "-".
    EXPECT_EQ(listOf.at(ids[n - 1]) != kNoList, grouped.count(n) == 1) << ids[n - 1];
  }
  // List 1 in full has 21 rods, part of the 45 rods of lists 1 and 2 that the rod pattern cases
  // count.
  std::string list1 = "10/14/30/34/38/57/61/65/69/89/93/97/117/121/125/129/148/152/156/172/176/";
  list1.resize(91, ' ');
  EXPECT_EQ(s.GroupRodList[1], list1);
}

TEST(CoreMap, FortyRodsBelongToNoGroup) {
  const std::map<std::string, int> listOf = ListOfIdentifier();
  // The "-" cells of the top and bottom rows; the others lie on rows 51 to 11 every 8 and columns
  // 06 to 54 every 8.
  std::set<std::string> expected = {"30-59", "30-03"};
  for (int row : {51, 43, 35, 27, 19, 11}) {
    for (int column : {6, 14, 22, 30, 38, 46, 54}) {
      const std::string id = TwoDigits(column) + "-" + TwoDigits(row);
      if (listOf.count(id) != 0) expected.insert(id);  // rows 51 and 11 have no columns 06 and 54
    }
  }
  // Rows 51 and 11 give 5 rods each and rows 43, 35, 27 and 19 give 7 each: 10 + 28 + the two
  // above = 40.
  EXPECT_EQ(expected.size(), 40u);
  const PlantState s = Tables();
  const std::vector<std::string> ids = RodIDs();
  std::set<std::string> ungrouped(ids.begin(), ids.end());
  for (int g = 1; g <= kGroupCount; ++g) {
    // All 40 groups are scanned, not just the list names, so a rod reached through any group
    // counts as grouped.
    for (int rod : ScanRodList(s.GroupRodList[g])) ungrouped.erase(ids[rod - 1]);
  }
  EXPECT_EQ(ungrouped, expected);
}

TEST(CoreMap, GroupsUseTheirListsAndLimits) {
  struct GroupRow {
    int first, last, list, listStep;
    const char* insertLimit;
    const char* withdrawLimit;
  };
  // listStep 1: groups first..last use lists 9, 10, ... in turn; 0: all use `list`.
  const GroupRow rows[] = {
      {1, 1, 1, 0, "00", "48"},    {2, 2, 2, 0, "00", "48"},    {3, 3, 3, 0, "00", "08"},
      {4, 4, 3, 0, "08", "16"},    {5, 5, 3, 0, "16", "48"},    {6, 6, 6, 0, "00", "08"},
      {7, 7, 6, 0, "08", "16"},    {8, 8, 6, 0, "16", "48"},    {9, 16, 9, 1, "00", "08"},
      {17, 24, 9, 1, "08", "16"},  {25, 32, 9, 1, "16", "24"},  {33, 36, 9, 1, "24", "32"},
      {37, 37, 37, 0, "00", "12"}, {38, 38, 37, 0, "12", "48"}, {39, 39, 39, 0, "00", "12"},
      {40, 40, 39, 0, "12", "48"},
  };
  const PlantState s = Tables();
  int covered = 0;
  for (const GroupRow& row : rows) {
    for (int g = row.first; g <= row.last; ++g, ++covered) {
      SCOPED_TRACE("group " + std::to_string(g));
      // Example: group 20 in the row for groups 17 to 24 uses list 9 + 1 * (20 - 17) = 12, and
      // group 33 starts again at list 9.
      const int list = row.list + row.listStep * (g - row.first);
      // A group holds its list's whole 91-character text, padding included.
      EXPECT_EQ(s.GroupRodList[g], s.GroupRodList[list]);
      EXPECT_EQ(s.GroupInsertLimit[g], row.insertLimit);
      EXPECT_EQ(s.GroupWithdrawLimit[g], row.withdrawLimit);
    }
  }
  // The rows run from 1 to 40 without gaps or overlaps, so one count per group adds up to
  // kGroupCount.
  EXPECT_EQ(covered, kGroupCount);
  EXPECT_EQ(LimitValue("08"), 8);
  EXPECT_EQ(LimitValue("48"), 48);
  EXPECT_EQ(LimitValue("00"), 0);
}

struct PatternCase {
  const char* name;
  int rodGroup;
  int at48, at08, at00;
};

class RodPatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(RodPatternTest, CountsOfRodsPerNotch) {
  const PatternCase& c = GetParam();
  PlantState s;
  // Every rod starts at 30, a notch no case expects; the sum check below fails if any rod keeps
  // it, so each rod must get a new position.
  for (int n = 1; n <= kRodCount; ++n) s.RodPosition[n] = 30;  // whatever a previous run left
  s.RodGroup = c.rodGroup;
  // Both texts start non-empty so the checks at the end show the build clears them.
  s.RodListChar = "/";
  s.RodListToken = "17";
  BuildRodPattern(s);
  std::map<int, int> count;
  for (int n = 1; n <= kRodCount; ++n) ++count[s.RodPosition[n]];
  EXPECT_EQ(count[48], c.at48);
  EXPECT_EQ(count[8], c.at08);
  EXPECT_EQ(count[0], c.at00);
  EXPECT_EQ(count[48] + count[8] + count[0], kRodCount);
  EXPECT_EQ(s.RodGroup, c.rodGroup);
  EXPECT_TRUE(s.RodListChar.empty());
  EXPECT_TRUE(s.RodListToken.empty());
}

// In these counts, groups below RodGroup stand at their withdraw limits: for group 4, lists 1 and
// 2 reach 48 (45 rods) and list 3 stops at 08 (26 rods); for group 7, list 3 goes on to 48, giving
// 45 + 26 = 71, and list 6 stops at 08.
INSTANTIATE_TEST_SUITE_P(CoreMap, RodPatternTest,
                         ::testing::Values(PatternCase{"Group1AllIn", 1, 0, 0, 185},
                                           PatternCase{"Group4", 4, 45, 26, 114},
                                           PatternCase{"Group7", 7, 71, 26, 88}),
                         [](const ::testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

TEST(CoreMap, LaterGroupsOverwriteSharedLists) {
  PlantState s;
  s.RodGroup = 7;
  BuildRodPattern(s);
  // Groups 3 to 5 all use list 3; its rods end at 48, the withdraw limit of group 5, the last
  // group to use it.
  for (int rod : ScanRodList(s.GroupRodList[3])) EXPECT_EQ(s.RodPosition[rod], 48) << "list 3 rod " << rod;
  for (int rod : ScanRodList(s.GroupRodList[6])) EXPECT_EQ(s.RodPosition[rod], 8) << "list 6 rod " << rod;
  s.RodGroup = 5;  // groups 3 and 4 only: list 3 ends at 16
  BuildRodPattern(s);
  for (int rod : ScanRodList(s.GroupRodList[3])) EXPECT_EQ(s.RodPosition[rod], 16) << "list 3 rod " << rod;
  // List 6 falls back to 0 although the previous build left it at 8, so a build does not keep
  // positions from an earlier call.
  for (int rod : ScanRodList(s.GroupRodList[6])) EXPECT_EQ(s.RodPosition[rod], 0) << "list 6 rod " << rod;
}

// A group outside 1..40 is clamped: below 1 lays no group down, above 40 lays down all forty.
TEST(CoreMap, GroupOutsideTheSequenceIsClamped) {
  PlantState low;
  low.RodGroup = 0;
  BuildRodPattern(low);
  for (int n = 1; n <= kRodCount; ++n) EXPECT_EQ(low.RodPosition[n], 0);

  PlantState high;
  high.RodGroup = 99;
  BuildRodPattern(high);
  // The last group to use each list sets its notch: lists 9 to 12 end with groups 33 to 36 at 32,
  // and lists 13 to 16 with groups 29 to 32 at 24.
  const std::map<int, int> finalNotch = {{1, 48},  {2, 48},  {3, 48},  {6, 48},  {9, 32},
                                         {10, 32}, {11, 32}, {12, 32}, {13, 24}, {14, 24},
                                         {15, 24}, {16, 24}, {37, 48}, {39, 48}};
  int moved = 0;
  for (const auto& [list, notch] : finalNotch) {
    for (int rod : ScanRodList(high.GroupRodList[list])) {
      EXPECT_EQ(high.RodPosition[rod], notch) << "list " << list << " rod " << rod;
      ++moved;
    }
  }
  // The lists share no rods, so each grouped rod is counted once: 185 rods less the 40 of no
  // group.
  EXPECT_EQ(moved, kRodCount - 40);
}

}  // namespace
}  // namespace oxa
