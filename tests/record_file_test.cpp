// Record files: the byte layout of each value type in 128-byte records, the tagged number type codes,
// clear errors for truncated and corrupt files and for files that cannot be read, saves that never
// destroy the file they replace (whichever step fails), and the Windows-1252 and UTF-8 text encodings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/record_file.h"
#include "fixtures/file_fixtures.h"

namespace oxa {
namespace {

using namespace oxa::testing;

// Records are 128 bytes and numbered from 1, and each value begins at byte 0 of its record. A
// tagged number is a 16-bit type code followed by the value, here code 5 and a double.
TEST(RecordFile, ValuesSitAtTheStartOfTheirRecordLittleEndian) {
  Bytes bytes;
  PokeI16(bytes, RecordOffset(1), -12345);
  PokeDouble(bytes, RecordOffset(2), 1005.25);
  PokeText(bytes, RecordOffset(3), "EMPTY");
  PokeU16(bytes, RecordOffset(4), 5);
  PokeDouble(bytes, RecordOffset(4) + 2, 0.2);
  bytes.resize(RecordOffset(5), 0xAB);  // the unused rest of a record is ignored by readers
  const RecordFile file(bytes);
  // Padding up to the start of record 5 leaves exactly four whole records.
  ASSERT_EQ(file.RecordCount(), 4u);

  std::string error;
  Int16 i;
  ASSERT_TRUE(file.ReadInt16(1, i, error)) << error;
  EXPECT_EQ(i, -12345);
  double d = 0;
  ASSERT_TRUE(file.ReadDouble(2, d, error)) << error;
  EXPECT_EQ(d, 1005.25);
  std::string text;
  ASSERT_TRUE(file.ReadText(3, text, error)) << error;
  EXPECT_EQ(text, "EMPTY");
  Number n;
  ASSERT_TRUE(file.ReadTagged(4, n, error)) << error;
  EXPECT_EQ(n.Value(), 0.2);
}

// Each write clears its whole record to zero before placing the value, overwriting the 0xFF fill.
// Writing record 5 or 6 of a three-record file extends it to six records.
TEST(RecordFile, WritersZeroFillTheRecordAndGrowTheFile) {
  RecordFile file(Bytes(3 * 128, 0xFF));
  file.WriteInt16(2, Int16(-2));
  file.WriteText(5, "RUN");
  file.WriteDouble(1, -0.5);
  file.WriteTagged(3, Number(7));       // whole: code 2, 16-bit
  file.WriteTagged(4, Number(100000));  // whole beyond 16 bits: code 3, 32-bit
  file.WriteTagged(6, Number(0.98));    // computed: code 5, double
  const Bytes& b = file.Bytes();
  ASSERT_EQ(b.size(), 6 * 128u);
  EXPECT_EQ(PeekDouble(b, RecordOffset(1)), -0.5);
  EXPECT_EQ(PeekI16(b, RecordOffset(2)), -2);
  // Bytes 2 to 127 of record 2 lie beyond the 16-bit value and must now be zero, not the 0xFF they
  // held.
  for (std::size_t k = 2; k < 128; ++k)
    ASSERT_EQ(b[RecordOffset(2) + k], 0) << "byte " << k << " of record 2";
  EXPECT_EQ(PeekU16(b, RecordOffset(3)), 2);
  EXPECT_EQ(PeekI16(b, RecordOffset(3) + 2), 7);
  EXPECT_EQ(PeekU16(b, RecordOffset(4)), 3);
  EXPECT_EQ(b[RecordOffset(4) + 2], 0xA0);  // 100000 = 0x000186A0
  EXPECT_EQ(b[RecordOffset(4) + 3], 0x86);
  EXPECT_EQ(b[RecordOffset(4) + 4], 0x01);
  EXPECT_EQ(PeekU16(b, RecordOffset(5)), 3);  // text length prefix
  EXPECT_EQ(PeekText(b, RecordOffset(5)), "RUN");
  EXPECT_EQ(PeekU16(b, RecordOffset(6)), 5);
  EXPECT_EQ(PeekDouble(b, RecordOffset(6) + 2), 0.98);
}

// One tagged record: its type code, the raw bytes after the code, and the value and wholeness it
// must read as.
struct TaggedCase {
  const char* name;
  std::uint16_t code;
  Bytes value;  // bytes after the type code
  double expected;
  bool whole;
};

class TaggedCodeTest : public ::testing::TestWithParam<TaggedCase> {};

TEST_P(TaggedCodeTest, EveryTypeCodeReads) {
  const TaggedCase& c = GetParam();
  Bytes bytes;
  PokeU16(bytes, 0, c.code);
  Poke(bytes, 2, c.value.data(), c.value.size());
  bytes.resize(128, 0);
  // Preset to a value no case expects, so a read that leaves it untouched fails.
  Number n = 12345.5;
  std::string error;
  ASSERT_TRUE(RecordFile(bytes).ReadTagged(1, n, error)) << error;
  EXPECT_EQ(n.Value(), c.expected);
  EXPECT_EQ(n.IsWhole(), c.whole);
}

// Copies an object's bytes in memory order, which matches the file's little-endian layout only on
// a little-endian host.
Bytes LittleEndian(const void* value, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(value);
  return Bytes(p, p + size);
}
// 0.75 is exact in float, so reading it widened to double compares equal.
const float kFloat = 0.75f;
const double kDouble = 1.291829e-18;

// Codes 2 and 3 read as signed little-endian integers, so 0x2C 0xFF is 0xFF2C, which is −212. Code
// 11 reads −1 for true and 0 for false, and code 0 reads 0. Each of these is whole, while codes 4
// and 5 are not.
INSTANTIATE_TEST_SUITE_P(
    RecordFile, TaggedCodeTest,
    ::testing::Values(TaggedCase{"EmptyReadsZero", 0, {}, 0.0, true},
                      TaggedCase{"Integer16", 2, {0x2C, 0xFF}, -212.0, true},
                      TaggedCase{"Integer32", 3, {0x80, 0x96, 0x98, 0x00}, 10000000.0, true},
                      TaggedCase{"Float", 4, LittleEndian(&kFloat, 4), 0.75, false},
                      TaggedCase{"Double", 5, LittleEndian(&kDouble, 8), 1.291829e-18, false},
                      TaggedCase{"TruthTrue", 11, {0xFF, 0xFF}, -1.0, true},
                      TaggedCase{"TruthFalse", 11, {0x00, 0x00}, 0.0, true}),
    [](const ::testing::TestParamInfo<TaggedCase>& info) { return info.param.name; });

// A corrupt or short record gives an error that names the record; nothing is read past the buffer.
struct CorruptCase {
  const char* name;
  Bytes bytes;
  char type;  // 'i' int16, 'd' double, 't' text, 'n' tagged
  std::size_t record;
  const char* message;  // part of the error
};

// Builds a text record whose length prefix is length, padded with 'A' to fileSize bytes, so the
// prefix and the file size can disagree.
Bytes Text(std::uint16_t length, std::size_t fileSize) {
  Bytes b;
  PokeU16(b, 0, length);
  b.resize(fileSize, 'A');
  return b;
}
// Builds a tagged record with the given type code followed by zeros up to fileSize bytes; a size
// under 128 cuts the value short.
Bytes Tagged(std::uint16_t code, std::size_t fileSize) {
  Bytes b;
  PokeU16(b, 0, code);
  b.resize(fileSize, 0);
  return b;
}

class CorruptRecordTest : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptRecordTest, GivesAClearError) {
  const CorruptCase& c = GetParam();
  const RecordFile file(c.bytes);
  std::string error;
  bool ok = true;
  // Outputs are preset, and only the return value and the error text are checked, including that
  // the error names the record number.
  Int16 i = 3;
  double d = 3;
  std::string t = "kept";
  Number n = 3;
  switch (c.type) {
    case 'i':
      ok = file.ReadInt16(c.record, i, error);
      break;
    case 'd':
      ok = file.ReadDouble(c.record, d, error);
      break;
    case 't':
      ok = file.ReadText(c.record, t, error);
      break;
    default:
      ok = file.ReadTagged(c.record, n, error);
      break;
  }
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
  EXPECT_NE(error.find("record " + std::to_string(c.record)), std::string::npos) << error;
}

// A 128-byte file holds only record 1, so record 2 is past the end. 133 bytes leave record 2 with
// 5 of the 8 bytes a double needs, and 129 bytes give 1 of 2 for an int16. A text length above 126
// cannot fit after the 2-byte prefix, and a prefix of 100 in a 50-byte file runs off the end. Type
// codes 7 and 8 are refused, and a double cut to 4 bytes or an int16 cut to 1 byte is reported as
// cut short.
INSTANTIATE_TEST_SUITE_P(
    RecordFile, CorruptRecordTest,
    ::testing::Values(CorruptCase{"RecordZero", Bytes(128, 0), 'i', 0, "does not exist"},
                      CorruptCase{"PastTheEnd", Bytes(128, 0), 'i', 2, "past the end"},
                      CorruptCase{"DoubleCutInTheMiddle", Bytes(128 + 5, 0), 'd', 2, "past the end"},
                      CorruptCase{"Int16CutInTheMiddle", Bytes(128 + 1, 0), 'i', 2, "past the end"},
                      CorruptCase{"EmptyFile", Bytes{}, 't', 1, "past the end"},
                      CorruptCase{"TextLength127", Text(127, 128), 't', 1, "length of 127"},
                      CorruptCase{"TextLengthHuge", Text(65535, 128), 't', 1, "length of 65535"},
                      CorruptCase{"TextRunsPastTheEnd", Text(100, 50), 't', 1, "cut short"},
                      CorruptCase{"BadTypeCode", Tagged(7, 128), 'n', 1, "type code 7"},
                      CorruptCase{"StringTypeCode", Tagged(8, 128), 'n', 1, "type code 8"},
                      CorruptCase{"TaggedDoubleCutShort", Tagged(5, 6), 'n', 1, "cut short"},
                      CorruptCase{"TaggedIntegerCutShort", Tagged(2, 3), 'n', 1, "cut short"}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return info.param.name; });

// A missing file and a folder both fail. The size limit is inclusive: one byte over kMaxFileBytes
// is refused as too large, while exactly the limit loads in full.
TEST(RecordFile, LoadReportsAMissingOrOversizedFile) {
  ScratchDir dir;
  RecordFile file;
  Status missing = RecordFile::Load(dir / "IC3.dat", file);
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.message.find("IC3.dat"), std::string::npos) << missing.message;

