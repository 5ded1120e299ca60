/*
 * Reads, checks and writes the student file, a run of fixed-size records. Record 1 is reserved;
 * each later record holds one student's number, name, exam scores and dates, and an optional
 * Argon2id password check. DecodeStudentRecord and EncodeStudentRecord convert between a record's
 * bytes and StudentRecord, storing text in Windows-1252 and holding it as UTF-8; ParseStudentFile
 * checks a whole file. AppendStudentRecord and ChangeStudentRecord each reload the file inside
 * ChangeLocked, change one record and save the whole file, so every change starts from the file as
 * it stands. The password functions vet new password text, hash it with libsodium, and verify
 * typed passwords against a stored check.
 */
#include "training/students.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/file_lock.h"

namespace oxa {

namespace {

// Offsets of the fixed fields.
constexpr std::size_t kNumberOffset = 0;
// Little-endian 16-bit integers throughout. The student number sits at 0, the space-padded name
// from 2 and the written score at 32. Then come the written exam date as a length and its
// characters, the simulator score, the simulator date in the same form, and the flag, so the
// dates' lengths shift the later fields.
constexpr std::size_t kNameOffset = 2;
constexpr std::size_t kWrittenScoreOffset = kNameOffset + kStudentNameBytes;  // 32
constexpr std::size_t kWrittenDateOffset = kWrittenScoreOffset + 2;           // 34
// Inside the password block: the marked form this program writes.
constexpr std::array<std::uint8_t, 4> kMarker = {'O', 'X', 'A', 'P'};
// Marked form: bytes 0..3 hold the marker, byte 4 the form, byte 5 the ops limit as one byte, and
// bytes 6..9 the memory limit in KiB, followed by the salt and the hash.
constexpr std::size_t kFormAt = 4;
constexpr std::size_t kOpsByteAt = 5;
constexpr std::uint8_t kArgon2idForm = 2;
// The older form, without a marker.
constexpr std::size_t kOldFormAt = 0;
// Older form: byte 0 holds the form, byte 1 a zero, and bytes 2..5 the ops limit as a 32-bit
// value; the memory limit, salt and hash sit where the marked form has them.
constexpr std::size_t kOldZeroAt = 1;
constexpr std::size_t kOldOpsAt = 2;
constexpr std::uint8_t kOldArgon2idForm = 1;
// Common to both.
constexpr std::size_t kMemAt = 6;
constexpr std::size_t kSaltAt = 10;
constexpr std::size_t kHashAt = kSaltAt + kPasswordSaltBytes;
// libsodium's own lower bounds for Argon2id.
constexpr std::uint32_t kMinPasswordOpsLimit = 1;
constexpr std::uint32_t kMinPasswordMemLimitKiB = 8;

// Zero means the normal cost; SetPasswordCostForTesting sets these values.
std::uint32_t testOpsLimit = 0;
std::uint32_t testMemLimitKiB = 0;

int ReadInt16(const std::uint8_t* at) {
  // Little-endian and signed: bytes FF FF read as −1, and 2C 01 as 300.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
}
void WriteInt16(std::uint8_t* at, int value) {
  // Values outside the 16-bit range keep only their low 16 bits.
  const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  at[0] = static_cast<std::uint8_t>(bits & 0xFF);
  at[1] = static_cast<std::uint8_t>(bits >> 8);
}
std::uint32_t ReadUint32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
         (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}
void WriteUint32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

// Prefix for decode errors; record numbers count from 1, as in the file.
std::string Where(int recordNumber) {
  return "record " + std::to_string(recordNumber) + ": ";
}

// A byte that Windows-1252 leaves undefined: a text holding one could not be written back as it was.
bool UndefinedByte(std::string_view bytes, unsigned& found) {
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) {
      found = byte;
      return true;
    }
  }
  return false;
}

// Two uppercase hex digits for the error messages, such as 0x8D.
std::string Hex(unsigned byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[(byte >> 4) & 0xF] + kDigits[byte & 0xF];
}

