// The student file: its 128-byte records read from bytes the test writes itself, written back in the same
// layout, the password check in the filler, and the refusals that keep a record from being lost or
// written past its place.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "core/file_lock.h"
#include "fixtures/case_names.h"
#include "fixtures/file_fixtures.h"
#include "training/students.h"

namespace oxa {
namespace {

using testing::Bytes;
using testing::PeekI16;
using testing::PeekText;
using testing::PokeI16;
using testing::PokeText;
using testing::ReadBytes;
using testing::RecordOffset;
using testing::ScratchDir;
using testing::WriteBytes;

// Every test hashes with libsodium's smallest limits, so that a test takes milliseconds; one test below
// uses the program's own.
class CheapPasswords : public ::testing::Environment {
 public:
  void SetUp() override { SetPasswordCostForTesting(1, 8); }
  void TearDown() override { SetPasswordCostForTesting(0, 0); }
};
[[maybe_unused]] ::testing::Environment* const kCheapPasswords =
    ::testing::AddGlobalTestEnvironment(new CheapPasswords);

// One record as the design lays it out: number, 30-byte name, written score, written date, simulator
// score, simulator date, flag; the filler zero.
void PokeStudent(Bytes& bytes, std::size_t record, const std::string& name, int written,
                 const std::string& writtenDate, int sim, const std::string& simDate, int flag) {
  const std::size_t at = RecordOffset(record);
  if (bytes.size() < at + 128) bytes.resize(at + 128, 0);
  PokeI16(bytes, at, static_cast<std::int16_t>(record - 1));
  std::string field = name;
  field.resize(30, ' ');
  testing::Poke(bytes, at + 2, field.data(), 30);
  PokeI16(bytes, at + 32, static_cast<std::int16_t>(written));
  PokeText(bytes, at + 34, writtenDate);
  std::size_t offset = at + 36 + writtenDate.size();
  PokeI16(bytes, offset, static_cast<std::int16_t>(sim));
  PokeText(bytes, offset + 2, simDate);
  offset += 4 + simDate.size();
  PokeI16(bytes, offset, static_cast<std::int16_t>(flag));
}

// The reserved record and three students, one with a name in Windows-1252 (0xE9 is e acute).
Bytes FixtureFile() {
  Bytes bytes;
  PokeStudent(bytes, 1, "", 0, "", 0, "", 0);
  PokeStudent(bytes, 2, "ALICE OPERATOR", 85, "3/14/2026", 95, "12/1/2025", 0);
  PokeStudent(bytes, 3, "Ren\xE9 Dubois", 0, "", 90, "1/2/2026", 1);
  PokeStudent(bytes, 4, "ALICE OPERATOR", 0, "", 0, "", 0);
  return bytes;
}

class StudentFileTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return dir / "Students.dat"; }
  ScratchDir dir;
};

TEST_F(StudentFileTest, FixtureWrittenByteByByteReadsAsItsFields) {
  WriteBytes(File(), FixtureFile());
  StudentFile file;
  const Status read = ReadStudentFile(File(), file);
  ASSERT_TRUE(read.ok) << read.message;
  ASSERT_EQ(file.RecordCount(), 4);
  const StudentRecord& alice = file.records[1];
  EXPECT_EQ(alice.StudentNumber, 1);
  EXPECT_EQ(alice.StudentName, "ALICE OPERATOR                ");
  EXPECT_EQ(alice.WrittenScore, 85);
  EXPECT_EQ(alice.WrittenExamDate, "3/14/2026");
  EXPECT_EQ(alice.SimScore, 95);
  EXPECT_EQ(alice.SimExamDate, "12/1/2025");
  EXPECT_EQ(alice.StudentFlag, 0);
  EXPECT_FALSE(alice.password.Present());
  const StudentRecord& rene = file.records[2];
  EXPECT_EQ(TrimmedName(rene.StudentName), "Ren\u00e9 Dubois");
  EXPECT_EQ(rene.WrittenExamDate, "");
  EXPECT_EQ(rene.SimScore, 90);
  EXPECT_EQ(rene.StudentFlag, 1);
  EXPECT_EQ(file.records[3].StudentNumber, 3);
}

