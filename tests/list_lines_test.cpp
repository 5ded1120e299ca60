// The lines of a list box: read top line first whatever the order they were added in, lines added at the
// top without moving the lines already there, copies that share their lines and grow apart, and the
// generation that tells a view whether only top lines were added.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/list_lines.h"

namespace oxa {
namespace {

using Lines = std::vector<std::string>;

// Every way of reading the list gives the same lines in the same order, top first.
void ExpectReads(const ListLines& list, const Lines& topFirst) {
  ASSERT_EQ(list.size(), topFirst.size());
  EXPECT_EQ(list.empty(), topFirst.empty());
  EXPECT_EQ(Lines(list.begin(), list.end()), topFirst);
  EXPECT_EQ(static_cast<Lines>(list), topFirst);
  EXPECT_EQ(Lines(list.rbegin(), list.rend()), Lines(topFirst.rbegin(), topFirst.rend()));
  for (std::size_t i = 0; i < topFirst.size(); ++i) EXPECT_EQ(list[i], topFirst[i]) << "line " << i;
  if (!topFirst.empty()) {
    EXPECT_EQ(list.front(), topFirst.front());
    EXPECT_EQ(list.back(), topFirst.back());
  }
  EXPECT_TRUE(list == topFirst);
  EXPECT_TRUE(list == ListLines(topFirst));
}

struct EditCase {
  const char* name;
  void (*edit)(ListLines&);
  Lines topFirst;
};

const EditCase kEditCases[] = {
    {"Empty", [](ListLines&) {}, {}},
    {"AddedAtTheTopNewestFirst",
     [](ListLines& l) {
       for (const char* line : {"A", "B", "C"}) l.push_front(line);
     },
     {"C", "B", "A"}},
    {"AddedAtTheBottomInTheirOrder",
     [](ListLines& l) {
       for (const char* line : {"A", "B", "C"}) l.push_back(line);
     },
     {"A", "B", "C"}},
    {"BothEnds",
     [](ListLines& l) {
       l.push_back("MIDDLE");
       l.push_front("TOP");
       l.push_back("BOTTOM");
       l.push_front("NEW TOP");
     },
     {"NEW TOP", "TOP", "MIDDLE", "BOTTOM"}},
    {"ClearedThenAdded",
     [](ListLines& l) {
       l.push_front("OLD");
       l.clear();
       l.push_front("NEW");
     },
     {"NEW"}},
    {"AssignedTopFirst",
     [](ListLines& l) {
       l.push_front("OLD");
       l = {"ONE", "TWO", ""};
     },
     {"ONE", "TWO", ""}},
};

class ListLinesEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(ListLinesEdit, ReadsTopFirst) {
  ListLines list;
  GetParam().edit(list);
  ExpectReads(list, GetParam().topFirst);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListLinesEdit, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// Constant time at the top: a new top line leaves every line already there where it was (no line is
// moved or copied, however long the list).
TEST(ListLines, LineAddedAtTheTopMovesNoOtherLine) {
  ListLines list;
  for (int i = 0; i < 1000; ++i) list.push_front("LINE " + std::to_string(i));
  std::vector<const std::string*> before;
  for (const std::string& line : list) before.push_back(&line);
  list.push_front("NEWEST");
  ASSERT_EQ(list.size(), before.size() + 1);
  EXPECT_EQ(list[0], "NEWEST");
  for (std::size_t i = 0; i < before.size(); ++i) ASSERT_EQ(&list[i + 1], before[i]) << "line " << i + 1;
}

// A copy holds the same lines without copying them, and stays as it was while the original grows.
TEST(ListLines, CopySharesItsLinesAndKeepsThemWhileTheOriginalGrows) {
  ListLines original{"B", "A"};
  const ListLines copy = original;
  EXPECT_EQ(&copy[0], &original[0]);
  EXPECT_TRUE(copy == original);
  original.push_front("C");
  ExpectReads(copy, {"B", "A"});
  ExpectReads(original, {"C", "B", "A"});
  EXPECT_FALSE(copy == original);
}

// Two copies that both add at the top each keep their own lines.
TEST(ListLines, CopiesThatBothGrowAtTheTopGrowApart) {
  ListLines first{"A"};
  ListLines second = first;
  first.push_front("FIRST");
  second.push_front("SECOND");
  first.push_front("FIRST AGAIN");
  ExpectReads(first, {"FIRST AGAIN", "FIRST", "A"});
  ExpectReads(second, {"SECOND", "A"});
  second.push_back("BOTTOM");
  ExpectReads(first, {"FIRST AGAIN", "FIRST", "A"});
  ExpectReads(second, {"SECOND", "A", "BOTTOM"});
}

// The generation stays while lines are only added at the top, and changes on every other change, so a
// view that remembers (generation, count) never mistakes new lines for old ones.
struct GenerationCase {
  const char* name;
  void (*change)(ListLines&);
  bool kept;
};

const GenerationCase kGenerationCases[] = {
    {"AddedAtTheTop", [](ListLines& l) { l.push_front("NEW"); }, true},
    {"SeveralAddedAtTheTop",
     [](ListLines& l) {
       l.push_front("NEW");
       l.push_front("NEWER");
     },
     true},
    {"AddedAtTheBottom", [](ListLines& l) { l.push_back("NEW"); }, false},
    {"Cleared", [](ListLines& l) { l.clear(); }, false},
    {"ClearedAndRefilledToTheSameCount",
     [](ListLines& l) {
       l.clear();
       l.push_front("X");
       l.push_front("Y");
     },
     false},
    {"AssignedTheSameLines",
     [](ListLines& l) {
       l = {"B", "A"};
     },
     false},
    {"CopiedFromAnother",
     [](ListLines& l) {
       const ListLines other{"B", "A"};
       l = other;
     },
     false},
};

class ListLinesGeneration : public ::testing::TestWithParam<GenerationCase> {};

TEST_P(ListLinesGeneration, ChangesUnlessOnlyTopLinesWereAdded) {
  ListLines list{"B", "A"};
  const std::uint64_t before = list.generation();
  GetParam().change(list);
  EXPECT_EQ(list.generation() == before, GetParam().kept);
  EXPECT_NE(list.generation(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListLinesGeneration, ::testing::ValuesIn(kGenerationCases),
                         [](const ::testing::TestParamInfo<GenerationCase>& info) {
                           return info.param.name;
                         });

TEST(ListLines, CopyHasAGenerationOfItsOwnAndAMoveKeepsIt) {
  ListLines list{"A"};
  const std::uint64_t generation = list.generation();
  const ListLines copy = list;
  EXPECT_NE(copy.generation(), generation);
  const ListLines moved = std::move(list);
  EXPECT_EQ(moved.generation(), generation);
  ExpectReads(moved, {"A"});
}

}  // namespace
}  // namespace oxa