// A date field at `offset`: its length, then its characters, leaving `after` bytes of the record for the
// fields that follow. Advances `offset`.
bool ReadDate(const std::uint8_t* bytes, std::size_t& offset, std::size_t after, std::string& out,
              const char* what, int recordNumber, std::string& error) {
  // The length is read unsigned, so a damaged field reads as up to 65535 and fails the room check
  // rather than going negative.
  const std::size_t length = static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
  // Example: the written date starts at 34 with 6 bytes needed after it, so its characters may
  // take at most kRecordBytes − 42 bytes.
  const std::size_t room = kRecordBytes - offset - 2 - after;
  if (length > room) {
    error = Where(recordNumber) + "the " + what + " is " + std::to_string(length) +
            " characters long; the record holds at most " + std::to_string(room) + " there";
    return false;
  }
  const std::string raw(reinterpret_cast<const char*>(bytes + offset + 2), length);
  if (unsigned byte = 0; UndefinedByte(raw, byte)) {
    error = Where(recordNumber) + "the " + what + " holds the byte " + Hex(byte) + ", which is no character";
    return false;
  }
  // `out` and `offset` change only after both checks pass, so a failed read leaves them as they
  // were.
  out = Cp1252ToUtf8(raw);
  offset += 2 + length;
  return true;
}

bool WriteDate(std::uint8_t* bytes, std::size_t& offset, std::size_t after, const std::string& date,
               const char* what, std::string& error) {
  // Fails when any character has no Windows-1252 byte; the room check that follows counts encoded
  // bytes, not UTF-8 bytes.
  const std::optional<std::string> encoded = Utf8ToCp1252Exactly(date);
  if (!encoded) {
    error = std::string("the ") + what + " holds a character that the file cannot store";
    return false;
  }
  const std::size_t room = kRecordBytes - offset - 2 - after;
  if (encoded->size() > room) {
    error = std::string("the ") + what + " \"" + date + "\" is longer than the record holds (" +
            std::to_string(room) + " characters there)";
    return false;
  }
  WriteInt16(bytes + offset, static_cast<int>(encoded->size()));
  std::memcpy(bytes + offset + 2, encoded->data(), encoded->size());
  offset += 2 + encoded->size();
  return true;
}

bool LimitsWithinBounds(std::uint32_t opsLimit, std::uint32_t memLimitKiB) {
  // Checked before a stored password check is used or written back.
  return opsLimit >= kMinPasswordOpsLimit && opsLimit <= kMaxPasswordOpsLimit &&
         memLimitKiB >= kMinPasswordMemLimitKiB && memLimitKiB <= kMaxPasswordMemLimitKiB;
}

// The password check in the 58 bytes from kPasswordBlockOffset: the marked form, the older form, a marked
// block of a form this program does not know, or filler (no password).
void ReadPasswordBlock(const std::uint8_t* block, PasswordHash& out) {
  // Starts from an empty PasswordHash, so a block that matches neither form reads as no password.
  out = PasswordHash();
  auto readCheck = [&](std::uint32_t opsLimit) {
    out.version = kArgon2idPassword;
    out.opsLimit = opsLimit;
    out.memLimitKiB = ReadUint32(block + kMemAt);
    std::memcpy(out.salt.data(), block + kSaltAt, kPasswordSaltBytes);
    std::memcpy(out.hash.data(), block + kHashAt, kPasswordHashBytes);
  };
  // A marked block with an unknown form or out-of-range limits is kept byte for byte as foreign,
  // so writing the record back reproduces it.
  if (std::equal(kMarker.begin(), kMarker.end(), block)) {
    if (block[kFormAt] == kArgon2idForm &&
        LimitsWithinBounds(block[kOpsByteAt], ReadUint32(block + kMemAt))) {
      readCheck(block[kOpsByteAt]);
    } else {
      out.version = kForeignPassword;
      std::memcpy(out.foreign.data(), block, kPasswordBlockBytes);
    }
    return;
  }
  // The older form counts only with its zero byte and limits in range; anything else is treated as
  // filler.
  if (block[kOldFormAt] == kOldArgon2idForm && block[kOldZeroAt] == 0 &&
      LimitsWithinBounds(ReadUint32(block + kOldOpsAt), ReadUint32(block + kMemAt))) {
    readCheck(ReadUint32(block + kOldOpsAt));
  }
}

