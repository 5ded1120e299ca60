// Every case of a parameterised test carries a name that says which case it is, so a failure report
// names the failing case rather than its index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace oxa {
namespace {

TEST(CaseNames, NoParameterisedCaseIsNamedByItsIndexAlone) {
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  int parameterised = 0;
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j) {
      const ::testing::TestInfo& test = *suite.GetTestInfo(j);
      if (test.value_param() == nullptr) continue;
      ++parameterised;
      const std::string name = test.name();
      const std::string caseName = name.substr(name.rfind('/') + 1);
      EXPECT_FALSE(
          std::all_of(caseName.begin(), caseName.end(), [](unsigned char c) { return std::isdigit(c); }))
          << suite.name() << "." << name;
    }
  }
  EXPECT_GT(parameterised, 0);  // the check saw the tables it guards
}

}  // namespace
}  // namespace oxa