TEST_F(StudentFileTest, EncodedRecordKeepsEveryFieldInItsPlace) {
  const Bytes fixture = FixtureFile();
  WriteBytes(File(), fixture);
  StudentFile file;
  ASSERT_TRUE(ReadStudentFile(File(), file).ok);
  for (int record = 2; record <= 4; ++record) {
    std::uint8_t bytes[128];
    ASSERT_TRUE(EncodeStudentRecord(file.records[static_cast<std::size_t>(record - 1)], bytes).ok);
    EXPECT_EQ(Bytes(bytes, bytes + 128), Bytes(fixture.begin() + static_cast<long>(RecordOffset(record)),
                                               fixture.begin() + static_cast<long>(RecordOffset(record + 1))))
        << "record " << record;
  }
}

TEST_F(StudentFileTest, PasswordCheckSitsInTheFillerWhereDatesNeverReach) {
  StudentRecord record;
  ASSERT_TRUE(PadStudentName("BOB", record.StudentName).ok);
  record.StudentNumber = 1;
  record.WrittenExamDate = std::string(kExamDateBytes, '1');
  record.SimExamDate = std::string(kExamDateBytes, '2');
  record.StudentFlag = 1;
  std::string reason;
  ASSERT_TRUE(HashPassword("rods in, rods out", record.password, reason)) << reason;
  std::uint8_t raw[128];
  ASSERT_TRUE(EncodeStudentRecord(record, raw).ok);
  const Bytes bytes(raw, raw + 128);
  // The given fields, both dates at their longest: the flag ends at byte 70.
  EXPECT_EQ(PeekText(bytes, 34), std::string(14, '1'));
  EXPECT_EQ(PeekI16(bytes, 50), 0);
  EXPECT_EQ(PeekText(bytes, 52), std::string(14, '2'));
  EXPECT_EQ(PeekI16(bytes, 68), 1);
  EXPECT_EQ(kPasswordBlockOffset, 70u);
  // The check: marker, form 2, the limits (1 pass over 8 KiB here), salt and hash; the password nowhere.
  EXPECT_EQ(std::string(bytes.begin() + 70, bytes.begin() + 74), "OXAP");
  EXPECT_EQ(bytes[74], 2);
  EXPECT_EQ(bytes[75], 1);
  EXPECT_EQ(testing::PeekI32(bytes, 76), 8);
  EXPECT_TRUE(std::equal(record.password.salt.begin(), record.password.salt.end(), bytes.begin() + 80));
  EXPECT_TRUE(std::equal(record.password.hash.begin(), record.password.hash.end(), bytes.begin() + 96));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("rods in"), std::string::npos);
  StudentRecord back;
  ASSERT_TRUE(DecodeStudentRecord(raw, 2, back).ok);
  EXPECT_EQ(back.password, record.password);
  EXPECT_TRUE(VerifyPassword(back.password, "rods in, rods out"));
  EXPECT_FALSE(VerifyPassword(back.password, "rods in, rods ou"));
}

TEST_F(StudentFileTest, ProgramLimitsHashAndVerify) {
  SetPasswordCostForTesting(0, 0);
  PasswordHash hash;
  std::string reason;
  const bool made = HashPassword("interactive limits", hash, reason);
  SetPasswordCostForTesting(1, 8);
  ASSERT_TRUE(made) << reason;
  EXPECT_EQ(hash.opsLimit, kPasswordOpsLimit);
  EXPECT_EQ(hash.memLimitKiB, kPasswordMemLimitKiB);
  EXPECT_TRUE(VerifyPassword(hash, "interactive limits"));
  // A second hash of the same password has its own salt.
  PasswordHash again;
  ASSERT_TRUE(HashPassword("interactive limits", again, reason));
  EXPECT_NE(again.salt, hash.salt);
}