// `password` as the marked block in the 58 bytes at `block`.
Status WritePasswordBlock(const PasswordHash& password, std::uint8_t* block) {
  // A foreign block is written back unchanged, whatever its content.
  if (password.version == kForeignPassword) {
    std::memcpy(block, password.foreign.data(), kPasswordBlockBytes);
    return Status::Ok();
  }
  if (password.version != kArgon2idPassword || !LimitsWithinBounds(password.opsLimit, password.memLimitKiB)) {
    return Status::Error("the password check has a form or limits that the file cannot hold");
  }
  std::memcpy(block, kMarker.data(), kMarker.size());
  block[kFormAt] = kArgon2idForm;
  block[kOpsByteAt] = static_cast<std::uint8_t>(password.opsLimit);
  WriteUint32(block + kMemAt, password.memLimitKiB);
  std::memcpy(block + kSaltAt, password.salt.data(), kPasswordSaltBytes);
  std::memcpy(block + kHashAt, password.hash.data(), kPasswordHashBytes);
  return Status::Ok();
}

void EnsureSodium() {
  // The function-local static runs sodium_init once, even when several threads call this.
  static const int initialised = sodium_init();
  (void)initialised;  // 0 first time, 1 already done; -1 only on a broken system, where hashing then fails
}

// The file's bytes and records, or why not. Missing and empty files read as no records.
Status Load(const std::filesystem::path& path, StudentFile& out) {
  out = StudentFile();
  std::error_code error;
  // symlink_status looks at the path itself, so only a path with nothing there counts as an empty
  // file; any other failure is reported by the read below.
  if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found) {
    return Status::Ok();
  }
  std::vector<std::uint8_t> bytes;
  std::string reason;
  // The read stops at kMaxFileBytes, which bounds what a damaged or foreign file can load.
  if (!ReadWholeFile(path, kMaxFileBytes, bytes, reason)) {
    return Status::Error("The student file " + path.string() + " cannot be read: " + reason + ".");
  }
  return ParseStudentFile(std::move(bytes), path.string(), out);
}

// Writes `record` as record `number` of `file` (growing it by one record when it is the next one) and
// saves the whole file.
Status Store(const std::filesystem::path& path, StudentFile& file, int number, const StudentRecord& record) {
  // Record numbers count from 1: record 3 occupies bytes 2 × kRecordBytes up to 3 × kRecordBytes.
  const std::size_t index = static_cast<std::size_t>(number - 1);
  // A number one past the end grows the buffer with zeros; an existing record is overwritten in
  // place.
  if (file.bytes.size() < (index + 1) * kRecordBytes) file.bytes.resize((index + 1) * kRecordBytes, 0);
  // On an encode error the buffer keeps its old record bytes, because EncodeStudentRecord copies
  // only on success, and nothing is saved.
  const Status encoded = EncodeStudentRecord(record, file.bytes.data() + index * kRecordBytes);
  if (!encoded.ok) return Status::Error("The student record cannot be written: " + encoded.message + ".");
  // The whole file is written again, not just the changed record.
  const Status saved = RecordFile(file.bytes).Save(path);
  if (!saved.ok)
    return Status::Error("The student file " + path.string() + " cannot be saved: " + saved.message + ".");
  return Status::Ok();
}

}  // namespace

Status PadStudentName(std::string_view name, std::string& field) {
  const std::optional<std::string> encoded = Utf8ToCp1252Exactly(name);
  if (!encoded) return Status::Error("the name holds a character that the student file cannot store");
  if (encoded->size() > kStudentNameBytes) {
    return Status::Error("the name is longer than its field (" + std::to_string(kStudentNameBytes) +
                         " characters)");
  }
  // The spaces are counted from the Windows-1252 length, so the field is kStudentNameBytes
  // characters once encoded, though its UTF-8 length may be larger.
  field = std::string(name) + std::string(kStudentNameBytes - encoded->size(), ' ');
  return Status::Ok();
}

std::string TrimmedName(std::string_view field) {
  // A field of spaces only yields the empty name; spaces before or inside the name stay.
  const std::size_t end = field.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(field.substr(0, end + 1));
}