  const auto big = dir / "big.dat";
  WriteBytes(big, Bytes(128, 0));
  std::filesystem::resize_file(big, kMaxFileBytes + 1);  // sparse: costs no disk
  Status oversized = RecordFile::Load(big, file);
  EXPECT_FALSE(oversized.ok);
  EXPECT_NE(oversized.message.find("too large"), std::string::npos) << oversized.message;

  Status folder = RecordFile::Load(dir.path(), file);
  EXPECT_FALSE(folder.ok);

  // Shrinking the same file to the limit shows which side of it is accepted.
  std::filesystem::resize_file(big, kMaxFileBytes);
  ASSERT_TRUE(RecordFile::Load(big, file).ok);
  EXPECT_EQ(file.Bytes().size(), kMaxFileBytes);
}

// Every file that cannot be read gives a message with the file's name and the reason.
struct UnreadableCase {
  // make builds whatever sits at the path before Load runs; reason is part of the expected
  // message.
  const char* name;
  void (*make)(const std::filesystem::path& path);
  const char* reason;
};

class UnreadableFileTest : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableFileTest, SaysWhy) {
  ScratchDir dir;
  const auto path = dir / "IC3.dat";
  GetParam().make(path);
  RecordFile file;
  const Status status = RecordFile::Load(path, file);
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find("IC3.dat"), std::string::npos) << status.message;
  EXPECT_NE(status.message.find(GetParam().reason), std::string::npos) << status.message;
}

