// Where the programs look for their shipped files: a Data folder beside the program wins, an installed
// share folder is found relative to the executable (any prefix), and with neither the usual place is
// named.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/paths.h"
#include "fixtures/file_fixtures.h"

namespace oxa {
namespace {

using namespace oxa::testing;

TEST(PathsTest, DataFolderBesideTheProgramHoldsDataAndDocumentsAreBesideTheProgram) {
  ScratchDir dir;
  std::filesystem::create_directories(dir / "build/app/Data");
  // An installed share folder next door must not win over the program's own Data folder.
  std::filesystem::create_directories(dir / "build/share/oxa");
  const auto exe = dir / "build/app/oxa";

  EXPECT_EQ(DefaultDataDir(exe), dir / "build/app/Data");
  EXPECT_EQ(DefaultDocumentsDir(exe), dir / "build/app");
}

TEST(PathsTest, InstalledProgramUsesTheShareFolderOfItsOwnPrefix) {
  ScratchDir dir;
  // A relocated prefix: nothing depends on where the build meant to install.
  std::filesystem::create_directories(dir / "opt/oxa-test/bin");
  std::filesystem::create_directories(dir / "opt/oxa-test/share/oxa");
  const auto exe = dir / "opt/oxa-test/bin/oxa-sim";

  EXPECT_EQ(DefaultDataDir(exe), dir / "opt/oxa-test/share/oxa");
  EXPECT_EQ(DefaultDocumentsDir(exe), dir / "opt/oxa-test/share/oxa");
}

TEST(PathsTest, WithNeitherFolderTheDataFolderBesideTheProgramIsNamed) {
  ScratchDir dir;
  std::filesystem::create_directories(dir / "bin");
  const auto exe = dir / "bin/oxa";

  EXPECT_EQ(DefaultDataDir(exe), dir / "bin/Data");
  EXPECT_EQ(DefaultDocumentsDir(exe), dir / "bin");
}

TEST(PathsTest, ExecutablePathIsTheRunningTestProgram) {
  const auto exe = ExecutablePath("ignored-when-proc-is-readable");
  EXPECT_TRUE(exe.is_absolute());
  EXPECT_TRUE(std::filesystem::is_regular_file(exe)) << exe;
  EXPECT_EQ(exe.filename(), "oxa_tests");
}

}  // namespace
}  // namespace oxa
