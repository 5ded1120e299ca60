// The plant state record: a fresh record holds zeros and empty texts, and every value has one name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "core/plant_state.h"

namespace oxa {
namespace {

TEST(PlantState, FreshRecordHoldsZerosAndEmptyTexts) {
  const PlantState s;
  // ForEachField passes each field's name and value to the lambda; the value's type picks the
  // check at compile time.
  s.ForEachField([&](const char* name, const auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, Int16>) {
      EXPECT_EQ(static_cast<int>(value), 0) << name;
    } else if constexpr (std::is_same_v<T, double>) {
      EXPECT_EQ(value, 0.0) << name;
    } else if constexpr (std::is_same_v<T, Number>) {
      EXPECT_EQ(value.Value(), 0.0) << name;
      // A Number must also report itself whole at zero, not only compare equal to it.
      EXPECT_TRUE(value.IsWhole()) << name;
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, TextList>) {
      EXPECT_TRUE(value.empty()) << name;
    } else {
      // Any other field type is walked as a container, so it must be iterable, with elements that
      // are texts or convert to int, or this test does not compile.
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
  // insert gives false for a name already seen, so a name used by two fields fails here.
  s.ForEachField([&](const char* name, const auto&) { EXPECT_TRUE(names.insert(name).second) << name; });
  for (const char* expected : {"ICNumber", "RPVPressure", "RodPosition", "AlarmLatch", "SavedAlarmLines",
                               "SynchroscopeAngle", "ICReferenceValue", "PendingCommand", "TickCount"}) {
    EXPECT_EQ(names.count(expected), 1u) << expected;
  }
}

TEST(PlantState, ArraysAreIndexedFromOne) {
  PlantState s;
  // Each array holds one slot more than its item count; index 0 is unused and the top index equals
  // the count.
  EXPECT_EQ(s.RodPosition.size(), static_cast<std::size_t>(kRodCount + 1));
  EXPECT_EQ(s.RodID.size(), static_cast<std::size_t>(kRodCount + 1));
  EXPECT_EQ(s.GroupRodList.size(), static_cast<std::size_t>(kGroupCount + 1));
  EXPECT_EQ(s.AlarmLatch.size(), static_cast<std::size_t>(kAlarmCount + 1));
  s.RodPosition[kRodCount] = 48;
  s.AlarmLatch[kAlarmCount] = 1;
  // Writing at the top index and reading back() shows that this index is the last slot.
  EXPECT_EQ(s.RodPosition.back(), 48);
  EXPECT_EQ(s.AlarmLatch.back(), 1);
}

// ---- Field facts ----

TEST(PlantFields, ListEveryFieldInDeclarationOrder) {
  const PlantState s;
  std::vector<std::string> names;
  s.ForEachField([&](const char* name, const auto&) { names.emplace_back(name); });
  ASSERT_EQ(PlantFields().size(), names.size());
  // Entry i of PlantFields must name the i-th field ForEachField visits, so both keep the same
  // order.
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(PlantFields()[i].name, names[i]) << "field " << i;
}

TEST(PlantFields, EveryFieldHasAUnitARangeAndOneKind) {
  for (const FieldInfo& field : PlantFields()) {
    EXPECT_FALSE(field.unit.empty()) << field.name;
    EXPECT_LT(field.range.min, field.range.max) << field.name;
    // Exactly one of kept and cleared; recorded only besides one of them.
    EXPECT_NE(field.Has(kState), field.Has(kTransient)) << field.name;
    // kind is a bit mask; any bit besides the three flags fails.
    EXPECT_EQ(field.kind & ~(kState | kTransient | kRecorded), 0u) << field.name;
    if (field.unit == "text") {
      EXPECT_FALSE(field.IsNumeric()) << field.name;
    }
    // A non-numeric field may never be recorded.
    if (!field.IsNumeric()) {
      EXPECT_FALSE(field.Has(kRecorded)) << field.name;
    }
  }
  for (const char* recorded : {"ReactorPower", "RPVPressure", "RPVLevel", "CoreFlow", "RodPosition"}) {
    ASSERT_NE(FindField(recorded), nullptr) << recorded;
    EXPECT_TRUE(FindField(recorded)->Has(kRecorded)) << recorded;
  }
  EXPECT_EQ(FindField("RPVPressure")->unit, "psig");
  // An unknown name gives a null pointer rather than a failure.
  EXPECT_EQ(FindField("NoSuchField"), nullptr);
}

// The accessor reads each kind of numeric field, arrays by their 1-based index; texts have none.
TEST(PlantFields, ReadGivesTheValueAsADouble) {
  PlantState s;
  s.ScramActive = 1;      // Int16
  s.RPVPressure = 935.5;  // double
  s.CoreFlow = 87;        // Number
  s.RodPosition[kRodCount] = 48;
  s.AlarmLatch[17] = 1;
  // Scalars are read with index 0 and report 0 elements; arrays report their item count and take a
  // 1-based index.
  EXPECT_EQ(FindField("ScramActive")->read(s, 0), 1.0);
  EXPECT_EQ(FindField("RPVPressure")->read(s, 0), 935.5);
  EXPECT_EQ(FindField("CoreFlow")->read(s, 0), 87.0);
  EXPECT_EQ(FindField("RodPosition")->elements, static_cast<std::size_t>(kRodCount));
  EXPECT_EQ(FindField("RodPosition")->read(s, kRodCount), 48.0);
  EXPECT_EQ(FindField("AlarmLatch")->read(s, 17), 1.0);
  EXPECT_EQ(FindField("ScramActive")->elements, 0u);
  // Text fields have no reader, and ICName has no physical range either.
  EXPECT_EQ(FindField("ICName")->read, nullptr);
  EXPECT_EQ(FindField("RodID")->read, nullptr);
  EXPECT_EQ(PhysicalRange("ICName"), nullptr);
  ASSERT_NE(PhysicalRange("RodPosition"), nullptr);
  // 48 is the top notch of RodPosition's range, so 49 falls outside it.
  EXPECT_FALSE(PhysicalRange("RodPosition")->Contains(49));
}

}  // namespace
}  // namespace oxa