TEST_F(StudentFileTest, TwoRegistrationsOfOneNameAreTwoRecords) {
  StudentRecord record;
  ASSERT_TRUE(PadStudentName("SAME NAME", record.StudentName).ok);
  int first = 0;
  int second = 0;
  ASSERT_TRUE(AppendStudentRecord(File(), record, first).ok);
  ASSERT_TRUE(AppendStudentRecord(File(), record, second).ok);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 3);
  // The missing file got its reserved record first.
  const Bytes bytes = ReadBytes(File());
  ASSERT_EQ(bytes.size(), 3 * 128u);
  EXPECT_EQ(PeekI16(bytes, RecordOffset(1)), 0);
  EXPECT_EQ(std::string(bytes.begin() + 2, bytes.begin() + 32), std::string(30, ' '));
  EXPECT_EQ(PeekI16(bytes, RecordOffset(2)), 1);
  EXPECT_EQ(PeekI16(bytes, RecordOffset(3)), 2);
}

TEST_F(StudentFileTest, MissingAndEmptyFilesHoldNoRecord) {
  StudentFile file;
  ASSERT_TRUE(ReadStudentFile(File(), file).ok);
  EXPECT_EQ(file.RecordCount(), 0);
  WriteBytes(File(), {});
  ASSERT_TRUE(ReadStudentFile(File(), file).ok);
  EXPECT_EQ(file.RecordCount(), 0);
}

struct DamageCase {
  const char* name;
  void (*damage)(Bytes&);
  const char* said;  // part of the message
};

class DamagedStudentFile : public StudentFileTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStudentFile, IsRefusedAndNeverWritten) {
  Bytes bytes = FixtureFile();
  GetParam().damage(bytes);
  WriteBytes(File(), bytes);
  StudentFile file;
  const Status read = ReadStudentFile(File(), file);
  EXPECT_FALSE(read.ok);
  EXPECT_NE(read.message.find(GetParam().said), std::string::npos) << read.message;
  EXPECT_NE(read.message.find(File().string()), std::string::npos) << read.message;
  // Neither a registration nor a save touches it.
  StudentRecord record;
  ASSERT_TRUE(PadStudentName("NEW", record.StudentName).ok);
  int number = 0;
  EXPECT_FALSE(AppendStudentRecord(File(), record, number).ok);
  EXPECT_FALSE(ReplaceStudentRecord(File(), 2, record, record).ok);
  EXPECT_EQ(ReadBytes(File()), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Students, DamagedStudentFile,
    ::testing::Values(
        DamageCase{"Truncated", [](Bytes& b) { b.resize(b.size() - 5); }, "ends inside a record"},
        DamageCase{"DatePastTheRecord", [](Bytes& b) { PokeI16(b, RecordOffset(3) + 34, 30000); },
                   "record 3: the written exam date"},
        DamageCase{"UndefinedByteInTheName", [](Bytes& b) { b[RecordOffset(2) + 5] = 0x81; },
                   "record 2: the name holds the byte 0x81, which is no character"},
        DamageCase{"WrongStudentNumber", [](Bytes& b) { PokeI16(b, RecordOffset(4), 9); },
                   "record 4: it says it is student number 9"},
        DamageCase{"SimulatorDatePastTheRecord",
                   [](Bytes& b) {
                     // Written date empty at 34, simulator score at 36, its date's length at 38: 87
                     // characters would leave no room for the flag.
                     PokeI16(b, RecordOffset(3) + 38, 87);
                   },
                   "record 3: the simulator exam date is 87 characters long"}),
    testing::CaseName());

// ---- The filler: what other writers leave there, and this program's password block ----

struct FillerCase {
  const char* name;
  void (*fill)(Bytes&, std::size_t at);  // `at`: the record's first byte
};

class FillerOfOlderWriters : public StudentFileTest, public ::testing::WithParamInterface<FillerCase> {};

// Bytes after the fields that carry no password block of this program make that record one without a
// password; the file stays whole: it reads, takes a registration and keeps the others' records.
TEST_P(FillerOfOlderWriters, IsARecordWithoutAPassword) {
  Bytes bytes = FixtureFile();
  GetParam().fill(bytes, RecordOffset(2));
  WriteBytes(File(), bytes);
  StudentFile file;
  const Status read = ReadStudentFile(File(), file);
  ASSERT_TRUE(read.ok) << read.message;
  ASSERT_EQ(file.RecordCount(), 4);
  EXPECT_FALSE(file.records[1].password.Present());
  EXPECT_EQ(TrimmedName(file.records[1].StudentName), "ALICE OPERATOR");
  EXPECT_EQ(file.records[1].WrittenExamDate, "3/14/2026");
  EXPECT_EQ(file.records[1].SimScore, 95);
  StudentRecord record;
  ASSERT_TRUE(PadStudentName("NEW", record.StudentName).ok);
  int number = 0;
  ASSERT_TRUE(AppendStudentRecord(File(), record, number).ok);
  EXPECT_EQ(number, 5);
  const Bytes after = ReadBytes(File());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), after.begin()));
}

