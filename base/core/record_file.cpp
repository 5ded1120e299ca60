#include "core/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <random>

namespace oxa {

namespace {

static_assert(std::endian::native == std::endian::little, "record files are little-endian");

// Unicode code points of Windows-1252 bytes 0x80..0x9F (0 = undefined).
constexpr std::array<std::uint16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

// Decodes the UTF-8 character at `text[i]` and moves `i` past it. A sequence that is not UTF-8 (a stray
// continuation byte, a cut character, an overlong form, a surrogate, a value past U+10FFFF) gives
// nothing, and `i` moves past its longest start that could have been valid (at least one byte).
std::optional<std::uint32_t> DecodeUtf8(std::string_view text, std::size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  std::size_t length = 0;
  std::uint32_t cp = 0;
  std::uint32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    lowest = 0x10000;
  } else {
    ++i;
    return std::nullopt;
  }
  std::size_t k = 1;
  for (; k < length && i + k < text.size(); ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) break;
    cp = (cp << 6) | (next & 0x3F);
    // Refuse as soon as the prefix can only lead to an overlong form, a surrogate or a value past
    // U+10FFFF, so that the bytes after it are read afresh.
    if (k == 1 && ((lead == 0xE0 && next < 0xA0) || (lead == 0xED && next > 0x9F) ||
                   (lead == 0xF0 && next < 0x90) || (lead == 0xF4 && next > 0x8F))) {
      break;
    }
  }
  if (k < length) {
    i += k;
    return std::nullopt;
  }
  i += length;
  if (cp < lowest) return std::nullopt;
  return cp;
}

// The Windows-1252 byte of a code point, if it has one.
std::optional<char> Cp1252Byte(std::uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (std::size_t k = 0; k < kHigh.size(); ++k) {
    if (kHigh[k] != 0 && kHigh[k] == cp) return static_cast<char>(0x80 + k);
  }
  return std::nullopt;
}

std::string RecordName(std::size_t record) {
  return "record " + std::to_string(record);
}

std::function<int(SaveStep)>& SaveFault() {
  static std::function<int(SaveStep)> fault;
  return fault;
}

// Asks the test seam about `step`: true when the step may go ahead; otherwise errno is set.
bool StepAllowed(SaveStep step) {
  const auto& fault = SaveFault();
  if (!fault) return true;
  const int error = fault(step);
  if (error == 0) return true;
  errno = error;
  return false;
}

std::string ErrnoText(int error) {
  return std::strerror(error);
}

// A name for a temporary file beside `path` that no other save is likely to pick: hidden, with the
// process id, a counter and random letters ("IC3.dat" -> ".IC3.dat.4711-1-Xa9Qe2.tmp").
std::filesystem::path TemporaryName(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937_64 random{std::random_device{}() ^
                                      (static_cast<std::uint64_t>(::getpid()) << 32)};
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (int k = 0; k < 6; ++k) suffix += kLetters[random() % (sizeof(kLetters) - 1)];
  std::filesystem::path name = path.parent_path();
  name /= "." + path.filename().string() + "." + std::to_string(::getpid()) + "-" +
          std::to_string(counter.fetch_add(1)) + "-" + suffix + ".tmp";
  return name;
}

// Creates a new temporary file beside `path`, open for writing, readable and writable by its owner only
// (it may hold password checks); a save then gives it the mode of the file it replaces. Returns the
// descriptor, or -1 with errno set.
int CreateTemporary(const std::filesystem::path& path, std::filesystem::path& temporary) {
  if (!StepAllowed(SaveStep::kCreate)) return -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryName(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A folder or other special file at `path`, which a save must not replace.
std::optional<std::string> SpecialFileAt(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  if (S_ISDIR(info.st_mode)) return path.string() + " is a folder";
  if (!S_ISREG(info.st_mode)) return path.string() + " is not a regular file";
  return std::nullopt;
}

}  // namespace

void SetSaveFaultForTesting(std::function<int(SaveStep)> fault) {
  SaveFault() = std::move(fault);
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Cp1252ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0xA0) {
      const std::uint16_t cp = kHigh[c - 0x80];
      AppendUtf8(out, cp != 0 ? cp : kReplacementCharacter);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::string UpperCp1252(std::string bytes) {
  for (char& c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    unsigned char upper = b;
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7)) {
      upper = static_cast<unsigned char>(b - 0x20);
    } else if (b == 0x9A || b == 0x9C || b == 0x9E) {  // s caron, oe, z caron
      upper = static_cast<unsigned char>(b - 0x10);
    } else if (b == 0xFF) {  // y diaeresis
      upper = 0x9F;
    }
    c = static_cast<char>(upper);
  }
  return bytes;
}

std::string Utf8ToCp1252(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::optional<std::uint32_t> cp = DecodeUtf8(utf8, i);
    const std::optional<char> byte = cp ? Cp1252Byte(*cp) : std::nullopt;
    out += byte.value_or('?');
  }
  return out;
}

