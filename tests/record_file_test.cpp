// Record files: the byte layout of each value type in 128-byte records, the tagged number type codes,
// clear errors for truncated and corrupt files, saves that never destroy the file they replace, and
// the Windows-1252 text encoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/record_file.h"
#include "fixtures/file_fixtures.h"

namespace oxa {
namespace {

using namespace oxa::testing;

TEST(RecordFile, ValuesSitAtTheStartOfTheirRecordLittleEndian) {
  Bytes bytes;
  PokeI16(bytes, RecordOffset(1), -12345);
  PokeDouble(bytes, RecordOffset(2), 1005.25);
  PokeText(bytes, RecordOffset(3), "EMPTY");
  PokeU16(bytes, RecordOffset(4), 5);
  PokeDouble(bytes, RecordOffset(4) + 2, 0.2);
  bytes.resize(RecordOffset(5), 0xAB);  // the unused rest of a record is ignored by readers
  const RecordFile file(bytes);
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
  Number n = 12345.5;
  std::string error;
  ASSERT_TRUE(RecordFile(bytes).ReadTagged(1, n, error)) << error;
  EXPECT_EQ(n.Value(), c.expected);
  EXPECT_EQ(n.IsWhole(), c.whole);
}

Bytes LittleEndian(const void* value, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(value);
  return Bytes(p, p + size);
}
const float kFloat = 0.75f;
const double kDouble = 1.291829e-18;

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

Bytes Text(std::uint16_t length, std::size_t fileSize) {
  Bytes b;
  PokeU16(b, 0, length);
  b.resize(fileSize, 'A');
  return b;
}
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

  std::filesystem::resize_file(big, kMaxFileBytes);
  ASSERT_TRUE(RecordFile::Load(big, file).ok);
  EXPECT_EQ(file.Bytes().size(), kMaxFileBytes);
}

TEST(RecordFile, SaveAndLoadRoundTrip) {
  ScratchDir dir;
  RecordFile written;
  written.WriteText(1, "EMPTY");
  written.WriteDouble(3, 528.0);
  ASSERT_TRUE(written.Save(dir / "IC1.dat").ok);
  EXPECT_EQ(ReadBytes(dir / "IC1.dat"), written.Bytes());
  EXPECT_FALSE(std::filesystem::exists(dir / "IC1.dat.tmp"));
  RecordFile read;
  ASSERT_TRUE(RecordFile::Load(dir / "IC1.dat", read).ok);
  EXPECT_EQ(read.Bytes(), written.Bytes());
}

TEST(RecordFile, FailedSaveKeepsTheOldFile) {
  ScratchDir dir;
  const auto path = dir / "IC2.dat";
  RecordFile old;
  old.WriteText(1, "PLANT AT 20 PERCENT  (1/2/2024)");
  ASSERT_TRUE(old.Save(path).ok);
  const Bytes before = ReadBytes(path);

  // The temporary file cannot be created: a folder stands in its place. (Permissions would not stop
  // a test run as root.)
  std::filesystem::create_directory(dir / "IC2.dat.tmp");
  RecordFile replacement;
  replacement.WriteText(1, "EMPTY");
  const Status status = replacement.Save(path);
  EXPECT_FALSE(status.ok);
  EXPECT_FALSE(status.message.empty());
  EXPECT_EQ(ReadBytes(path), before);
}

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
  EXPECT_FALSE(std::filesystem::exists(dir / "IC5.dat.tmp"));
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
  file.WriteText(1, utf8);
  const Bytes& b = file.Bytes();
  EXPECT_EQ(PeekText(b, 0), "CAF\xC9 \x96 5 \x80");
  std::string back;
  std::string error;
  ASSERT_TRUE(file.ReadText(1, back, error)) << error;
  EXPECT_EQ(back, utf8);
}

TEST(RecordFile, Windows1252Conversions) {
  EXPECT_EQ(Utf8ToCp1252("\xCE\xA9"), "?");  // Omega has no Windows-1252 code
  EXPECT_EQ(Utf8ToCp1252("A\xFF"
                         "B"),
            "A?B");                                             // a stray byte is not UTF-8
  EXPECT_EQ(Utf8ToCp1252("\xC3"), "?");                         // cut in the middle of a character
  EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xEF\xBF\xBD");              // undefined byte reads U+FFFD
  EXPECT_EQ(Cp1252ToUtf8("\xE9\x99"), "\xC3\xA9\xE2\x84\xA2");  // é and ™
  for (int c = 0x20; c <= 0xFF; ++c) {
    if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) continue;
    const std::string byte(1, static_cast<char>(c));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(byte)), byte) << "byte " << c;
  }
}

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