// After the fields of record 2 of the fixture (which end at byte 60), from byte 60 or 70 on.
void FillLeftOvers(Bytes& b, std::size_t at) {
  for (std::size_t i = 60; i < 128; ++i) b[at + i] = static_cast<std::uint8_t>(i * 37 + 11);
}
void FillBlanks(Bytes& b, std::size_t at) {
  for (std::size_t i = 70; i < 128; ++i) b[at + i] = ' ';
}
void FillUnknownFirstByte(Bytes& b, std::size_t at) {
  b[at + 70] = 7;
}
void FillOlderFormOutOfBounds(Bytes& b, std::size_t at) {
  b[at + 70] = 1;
  testing::PokeI32(b, at + 72, 2);
  testing::PokeI32(b, at + 76, 4 << 20);  // 4 GiB
}
void FillOlderFormWithoutItsZero(Bytes& b, std::size_t at) {
  b[at + 70] = 1;
  b[at + 71] = 9;
  testing::PokeI32(b, at + 72, 2);
  testing::PokeI32(b, at + 76, 8);
}
void FillMarkerCutShort(Bytes& b, std::size_t at) {
  testing::Poke(b, at + 70, "OXA", 3);
}

INSTANTIATE_TEST_SUITE_P(
    Students, FillerOfOlderWriters,
    ::testing::Values(FillerCase{"BytesLeftOverAfterTheFields", FillLeftOvers},
                      FillerCase{"Blanks", FillBlanks}, FillerCase{"UnknownFirstByte", FillUnknownFirstByte},
                      FillerCase{"OlderFormWithLimitsOutOfBounds", FillOlderFormOutOfBounds},
                      FillerCase{"OlderFormWithoutItsZeroByte", FillOlderFormWithoutItsZero},
                      FillerCase{"MarkerCutShort", FillMarkerCutShort}),
    testing::CaseName());

// A record written before the block had its marker (form 1 at byte 70) still verifies, and is written
// back in the marked form with the same salt and hash.
TEST_F(StudentFileTest, OlderPasswordFormStillVerifiesAndIsWrittenMarked) {
  PasswordHash made;
  std::string reason;
  ASSERT_TRUE(HashPassword("older form pass", made, reason)) << reason;
  Bytes bytes = FixtureFile();
  const std::size_t at = RecordOffset(3);
  bytes[at + 70] = 1;
  testing::PokeI32(bytes, at + 72, static_cast<std::int32_t>(made.opsLimit));
  testing::PokeI32(bytes, at + 76, static_cast<std::int32_t>(made.memLimitKiB));
  testing::Poke(bytes, at + 80, made.salt.data(), made.salt.size());
  testing::Poke(bytes, at + 96, made.hash.data(), made.hash.size());
  WriteBytes(File(), bytes);
  StudentFile file;
  ASSERT_TRUE(ReadStudentFile(File(), file).ok);
  EXPECT_EQ(file.records[2].password, made);
  EXPECT_TRUE(VerifyPassword(file.records[2].password, "older form pass"));
  EXPECT_FALSE(VerifyPassword(file.records[2].password, "older form pas"));
  std::uint8_t raw[128];
  ASSERT_TRUE(EncodeStudentRecord(file.records[2], raw).ok);
  EXPECT_EQ(std::string(raw + 70, raw + 74), "OXAP");
  EXPECT_TRUE(std::equal(made.salt.begin(), made.salt.end(), raw + 80));
  EXPECT_TRUE(std::equal(made.hash.begin(), made.hash.end(), raw + 96));
}