Status DecodeStudentRecord(const std::uint8_t* bytes, int recordNumber, StudentRecord& out) {
  out = StudentRecord();
  std::string error;
  out.StudentNumber = ReadInt16(bytes + kNumberOffset);
  // Record 2 must say student number 1 and record 3 student number 2; any mismatch is reported as
  // damage.
  if (out.StudentNumber != recordNumber - 1) {
    return Status::Error(Where(recordNumber) + "it says it is student number " +
                         std::to_string(out.StudentNumber));
  }
  // Every name byte is checked, padding included.
  const std::string name(reinterpret_cast<const char*>(bytes + kNameOffset), kStudentNameBytes);
  if (unsigned byte = 0; UndefinedByte(name, byte)) {
    return Status::Error(Where(recordNumber) + "the name holds the byte " + Hex(byte) +
                         ", which is no character");
  }
  out.StudentName = Cp1252ToUtf8(name);
  out.WrittenScore = ReadInt16(bytes + kWrittenScoreOffset);
  std::size_t offset = kWrittenDateOffset;
  // After the written date: the simulator score, the simulator date's length and the flag.
  if (!ReadDate(bytes, offset, 6, out.WrittenExamDate, "written exam date", recordNumber, error)) {
    return Status::Error(error);
  }
  out.SimScore = ReadInt16(bytes + offset);
  offset += 2;
  if (!ReadDate(bytes, offset, 2, out.SimExamDate, "simulator exam date", recordNumber, error)) {
    return Status::Error(error);
  }
  out.StudentFlag = ReadInt16(bytes + offset);
  offset += 2;
  // The password block, where the fields leave it free.
  if (offset <= kPasswordBlockOffset) ReadPasswordBlock(bytes + kPasswordBlockOffset, out.password);
  return Status::Ok();
}

Status EncodeStudentRecord(const StudentRecord& record, std::uint8_t* bytes) {
  // Built in a zeroed local buffer and copied out only at the end, so on any error the caller's
  // bytes stay untouched and unused bytes are written as zeros.
  std::uint8_t out[kRecordBytes] = {};
  std::string error;
  WriteInt16(out + kNumberOffset, record.StudentNumber);
  const std::optional<std::string> name = Utf8ToCp1252Exactly(record.StudentName);
  if (!name) return Status::Error("the name holds a character that the student file cannot store");
  if (name->size() > kStudentNameBytes) {
    return Status::Error("the name is longer than its field (" + std::to_string(kStudentNameBytes) +
                         " characters)");
  }
  std::memset(out + kNameOffset, ' ', kStudentNameBytes);
  std::memcpy(out + kNameOffset, name->data(), name->size());
  WriteInt16(out + kWrittenScoreOffset, record.WrittenScore);
  std::size_t offset = kWrittenDateOffset;
  if (!WriteDate(out, offset, 6, record.WrittenExamDate, "written exam date", error))
    return Status::Error(error);
  WriteInt16(out + offset, record.SimScore);
  offset += 2;
  if (!WriteDate(out, offset, 2, record.SimExamDate, "simulator exam date", error))
    return Status::Error(error);
  WriteInt16(out + offset, record.StudentFlag);
  offset += 2;
  if (record.password.Present()) {
    if (offset > kPasswordBlockOffset) {
      // Between offset 34 and the flag's end lie two lengths, the simulator score and the flag, 8
      // bytes in all, so offset − 34 − 8 is the dates' characters together.
      return Status::Error("the exam dates (" + std::to_string(offset - kWrittenDateOffset - 8) +
                           " characters together) leave no room for the password check (at most " +
                           std::to_string(2 * kExamDateBytes) + ")");
    }
    if (const Status block = WritePasswordBlock(record.password, out + kPasswordBlockOffset); !block.ok) {
      return block;
    }
  }
  std::memcpy(bytes, out, kRecordBytes);
  return Status::Ok();
}

StudentRecord ReservedStudentRecord() {
  StudentRecord reserved;
  reserved.StudentName = std::string(kStudentNameBytes, ' ');
  return reserved;
}

Status ReadStudentFile(const std::filesystem::path& path, StudentFile& out) {
  return Load(path, out);
}

