// Random-access files of fixed 128-byte records, as every data file of the system is stored.
//
// Record n (from 1) occupies bytes 128 x (n - 1) .. 128 x n - 1 and holds one value at its start; the
// rest of the record is zero when written and ignored when read. Numbers are little-endian:
//   16-bit integer  2 bytes, signed
//   double          8 bytes, IEEE 754
//   text            2-byte unsigned length n (at most 126), then n bytes of Windows-1252
//   tagged number   2-byte type code, then the value: 0 nothing (reads 0), 2 int16, 3 int32, 4 float,
//                   5 double, 11 truth value (int16 0 or -1)
//
// The file is read into memory whole (up to kMaxFileBytes) and every read is bounds-checked: a
// truncated record, a bad type code or a length over 126 or past the record gives an error, never a
// read outside the buffer. Save() writes a new file beside the old one and renames it over it, so a
// failed save leaves the previous file intact.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/numbers.h"

namespace oxa {

inline constexpr std::size_t kRecordBytes = 128;
inline constexpr std::size_t kMaxTextBytes = 126;
inline constexpr std::size_t kMaxFileBytes = 8u << 20;  // far above any file this system writes

// Windows-1252 <-> UTF-8. Characters with no Windows-1252 code become '?'; undefined bytes read as
// U+FFFD.
std::string Utf8ToCp1252(const std::string& utf8);
std::string Cp1252ToUtf8(const std::string& bytes);

// The result of an operation that may fail with a message.
struct Status {
  bool ok = true;
  std::string message;
  static Status Ok() { return {}; }
  static Status Error(std::string text) { return {false, std::move(text)}; }
};

class RecordFile {
 public:
  RecordFile() = default;
  explicit RecordFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  // Reads a whole file. A missing file gives an error; so does one larger than kMaxFileBytes.
  static Status Load(const std::filesystem::path& path, RecordFile& out);
  // Writes the whole file to `path` through a temporary file and a rename.
  Status Save(const std::filesystem::path& path) const;

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::size_t RecordCount() const { return bytes_.size() / kRecordBytes; }

  // Readers: false (and the message in `error`) when the record cannot be read as that type.
  bool ReadInt16(std::size_t record, Int16& out, std::string& error) const;
  bool ReadDouble(std::size_t record, double& out, std::string& error) const;
  bool ReadText(std::size_t record, std::string& out, std::string& error) const;  // UTF-8 out
  bool ReadTagged(std::size_t record, Number& out, std::string& error) const;

  // Writers: the record is zero-filled first; the file grows as needed. A text longer than 126 bytes
  // (in Windows-1252) is cut to 126 bytes.
  void WriteInt16(std::size_t record, Int16 value);
  void WriteDouble(std::size_t record, double value);
  void WriteText(std::size_t record, const std::string& utf8);
  void WriteTagged(std::size_t record, const Number& value);

 private:
  // Start of `record`'s bytes, or nullopt when the file does not hold `need` bytes of it.
  std::optional<std::size_t> Span(std::size_t record, std::size_t need, std::string& error) const;
  std::uint8_t* Clear(std::size_t record);

  std::vector<std::uint8_t> bytes_;
};

}  // namespace oxa