// A block with the marker but another form (a later version of this program) is kept as it is: the
// record's password cannot be checked here, and saving the record writes the block back unchanged.
TEST_F(StudentFileTest, MarkedBlockOfAnotherFormIsKeptAndNeverMatches) {
  Bytes bytes = FixtureFile();
  const std::size_t at = RecordOffset(2);
  testing::Poke(bytes, at + 70, "OXAP", 4);
  bytes[at + 74] = 9;
  for (std::size_t i = 75; i < 128; ++i) bytes[at + i] = static_cast<std::uint8_t>(i);
  WriteBytes(File(), bytes);
  StudentFile file;
  ASSERT_TRUE(ReadStudentFile(File(), file).ok);
  const StudentRecord before = file.records[1];
  EXPECT_EQ(before.password.version, kForeignPassword);
  EXPECT_TRUE(before.password.Present());
  EXPECT_FALSE(VerifyPassword(before.password, ""));
  StudentRecord updated = before;
  updated.SimScore = 99;
  ASSERT_TRUE(ReplaceStudentRecord(File(), 2, before, updated).ok);
  const Bytes after = ReadBytes(File());
  EXPECT_EQ(Bytes(after.begin() + static_cast<long>(at + 70), after.begin() + static_cast<long>(at + 128)),
            Bytes(bytes.begin() + static_cast<long>(at + 70), bytes.begin() + static_cast<long>(at + 128)));
  EXPECT_EQ(PeekI16(after, at + 36 + 9), 99);  // after the written date "3/14/2026"
}

// Dates of any length that fits the record are read. With a password the two together keep to 28
// characters (the block's place); without one, a record of long dates is saved as it is.
TEST_F(StudentFileTest, LongDatesAreReadAndKeptWhereTheyFit) {
  Bytes bytes;
  PokeStudent(bytes, 1, "", 0, "", 0, "", 0);
  const std::string longDate = "Saturday, 14 March 2026";  // 23 characters
  PokeStudent(bytes, 2, "LONG DATES", 85, longDate, 90, longDate, 1);
  WriteBytes(File(), bytes);
  StudentFile file;
  const Status read = ReadStudentFile(File(), file);
  ASSERT_TRUE(read.ok) << read.message;
  const StudentRecord record = file.records[1];
  EXPECT_EQ(record.WrittenExamDate, longDate);
  EXPECT_EQ(record.SimExamDate, longDate);
  EXPECT_EQ(record.StudentFlag, 1);
  EXPECT_FALSE(record.password.Present());
  // Saved without a password: the same bytes.
  std::uint8_t raw[128];
  ASSERT_TRUE(EncodeStudentRecord(record, raw).ok);
  EXPECT_EQ(Bytes(raw, raw + 128), Bytes(bytes.begin() + 128, bytes.begin() + 256));
  // A password does not fit beside them: refused, nothing written.
  StudentRecord withPassword = record;
  std::string reason;
  ASSERT_TRUE(HashPassword("long dates pass", withPassword.password, reason)) << reason;
  const Status refused = ReplaceStudentRecord(File(), 2, record, withPassword);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.message.find("leave no room for the password check"), std::string::npos)
      << refused.message;
  EXPECT_EQ(ReadBytes(File()), bytes);
  // One date of 20 characters and one of 8 leave room.
  withPassword.WrittenExamDate = std::string(20, 'W');
  withPassword.SimExamDate = "3/1/2026";
  ASSERT_TRUE(ReplaceStudentRecord(File(), 2, record, withPassword).ok);
  ASSERT_TRUE(ReadStudentFile(File(), file).ok);
  EXPECT_EQ(file.records[1].WrittenExamDate, std::string(20, 'W'));
  EXPECT_TRUE(VerifyPassword(file.records[1].password, "long dates pass"));
}

