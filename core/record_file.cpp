/*
 * Keeps a file of fixed-size records, each kRecordBytes long and numbered from 1, as one byte
 * vector held in memory. Load reads the whole file into bytes_. Each Read method asks Span whether
 * the bytes it needs lie inside the file, then copies out a 16-bit integer, a double, a
 * length-prefixed text or a number tagged with a type code. Each Write method zeroes its record
 * with Clear, growing the file if needed, and copies the value in. Save writes the whole vector
 * back. Texts are Windows-1252 on disk and UTF-8 in memory, and the two converters translate
 * between them.
 */
#include "core/record_file.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace oxa {

namespace {

// Values are copied with memcpy in the host's byte order, which matches the file only on a
// little-endian machine.
static_assert(std::endian::native == std::endian::little, "record files are little-endian");

// Unicode code points of Windows-1252 bytes 0x80..0x9F (0 = undefined).
constexpr std::array<std::uint16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes at most three bytes, so only code points below 0x10000 are encoded. Every caller here
// passes a kHigh entry, a byte from 0xA0 to 0xFF, or 0xFFFD. Example: 0x20AC gives E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string RecordName(std::size_t record) {
  return "record " + std::to_string(record);
}

}  // namespace

// Bytes below 0x80 and from 0xA0 to 0xFF keep their value as the code point: 0xE9 becomes C3 A9.
// Bytes 0x80 to 0x9F go through kHigh, and the undefined ones (kHigh entry 0, such as 0x81) become
// U+FFFD.
std::string Cp1252ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0xA0) {
      const std::uint16_t cp = kHigh[c - 0x80];
      AppendUtf8(out, cp != 0 ? cp : 0xFFFD);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

// Decodes one UTF-8 sequence at a time. Code points below 0x80 and from 0xA0 to 0xFF are written
// as one byte, others are looked up in kHigh, and anything else, including U+0080 to U+009F,
// becomes '?'. Example: E2 82 AC decodes to 0x20AC, found at index 0, so it is written as byte
// 0x80.
std::string Utf8ToCp1252(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t cp = 0;
    std::size_t length = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      length = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      length = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      length = 4;
    } else {
      // A lead byte with no valid pattern, such as a stray continuation byte from 0x80 to 0xBF, is
      // replaced by '?' on its own.
      out += '?';
      ++i;
      continue;
    }
    // A sequence that runs past the end of the string is invalid.
    bool valid = i + length <= utf8.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!valid) {
      out += '?';
      ++i;
      continue;
    }
    i += length;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    char mapped = '?';
    for (std::size_t k = 0; k < kHigh.size(); ++k) {
      // Zero entries are skipped so that an undefined slot never matches a code point.
      if (kHigh[k] != 0 && kHigh[k] == cp) mapped = static_cast<char>(0x80 + k);
    }
    out += mapped;
  }
  return out;
}

Status RecordFile::Load(const std::filesystem::path& path, RecordFile& out) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Status::Error("cannot read " + path.string() + ": " + ec.message());
  // The size is checked before the vector is allocated. An empty file loads as a file with no
  // records, and `out` is replaced only on success.
  if (size > kMaxFileBytes) return Status::Error(path.string() + " is too large to be a record file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Status::Error("cannot open " + path.string());
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return Status::Error("cannot read " + path.string());
  }
  out = RecordFile(std::move(bytes));
  return Status::Ok();
}

// Writes to path + ".tmp" and then renames it over `path`, so a failed write or rename leaves the
// old file as it was. The temporary file is removed on either failure. The inner block closes the
// stream before the rename.
Status RecordFile::Save(const std::filesystem::path& path) const {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) return Status::Error("cannot create " + temporary.string());
    file.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    file.flush();
    if (!file) {
      file.close();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return Status::Error("cannot write " + temporary.string());
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return Status::Error("cannot replace " + path.string() + ": " + ec.message());
  }
  return Status::Ok();
}

// Record r starts at (r - 1) * kRecordBytes. Only the `need` bytes from that start have to exist,
// so a short last record can still be read if it holds the value.
std::optional<std::size_t> RecordFile::Span(std::size_t record, std::size_t need, std::string& error) const {
  if (record == 0) {
    error = "record 0 does not exist";
    return std::nullopt;
  }
  const std::size_t start = (record - 1) * kRecordBytes;
  if (start + need > bytes_.size()) {
    error = RecordName(record) + " is past the end of the file";
    return std::nullopt;
  }
  return start;
}

// Expects record 1 or higher, which it does not check itself. It pads the file with zeros up to
// the end of this record, so writing record 5 of a two-record file also creates zeroed records 3
// and 4.
std::uint8_t* RecordFile::Clear(std::size_t record) {
  const std::size_t start = (record - 1) * kRecordBytes;
  if (bytes_.size() < start + kRecordBytes) bytes_.resize(start + kRecordBytes, 0);
  std::memset(bytes_.data() + start, 0, kRecordBytes);
  return bytes_.data() + start;
}