Status ParseStudentFile(std::vector<std::uint8_t> bytes, const std::string& name, StudentFile& out) {
  out = StudentFile();
  const std::size_t size = bytes.size();
  // An empty file passes with no records.
  if (size % kRecordBytes != 0) {
    return Status::Error("The student file " + name + " is damaged: it ends inside a record (" +
                         std::to_string(size) + " bytes is not a whole number of " +
                         std::to_string(kRecordBytes) + "-byte records).");
  }
  const std::size_t count = size / kRecordBytes;
  if (count > static_cast<std::size_t>(kMaxStudentRecords)) {
    return Status::Error("The student file " + name + " holds " + std::to_string(count) +
                         " records; at most " + std::to_string(kMaxStudentRecords) + " can be read.");
  }
  std::vector<StudentRecord> records(count);
  // Record 1 is reserved and never shown; only the students' records are checked.
  for (std::size_t i = 1; i < count; ++i) {
    const Status record =
        DecodeStudentRecord(bytes.data() + i * kRecordBytes, static_cast<int>(i + 1), records[i]);
    if (!record.ok) return Status::Error("The student file " + name + " is damaged: " + record.message + ".");
  }
  // Bytes and records are handed over only when every record decodes, so a failed parse leaves
  // `out` empty.
  out.bytes = std::move(bytes);
  out.records = std::move(records);
  return Status::Ok();
}

Status AppendStudentRecord(const std::filesystem::path& path, StudentRecord record, int& recordNumber) {
  // The load, the checks and the save all run inside ChangeLocked, so the new record number comes
  // from the file as it is at that moment.
  return ChangeLocked(path, [&] {
    StudentFile file;
    if (const Status loaded = Load(path, file); !loaded.ok) return loaded;
    // A missing or empty file gets its reserved record first.
    if (file.RecordCount() == 0) {
      // Record 1 is written first, so the new student becomes record 2.
      file.bytes.assign(kRecordBytes, 0);
      const Status reserved = EncodeStudentRecord(ReservedStudentRecord(), file.bytes.data());
      if (!reserved.ok) return reserved;
      file.records.push_back(ReservedStudentRecord());
    }
    if (file.RecordCount() >= kMaxStudentRecords) {
      return Status::Error("The student file " + path.string() + " is full: it holds " +
                           std::to_string(kMaxStudentRecords) + " records.");
    }
    // Example: a file with the reserved record and three students holds 4 records; the new one
    // becomes record 5 with student number 4.
    const int number = file.RecordCount() + 1;
    record.StudentNumber = number - 1;
    const Status stored = Store(path, file, number, record);
    if (stored.ok) recordNumber = number;
    return stored;
  });
}

Status ChangeStudentRecord(const std::filesystem::path& path, int recordNumber, const StudentRecord& expected,
                           const std::function<void(StudentRecord&)>& change, StudentRecord& written) {
  return ChangeLocked(path, [&] {
    StudentFile file;
    if (const Status loaded = Load(path, file); !loaded.ok) return loaded;
    // Record 1 is reserved and cannot be changed through this function.
    if (recordNumber < 2 || recordNumber > file.RecordCount()) {
      return Status::Error("The student file " + path.string() + " no longer holds record " +
                           std::to_string(recordNumber) + ".");
    }
    const StudentRecord& present = file.records[static_cast<std::size_t>(recordNumber - 1)];
    // The record must still hold the name and password check the caller read at sign-in; otherwise
    // nothing is written.
    if (present.StudentName != expected.StudentName || present.password != expected.password) {
      return Status::Error("The student file " + path.string() + " has changed: record " +
                           std::to_string(recordNumber) + " no longer belongs to the student who signed in.");
    }
    StudentRecord changed = present;
    change(changed);
    // The student number is set again after `change`, so a change cannot make the record claim
    // another number.
    changed.StudentNumber = recordNumber - 1;
    const Status stored = Store(path, file, recordNumber, changed);
    // `written` is set only once the file has been saved.
    if (stored.ok) written = changed;
    return stored;
  });
}

Status ReplaceStudentRecord(const std::filesystem::path& path, int recordNumber,
                            const StudentRecord& expected, const StudentRecord& record) {
  StudentRecord written;
  return ChangeStudentRecord(
      path, recordNumber, expected, [&](StudentRecord& present) { present = record; }, written);
}

// ---- Passwords ----

