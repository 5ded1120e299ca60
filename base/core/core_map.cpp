/*
 * Builds the core map and the rod withdrawal sequence from fixed tables: a row table places each
 * rod on the lattice for its "XX-YY" identifier, and 40 groups draw their rods from 14 shared list
 * texts with two-digit notch limits. The rod identifiers and the padded group lists are built
 * once, on the first call, and then copied into each run's plant state. BuildRodPattern fills the
 * group tables first, because it reads the lists and limits back from the state to lay down the
 * pattern.
 */
#include "core/core_map.h"

#include <array>
#include <cstdio>

#include "core/format.h"

namespace oxa {

namespace {

// Rows from 59 down to 03: first rod number, number of rods, first column.
struct CoreRow {
  // A rod's column is firstColumn + 4 * (rod - firstRod); each row holds consecutive rod numbers.
  int row;
  int firstRod;
  int rods;
  int firstColumn;
};
constexpr std::array<CoreRow, 15> kRows = {{
    {59, 1, 7, 18},
    {55, 8, 9, 14},
    {51, 17, 11, 10},
    {47, 28, 13, 6},
    {43, 41, 15, 2},
    {39, 56, 15, 2},
    {35, 71, 15, 2},
    {31, 86, 15, 2},
    {27, 101, 15, 2},
    {23, 116, 15, 2},
    {19, 131, 15, 2},
    {15, 146, 13, 6},
    {11, 159, 11, 10},
    {7, 170, 9, 14},
    {3, 179, 7, 18},
}};

// A rod outside every row, such as 0 or 186, falls back to the first row, 59.
const CoreRow& RowOf(int rod) {
  for (const CoreRow& r : kRows) {
    if (rod >= r.firstRod && rod < r.firstRod + r.rods) return r;
  }
  return kRows[0];
}

// The 14 rod lists, named by the first group that uses them.
struct RodList {
  int name;
  const char* text;
};
constexpr std::array<RodList, 14> kLists = {{
    {1, "10/14/30/34/38/57/61/65/69/89/93/97/117/121/125/129/148/152/156/172/176/"},
    {2, "8/28/146/170/178/158/40/16/12/87/174/99/67/36/32/59/119/150/154/127/95/63/91/123/"},
    {3, "71/131/159/179/183/115/55/27/7/3/19/43/103/135/163/167/143/83/51/23/47/75/107/139/111/79/"},
    {6, "181/185/169/145/85/5/1/17/41/101/133/161/165/141/113/53/25/21/45/73/105/137/109/81/49/77/"},
    {9, "171/177/15/9/"},
    {10, "147/157/39/29/"},
    {11, "151/35/88/153/98/33/"},
    {12, "120/126/66/60/92/94/"},
    {13, "173/13/86/175/100/11/"},
    {14, "118/128/68/58/"},
    {15, "149/155/37/31/"},
    {16, "90/124/64/122/96/62/"},
    {37, "116/130/70/56/"},
    {39, "2/180/184/6/"},
}};

// A name with no list gives an empty text, which ScanRodList reads as no rods.
const char* ListText(int name) {
  for (const RodList& l : kLists) {
    if (l.name == name) return l.text;
  }
  return "";
}

struct Group {
  int list;
  const char* insertLimit;
  const char* withdrawLimit;
};

// Groups 3 to 5, 6 to 8, 37 to 38 and 39 to 40 share one list across successive notch bands, as do
// groups 9 to 36. Example: group 17 is list 9 from 08 to 16, and group 33 is list 9 again from 24
// to 32.
std::array<Group, kGroupCount + 1> MakeGroups() {
  std::array<Group, kGroupCount + 1> g{};
  g[1] = {1, "00", "48"};
  g[2] = {2, "00", "48"};
  g[3] = {3, "00", "08"};
  g[4] = {3, "08", "16"};
  g[5] = {3, "16", "48"};
  g[6] = {6, "00", "08"};
  g[7] = {6, "08", "16"};
  g[8] = {6, "16", "48"};
  constexpr int kCycle[8] = {9, 10, 11, 12, 13, 14, 15, 16};
  for (int i = 0; i < 8; ++i) {
    g[9 + i] = {kCycle[i], "00", "08"};
    g[17 + i] = {kCycle[i], "08", "16"};
    g[25 + i] = {kCycle[i], "16", "24"};
  }
  for (int i = 0; i < 4; ++i) g[33 + i] = {kCycle[i], "24", "32"};
  g[37] = {37, "00", "12"};
  g[38] = {37, "12", "48"};
  g[39] = {39, "00", "12"};
  g[40] = {39, "12", "48"};
  return g;
}

const std::array<Group, kGroupCount + 1> kGroups = MakeGroups();

// Lists are padded with blanks to this width, so ScanRodList stops at the padding.
constexpr std::size_t kListWidth = 91;

}  // namespace

// Example: rod 10 lies in row 55 (first rod 8, first column 14), so its column is 14 + 4 * 2 = 22
// and its identifier is "22-55".
int RodColumn(int rod) {
  const CoreRow& r = RowOf(rod);
  return r.firstColumn + 4 * (rod - r.firstRod);
}

int RodRow(int rod) {
  return RowOf(rod).row;
}

// Digits build a number that is kept only when a '/' ends it; a '/' with no digits before it gives
// 0, other characters are skipped, and digits after the last '/' are dropped.
std::vector<int> ScanRodList(std::string_view list) {
  std::vector<int> rods;
  int token = 0;
  bool inToken = false;
  for (char c : list) {
    if (c == ' ') break;
    if (c == '/') {
      rods.push_back(inToken ? token : 0);
      token = 0;
      inToken = false;
    } else if (c >= '0' && c <= '9') {
      token = token * 10 + (c - '0');
      inToken = true;
    }
  }
  return rods;
}

// Reads only the leading digits: "08" gives 8, and an empty or non-numeric text gives 0.
int LimitValue(const std::string& limitText) {
  int value = 0;
  for (char c : limitText) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

void InitRodIDs(Sim& sim) {
  // The identifiers never change: they are built once, and every run copies them.
  static const RodTextArray kRodIDs = [] {
    RodTextArray ids;
    for (int n = 1; n <= kRodCount; ++n) ids[n] = TwoDigits(RodColumn(n)) + "-" + TwoDigits(RodRow(n));
    return ids;
  }();
  static const std::vector<ControlId> kRodButtons =
      ControlArrayHandles("frmRodSelect.Command1", 0, kRodCount);
  // Button n - 1 of the control array belongs to rod n, and every button is reset to the plain
  // face colour.
  for (int n = 1; n <= kRodCount; ++n) {
    sim.state.RodID[n] = kRodIDs[n];
    const ControlId button = kRodButtons[static_cast<std::size_t>(n - 1)];
    sim.view.SetCaption(button, kRodIDs[n]);
    sim.view.SetBackColor(button, kButtonFace);
  }
}

void FillGroupTables(PlantState& s) {
  // The lists padded to their width, built once.
  static const GroupTextArray kGroupLists = [] {
    GroupTextArray lists;
    for (int g = 1; g <= kGroupCount; ++g) {
      lists[g] = ListText(kGroups[g].list);
      lists[g].resize(kListWidth, ' ');
    }
    return lists;
  }();
  // Copied into the state on every call, because BuildRodPattern reads the lists and limits back
  // from it.
  for (int g = 1; g <= kGroupCount; ++g) {
    s.GroupRodList[g] = kGroupLists[g];
    s.GroupInsertLimit[g] = kGroups[g].insertLimit;
    s.GroupWithdrawLimit[g] = kGroups[g].withdrawLimit;
  }
}

void BuildRodPattern(PlantState& s) {
  // 1. Group tables.
  FillGroupTables(s);
  // 2. Every rod fully inserted.
  for (int n = 1; n <= kRodCount; ++n) s.RodPosition[n] = 0;
  // 3. Empty scratch.
  s.RodListChar.clear();
  s.RodListToken.clear();
  // 4. Earlier groups at their withdraw limits, in group order (later groups overwrite shared lists).
  int group = s.RodGroup;
  if (group < 1) group = 1;
  if (group > kGroupCount) group = kGroupCount + 1;  // every group counts as earlier
  for (int g = 1; g < group; ++g) {
    const int limit = LimitValue(s.GroupWithdrawLimit[g]);
    for (int rod : ScanRodList(s.GroupRodList[g])) {
      if (rod >= 1 && rod <= kRodCount) s.RodPosition[rod] = limit;
    }
  }
}

}  // namespace oxa