struct FieldCase {
  const char* name;
  std::string studentName;
  std::string writtenDate;
  const char* said;
};

class OverlongField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(OverlongField, IsRefusedNotWrittenPastItsPlace) {
  StudentRecord record;
  record.StudentName = GetParam().studentName;
  record.WrittenExamDate = GetParam().writtenDate;
  std::uint8_t bytes[128];
  std::fill(bytes, bytes + 128, 0xAA);
  const Status encoded = EncodeStudentRecord(record, bytes);
  EXPECT_FALSE(encoded.ok);
  EXPECT_NE(encoded.message.find(GetParam().said), std::string::npos) << encoded.message;
  EXPECT_EQ(bytes[127], 0xAA);  // nothing written
}

INSTANTIATE_TEST_SUITE_P(Students, OverlongField,
                         ::testing::Values(FieldCase{"NameOf31", std::string(31, 'N'), "",
                                                     "longer than its field"},
                                           FieldCase{"DatePastTheRecord", "A", std::string(87, '1'),
                                                     "longer than the record holds"},
                                           FieldCase{"NameOutsideTheCodePage", "\xE2\x82\xAC\xF0\x9F\x98\x80",
                                                     "", "cannot store"}),
                         testing::CaseName());

TEST_F(StudentFileTest, ReplaceWritesOnlyTheSameStudentsRecord) {
  WriteBytes(File(), FixtureFile());
  StudentFile file;
  ASSERT_TRUE(ReadStudentFile(File(), file).ok);
  StudentRecord expected = file.records[1];
  StudentRecord updated = expected;
  updated.SimScore = 88;
  updated.SimExamDate = "2/2/2026";
  ASSERT_TRUE(ReplaceStudentRecord(File(), 2, expected, updated).ok);
  const Bytes after = ReadBytes(File());
  const Bytes before = FixtureFile();
  // Record 2 changed; the others are byte for byte as they were.
  for (int record : {1, 3, 4}) {
    EXPECT_EQ(Bytes(after.begin() + static_cast<long>(RecordOffset(record)),
                    after.begin() + static_cast<long>(RecordOffset(record + 1))),
              Bytes(before.begin() + static_cast<long>(RecordOffset(record)),
                    before.begin() + static_cast<long>(RecordOffset(record + 1))))
        << record;
  }
  ASSERT_TRUE(ReadStudentFile(File(), file).ok);
  EXPECT_EQ(file.records[1].SimScore, 88);
  EXPECT_EQ(file.records[1].WrittenScore, 85);
  // Another student at that place (the file replaced meanwhile): refused, nothing written.
  const Bytes now = ReadBytes(File());
  EXPECT_FALSE(ReplaceStudentRecord(File(), 3, expected, updated).ok);
  EXPECT_FALSE(ReplaceStudentRecord(File(), 9, expected, updated).ok);
  EXPECT_EQ(ReadBytes(File()), now);
}