INSTANTIATE_TEST_SUITE_P(
    RecordFile, UnreadableFileTest,
    ::testing::Values(
        UnreadableCase{"Missing", [](const std::filesystem::path&) {}, "No such file"},
        UnreadableCase{"Folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
                       "it is a folder"},
        // A FIFO must neither hang the reader nor pass as a file.
        UnreadableCase{"Fifo",
                       [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
                       "not a regular file"},
        UnreadableCase{"TooLarge",
                       [](const std::filesystem::path& p) {
                         WriteBytes(p, Bytes(128, 0));
                         std::filesystem::resize_file(p, kMaxFileBytes + 1);
                       },
                       "too large"}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

TEST(RecordFile, UnreadableForLackOfPermissionSaysSo) {
  ScratchDir dir;
  const auto path = dir / "IC3.dat";
  WriteBytes(path, Bytes(128, 0));
  // Permissions are cleared to none, so only the reader's lack of rights can stop it.
  std::filesystem::permissions(path, std::filesystem::perms::none);
  // Root reads any file: the reader then runs in a child process as the user "nobody".
  int pipeEnds[2];
  // The child sends Load's message, or "read" on success, back through the pipe.
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeEnds[0]);
    // When not root, the child keeps its own user, which the cleared permissions already lock out.
    // Exit codes 3 and 4 mark a failed switch or write so the parent can tell them from a
    // completed read. _exit skips the copied process's static destructors and buffered output.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    RecordFile file;
    const Status status = RecordFile::Load(path, file);
    const std::string message = status.ok ? "read" : status.message;
    if (::write(pipeEnds[1], message.data(), message.size()) < 0) ::_exit(4);
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string message;
  char buffer[256];
  // The parent closed its write end above, so this loop ends once the child exits and its end
  // closes.
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, got);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader could not run as nobody";
  EXPECT_NE(message.find("IC3.dat"), std::string::npos) << message;
  EXPECT_NE(message.find("Permission denied"), std::string::npos) << message;
}

// The names in a folder, to check that a save leaves no temporary file behind.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  // Sorted because directory order is unspecified, so the list can be compared with a fixed
  // vector.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The saved file holds exactly the in-memory bytes and the folder holds only that file, so no
// temporary copy remains.
TEST(RecordFile, SaveAndLoadRoundTrip) {
  ScratchDir dir;
  RecordFile written;
  written.WriteText(1, "EMPTY");
  written.WriteDouble(3, 528.0);
  ASSERT_TRUE(written.Save(dir / "IC1.dat").ok);
  EXPECT_EQ(ReadBytes(dir / "IC1.dat"), written.Bytes());
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"IC1.dat"});
  RecordFile read;
  ASSERT_TRUE(RecordFile::Load(dir / "IC1.dat", read).ok);
  EXPECT_EQ(read.Bytes(), written.Bytes());
}

