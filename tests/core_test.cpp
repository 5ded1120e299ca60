// The plant state record: a fresh record holds zeros and empty texts, and every value has one name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

#include "core/plant_state.h"

namespace oxa {
namespace {

TEST(PlantState, FreshRecordHoldsZerosAndEmptyTexts) {
  const PlantState s;
  s.ForEachField([&](const char* name, const auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, Int16>) {
      EXPECT_EQ(static_cast<int>(value), 0) << name;
    } else if constexpr (std::is_same_v<T, double>) {
      EXPECT_EQ(value, 0.0) << name;
    } else if constexpr (std::is_same_v<T, Number>) {
      EXPECT_EQ(value.Value(), 0.0) << name;
      EXPECT_TRUE(value.IsWhole()) << name;
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, TextList>) {
      EXPECT_TRUE(value.empty()) << name;
    } else {
      for (const auto& element : value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(element)>, std::string>) {
          EXPECT_TRUE(element.empty()) << name;
        } else {
          EXPECT_EQ(static_cast<int>(element), 0) << name;
        }
      }
    }
  });
}

TEST(PlantState, EveryValueHasOneName) {
  const PlantState s;
  std::set<std::string> names;
  s.ForEachField([&](const char* name, const auto&) { EXPECT_TRUE(names.insert(name).second) << name; });
  for (const char* expected : {"ICNumber", "RPVPressure", "RodPosition", "AlarmLatch", "SavedAlarmLines",
                               "SynchroscopeAngle", "ICReferenceValue", "PendingCommand", "TickCount"}) {
    EXPECT_EQ(names.count(expected), 1u) << expected;
  }
}

TEST(PlantState, ArraysAreIndexedFromOne) {
  PlantState s;
  EXPECT_EQ(s.RodPosition.size(), static_cast<std::size_t>(kRodCount + 1));
  EXPECT_EQ(s.RodID.size(), static_cast<std::size_t>(kRodCount + 1));
  EXPECT_EQ(s.GroupRodList.size(), static_cast<std::size_t>(kGroupCount + 1));
  EXPECT_EQ(s.AlarmLatch.size(), static_cast<std::size_t>(kAlarmCount + 1));
  s.RodPosition[kRodCount] = 48;
  s.AlarmLatch[kAlarmCount] = 1;
  EXPECT_EQ(s.RodPosition.back(), 48);
  EXPECT_EQ(s.AlarmLatch.back(), 1);
}

}  // namespace
}  // namespace oxa