TEST_F(StudentFileTest, FailedSaveLeavesThePreviousFileByteIdentical) {
  WriteBytes(File(), FixtureFile());
  const Bytes before = ReadBytes(File());
  StudentFile file;
  ASSERT_TRUE(ReadStudentFile(File(), file).ok);
  StudentRecord updated = file.records[1];
  updated.WrittenScore = 100;
  StudentRecord newcomer;
  ASSERT_TRUE(PadStudentName("NEWCOMER", newcomer.StudentName).ok);
  for (SaveStep failing :
       {SaveStep::kCreate, SaveStep::kWrite, SaveStep::kSync, SaveStep::kClose, SaveStep::kRename}) {
    SetSaveFaultForTesting([failing](SaveStep step) { return step == failing ? EIO : 0; });
    int number = 0;
    const Status replaced = ReplaceStudentRecord(File(), 2, file.records[1], updated);
    const Status appended = AppendStudentRecord(File(), newcomer, number);
    SetSaveFaultForTesting(nullptr);
    EXPECT_FALSE(replaced.ok) << static_cast<int>(failing);
    EXPECT_FALSE(appended.ok) << static_cast<int>(failing);
    EXPECT_NE(replaced.message.find("cannot be saved"), std::string::npos) << replaced.message;
    EXPECT_EQ(ReadBytes(File()), before) << static_cast<int>(failing);
  }
}

// ---- Programs changing the file at once ----

// A child process that waits at `gate` (until the parent closes its end), runs `work` and leaves with
// its result as the exit status, without returning into the test.
template <class Work>
pid_t StartAtGate(int gate[2], Work work) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::close(gate[1]);
  char byte = 0;
  while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
  }
  ::_exit(work());
}

// The exit status of child `pid`, or -1 when it did not exit normally.
int ExitStatus(pid_t pid) {
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// 16 programs at once, round after round: 8 register a new student each (as SUBMIT does) and 8 reset the
// password of one of 8 existing students (as --reset-password does: read, hash, then change the record).
// Every registration acknowledged is in the file at the number it was told, with its password; no two
// share a number; every reset acknowledged is in force; nothing else is lost.
TEST_F(StudentFileTest, ProgramsRegisteringAndResettingAtOnceLoseNothing) {
  constexpr int kRounds = 20;
  constexpr int kExisting = 8;
  constexpr int kRegistering = 8;
  std::string reason;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The reserved record and the existing students, written at once.
    Bytes start(kRecordBytes * (1 + kExisting), 0);
    ASSERT_TRUE(EncodeStudentRecord(ReservedStudentRecord(), start.data()).ok);
    for (int k = 0; k < kExisting; ++k) {
      StudentRecord record;
      ASSERT_TRUE(PadStudentName("OLD " + std::to_string(k), record.StudentName).ok);
      record.StudentNumber = k + 1;
      ASSERT_TRUE(HashPassword("old-password-" + std::to_string(k), record.password, reason)) << reason;
      ASSERT_TRUE(
          EncodeStudentRecord(record, start.data() + kRecordBytes * static_cast<std::size_t>(k + 1)).ok);
    }
    WriteBytes(File(), start);
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> registering;
    std::vector<pid_t> resetting;
    for (int i = 0; i < kRegistering; ++i) {
      registering.push_back(StartAtGate(gate, [&, i] {
        StudentRecord record;
        std::string why;
        if (!PadStudentName("NEW " + std::to_string(i), record.StudentName).ok ||
            !HashPassword("new-password-" + std::to_string(i), record.password, why)) {
          return 1;
        }
        int number = 0;
        return AppendStudentRecord(File(), record, number).ok ? number : 1;
      }));
    }
    for (int k = 0; k < kExisting; ++k) {
      resetting.push_back(StartAtGate(gate, [&, k] {
        StudentFile file;
        if (!ReadStudentFile(File(), file).ok || file.RecordCount() < k + 2) return 1;
        const StudentRecord before = file.records[static_cast<std::size_t>(k + 1)];
        PasswordHash hash;
        std::string why;
        if (!HashPassword("reset-password-" + std::to_string(k), hash, why)) return 1;
        StudentRecord written;
        return ChangeStudentRecord(
                   File(), k + 2, before, [&](StudentRecord& r) { r.password = hash; }, written)
                       .ok
                   ? 0
                   : 1;
      }));
    }
    ::close(gate[0]);
    ::close(gate[1]);  // every child starts now
    std::vector<int> numbers;
    for (pid_t pid : registering) numbers.push_back(ExitStatus(pid));
    std::vector<int> resets;
    for (pid_t pid : resetting) resets.push_back(ExitStatus(pid));

    StudentFile file;
    const Status read = ReadStudentFile(File(), file);
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(file.RecordCount(), 1 + kExisting + kRegistering);
    std::set<int> distinct;
    for (int i = 0; i < kRegistering; ++i) {
      const int number = numbers[static_cast<std::size_t>(i)];
      ASSERT_GE(number, 2) << "registration " << i << " was not acknowledged";
      EXPECT_TRUE(distinct.insert(number).second) << "record " << number << " was given twice";
      ASSERT_LE(number, file.RecordCount()) << "registration " << i << " is lost";
      const StudentRecord& record = file.records[static_cast<std::size_t>(number - 1)];
      EXPECT_EQ(TrimmedName(record.StudentName), "NEW " + std::to_string(i)) << "record " << number;
      EXPECT_TRUE(VerifyPassword(record.password, "new-password-" + std::to_string(i)))
          << "record " << number;
    }
    for (int k = 0; k < kExisting; ++k) {
      EXPECT_EQ(resets[static_cast<std::size_t>(k)], 0) << "reset of record " << k + 2 << " was refused";
      const StudentRecord& record = file.records[static_cast<std::size_t>(k + 1)];
      EXPECT_EQ(TrimmedName(record.StudentName), "OLD " + std::to_string(k));
      EXPECT_TRUE(VerifyPassword(record.password, "reset-password-" + std::to_string(k)))
          << "the reset of record " << k + 2 << " was undone";
    }
    if (::testing::Test::HasFailure()) break;
  }
}