// A new file is its owner's alone, even where the umask would let others read it.
TEST(RecordFile, NewFileIsReadableByItsOwnerOnly) {
  ScratchDir dir;
  RecordFile file;
  file.WriteText(1, "EMPTY");
  // With umask 0, any mode the save asks for passes through unchanged, so a result of owner read
  // and write shows the save sets the mode itself. The old umask is restored before any assertion
  // so a failure cannot leave it at 0.
  const mode_t umaskBefore = ::umask(0);
  const Status saved = file.Save(dir / "IC1.dat");
  ::umask(umaskBefore);
  ASSERT_TRUE(saved.ok) << saved.message;
  EXPECT_EQ(std::filesystem::status(dir / "IC1.dat").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The replaced file's owner read/write plus group read survive the save, instead of the owner-only
// mode a new file gets.
TEST(RecordFile, SaveKeepsThePermissionsOfTheFileItReplaces) {
  ScratchDir dir;
  const auto path = dir / "IC1.dat";
  WriteBytes(path, Bytes(128, 0));
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  RecordFile file;
  file.WriteText(1, "EMPTY");
  ASSERT_TRUE(file.Save(path).ok);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
}

// A save that fails at any step reports it, names the file and the reason, leaves the old file as it
// was and leaves no temporary file behind. Only a failure to flush the folder comes after the rename.
struct SaveFaultCase {
  // step is where the injected fault hits, error the errno it returns, reason part of the expected
  // message, and replaced whether the new bytes are already in place when the fault occurs.
  const char* name;
  SaveStep step;
  int error;
  const char* reason;
  bool replaced;
};

class SaveFaultTest : public ::testing::TestWithParam<SaveFaultCase> {
 protected:
  // Clears the fault hook even when an assertion ends the test early, so no later test inherits
  // it.
  void TearDown() override { SetSaveFaultForTesting(nullptr); }
};

TEST_P(SaveFaultTest, OldFileStaysWhole) {
  const SaveFaultCase& c = GetParam();
  ScratchDir dir;
  const auto path = dir / "IC2.dat";
  RecordFile old;
  // Written with no fault set, giving a known content to compare against afterwards.
  old.WriteText(1, "PLANT AT 20 PERCENT  (1/2/2024)");
  ASSERT_TRUE(old.Save(path).ok);
  const Bytes before = ReadBytes(path);

  // The hook returns the case's errno at its step and 0, meaning no fault, at every other step.
  SetSaveFaultForTesting([&](SaveStep step) { return step == c.step ? c.error : 0; });
  RecordFile replacement;
  replacement.WriteText(1, "EMPTY");
  replacement.WriteDouble(300, 1.0);  // larger than the old file
  const Status status = replacement.Save(path);
  // Cleared right after the save so the checks below, which read files, run without faults.
  SetSaveFaultForTesting(nullptr);

  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find("IC2.dat"), std::string::npos) << status.message;
  EXPECT_NE(status.message.find(c.reason), std::string::npos) << status.message;
  // Only a failed folder flush leaves the new content, because it comes after the rename; every
  // earlier failure keeps the old bytes.
  EXPECT_EQ(ReadBytes(path), c.replaced ? replacement.Bytes() : before);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"IC2.dat"});
}

