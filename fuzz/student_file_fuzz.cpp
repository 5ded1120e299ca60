// Fuzz target: a student file as it comes from disk, through the student-file reader. Every input must
// give either the records or an error with a message, never a crash or a read outside the buffer; a
// record that reads must encode, and its encoding must read back to the same record (the password check
// included), so that a save never changes what it does not mean to change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "training/students.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > oxa::kMaxFileBytes) return 0;
  oxa::StudentFile file;
  const oxa::Status status =
      oxa::ParseStudentFile(std::vector<std::uint8_t>(data, data + size), "fuzz", file);
  if (!status.ok) {
    if (status.message.empty() || !file.records.empty()) std::abort();
    return 0;
  }
  if (file.bytes.size() != size || file.records.size() != size / oxa::kRecordBytes) std::abort();
  for (std::size_t i = 1; i < file.records.size(); ++i) {
    const oxa::StudentRecord& record = file.records[i];
    if (oxa::ValidUtf8(record.StudentName) != record.StudentName) std::abort();
    std::uint8_t encoded[oxa::kRecordBytes];
    // A name read from the file holds only characters that Windows-1252 can store again.
    if (!oxa::EncodeStudentRecord(record, encoded).ok) std::abort();
    oxa::StudentRecord back;
    if (!oxa::DecodeStudentRecord(encoded, static_cast<int>(i + 1), back).ok) std::abort();
    if (back.StudentName != record.StudentName || back.WrittenScore != record.WrittenScore ||
        back.WrittenExamDate != record.WrittenExamDate || back.SimScore != record.SimScore ||
        back.SimExamDate != record.SimExamDate || back.StudentFlag != record.StudentFlag ||
        back.password != record.password) {
      std::abort();
    }
  }
  return 0;
}