// A lock that cannot be taken (here a folder stands where the lock file goes; in a read-only folder the
// lock file cannot be made) leaves reading as it was and refuses every change, with a message, before
// anything is written.
TEST_F(StudentFileTest, LockThatCannotBeTakenStopsChangesButNotReading) {
  WriteBytes(File(), FixtureFile());
  std::filesystem::create_directory(FileLock::LockPathFor(File()));
  StudentFile file;
  const Status read = ReadStudentFile(File(), file);
  ASSERT_TRUE(read.ok) << read.message;
  EXPECT_EQ(file.RecordCount(), 4);
  StudentRecord record;
  ASSERT_TRUE(PadStudentName("NEW", record.StudentName).ok);
  int number = 0;
  const Status appended = AppendStudentRecord(File(), record, number);
  EXPECT_FALSE(appended.ok);
  EXPECT_NE(appended.message.find("cannot lock"), std::string::npos) << appended.message;
  EXPECT_EQ(number, 0);
  EXPECT_FALSE(ReplaceStudentRecord(File(), 2, file.records[1], record).ok);
  EXPECT_EQ(ReadBytes(File()), FixtureFile());
}

struct PasswordCase {
  const char* name;
  const char* password;
  bool acceptable;
};

class PasswordRule : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(PasswordRule, EightToSixtyFourCharacters) {
  std::string reason;
  EXPECT_EQ(AcceptablePassword(GetParam().password, reason), GetParam().acceptable) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Students, PasswordRule,
    ::testing::Values(
        PasswordCase{"Empty", "", false}, PasswordCase{"Seven", "1234567", false},
        PasswordCase{"Eight", "12345678", true},
        PasswordCase{"EightAccented", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", true},
        PasswordCase{"SixtyFour", "1234567890123456789012345678901234567890123456789012345678901234", true},
        PasswordCase{"SixtyFive", "12345678901234567890123456789012345678901234567890123456789012345",
                     false}),
    testing::CaseName());

TEST(StudentPasswords, RecordWithoutCheckMatchesNoPassword) {
  const PasswordHash none;
  EXPECT_FALSE(VerifyPassword(none, ""));
  EXPECT_FALSE(VerifyPassword(none, "anything at all"));
}

}  // namespace
}  // namespace oxa
