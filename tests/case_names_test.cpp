// Every case of a parameterised test carries a name that says which case it is, so a failure report
// names the failing case rather than its index, and ctest lists it by that name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// The names ctest gives the tests, from the list that gtest_discover_tests wrote at build time.
std::vector<std::string> CtestNames() {
  const std::filesystem::path list = std::filesystem::path(OXA_TESTS_BINARY_DIR) / "oxa_tests[1]_tests.cmake";
  std::ifstream in(list);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    // add_test([=[Suite.Test/Case]=] ...: the name is a CMake bracket argument, with any number of '='.
    const std::string command = "add_test(";
    if (!line.starts_with(command) || line.size() <= command.size() || line[command.size()] != '[') continue;
    const std::size_t equals = line.find_first_not_of('=', command.size() + 1);
    if (equals == std::string::npos || line[equals] != '[') continue;
    const std::string closing = "]" + std::string(equals - command.size() - 1, '=') + "]";
    const std::size_t close = line.find(closing, equals + 1);
    if (close == std::string::npos) continue;
    names.push_back(line.substr(equals + 1, close - equals - 1));
  }
  return names;
}

TEST(CaseNames, CtestListsEveryParameterisedCaseByItsName) {
  const std::vector<std::string> names = CtestNames();
  ASSERT_FALSE(names.empty()) << "no test list in " << OXA_TESTS_BINARY_DIR;
  // A case of a table, as its name generator names it.
  EXPECT_NE(
      std::find(names.begin(), names.end(), "RecordFile/UpperCp1252Test.GivesEveryLetterItsCapital/Ascii"),
      names.end());
  for (const std::string& name : names) {
    // A printed parameter ("64-byte object <FB-C7 ...>") or an index alone says nothing of the case.
    EXPECT_EQ(name.find("GetParam"), std::string::npos) << name;
    EXPECT_EQ(name.find("byte object"), std::string::npos) << name;
    const std::string caseName = name.substr(name.rfind('/') + 1);
    if (name.find('/') != std::string::npos) {
      EXPECT_FALSE(std::all_of(caseName.begin(), caseName.end(), [](unsigned char c) {
        return std::isdigit(c);
      })) << name;
    }
  }
}

}  // namespace
}  // namespace oxa
