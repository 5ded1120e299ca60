// The student file Students.dat: one 128-byte record per student, record 1 reserved, students from record
// 2 on in the order they registered. Fields in file order (16-bit integers little-endian, texts in
// Windows-1252):
//
//   offset  bytes  field
//        0      2  StudentNumber    record number - 1
//        2     30  StudentName      the name as typed, left-aligned, padded with blanks
//       32      2  WrittenScore     percent, 0 = none
//       34  2 + n  WrittenExamDate  length n (0..14), then n characters; empty = none
//           2      SimScore         percent, 0 = none
//           2 + n  SimExamDate      length n (0..14), then n characters
//           2      StudentFlag      1 keeps CLEAR ALL EXAM DATA and HELP shown; carried over by every save
//
// A date may be of any length that leaves room for the fields after it (at most 86 characters for both
// together); the dates this program writes are at most 14 characters each, so the fields end by byte 70.
// The rest of the record is filler, which other programs may leave holding anything. From byte 70 to its
// end, this program keeps the student's password check there, a block that readers of the fields alone
// ignore and that is known by its marker:
//
//       70      4  marker           "OXAP"
//       74      1  form             2 (Argon2id)
//       75      1  opslimit         Argon2id passes
//       76      4  memlimit         Argon2id memory in KiB, unsigned little-endian
//       80     16  salt             random, per student and per password
//       96     32  hash             Argon2id of the password with the salt and the two limits
//
// Records written before the marker carry the same check in an older form, still read: byte 70 = 1,
// byte 71 = 0, opslimit as 4 bytes at 72, then memlimit, salt and hash as above, both limits within the
// bounds below. Filler that is neither (zeros, blanks, another writer's leftovers), or a block that the
// dates reach into, is a record without a password: its student chooses one at the next sign-in. A block
// with the marker but another form or limits outside the bounds comes from another version of this
// program: that record's password cannot be checked here (its student cannot sign in until an instructor
// resets it), and the block is written back unchanged with the record.
//
// Only the salted, slow hash is stored, never the password. The limits are stored with the hash, so a
// record hashed with other limits still verifies.
//
// Every file read is untrusted: a file that ends inside a record, a date that runs past the record, a
// student number that is not its record number - 1, or a name or date holding a byte that is no character
// is refused with a message that names the record, and no record is written to such a file. Every write
// rewrites the whole file through RecordFile::Save (a new file renamed over the old), so a failed write
// leaves the previous file whole.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_file.h"

namespace oxa {

inline constexpr std::size_t kStudentNameBytes = 30;
// The longest date this program writes; two such dates leave the password block its place.
inline constexpr std::size_t kExamDateBytes = 14;
inline constexpr std::size_t kPasswordBlockOffset =
    2 + kStudentNameBytes + 2 + (2 + kExamDateBytes) + 2 + (2 + kExamDateBytes) + 2;  // 70
inline constexpr std::size_t kPasswordSaltBytes = 16;
inline constexpr std::size_t kPasswordHashBytes = 32;
inline constexpr std::size_t kPasswordBlockBytes = 10 + kPasswordSaltBytes + kPasswordHashBytes;  // 58
static_assert(kPasswordBlockOffset + kPasswordBlockBytes <= kRecordBytes);
// The most students a file holds: record numbers are 16-bit.
inline constexpr int kMaxStudentRecords = 32767;
// Passwords: at least 8 and at most 64 characters.
inline constexpr std::size_t kMinPasswordCharacters = 8;
inline constexpr std::size_t kMaxPasswordCharacters = 64;
// The most characters typed for a name.
inline constexpr std::size_t kMaxTypedNameCharacters = 24;

// The kinds of password check a record holds.
inline constexpr std::uint8_t kNoPassword = 0;
inline constexpr std::uint8_t kArgon2idPassword = 1;
inline constexpr std::uint8_t kForeignPassword = 0xFF;  // marked, but of a form this program cannot check

// The password check of a record.
struct PasswordHash {
  std::uint8_t version = kNoPassword;
  std::uint32_t opsLimit = 0;
  std::uint32_t memLimitKiB = 0;
  std::array<std::uint8_t, kPasswordSaltBytes> salt{};
  std::array<std::uint8_t, kPasswordHashBytes> hash{};
  // kForeignPassword: the block as read, written back unchanged.
  std::array<std::uint8_t, kPasswordBlockBytes> foreign{};