std::optional<std::string> Utf8ToCp1252Exactly(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::optional<std::uint32_t> cp = DecodeUtf8(utf8, i);
    if (!cp) return std::nullopt;
    const std::optional<char> byte = Cp1252Byte(*cp);
    if (!byte) return std::nullopt;
    out += *byte;
  }
  return out;
}

std::size_t CountCharacters(std::string_view utf8) {
  std::size_t characters = 0;
  for (char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  }
  return characters;
}

std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t start = i;
    if (DecodeUtf8(bytes, i)) {
      out.append(bytes.substr(start, i - start));
    } else {
      AppendUtf8(out, kReplacementCharacter);
    }
  }
  return out;
}

bool ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                   std::string& reason) {
  // Non-blocking, so that a FIFO in the file's place cannot hang the open; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    reason = ErrnoText(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    reason = ErrnoText(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
    ::close(fd);
    return false;
  }
  // Read to the end rather than trusting the size: the file may change while it is read. One byte past
  // the limit tells a file that is too large.
  std::vector<std::uint8_t> bytes(
      std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)), maxBytes) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (bytes.size() > maxBytes) break;
      bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
    }
    const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      reason = ErrnoText(errno);
      ::close(fd);
      return false;
    }
    used += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (used > maxBytes) {
    reason = "it is too large (more than " + std::to_string(maxBytes) + " bytes)";
    return false;
  }
  bytes.resize(used);
  out = std::move(bytes);
  return true;
}

Status RecordFile::Load(const std::filesystem::path& path, RecordFile& out) {
  std::vector<std::uint8_t> bytes;
  std::string reason;
  if (!ReadWholeFile(path, kMaxFileBytes, bytes, reason)) {
    return Status::Error("cannot read " + path.string() + ": " + reason);
  }
  out = RecordFile(std::move(bytes));
  return Status::Ok();
}

Status RecordFile::Save(const std::filesystem::path& path) const {
  const std::string name = path.string();
  if (auto special = SpecialFileAt(path)) return Status::Error("cannot replace " + *special);
  std::filesystem::path temporary;
  const int fd = CreateTemporary(path, temporary);
  if (fd < 0) {
    return Status::Error("cannot create a temporary file beside " + name + ": " + ErrnoText(errno));
  }
  // On a failure before the rename: the temporary file goes, the old file stays as it was.
  auto fail = [&](const std::string& what, int error, bool open) {
    if (open) ::close(fd);
    ::unlink(temporary.c_str());
    return Status::Error("cannot save " + name + ": " + what + ": " + ErrnoText(error));
  };
  // A saved file keeps the permissions of the file it replaces.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) {
    return fail("cannot keep its permissions", errno, true);
  }
  // 1. Write every byte; a short write goes on where it stopped.
  std::size_t written = 0;
  while (written < bytes_.size()) {
    if (!StepAllowed(SaveStep::kWrite)) return fail("write failed", errno, true);
    const ssize_t put = ::write(fd, bytes_.data() + written, bytes_.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      return fail("write failed", errno, true);
    }
    written += static_cast<std::size_t>(put);
  }
  // 2. Flush to disk, so that the rename never exposes a file whose bytes are not stored yet.
  if (!StepAllowed(SaveStep::kSync) || ::fsync(fd) != 0) return fail("flush to disk failed", errno, true);
  // 3. Close: some file systems report a failed write only here.
  if (!StepAllowed(SaveStep::kClose)) return fail("close failed", errno, true);
  if (::close(fd) != 0) return fail("close failed", errno, false);
  // 4. Replace the old file in one step.
  if (!StepAllowed(SaveStep::kRename) || ::rename(temporary.c_str(), path.c_str()) != 0) {
    return fail("cannot replace it", errno, false);
  }
  // 5. Flush the folder, so that the new name survives a power loss. A file system that cannot flush
  // a folder (EINVAL) has nothing to flush.
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return Status::Error("saved " + name + " but cannot flush its folder: " + ErrnoText(errno));
  const bool synced = StepAllowed(SaveStep::kSyncFolder) && (::fsync(dir) == 0 || errno == EINVAL);
  const int error = errno;
  ::close(dir);
  if (!synced) return Status::Error("saved " + name + " but cannot flush its folder: " + ErrnoText(error));
  return Status::Ok();
}

Status RecordFile::CheckSavable(const std::filesystem::path& path) {
  const std::string name = path.string();
  if (auto special = SpecialFileAt(path)) return Status::Error("cannot save " + *special);
  std::filesystem::path temporary;
  const int fd = CreateTemporary(path, temporary);
  if (fd < 0) return Status::Error("cannot save " + name + ": " + ErrnoText(errno));
  ::close(fd);
  ::unlink(temporary.c_str());
  return Status::Ok();
}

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