bool RecordFile::ReadInt16(std::size_t record, Int16& out, std::string& error) const {
  const auto start = Span(record, 2, error);
  if (!start) return false;
  std::int16_t value;
  std::memcpy(&value, bytes_.data() + *start, 2);
  out = static_cast<int>(value);
  return true;
}

bool RecordFile::ReadDouble(std::size_t record, double& out, std::string& error) const {
  const auto start = Span(record, 8, error);
  if (!start) return false;
  std::memcpy(&out, bytes_.data() + *start, 8);
  return true;
}

// Layout: a 2-byte length, then that many Windows-1252 bytes. A length above kMaxTextBytes is
// refused, and every text byte must lie inside the file.
bool RecordFile::ReadText(std::size_t record, std::string& out, std::string& error) const {
  const auto start = Span(record, 2, error);
  if (!start) return false;
  std::uint16_t length;
  std::memcpy(&length, bytes_.data() + *start, 2);
  if (length > kMaxTextBytes) {
    error = RecordName(record) + " holds a text length of " + std::to_string(length) + " (at most 126)";
    return false;
  }
  if (*start + 2 + length > bytes_.size()) {
    error = RecordName(record) + " is cut short";
    return false;
  }
  out = Cp1252ToUtf8(std::string(reinterpret_cast<const char*>(bytes_.data() + *start + 2), length));
  return true;
}

// A 2-byte type code, then the value. Code 0 gives zero and reads nothing more. Codes 2 and 11
// read a 16-bit integer, 3 a 32-bit integer, 4 a float widened to double, and 5 a double. Any
// other code is an error.
bool RecordFile::ReadTagged(std::size_t record, Number& out, std::string& error) const {
  const auto start = Span(record, 2, error);
  if (!start) return false;
  std::uint16_t code;
  std::memcpy(&code, bytes_.data() + *start, 2);
  const std::uint8_t* value = bytes_.data() + *start + 2;
  auto need = [&](std::size_t bytes) {
    if (*start + 2 + bytes <= bytes_.size()) return true;
    error = RecordName(record) + " is cut short";
    return false;
  };
  switch (code) {
    case 0:
      out = 0;
      return true;
    case 2:
    case 11: {
      if (!need(2)) return false;
      std::int16_t v;
      std::memcpy(&v, value, 2);
      out = static_cast<int>(v);
      return true;
    }
    case 3: {
      if (!need(4)) return false;
      std::int32_t v;
      std::memcpy(&v, value, 4);
      out = static_cast<int>(v);
      return true;
    }
    case 4: {
      if (!need(4)) return false;
      float v;
      std::memcpy(&v, value, 4);
      out = static_cast<double>(v);
      return true;
    }
    case 5: {
      if (!need(8)) return false;
      double v;
      std::memcpy(&v, value, 8);
      out = v;
      return true;
    }
    default:
      error = RecordName(record) + " holds the unknown number type code " + std::to_string(code);
      return false;
  }
}

void RecordFile::WriteInt16(std::size_t record, Int16 value) {
  const std::int16_t raw = value.Raw();
  std::memcpy(Clear(record), &raw, 2);
}

void RecordFile::WriteDouble(std::size_t record, double value) {
  std::memcpy(Clear(record), &value, 8);
}

// Characters with no Windows-1252 byte become '?'. A text longer than kMaxTextBytes bytes is cut
// to that length without an error.
void RecordFile::WriteText(std::size_t record, const std::string& utf8) {
  std::string bytes = Utf8ToCp1252(utf8);
  if (bytes.size() > kMaxTextBytes) bytes.resize(kMaxTextBytes);
  const std::uint16_t length = static_cast<std::uint16_t>(bytes.size());
  std::uint8_t* start = Clear(record);
  std::memcpy(start, &length, 2);
  std::memcpy(start + 2, bytes.data(), bytes.size());
}

void RecordFile::WriteTagged(std::size_t record, const Number& value) {
  std::uint8_t* start = Clear(record);
  const double v = value.Value();
  // Picks the smallest form: a whole value within the 16-bit range gets code 2, within the 32-bit
  // range code 3, and anything else gets code 5. So 40000 is written as code 3, and 2.5, NaN or a
  // Number not marked whole as code 5. Codes 0, 4 and 11 are never written.
  const bool integral = value.IsWhole() && std::isfinite(v) && v == std::floor(v);
  if (integral && v >= -32768 && v <= 32767) {
    const std::uint16_t code = 2;
    const std::int16_t raw = static_cast<std::int16_t>(v);
    std::memcpy(start, &code, 2);
    std::memcpy(start + 2, &raw, 2);
  } else if (integral && v >= -2147483648.0 && v <= 2147483647.0) {
    const std::uint16_t code = 3;
    const std::int32_t raw = static_cast<std::int32_t>(v);
    std::memcpy(start, &code, 2);
    std::memcpy(start + 2, &raw, 4);
  } else {
    const std::uint16_t code = 5;
    std::memcpy(start, &code, 2);
    std::memcpy(start + 2, &v, 8);
  }
}

}  // namespace oxa
