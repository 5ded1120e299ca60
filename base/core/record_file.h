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
// read outside the buffer.
//
// Save() writes the whole file under a unique temporary name in the same folder, flushes it to disk and
// renames it over the old file. A failed save leaves the previous file intact, and a reader never sees
// a partly written file. When several saves of one file run at once, each writes its own temporary
// file, so the file always holds one whole save: the last one to complete wins. A new file is made
// readable and writable by its owner only (0600); a file that is replaced keeps its mode.
//
// A file that several programs may change at once is changed under its FileLock (core/file_lock.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers.h"

namespace oxa {

inline constexpr std::size_t kRecordBytes = 128;
inline constexpr std::size_t kMaxTextBytes = 126;
inline constexpr std::size_t kMaxFileBytes = 8u << 20;  // far above any file this system writes

// Windows-1252 <-> UTF-8. Characters with no Windows-1252 code, and bytes that are not UTF-8, become '?';
// undefined bytes read as U+FFFD.
std::string Utf8ToCp1252(const std::string& utf8);
std::string Cp1252ToUtf8(const std::string& bytes);
// Windows-1252 bytes in capitals: every letter that has a capital in Windows-1252 gets it (a-z, the
// accented small letters 0xE0..0xFE but the division sign 0xF7, and s, o-e and z with caron or ligature,
// y with diaeresis); the sharp s, the micro sign and the f with hook have none and stay.
std::string UpperCp1252(std::string bytes);
// Appends code point `cp` (at most U+10FFFF) to `out` as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t cp);
// The Windows-1252 bytes of `utf8`, or nothing when it is not valid UTF-8 or holds a character that
// Windows-1252 cannot encode.
std::optional<std::string> Utf8ToCp1252Exactly(std::string_view utf8);
// The characters (Unicode code points) of UTF-8 text: every byte that does not continue a character
// starts one, so a character outside the Basic Multilingual Plane (an emoji) counts once, as a person
// types it. The one count of a text's length that the password rules, the masked boxes and the desktop
// program's text boxes use.
std::size_t CountCharacters(std::string_view utf8);
// `bytes` as valid UTF-8: every byte sequence that is not UTF-8 (a stray byte, a cut character, an
// overlong form, a surrogate) is replaced by U+FFFD; valid text is returned unchanged.
std::string ValidUtf8(std::string_view bytes);

// The result of an operation that may fail with a message.
struct Status {
  bool ok = true;
  std::string message;
  static Status Ok() { return {}; }
  static Status Error(std::string text) { return {false, std::move(text)}; }
};

// Reads the whole of a regular file of at most `maxBytes` bytes. False, with the reason in `reason`
// ("No such file or directory", "Permission denied", "it is a folder", "it is not a regular file", "it
// is too large ..."), when it cannot. Never blocks on a FIFO.
bool ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                   std::string& reason);

class RecordFile {
 public:
  RecordFile() = default;
  explicit RecordFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  // Reads a whole file. The error says why a file cannot be read: missing, no permission, not a regular
  // file, larger than kMaxFileBytes.
  static Status Load(const std::filesystem::path& path, RecordFile& out);
  // Writes the whole file to `path` through a unique temporary file, flushed to disk, and a rename;
  // every step is checked. An error means `path` was not replaced (or, when only the final flush of
  // the folder failed, that the replacement may not survive a power loss).
  Status Save(const std::filesystem::path& path) const;
  // Whether a file can be saved as `path`: the folder takes a new file and `path` is not a folder or
  // another special file. Creates and removes a temporary file; changes nothing else.
  static Status CheckSavable(const std::filesystem::path& path);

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

// The steps of a save, in order, for tests that make one of them fail.
enum class SaveStep { kCreate, kWrite, kSync, kClose, kRename, kSyncFolder };
// Test seam: while set, `fault` is asked before each step of every save and of CheckSavable; a nonzero
// errno value it returns makes that step fail with that error, as a full disk or an I/O error would.
// Pass an empty function to remove it.
void SetSaveFaultForTesting(std::function<int(SaveStep)> fault);

}  // namespace oxa