bool AcceptablePassword(std::string_view password, std::string& reason) {
  // 1. Text that a person can type at the sign-in: UTF-8, without NUL, byte-order mark or control
  // characters.
  if (ValidUtf8(password) != password) {
    // Any difference between the input and ValidUtf8's result rejects it.
    reason = "A PASSWORD MUST BE TEXT IN UTF-8.";
    return false;
  }
  std::size_t position = 0;
  for (std::size_t i = 0; i < password.size(); ++position) {
    const auto lead = static_cast<unsigned char>(password[i]);
    // The lead byte alone gives the sequence length, which the UTF-8 check above has made
    // consistent with the following bytes.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Example: é is C3 A9. C3 gives length 2 and keeps C3 & 0x1F = 3, and (3 << 6) | 0x29 gives
    // U+00E9.
    std::uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(password[i + k]) & 0x3F);
    i += length;
    if (cp == 0) {
      reason = "A PASSWORD CANNOT HOLD A NUL CHARACTER.";
      return false;
    }
    if (cp == 0xFEFF) {
      reason = "A PASSWORD CANNOT HOLD A BYTE-ORDER MARK (U+FEFF).";
      return false;
    }
    // Covers the C0 controls below U+0020, DEL, and the C1 range U+0080..U+009F; all fit in two
    // hex digits, so a tab reads as U+0009.
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
      static const char kDigits[] = "0123456789ABCDEF";
      std::string code = "U+00";
      code += kDigits[cp >> 4];
      code += kDigits[cp & 0xF];
      reason = "A PASSWORD CANNOT HOLD CONTROL CHARACTERS (" + code + " AT CHARACTER " +
               std::to_string(position + 1) + ").";
      return false;
    }
  }
  // 2. Its length in characters.
  const std::size_t characters = CountCharacters(password);
  if (characters < kMinPasswordCharacters) {
    reason = "A PASSWORD NEEDS AT LEAST " + std::to_string(kMinPasswordCharacters) + " CHARACTERS.";
    return false;
  }
  if (characters > kMaxPasswordCharacters) {
    reason = "A PASSWORD HAS AT MOST " + std::to_string(kMaxPasswordCharacters) + " CHARACTERS.";
    return false;
  }
  return true;
}

bool HashPassword(std::string_view password, PasswordHash& out, std::string& reason) {
  EnsureSodium();
  PasswordHash made;
  made.version = kArgon2idPassword;
  // A test value of zero falls back to the normal cost.
  made.opsLimit = testOpsLimit != 0 ? testOpsLimit : kPasswordOpsLimit;
  made.memLimitKiB = testMemLimitKiB != 0 ? testMemLimitKiB : kPasswordMemLimitKiB;
  // Each hash gets a fresh random salt, so the same password gives a different check every time.
  randombytes_buf(made.salt.data(), made.salt.size());
  // The memory limit is kept in KiB and passed in bytes: 65536 KiB becomes 64 MiB.
  if (crypto_pwhash(made.hash.data(), made.hash.size(), password.data(), password.size(), made.salt.data(),
                    made.opsLimit, static_cast<std::size_t>(made.memLimitKiB) * 1024,
                    crypto_pwhash_ALG_ARGON2ID13) != 0) {
    reason = "the password check could not be computed (not enough memory)";
    // `out` is left unchanged on failure.
    return false;
  }
  out = made;
  return true;
}

bool VerifyPassword(const PasswordHash& stored, std::string_view password) {
  // Foreign or absent checks and out-of-range limits fail before the costly hash runs.
  if (stored.version != kArgon2idPassword || !LimitsWithinBounds(stored.opsLimit, stored.memLimitKiB)) {
    return false;
  }
  EnsureSodium();
  std::array<std::uint8_t, kPasswordHashBytes> computed{};
  if (crypto_pwhash(computed.data(), computed.size(), password.data(), password.size(), stored.salt.data(),
                    stored.opsLimit, static_cast<std::size_t>(stored.memLimitKiB) * 1024,
                    crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return false;
  }
  // sodium_memcmp compares in constant time; the computed hash is then wiped.
  const bool match = sodium_memcmp(computed.data(), stored.hash.data(), computed.size()) == 0;
  sodium_memzero(computed.data(), computed.size());
  return match;
}

// Passing zeros restores the normal cost.
void SetPasswordCostForTesting(std::uint32_t opsLimit, std::uint32_t memLimitKiB) {
  testOpsLimit = opsLimit;
  testMemLimitKiB = memLimitKiB;
}

}  // namespace oxa