// Each reason is part of the system's text for that errno, such as "Disk quota exceeded" for
// EDQUOT.
INSTANTIATE_TEST_SUITE_P(
    RecordFile, SaveFaultTest,
    ::testing::Values(SaveFaultCase{"CreateFails", SaveStep::kCreate, EACCES, "Permission denied", false},
                      SaveFaultCase{"DiskFull", SaveStep::kWrite, ENOSPC, "No space left", false},
                      SaveFaultCase{"FlushFails", SaveStep::kSync, EIO, "Input/output error", false},
                      SaveFaultCase{"CloseFails", SaveStep::kClose, EDQUOT, "quota", false},
                      SaveFaultCase{"RenameFails", SaveStep::kRename, EXDEV, "cross-device", false},
                      SaveFaultCase{"FolderFlushFails", SaveStep::kSyncFolder, EIO, "Input/output error",
                                    true}),
    [](const ::testing::TestParamInfo<SaveFaultCase>& info) { return info.param.name; });

// A 64 KiB tmpfs is filled until one block is free, so the 25.6 KB replacement cannot be written.
// The old file stays as it was, and only it and the filler file remain in the folder.
TEST(RecordFile, SaveOnAFullDiskFailsAndKeepsTheOldFile) {
  ScratchDir dir;
  SmallDisk disk(dir, 64 * 1024);
  if (!disk.Available()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  RecordFile old;
  old.WriteText(1, "OLD");
  old.WriteDouble(100, 2.0);  // 12.8 KB
  ASSERT_TRUE(old.Save(disk / "IC2.dat").ok);
  const Bytes before = ReadBytes(disk / "IC2.dat");
  disk.LeaveFree(disk.BlockBytes());
  RecordFile replacement;
  replacement.WriteText(1, "NEW");
  replacement.WriteDouble(200, 3.0);  // 25.6 KB: does not fit
  const Status status = replacement.Save(disk / "IC2.dat");
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find("No space left"), std::string::npos) << status.message;
  EXPECT_EQ(ReadBytes(disk / "IC2.dat"), before);
  EXPECT_EQ(Names(disk.path()), (std::vector<std::string>{"IC2.dat", "filler"}));
}

// A folder at the target path cannot be replaced. The save fails and names it, the folder and its
// file are left intact, and nothing else appears beside it.
TEST(RecordFile, SaveOverAFolderFailsAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  const auto path = dir / "IC5.dat";
  std::filesystem::create_directory(path);
  WriteBytes(path / "keep", Bytes{1, 2, 3});
  RecordFile file;
  file.WriteText(1, "EMPTY");
  const Status status = file.Save(path);
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find("IC5.dat"), std::string::npos) << status.message;
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(ReadBytes(path / "keep"), (Bytes{1, 2, 3}));
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"IC5.dat"});
}

// On success CheckSavable leaves the folder empty. A missing folder fails with the system's
// no-such-file text, and a folder at the target path fails as a folder.
TEST(RecordFile, CheckSavableTriesTheFolderAndLeavesNoTrace) {
  ScratchDir dir;
  EXPECT_TRUE(RecordFile::CheckSavable(dir / "IC1.dat").ok);
  EXPECT_TRUE(Names(dir.path()).empty());
  const Status missingFolder = RecordFile::CheckSavable(dir / "none" / "IC1.dat");
  EXPECT_FALSE(missingFolder.ok);
  EXPECT_NE(missingFolder.message.find("No such file"), std::string::npos) << missingFolder.message;
  std::filesystem::create_directory(dir / "IC2.dat");
  const Status folder = RecordFile::CheckSavable(dir / "IC2.dat");
  EXPECT_FALSE(folder.ok);
  EXPECT_NE(folder.message.find("is a folder"), std::string::npos) << folder.message;
}

