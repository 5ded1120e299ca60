// Where the programs look for their shipped files: a Data folder beside the program wins, an installed
// share folder is found relative to the executable (any prefix), and with neither the usual place is
// named.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/paths.h"
#include "core/record_file.h"
#include "core/snapshot.h"
#include "core/user_data.h"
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

// ---- The per-user folder ----

// Sets an environment variable for the life of the object (an empty value unsets it).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserDataTest, FolderFollowsXdgDataHomeElseHome) {
  ScopedEnv home("HOME", "/home/trainee");
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/xdg");
    EXPECT_EQ(DefaultUserDataDir(), std::filesystem::path("/srv/xdg/OXA/oxa"));
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", "relative/is/ignored");
    EXPECT_EQ(DefaultUserDataDir(), std::filesystem::path("/home/trainee/.local/share/OXA/oxa"));
  }
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv noHome("HOME", nullptr);
  EXPECT_TRUE(DefaultUserDataDir().empty());
}

TEST(UserDataTest, FirstStartSeedsAFreshInstallationAndLaterStartsTouchNothing) {
  ScratchDir dir;
  const auto shipped = dir / "share";
  std::filesystem::create_directories(shipped);
  // The shipped slot 2 is copied byte for byte; the others, missing here, are written "EMPTY".
  RecordFile shippedSlot;
  shippedSlot.WriteText(1, "EMPTY");
  shippedSlot.WriteDouble(2, 1000.0);
  ASSERT_TRUE(shippedSlot.Save(SlotFilePath(shipped, 2)).ok);
  const auto user = dir / "home/OXA/oxa";

  ASSERT_TRUE(PrepareUserDataDir(user, shipped).ok);
  EXPECT_EQ(ReadBytes(SlotFilePath(user, 2)), ReadBytes(SlotFilePath(shipped, 2)));
  for (int slot = 1; slot <= kSlotCount; ++slot) EXPECT_EQ(ReadSlotDescription(user, slot), "EMPTY") << slot;
  EXPECT_FALSE(std::filesystem::exists(user / "First.dat"));  // the welcome screen shows
  // The student file: only the reserved record, number 0 with a blank name.
  const Bytes students = ReadBytes(user / "Students.dat");
  ASSERT_EQ(students.size(), kRecordBytes);
  EXPECT_EQ(students[0], 0);
  EXPECT_EQ(students[1], 0);
  EXPECT_EQ(std::string(students.begin() + 2, students.begin() + 32), std::string(30, ' '));

  // A saved slot and a damaged student file stay exactly as they are; a deleted slot comes back empty.
  ASSERT_TRUE(WriteSlotDescription(user, 3, "MY PLANT  (1/2/2026)").ok);
  WriteBytes(user / "Students.dat", Bytes{1, 2, 3});
  std::filesystem::remove(SlotFilePath(user, 9));
  ASSERT_TRUE(PrepareUserDataDir(user, shipped).ok);
  EXPECT_EQ(ReadSlotDescription(user, 3), "MY PLANT  (1/2/2026)");
  EXPECT_EQ(ReadBytes(user / "Students.dat"), (Bytes{1, 2, 3}));
  EXPECT_EQ(ReadSlotDescription(user, 9), "EMPTY");
}

// Password checks are in Students.dat: the folders made for the user are theirs alone (0700) and so is
// every file made there (0600), whatever the umask lets through; a folder that exists keeps its mode.
TEST(UserDataTest, FoldersAndFilesMadeForTheUserAreTheirsAlone) {
  ScratchDir dir;
  const mode_t umaskBefore = ::umask(0);
  const Status prepared = PrepareUserDataDir(dir / "home/share/OXA/oxa", dir / "share");
  ::umask(umaskBefore);
  ASSERT_TRUE(prepared.ok) << prepared.message;
  using std::filesystem::perms;
  auto modeOf = [](const std::filesystem::path& path) {
    return std::filesystem::status(path).permissions() & perms::all;
  };
  for (const char* folder : {"home", "home/share", "home/share/OXA", "home/share/OXA/oxa"}) {
    EXPECT_EQ(modeOf(dir / folder), perms::owner_all) << folder;
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir / "home/share/OXA/oxa")) {
    EXPECT_EQ(modeOf(entry.path()), perms::owner_read | perms::owner_write) << entry.path();
  }
  // An existing folder keeps its mode.
  std::filesystem::permissions(dir / "home/share", perms::owner_all | perms::group_read | perms::group_exec);
  ASSERT_TRUE(PrepareUserDataDir(dir / "home/share/OXA/oxa", dir / "share").ok);
  EXPECT_EQ(modeOf(dir / "home/share"), perms::owner_all | perms::group_read | perms::group_exec);
}

TEST(UserDataTest, AFolderThatCannotBeMadeIsAnError) {
  ScratchDir dir;
  WriteBytes(dir / "file", Bytes{0});
  const Status status = PrepareUserDataDir(dir / "file" / "OXA", dir / "share");
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find("cannot create"), std::string::npos) << status.message;
  EXPECT_FALSE(PrepareUserDataDir({}, dir / "share").ok);
}

}  // namespace
}  // namespace oxa