  bool Present() const { return version != kNoPassword; }
  bool operator==(const PasswordHash&) const = default;
};

struct StudentRecord {
  int StudentNumber = 0;
  std::string StudentName;  // UTF-8; the whole field, padding blanks included
  int WrittenScore = 0;
  std::string WrittenExamDate;  // UTF-8
  int SimScore = 0;
  std::string SimExamDate;  // UTF-8
  int StudentFlag = 0;
  PasswordHash password;
};

// A student file as read: its bytes (kept, so that a write changes no other record) and its records.
struct StudentFile {
  std::vector<std::uint8_t> bytes;
  std::vector<StudentRecord> records;  // records[0] is record 1, the reserved one
  // Records in the file, the reserved one included.
  int RecordCount() const { return static_cast<int>(records.size()); }
};

// `name` blank-padded to the 30 characters of its field; an error when it does not fit or holds a
// character that Windows-1252 cannot store.
Status PadStudentName(std::string_view name, std::string& field);
// The name without its padding blanks, as the windows greet the student.
std::string TrimmedName(std::string_view field);

// One record from its 128 bytes; `recordNumber` (from 1) checks the student number and names the record
// in a message.
Status DecodeStudentRecord(const std::uint8_t* bytes, int recordNumber, StudentRecord& out);
// One record into its 128 bytes, the filler zero but for the password block. Refuses a name longer than
// its field, dates that do not fit the record, or dates that reach into the password block of a record
// that has a password, rather than writing past their places.
Status EncodeStudentRecord(const StudentRecord& record, std::uint8_t* bytes);
// The reserved first record: number 0, a blank name, no scores, no dates, flag 0, no password.
StudentRecord ReservedStudentRecord();

// Reads and checks the whole file. A missing or empty file reads as holding no record (the first
// registration writes the reserved record before the student's); any other problem is an error.
Status ReadStudentFile(const std::filesystem::path& path, StudentFile& out);
// Checks a file's bytes as ReadStudentFile does; `name` names the file in a message.
Status ParseStudentFile(std::vector<std::uint8_t> bytes, const std::string& name, StudentFile& out);
// The writers below change the file under its FileLock (Students.dat.lock): they read it again under the
// lock, change one record and save, so that programs registering and saving at once never undo each
// other's records, and no two registrations get one record number. A file that cannot be read or locked
// is not written.
//
// Adds `record` as the file's next record, with StudentNumber = its record number - 1, and saves.
// `recordNumber` gets the number once the record is saved.
Status AppendStudentRecord(const std::filesystem::path& path, StudentRecord record, int& recordNumber);
// Applies `change` to record `recordNumber` (2 or more) as the file holds it now, and saves; only while
// the file still holds the student of `expected` there (the same name field and password check), so that
// a file replaced meanwhile never gets another student's results. `written` gets the record as saved.
Status ChangeStudentRecord(const std::filesystem::path& path, int recordNumber, const StudentRecord& expected,
                           const std::function<void(StudentRecord&)>& change, StudentRecord& written);
// Replaces record `recordNumber` with `record` (its StudentNumber set to recordNumber - 1), on the same
// condition as ChangeStudentRecord.
Status ReplaceStudentRecord(const std::filesystem::path& path, int recordNumber,
                            const StudentRecord& expected, const StudentRecord& record);

// ---- Passwords ----

// Whether `password` can be chosen: UTF-8 text of 8 to 64 characters (code points) that a person can
// type, so without a NUL, a byte-order mark or a control character (U+0000..U+001F, U+007F..U+009F).
// The reason when not.
bool AcceptablePassword(std::string_view password, std::string& reason);
// A fresh salted Argon2id hash of `password` with the program's limits. False (with the reason) when
// the hash cannot be computed (the memory cannot be had).
bool HashPassword(std::string_view password, PasswordHash& out, std::string& reason);
// Whether `password` matches `stored`, compared in constant time. False for a record without a password.
bool VerifyPassword(const PasswordHash& stored, std::string_view password);

// The program's Argon2id limits: libsodium's "interactive" set, 2 passes over 64 MiB.
inline constexpr std::uint32_t kPasswordOpsLimit = 2;
inline constexpr std::uint32_t kPasswordMemLimitKiB = 64 * 1024;
// Bounds on the limits a record may carry: a file cannot make the program spend more than 256 MiB or
// 8 passes on a check.
inline constexpr std::uint32_t kMaxPasswordOpsLimit = 8;
inline constexpr std::uint32_t kMaxPasswordMemLimitKiB = 256 * 1024;
// Test seam: hashes made from now on use these limits instead (0, 0: the program's). Records keep the
// limits they were hashed with, so tests can hash cheaply and still verify through the normal path.
void SetPasswordCostForTesting(std::uint32_t opsLimit, std::uint32_t memLimitKiB);

}  // namespace oxa