TEST(RecordFile, SaveIntoAMissingFolderFails) {
  ScratchDir dir;
  RecordFile file;
  file.WriteText(1, "EMPTY");
  EXPECT_FALSE(file.Save(dir / "no-such-folder" / "IC1.dat").ok);
}

TEST(RecordFile, TextIsWindows1252OnDisk) {
  // "É" U+00C9, "–" U+2013, "€" U+20AC: one byte each in Windows-1252.
  const std::string utf8 = "CAF\xC3\x89 \xE2\x80\x93 5 \xE2\x82\xAC";
  RecordFile file;
  // Text is UTF-8 in memory and Windows-1252 on disk. Each of the three characters becomes one
  // byte on disk, and reading converts back to the same UTF-8.
  file.WriteText(1, utf8);
  const Bytes& b = file.Bytes();
  // Record 1 starts at offset 0.
  EXPECT_EQ(PeekText(b, 0), "CAF\xC9 \x96 5 \x80");
  std::string back;
  std::string error;
  ASSERT_TRUE(file.ReadText(1, back, error)) << error;
  EXPECT_EQ(back, utf8);
}

// Anything Windows-1252 cannot hold becomes one '?': an unmapped character, a byte that is not
// UTF-8, or a sequence cut short. In the other direction, a byte Windows-1252 leaves undefined
// reads as U+FFFD.
TEST(RecordFile, Windows1252Conversions) {
  EXPECT_EQ(Utf8ToCp1252("\xCE\xA9"), "?");  // Omega has no Windows-1252 code
  // The literal is split after \xFF because a hex escape takes every following hex digit and would
  // swallow the B.
  EXPECT_EQ(Utf8ToCp1252("A\xFF"
                         "B"),
            "A?B");                                             // a stray byte is not UTF-8
  EXPECT_EQ(Utf8ToCp1252("\xC3"), "?");                         // cut in the middle of a character
  EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xEF\xBF\xBD");              // undefined byte reads U+FFFD
  EXPECT_EQ(Cp1252ToUtf8("\xE9\x99"), "\xC3\xA9\xE2\x84\xA2");  // é and ™
  // Every byte from 0x20 up, except the five that Windows-1252 leaves undefined, survives a round
  // trip through UTF-8 and back.
  for (int c = 0x20; c <= 0xFF; ++c) {
    if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) continue;
    const std::string byte(1, static_cast<char>(c));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(byte)), byte) << "byte " << c;
  }
}

struct UpperCase {
  const char* name;
  std::string small;  // Windows-1252 bytes
  std::string capital;
};

class UpperCp1252Test : public ::testing::TestWithParam<UpperCase> {};

// Letters take their capitals from the Windows-1252 layout, so a small letter and its capital need
// not be a fixed distance apart. Bytes that are not letters, or that have no capital in the code
// page, come back unchanged.
TEST_P(UpperCp1252Test, GivesEveryLetterItsCapital) {
  EXPECT_EQ(UpperCp1252(GetParam().small), GetParam().capital);
}

INSTANTIATE_TEST_SUITE_P(
    RecordFile, UpperCp1252Test,
    ::testing::Values(UpperCase{"Ascii", "full power, steady 1", "FULL POWER, STEADY 1"},
                      UpperCase{"GraveAndAcute", "apr\xE8s caf\xE9", "APR\xC8S CAF\xC9"},
                      UpperCase{"FirstAndLastAccented", "\xE0\xFE", "\xC0\xDE"},
                      UpperCase{"DivisionSignIsNoLetter", "\xF7", "\xF7"},
                      UpperCase{"CaronsAndLigature", "\x9A\x9C\x9E", "\x8A\x8C\x8E"},
                      UpperCase{"YDiaeresis", "\xFF", "\x9F"},
                      UpperCase{"NoCapitalInWindows1252", "\xDF\xB5\x83", "\xDF\xB5\x83"},
                      UpperCase{"CapitalsStay", "\xC0\xDE\x8A\x9F", "\xC0\xDE\x8A\x9F"}),
    [](const ::testing::TestParamInfo<UpperCase>& info) { return std::string(info.param.name); });

TEST(RecordFile, EverySmallLetterOfWindows1252HasOneCapital) {
  // Every byte that changes becomes a different letter that does not change again.
  for (int c = 0; c <= 0xFF; ++c) {
    const std::string byte(1, static_cast<char>(c));
    const std::string upper = UpperCp1252(byte);
    EXPECT_EQ(UpperCp1252(upper), upper) << "byte " << c;
  }
}

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::string valid;  // ValidUtf8(bytes)
};

class ValidUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(ValidUtf8Test, ReplacesWhatIsNotUtf8) {
  // A byte that cannot start or continue a valid sequence becomes one U+FFFD. An overlong form, a
  // surrogate or a value past U+10FFFF gives one replacement per byte, while a sequence that is
  // merely cut short gives one for the whole cut.
  EXPECT_EQ(ValidUtf8(GetParam().bytes), GetParam().valid);
}

// U+FFFD, the replacement character, encoded in UTF-8.
const std::string kReplacement = "\xEF\xBF\xBD";

// std::string("A\0B", 3) keeps the NUL that a plain literal would stop at, and ValidUtf8 passes it
// through as text.
INSTANTIATE_TEST_SUITE_P(
    RecordFile, ValidUtf8Test,
    ::testing::Values(Utf8Case{"Ascii", "RUN 100%", "RUN 100%"},
                      Utf8Case{"TwoThreeAndFourBytes", "\xC3\x89\xE2\x82\xAC\xF0\x9F\x98\x80",
                               "\xC3\x89\xE2\x82\xAC\xF0\x9F\x98\x80"},
                      Utf8Case{"StrayByte",
                               "A\xFF"
                               "B",
                               "A" + kReplacement + "B"},
                      Utf8Case{"Windows1252Byte", "CAF\xC9", "CAF" + kReplacement},
                      Utf8Case{"CutAtTheEnd", "A\xE2\x82", "A" + kReplacement},
                      Utf8Case{"CutBeforeAnAsciiByte",
                               "\xE2\x82"
                               "B",
                               kReplacement + "B"},
                      Utf8Case{"LoneContinuationBytes", "\x80\x80", kReplacement + kReplacement},
                      Utf8Case{"OverlongSlash", "\xC0\xAF", kReplacement + kReplacement},
                      Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF",
                               kReplacement + kReplacement + kReplacement},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
                      Utf8Case{"PastU10FFFF", "\xF4\x90\x80\x80",
                               kReplacement + kReplacement + kReplacement + kReplacement},
                      Utf8Case{"NulIsText", std::string("A\0B", 3), std::string("A\0B", 3)}),
    [](const ::testing::TestParamInfo<Utf8Case>& info) { return info.param.name; });

// Unlike Utf8ToCp1252, the exact form returns no value rather than '?' when any character cannot
// be stored. U+0081 is valid UTF-8 but has no Windows-1252 byte.
TEST(RecordFile, ExactWindows1252ConversionRefusesWhatItCannotStore) {
  EXPECT_EQ(Utf8ToCp1252Exactly("CAF\xC3\x89 \xE2\x82\xAC"), std::optional<std::string>("CAF\xC9 \x80"));
  EXPECT_EQ(Utf8ToCp1252Exactly(""), std::optional<std::string>(""));
  EXPECT_FALSE(Utf8ToCp1252Exactly("\xCE\xA9").has_value());  // Omega
  EXPECT_FALSE(Utf8ToCp1252Exactly("A\xFF").has_value());     // not UTF-8
  EXPECT_FALSE(Utf8ToCp1252Exactly("\xC2\x81").has_value());  // U+0081 has no Windows-1252 byte
}

// 126 is the most text a 128-byte record holds after its 2-byte length prefix, so 200 bytes are
// cut to 126.
TEST(RecordFile, LongTextIsCutTo126Bytes) {
  RecordFile file;
  file.WriteText(1, std::string(200, 'X'));
  EXPECT_EQ(PeekU16(file.Bytes(), 0), 126);
  std::string back;
  std::string error;
  ASSERT_TRUE(file.ReadText(1, back, error)) << error;
  EXPECT_EQ(back, std::string(126, 'X'));
  // The cut counts Windows-1252 bytes, not UTF-8 bytes: 100 "é" are 200 UTF-8 bytes but fit.
  std::string accents;
  for (int k = 0; k < 100; ++k) accents += "\xC3\xA9";
  file.WriteText(2, accents);
  ASSERT_TRUE(file.ReadText(2, back, error)) << error;
  EXPECT_EQ(back, accents);
}

}  // namespace
}  // namespace oxa
