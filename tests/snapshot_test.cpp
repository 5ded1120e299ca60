// Snapshot slot files: which value each of records 1..95 holds and in which encoding, the rod and
// alarm records, exact round trips, corrupt slot files, and the slot description helpers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/snapshot.h"
#include "fixtures/file_fixtures.h"
#include "fixtures/sim_fixture.h"

namespace oxa {
namespace {

using namespace oxa::testing;

using Member =
    std::variant<Int16 PlantState::*, double PlantState::*, Number PlantState::*, std::string PlantState::*>;

// Records 1..95: the value each holds. The member's type gives the encoding: Int16 a 16-bit integer,
// double a double, Number a tagged number, std::string a text.
// clang-format off
const std::vector<std::pair<std::size_t, Member>> kRecords = {
    {1, &PlantState::ICDescription},          {2, &PlantState::APRMPower},
    {3, &PlantState::TurbineTargetSpeed},     {4, &PlantState::SpeedAdjustRequest},
    {5, &PlantState::TurbineTripped},         {6, &PlantState::RodWithdrawLimit},
    {7, &PlantState::SpareInt7},              {8, &PlantState::RecircLoadFollow},
    {9, &PlantState::GeneratorBreakerClosed}, {10, &PlantState::BreakerCommand},
    {11, &PlantState::ECCSInitiationTime},    {12, &PlantState::BypassDemand},
    {13, &PlantState::PendingCommand},        {14, &PlantState::CoreFlow},
    {15, &PlantState::CoreSprayInitiated},    {16, &PlantState::SpareInt16},
    {17, &PlantState::TickCount},             {18, &PlantState::CoreSprayFlow},
    {19, &PlantState::SynchSpeedDeviation},   {20, &PlantState::PowerChange},
    {21, &PlantState::PressureChange},        {22, &PlantState::HeatupRate},
    {23, &PlantState::PressureError},         {24, &PlantState::DrywellHighPressure},
    {25, &PlantState::ECCSPanelOpened},       {26, &PlantState::RunupRateFast},
    {27, &PlantState::FeedwaterFlow},         {28, &PlantState::FeedwaterFlowIndicated},
    {29, &PlantState::FeedPumpsRunning},      {30, &PlantState::HPCIRCICLockout},
    {31, &PlantState::RecircRaisePressed},    {32, &PlantState::FlowReactivityStep},
    {33, &PlantState::GeneratorLoad},         {34, &PlantState::RodGroup},
    {35, &PlantState::NextRodScanGroup},      {36, &PlantState::SpareDouble36},
    {37, &PlantState::ClockHours},            {38, &PlantState::HPCIRunning},
    {39, &PlantState::HPCIFlow},              {40, &PlantState::ICName},
    {41, &PlantState::SynchroscopeAngle},     {42, &PlantState::InsertPastLimit},
    {43, &PlantState::IRMReading},            {44, &PlantState::SequenceCharPos},
    {45, &PlantState::AccidentType},          {46, &PlantState::RPVLevel},
    {47, &PlantState::LevelSetpoint},         {48, &PlantState::LevelSetLowerPressed},
    {49, &PlantState::LoadSetLowerPressed},   {50, &PlantState::LoadSet},
    {51, &PlantState::RodInsertLimit},        {52, &PlantState::LPCIInitiated},
    {53, &PlantState::LPCIFlow},              {54, &PlantState::ManualScram},
    {55, &PlantState::PaceTimerStart},        {56, &PlantState::RPVWaterMass},
    {57, &PlantState::ClockMinutes},          {58, &PlantState::ModeSwitch},
    {59, &PlantState::MSIVClosePressed},      {60, &PlantState::MSIVOpenPressed},
    {61, &PlantState::MSIVClosed},            {62, &PlantState::OutOfPhaseSynch},
    {63, &PlantState::WithdrawPastLimit},     {64, &PlantState::ReactorPeriod},
    {65, &PlantState::ReactorPower},          {66, &PlantState::PreviousPower},
    {67, &PlantState::RPVPressure},           {68, &PlantState::PreviousPressure},
    {69, &PlantState::SpareInt69},            {70, &PlantState::IRMRange},
    {71, &PlantState::RunupRate},             {72, &PlantState::RCICRunning},
    {73, &PlantState::RCICFlow},              {74, &PlantState::SpareString74},
    {75, &PlantState::RecircPumpSpeed},       {76, &PlantState::Reactivity},
    {77, &PlantState::RodWithdrawalBlock},    {78, &PlantState::SelectedRod},
    {79, &PlantState::MovedRodPosition},      {80, &PlantState::RodReactivityStep},
    {81, &PlantState::RodWorthDivisor},       {82, &PlantState::RecircRunback},
    {83, &PlantState::RWMBlockState},         {84, &PlantState::ScramActive},
    {85, &PlantState::ClockSeconds},          {86, &PlantState::LevelError},
    {87, &PlantState::RunupRateSlow},         {88, &PlantState::TurbineSpeed},
    {89, &PlantState::SRMCountRate},          {90, &PlantState::SRMDetectorPosition},
    {91, &PlantState::SteamFlow},             {92, &PlantState::SteamFlowIndicated},
    {93, &PlantState::ICReferenceValue},      {94, &PlantState::RPVTemperature},
    {95, &PlantState::SynchroscopeAngle},
};
// clang-format on

// A state whose every snapshot value differs from every other and from zero; numbers alternate between
// whole and computed so that both tagged encodings occur.
PlantState DistinctState() {
  // Each record's value is derived from its record number `r`, so a value read from the wrong
  // record, or in the wrong encoding, shows up as a mismatch.
  PlantState s;
  for (const auto& [record, member] : kRecords) {
    const int r = static_cast<int>(record);
    // The variant holds the member pointer. Each `if constexpr` branch below is compiled only for
    // the member type it names, so one lambda fills records of all four encodings.
    std::visit(
        [&](auto m) {
          auto& value = s.*m;
          using T = std::decay_t<decltype(value)>;
          // Int16 record r gets -1000 - r, e.g. record 17 (TickCount) gets -1017. This is negative
          // and out of range on purpose, and `DistinctStateInRange` folds it later when a read is
          // needed.
          if constexpr (std::is_same_v<T, Int16>) value = -1000 - r;
          // Adding a third makes the double non-whole, e.g. record 67 holds 67.333…, which no
          // integer encoding could carry exactly.
          if constexpr (std::is_same_v<T, double>) value = r + 1.0 / 3.0;
          if constexpr (std::is_same_v<T, Number>) {
            // Even records get whole numbers and odd records get fractions, so both tagged
            // encodings occur among the Number records.
            if (r % 2 == 0) {
              // For example, record 14 (CoreFlow) gets 70014. That is past the 16-bit range, so it
              // must be written as a 32-bit integer (type code 3) rather than a 16-bit one.
              value = 70000 + r;  // whole, beyond 16 bits
            } else {
              // For example, record 65 gets 65 * 1.1e-7 = 7.15e-6, which is not whole and goes out
              // as a tagged double (type code 5).
              value = r * 1.1e-7;
            }
          }
          // The UTF-8 bytes end every text with "É", a character beyond ASCII, so the Windows-1252
          // conversion on write and read is exercised too.
          if constexpr (std::is_same_v<T, std::string>) value = "REC " + std::to_string(r) + " \xC3\x89";
        },
        member);
  }
  // The loop gave this member the value for record 41 and then overwrote it with record 95's
  // value, because both records name it. One plain value set here is what both records must then
  // hold.
  s.SynchroscopeAngle = 270;  // records 41 and 95
  // `n % 49` keeps every rod within 0..48, the rod range that the corrupt cases enforce. It still
  // varies from rod to rod, so a rod read from the wrong record is caught.
  for (int n = 1; n <= kRodCount; ++n) s.RodPosition[n] = n % 49;
  // The empty third line is there so an empty text must survive as its own alarm record.
  s.SavedAlarmLines = {"REACTOR SCRAM       12:00:07", "IRM UPSCALE 12:00:05", ""};
  s.AlarmLineCount = 3;
  return s;
}

// Moves every value of `s` into its physical range, keeping values of different records apart where
// the range is wide enough; a whole number stays whole.
void FoldIntoPhysicalRanges(PlantState& s) {
  // Walks every field of the state, not only the 95 records, so the rod array is folded as well.
  s.ForEachField([](const char* name, auto& value) {
    using T = std::decay_t<decltype(value)>;
    const ValueRange* range = PhysicalRange(name);
    // Fields without a physical range, such as the texts, are left as they are.
    if (range == nullptr) return;
    // `whole` widens the span by 1 so the top of an integer range can be reached. The fold uses
    // `fmod` of a whole value, so whole values stay whole.
    auto fold = [range](double v, bool whole) {
      if (range->Contains(v)) return v;
      // For example, ScramActive (range -1..1) holds -1084: fmod(1084, 3) = 1, giving -1 + 1 = 0.
      // CoreFlow (range 0..200) holds 70014: fmod(70014, 201) = 66, giving 66. Distinct inputs
      // usually stay distinct when the range is wide.
      return range->min + std::fmod(std::fabs(v), range->max - range->min + (whole ? 1 : 0));
    };
    if constexpr (std::is_same_v<T, Int16>) {
      // The `int` cast is exact, because the folded value is already whole and within range.
      value = static_cast<int>(fold(value, true));
    } else if constexpr (std::is_same_v<T, double>) {
      value = fold(value, false);
    } else if constexpr (std::is_same_v<T, Number>) {
      // The Number keeps its whole-or-fraction kind, so the round trip still checks both tagged
      // encodings after folding.
      if (value.IsWhole()) {
        value = static_cast<int>(fold(value, true));
      } else {
        value = fold(value, false);
      }
    } else if constexpr (std::is_same_v<T, RodInt16Array>) {
      // Each rod position is folded one by one. `DistinctState` already keeps them within 0..48,
      // so this matters only if that range were narrower.
      for (Int16& element : value) element = static_cast<int>(fold(element, true));
    }
  });
}

// DistinctState with every value inside its physical range, as a slot that loads holds it.
PlantState DistinctStateInRange() {
  PlantState s = DistinctState();
  FoldIntoPhysicalRanges(s);
  return s;
}

// Compares only what a snapshot stores: the 95 records, the rods and the alarm lines. Any other
// state field may differ.
void ExpectSnapshotValuesEqual(const PlantState& a, const PlantState& b) {
  for (const auto& [record, member] : kRecords) {
    std::visit(
        [&](auto m) {
          using T = std::decay_t<decltype(a.*m)>;
          if constexpr (std::is_same_v<T, Number>) {
            // For a Number both the value and its whole-ness must match, so a whole number read
            // back as a double fails even when it is numerically equal.
            EXPECT_EQ((a.*m).Value(), (b.*m).Value()) << "record " << record;
            EXPECT_EQ((a.*m).IsWhole(), (b.*m).IsWhole()) << "record " << record;
          } else if constexpr (std::is_same_v<T, Int16>) {
            // Int16 values are compared as `int`, so gtest prints the failing values as numbers.
            EXPECT_EQ(static_cast<int>(a.*m), static_cast<int>(b.*m)) << "record " << record;
          } else {
            EXPECT_EQ(a.*m, b.*m) << "record " << record;
          }
        },
        member);
  }
  // The rods and alarm lines are not in `kRecords`, so they are compared here on their own.
  for (int n = 1; n <= kRodCount; ++n) EXPECT_EQ(a.RodPosition[n], b.RodPosition[n]) << "rod " << n;
  EXPECT_EQ(a.AlarmLineCount, b.AlarmLineCount);
  EXPECT_EQ(a.SavedAlarmLines, b.SavedAlarmLines);
}

// Builds the state out of range first and then folds it, because a read rejects any number outside
// its physical range. A snapshot of 3 alarm lines takes 281 records of state and rods plus one
// record per line, the empty third line included, so 284 records in all.
TEST(Snapshot, WrittenAndReadBackRestoresEveryValueExactly) {
  const PlantState original = DistinctStateInRange();
  RecordFile file;
  WriteSnapshot(original, file);
  EXPECT_EQ(file.RecordCount(), 281u + 3u);
  PlantState restored;
  const Status status = ReadSnapshot(file, restored);
  ASSERT_TRUE(status.ok) << status.message;
  ExpectSnapshotValuesEqual(original, restored);
}

// Only writes, never reads, so the out-of-range `DistinctState` values are fine here. The test
// checks the raw bytes at each record's offset.
TEST(Snapshot, EveryRecordHoldsItsValueInItsEncoding) {
  const PlantState s = DistinctState();
  RecordFile file;
  WriteSnapshot(s, file);
  const Bytes& b = file.Bytes();
  for (const auto& [record, member] : kRecords) {
    const std::size_t at = RecordOffset(record);
    std::visit(
        [&](auto m) {
          const auto& value = s.*m;
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, Int16>) {
            EXPECT_EQ(PeekI16(b, at), value) << "record " << record;
          }
          if constexpr (std::is_same_v<T, double>) {
            EXPECT_EQ(PeekDouble(b, at), value) << "record " << record;
          }
          if constexpr (std::is_same_v<T, std::string>) {
            EXPECT_EQ(Cp1252ToUtf8(PeekText(b, at)), value) << "record " << record;
          }
          if constexpr (std::is_same_v<T, Number>) {
            if (value.IsWhole()) {
              // A whole Number is written with a 2-byte type tag followed by its value at offset
              // +2. Here the tag is 3 and the value a 32-bit integer.
              EXPECT_EQ(PeekU16(b, at), 3) << "record " << record;  // 32-bit integer
              EXPECT_EQ(PeekI32(b, at + 2), value.Value()) << "record " << record;
            } else {
              // A non-whole Number is tagged 5 and followed by an 8-byte double at offset +2.
              EXPECT_EQ(PeekU16(b, at), 5) << "record " << record;
              EXPECT_EQ(PeekDouble(b, at + 2), value.Value()) << "record " << record;
            }
          }
        },
        member);
  }
}

// Records are 128 bytes each and numbered from 1, so record r starts at (r - 1) * 128. For
// example, record 17 starts at 16 * 128 = 2048.
TEST(Snapshot, ByteOffsetsOfTheLayout) {
  PlantState s;
  s.TickCount = 1234;
  s.RodPosition[1] = 12;
  s.RodPosition[185] = 48;
  s.ICName = "20 PERCENT POWER";
  s.CoreFlow = 40;
  s.SavedAlarmLines = {"APRM HIGH 12:00:01"};
  s.AlarmLineCount = 1;
  RecordFile file;
  WriteSnapshot(s, file);
  const Bytes& b = file.Bytes();
  EXPECT_EQ(PeekI16(b, 2048), 1234);  // record 17
  // Rod n sits in record 95 + n, so rod 1 is record 96 at 95 * 128 = 12160, and rod 185 is record
  // 280 at 35712.
  EXPECT_EQ(PeekI16(b, 12160), 12);   // record 96: rod 1
  EXPECT_EQ(PeekI16(b, 35712), 48);   // record 280: rod 185
  EXPECT_EQ(PeekI16(b, 35840), 1);    // record 281: count of alarm lines
  // An alarm line is a 2-byte length followed by its text. "APRM HIGH 12:00:01" has 18 characters.
  EXPECT_EQ(PeekU16(b, 35968), 18);   // record 282: length prefix
  EXPECT_EQ(PeekText(b, 35968), "APRM HIGH 12:00:01");
  // "20 PERCENT POWER" is 16 characters long.
  EXPECT_EQ(PeekU16(b, 4992), 16);  // record 40: ICName length
  // CoreFlow 40 is whole and fits in 16 bits, so it takes the smallest integer tag, 2, with its
  // value at 1664 + 2.
  EXPECT_EQ(PeekU16(b, 1664), 2);   // record 14: CoreFlow tagged as a 16-bit integer
  EXPECT_EQ(PeekI16(b, 1666), 40);
  // A snapshot of one alarm line ends at record 282, so the file is 282 * 128 = 36096 bytes.
  EXPECT_EQ(b.size(), 282u * 128u);
}

// A file written by hand, not by WriteSnapshot: zero records read as zeros and empty texts, a tagged
// record of type 0 reads 0, and a snapshot without alarm lines ends at record 281.
TEST(Snapshot, HandMadeFileReads) {
  // 281 zeroed records make a file with the alarm count record but no alarm lines.
  Bytes bytes(281 * 128, 0);
  PokeText(bytes, RecordOffset(1), "EMPTY");
  PokeI16(bytes, RecordOffset(17), 32767);
  // Type 5 followed by a double. 0.98 must come back unchanged.
  PokeU16(bytes, RecordOffset(65), 5);
  PokeDouble(bytes, RecordOffset(65) + 2, 0.98);
  // Type 3 followed by a 32-bit integer. 1000000 could not fit a 16-bit record.
  PokeU16(bytes, RecordOffset(89), 3);
  PokeI32(bytes, RecordOffset(89) + 2, 1000000);
  // Type 4 is a float. 25.5 is exact in a float, so the widened double must equal 25.5 exactly.
  PokeU16(bytes, RecordOffset(14), 4);
  PokeFloat(bytes, RecordOffset(14) + 2, 25.5f);
  PokeI16(bytes, RecordOffset(41), 90);
  // Both records feed SynchroscopeAngle, and the reader takes record 95 after record 41, so 360 is
  // the value that must remain.
  PokeI16(bytes, RecordOffset(95), 360);  // read last: wins over record 41
  // An explicit empty text must replace the stale "OLD NAME", not leave it in place.
  PokeText(bytes, RecordOffset(40), "");
  // Rod 131 lives in record 95 + 131 = 226.
  PokeI16(bytes, RecordOffset(95 + 131), 10);
  PlantState s;
  s.ICName = "OLD NAME";
  s.SavedAlarmLines = {"stale"};
  const Status status = ReadSnapshot(RecordFile(bytes), s);
  ASSERT_TRUE(status.ok) << status.message;
  EXPECT_EQ(s.ICDescription, "EMPTY");
  EXPECT_EQ(s.TickCount, 32767);
  EXPECT_EQ(s.ReactorPower.Value(), 0.98);
  EXPECT_EQ(s.SRMCountRate.Value(), 1e6);
  EXPECT_EQ(s.CoreFlow.Value(), 25.5);
  EXPECT_EQ(s.SynchroscopeAngle, 360);
  EXPECT_EQ(s.ICName, "");
  // Record 2 was left all zero, so its type code is 0, which reads as 0.
  EXPECT_EQ(s.APRMPower.Value(), 0.0);
  EXPECT_EQ(s.RodPosition[131], 10);
  // A zero count empties the saved lines, dropping the stale line that was set before.
  EXPECT_EQ(s.AlarmLineCount, 0);
  EXPECT_TRUE(s.SavedAlarmLines.empty());
}

// Both records must be written with the one value, so either record alone restores the angle.
TEST(Snapshot, SynchroscopeAngleIsInRecords41And95) {
  PlantState s;
  s.SynchroscopeAngle = 130;
  RecordFile file;
  WriteSnapshot(s, file);
  EXPECT_EQ(PeekI16(file.Bytes(), RecordOffset(41)), 130);
  EXPECT_EQ(PeekI16(file.Bytes(), RecordOffset(95)), 130);
}

// The reader must stop after the alarm count's lines, records 282..284 here, and not look at later
// records.
TEST(Snapshot, RecordsBeyondTheAlarmLinesAreIgnored) {
  PlantState s = DistinctStateInRange();
  RecordFile file;
  WriteSnapshot(s, file);
  // Adds a text at record 290, past the three lines in use, as a leftover from a longer save would
  // be.
  file.WriteText(290, "LINE OF AN OLDER SAVE");
  Bytes bytes = file.Bytes();
  // Type code 999 would fail if record 300 were parsed, so a passing read shows it was skipped.
  PokeU16(bytes, RecordOffset(300), 999);  // a corrupt record past the lines in use
  // `RecordOffset(301)` is where record 301 starts, so resizing to it keeps record 300 whole.
  bytes.resize(RecordOffset(301), 0);
  PlantState restored;
  ASSERT_TRUE(ReadSnapshot(RecordFile(bytes), restored).ok);
  EXPECT_EQ(restored.SavedAlarmLines, s.SavedAlarmLines);
}

// A way to damage a valid file, and a part of the message that `ReadSnapshot` must return for it.
struct CorruptSnapshotCase {
  const char* name;
  // Works on the raw bytes of a valid in-range snapshot that holds 3 alarm lines.
  void (*damage)(Bytes&);
  const char* message;  // part of the error
};

class CorruptSnapshotTest : public ::testing::TestWithParam<CorruptSnapshotCase> {};

// The sentinel values below must survive every failure, so the reader may not change the state
// until the whole file has checked out.
TEST_P(CorruptSnapshotTest, GivesAClearErrorAndLeavesTheStateAlone) {
  RecordFile file;
  WriteSnapshot(DistinctStateInRange(), file);
  Bytes bytes = file.Bytes();
  GetParam().damage(bytes);
  PlantState s;
  s.ICName = "UNTOUCHED";
  s.RodPosition[7] = 44;
  const Status status = ReadSnapshot(RecordFile(bytes), s);
  EXPECT_FALSE(status.ok);
  // Matches a substring of the message, so the message may say more than the case names.
  EXPECT_NE(status.message.find(GetParam().message), std::string::npos) << status.message;
  EXPECT_EQ(s.ICName, "UNTOUCHED");
  EXPECT_EQ(s.RodPosition[7], 44);
}

// Cuts, bad type codes, bad text lengths, bad alarm counts, and numbers that are not finite or lie
// outside their physical range.
INSTANTIATE_TEST_SUITE_P(
    Snapshot, CorruptSnapshotTest,
    ::testing::Values(
        CorruptSnapshotCase{"CutInTheMiddleOfRecord50", [](Bytes& b) { b.resize(RecordOffset(50) + 3); },
                            "record 50 is past the end"},
        CorruptSnapshotCase{"CutAfterTheRecordsOfTheState", [](Bytes& b) { b.resize(RecordOffset(96)); },
                            "record 96 is past the end"},
        CorruptSnapshotCase{"CutBeforeTheAlarmCount", [](Bytes& b) { b.resize(RecordOffset(281) + 1); },
                            "record 281 is past the end"},
        CorruptSnapshotCase{"BadTypeCode", [](Bytes& b) { PokeU16(b, RecordOffset(65), 9); }, "type code 9"},
        CorruptSnapshotCase{"DescriptionLength127", [](Bytes& b) { PokeU16(b, RecordOffset(1), 127); },
                            "record 1 holds a text length of 127"},
        CorruptSnapshotCase{"AlarmLineRunsPastTheEnd",
                            [](Bytes& b) {
                              // Keeps record 284's 2-byte length and 10 bytes of text. Record 284
                              // is the third alarm line.
                              b.resize(RecordOffset(284) + 2 + 10);
                              // The length prefix claims 40 characters, but only 10 remain in the
                              // file.
                              PokeU16(b, RecordOffset(284), 40);
                            },
                            "record 284 is cut short"},
        CorruptSnapshotCase{"MoreAlarmLinesThanRecords",
                            [](Bytes& b) { PokeI16(b, RecordOffset(281), 30000); },
                            "record 285 is past the end"},
        CorruptSnapshotCase{"NegativeAlarmCount", [](Bytes& b) { PokeI16(b, RecordOffset(281), -1); },
                            "negative count"},
        // Numbers that are not finite, or that no plant state can hold, name the record and the value.
        CorruptSnapshotCase{"NaNPressure", [](Bytes& b) { PokeDouble(b, RecordOffset(67), std::nan("")); },
                            "record 67 (RPVPressure) holds nan"},
        CorruptSnapshotCase{"HugePressure", [](Bytes& b) { PokeDouble(b, RecordOffset(67), 1e308); },
                            "record 67 (RPVPressure) holds 1e+308, outside the range -14.7 .. 10000"},
        CorruptSnapshotCase{"InfiniteReactivity", [](Bytes& b) { PokeDouble(b, RecordOffset(76), HUGE_VAL); },
                            "record 76 (Reactivity) holds inf, which is not a finite number"},
        CorruptSnapshotCase{"InfiniteSpareDouble",
                            [](Bytes& b) { PokeDouble(b, RecordOffset(36), -HUGE_VAL); },
                            "record 36 (SpareDouble36) holds -inf"},
        CorruptSnapshotCase{"TaggedNaNPower",
                            [](Bytes& b) {
                              // Writing the tag again matters because `DistinctState` may have
                              // given record 65 another encoding. Type 5 makes the NaN read as a
                              // double.
                              PokeU16(b, RecordOffset(65), 5);
                              PokeDouble(b, RecordOffset(65) + 2, std::nan(""));
                            },
                            "record 65 (ReactorPower) holds nan"},
        CorruptSnapshotCase{"TaggedFloatInfinity",
                            [](Bytes& b) {
                              // Type 4 with a float infinity checks that the float path tests
                              // finiteness too.
                              PokeU16(b, RecordOffset(2), 4);
                              PokeFloat(b, RecordOffset(2) + 2, HUGE_VALF);
                            },
                            "record 2 (APRMPower) holds inf"},
        CorruptSnapshotCase{"Tagged32BitCoreFlow",
                            [](Bytes& b) {
                              // Type 3 lets a value that no 16-bit record holds reach the range
                              // check: 100000 is past 200.
                              PokeU16(b, RecordOffset(14), 3);
                              PokeI32(b, RecordOffset(14) + 2, 100000);
                            },
                            "record 14 (CoreFlow) holds 100000, outside the range 0 .. 200"},
        CorruptSnapshotCase{"NegativeTemperatureBelowAbsoluteZero",
                            [](Bytes& b) { PokeDouble(b, RecordOffset(94), -500); },
                            "record 94 (RPVTemperature) holds -500"},
        CorruptSnapshotCase{"RodPastFullOut", [](Bytes& b) { PokeI16(b, RecordOffset(95 + 7), 49); },
                            "record 102 (RodPosition) holds 49, outside the range 0 .. 48"},
        CorruptSnapshotCase{"NegativeRodPosition", [](Bytes& b) { PokeI16(b, RecordOffset(280), -1); },
                            "record 280 (RodPosition) holds -1"},
        CorruptSnapshotCase{"SelectedRodPastTheCore", [](Bytes& b) { PokeI16(b, RecordOffset(78), 186); },
                            "record 78 (SelectedRod) holds 186"},
        CorruptSnapshotCase{"RodGroup41", [](Bytes& b) { PokeI16(b, RecordOffset(34), 41); },
                            "record 34 (RodGroup) holds 41"},
        CorruptSnapshotCase{"IRMRange11", [](Bytes& b) { PokeI16(b, RecordOffset(70), 11); },
                            "record 70 (IRMRange) holds 11"},
        CorruptSnapshotCase{"FlagTwo", [](Bytes& b) { PokeI16(b, RecordOffset(84), 2); },
                            "record 84 (ScramActive) holds 2, outside the range -1 .. 1"},
        CorruptSnapshotCase{"NegativeTickCount", [](Bytes& b) { PokeI16(b, RecordOffset(17), -5); },
                            "record 17 (TickCount) holds -5"},
        CorruptSnapshotCase{"ThreeFeedPumps", [](Bytes& b) { PokeI16(b, RecordOffset(29), 3); },
                            "record 29 (FeedPumpsRunning) holds 3"}),
    [](const ::testing::TestParamInfo<CorruptSnapshotCase>& info) { return info.param.name; });

// `dir` is declared before `data`, and members are built in order of declaration. That order
// matters because `data`'s initializer copies into `dir`.
class SnapshotSlotTest : public ::testing::Test {
 protected:
  // Each test gets its own scratch directory, so the slot files it changes are never shared with
  // other tests.
  ScratchDir dir;
  std::filesystem::path data = CopyDataFolder(dir);
};

// `SaveCustomIC` saves the current state into the slot named by `FreeICSlot` and records the path
// in `ICFilePath`. Record 1 still reads "EMPTY" until a description is written.
TEST_F(SnapshotSlotTest, SaveWritesEmptyDescriptionIntoTheFreeSlot) {
  TestSim t;
  t.sim.dataDir = data;
  t.s() = DistinctStateInRange();
  t.s().FreeICSlot = 4;
  ASSERT_TRUE(SaveCustomIC(t.sim).ok);
  EXPECT_EQ(t.s().ICFilePath, (data / "IC4.dat").string());
  EXPECT_EQ(ReadSlotDescription(data, 4), "EMPTY");  // free until the description is saved
  RecordFile file;
  ASSERT_TRUE(RecordFile::Load(data / "IC4.dat", file).ok);
  PlantState restored;
  ASSERT_TRUE(ReadSnapshot(file, restored).ok);
  // Record 1 holds "EMPTY" rather than the state's description, so the description is copied over
  // before comparing the other values.
  restored.ICDescription = t.s().ICDescription;
  ExpectSnapshotValuesEqual(t.s(), restored);
  // The other slots are untouched.
  EXPECT_EQ(ReadBytes(data / "IC3.dat").size(), 128u);
}

// `FreeICSlot` 0 names no slot, so the save fails, and every slot must still read "EMPTY"
// afterwards.
TEST_F(SnapshotSlotTest, SaveWithoutAFreeSlotWritesNothing) {
  TestSim t;
  t.sim.dataDir = data;
  t.s().FreeICSlot = 0;
  EXPECT_FALSE(SaveCustomIC(t.sim).ok);
  for (int slot = 1; slot <= kSlotCount; ++slot) EXPECT_EQ(ReadSlotDescription(data, slot), "EMPTY");
}

TEST_F(SnapshotSlotTest, LoadReadsTheChosenSlotOrReportsWhy) {
  TestSim writer;
  writer.sim.dataDir = data;
  writer.s() = DistinctStateInRange();
  writer.s().FreeICSlot = 2;
  ASSERT_TRUE(SaveCustomIC(writer.sim).ok);

  TestSim t;
  t.sim.dataDir = data;
  // Slots 0 and 11 are outside the numbered slot files and must be refused.
  for (int bad : {0, 11}) {
    t.s().CustomICSlot = bad;
    EXPECT_FALSE(LoadCustomIC(t.sim).ok) << "slot " << bad;
  }
  // A slot file holding only its description record cannot load. The error names the file.
  t.s().CustomICSlot = 3;  // only "EMPTY" in record 1
  const Status empty = LoadCustomIC(t.sim);
  EXPECT_FALSE(empty.ok);
  EXPECT_NE(empty.message.find("IC3.dat"), std::string::npos) << empty.message;
  // Once the file is gone, the load must still fail rather than fall back to some other state.
  std::filesystem::remove(data / "IC3.dat");
  EXPECT_FALSE(LoadCustomIC(t.sim).ok);

  t.s().CustomICSlot = 2;
  // Loading slot 2 sets both `ICFilePath` and `CustomICSlot`. The loaded values are those saved by
  // `writer`.
  ASSERT_TRUE(LoadCustomIC(t.sim).ok);
  EXPECT_EQ(t.s().ICFilePath, (data / "IC2.dat").string());
  EXPECT_EQ(t.s().CustomICSlot, 2);
  EXPECT_EQ(t.s().ICName, writer.s().ICName);
  EXPECT_EQ(t.s().RodPosition[100], writer.s().RodPosition[100]);
}

// This test never reads the snapshot back, so the out-of-range `DistinctState` is fine for it.
TEST_F(SnapshotSlotTest, DescriptionReplacesRecordOneOnly) {
  TestSim t;
  t.sim.dataDir = data;
  t.s() = DistinctState();
  t.s().FreeICSlot = 6;
  ASSERT_TRUE(SaveCustomIC(t.sim).ok);
  const Bytes before = ReadBytes(data / "IC6.dat");
  // "É" and "€" are stored as single Windows-1252 bytes and read back as they were typed.
  const std::string description = "CAF\xC3\x89 AT 20 \xE2\x82\xAC  (1/2/2024)";
  // Writing a description must rewrite record 1 (bytes 0..127) and leave everything else byte for
  // byte.
  ASSERT_TRUE(WriteSlotDescription(data, 6, description).ok);
  const Bytes after = ReadBytes(data / "IC6.dat");
  ASSERT_EQ(after.size(), before.size());
  // The raw bytes show É and € each stored as one Windows-1252 byte.
  EXPECT_EQ(PeekText(after, 0), "CAF\xC9 AT 20 \x80  (1/2/2024)");
  // Every byte from offset 128 on is unchanged, and the file size is the same.
  EXPECT_TRUE(std::equal(after.begin() + 128, after.end(), before.begin() + 128));
  EXPECT_EQ(ReadSlotDescription(data, 6), description);
}

// A missing file, a zero-length file, and a length prefix of 500 (longer than a 128-byte record)
// all read as "EMPTY" rather than failing.
TEST_F(SnapshotSlotTest, MissingOrEmptySlotFileReadsEmpty) {
  std::filesystem::remove(data / "IC8.dat");
  EXPECT_EQ(ReadSlotDescription(data, 8), "EMPTY");
  WriteBytes(data / "IC9.dat", Bytes{});
  EXPECT_EQ(ReadSlotDescription(data, 9), "EMPTY");
  Bytes corrupt(128, 0);
  PokeU16(corrupt, 0, 500);
  WriteBytes(data / "IC10.dat", corrupt);
  EXPECT_EQ(ReadSlotDescription(data, 10), "EMPTY");
  // A description written to a missing file creates it.
  ASSERT_TRUE(WriteSlotDescription(data, 8, "EMPTY").ok);
  // The created file must match slot 1's file byte for byte.
  EXPECT_EQ(ReadBytes(data / "IC8.dat"), ReadBytes(data / "IC1.dat"));
}

// ---- Physical ranges ----

// The name of the value that `member` points to.
std::string FieldName(Member member) {
  // Searches a fresh state by address: `ForEachField` hands out references to the same object's
  // fields, so the field whose address equals the member's address is the one it names.
  PlantState s;
  const void* address = std::visit([&](auto m) -> const void* { return &(s.*m); }, member);
  std::string name;
  s.ForEachField([&](const char* field, const auto& value) {
    if (static_cast<const void*>(&value) == address) name = field;
  });
  // Empty if no field shares the address.
  return name;
}

// The texts are skipped. Every numeric record must have a range, since a read checks each number
// against one.
TEST(SnapshotRanges, EveryStoredNumberHasAPhysicalRange) {
  for (const auto& [record, member] : kRecords) {
    if (std::holds_alternative<std::string PlantState::*>(member)) continue;
    const std::string name = FieldName(member);
    ASSERT_FALSE(name.empty()) << "record " << record;
    EXPECT_NE(PhysicalRange(name), nullptr) << "record " << record << " (" << name << ") has no range";
  }
  // The rod and alarm count records are not in `kRecords`, so they are checked by name here.
  EXPECT_NE(PhysicalRange("RodPosition"), nullptr);
  EXPECT_NE(PhysicalRange("AlarmLineCount"), nullptr);
}

// A number of the record: a single number, or an array of them.
template <class T>
struct IsNumber
    : std::bool_constant<std::is_same_v<T, Int16> || std::is_same_v<T, double> || std::is_same_v<T, Number>> {
};
// A `std::array` counts as a number when its elements do, so the rod positions take part in the
// comparison below.
template <class E, std::size_t N>
struct IsNumber<std::array<E, N>> : IsNumber<E> {};

// Ranges and numeric fields must match one for one. A field with a range that is not a number, a
// field with two ranges, or a number with no range each fails here.
TEST(SnapshotRanges, EveryNumberOfTheRecordHasOneRange) {
  std::set<std::string> numbers;
  PlantState s;
  s.ForEachField([&](const char* name, const auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (IsNumber<T>::value) numbers.insert(name);
  });
  std::set<std::string> ranged;
  for (const FieldInfo& field : PlantFields()) {
    const std::string name(field.name);
    if (PhysicalRange(name) == nullptr) continue;
    EXPECT_TRUE(numbers.count(name)) << name << " has a range but is not a number of the state record";
    EXPECT_TRUE(ranged.insert(name).second) << name << " has two ranges";
    // A range with min equal to max, or min above max, is rejected too.
    EXPECT_LT(field.range.min, field.range.max) << name;
  }
  EXPECT_EQ(ranged, numbers);
}

// Saves of real plant states always load: every built-in initial condition, and states sampled from
// long runs of random panel actions (scrams, accidents, the turbine loops), also during objectives.
struct SavedStateCase {
  const char* name;
  int ic;
  int objective;
};

class SavedStateTest : public ::testing::TestWithParam<SavedStateCase> {};

// Randomly drives a real plant for 40000 ticks and saves and reads back every 37th tick, so any
// real state that would fail the range checks is caught.
TEST_P(SavedStateTest, EverySavedStateLoads) {
  const SavedStateCase& c = GetParam();
  // Ticks summed over all runs, which restart when one ends.
  constexpr long kTicks = 40000;
  // 37 ticks between saves gives about 40000 / 37 = 1081 saves. At least half, 540, are required
  // below.
  constexpr long kEvery = 37;  // ticks between two saves
  static const char* const kControls[] = {"cmdRodOut",
                                          "cmdRodIn",
                                          "cmdSRMWithdraw",
                                          "cmdSRMInsert",
                                          "cmdIRMRaise",
                                          "cmdIRMLower",
                                          "cmdRecircSpeedInc",
                                          "cmdRecircSpeedDec",
                                          "cmdLevelSetRaise",
                                          "cmdLevelSetLower",
                                          "cmdStartFP",
                                          "cmdStopFP",
                                          "cmdRun",
                                          "cmdStartup",
                                          "cmdMSIVOpen",
                                          "cmdMSIVClose",
                                          "cmdRateFast",
                                          "cmdRateSlow",
                                          "cmdTermSpeed900",
                                          "cmdTermSpeed1800",
                                          "cmdBreakerClose",
                                          "cmdBreakerOpen",
                                          "cmdLoadRaise",
                                          "cmdLoadLower",
                                          "cmdManualScram",
                                          "cmdECCS",
                                          "frmECCS.cmdSmallBreak",
                                          "frmECCS.cmdSORV",
                                          "frmECCS.cmdDBA"};
  TestSim t;
  // A fixed seed per case makes a failure repeat. For example, IC3 with objective 3 uses seed
  // 7033.
  std::mt19937 random(static_cast<unsigned>(7000 + 10 * c.ic + c.objective));
  std::string failure;
  long saves = 0;
  auto check = [&] {
    if (!failure.empty()) return;
    PlantState saved = t.s();
    // The alarm lines come from the panel list, as a real save takes them, so the line count
    // record is exercised with real lines.
    const Control& alarms = t.sim.view["frmPanel.lstAlarmDisplay"];
    saved.AlarmLineCount = static_cast<int>(alarms.items.size());
    saved.SavedAlarmLines = alarms.items;
    RecordFile file;
    WriteSnapshot(saved, file);
    PlantState loaded;
    const Status status = ReadSnapshot(file, loaded);
    ++saves;
    // Only the first failure is kept, and later checks return at once.
    if (!status.ok) failure = "tick " + std::to_string(t.sim.ticksCompleted) + ": " + status.message;
  };
  // The save runs after each tick, not between the clicks below.
  t.sim.tickCompleted.Add([&] {
    if (t.sim.ticksCompleted % kEvery == 0) check();
  });
  long long scramTick = -1;
  while (t.sim.ticksCompleted < kTicks && failure.empty()) {
    // When the scheduler has nothing left, the run has ended, so the plant is started again from
    // the case's initial condition with its objective.
    if (!t.sim.scheduler.HasActivities()) {
      scramTick = -1;
      t.s().ObjectiveNumber = c.objective;
      t.s().CarriedScore = 100;
      t.Start(c.ic);
      check();  // the initial condition itself
    }
    if (scramTick < 0 && t.s().ScramActive == 1) scramTick = t.sim.ticksCompleted;
    const int roll = static_cast<int>(random() % 100);
    // 900 ticks after a scram the run is exited, so the loop restarts and covers more than
    // post-scram states.
    if (scramTick >= 0 && t.sim.ticksCompleted - scramTick > 900) {
      t.Click("cmdExitSim");
    } else if (roll < 12) {
      std::string control = kControls[random() % std::size(kControls)];
      if (control.find('.') == std::string::npos) control = "frmPanel." + control;
      // Controls that are not registered are skipped rather than failing.
      if (Actions().Find(control) != nullptr) {
        if (roll < 4) {
          t.Press(control);
        } else if (roll < 8) {
          t.Release(control);
        } else {
          t.Click(control);
        }
      }
    } else if (roll < 14) {
      const std::string button = Indexed("frmRodSelect.Command1", static_cast<int>(random() % 185));
      if (Actions().Find(button) != nullptr) t.Click(button);
    }
    // A step that does nothing while activities remain would stall the loop forever, so it fails
    // instead.
    if (!t.Step() && t.sim.scheduler.HasActivities()) FAIL() << "the run waits for nothing";
  }
  EXPECT_EQ(failure, "");
  // 40000 / 37 / 2 = 540.
  EXPECT_GT(saves, kTicks / kEvery / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Snapshot, SavedStateTest,
    ::testing::Values(SavedStateCase{"IC1", 1, 0}, SavedStateCase{"IC2", 2, 0}, SavedStateCase{"IC3", 3, 0},
                      SavedStateCase{"IC4", 4, 0}, SavedStateCase{"IC5", 5, 0}, SavedStateCase{"IC6", 6, 0},
                      SavedStateCase{"Objective1", 1, 1}, SavedStateCase{"Objective3", 3, 3},
                      SavedStateCase{"Objective5", 5, 5}),
    [](const ::testing::TestParamInfo<SavedStateCase>& info) { return info.param.name; });

// ---- A whole slot in one save ----

TEST_F(SnapshotSlotTest, SnapshotAndDescriptionAreOneSave) {
  // Checks that the description and snapshot go into the slot file in a single file creation.
  const PlantState s = DistinctStateInRange();
  int saves = 0;
  // The hook is called at each step of the save. Returning 0 lets the step succeed, and this hook
  // only counts the creations.
  SetSaveFaultForTesting([&](SaveStep step) {
    if (step == SaveStep::kCreate) ++saves;
    return 0;
  });
  const Status status = SaveSnapshotToSlot(s, data, 5, "PLANT AT 40  (1/2/2024)");
  // The hook is cleared before the asserts, so a failed assert cannot leave it set for later
  // tests.
  SetSaveFaultForTesting(nullptr);
  ASSERT_TRUE(status.ok) << status.message;
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(ReadSlotDescription(data, 5), "PLANT AT 40  (1/2/2024)");
  RecordFile file;
  ASSERT_TRUE(RecordFile::Load(data / "IC5.dat", file).ok);
  PlantState restored;
  ASSERT_TRUE(ReadSnapshot(file, restored).ok);
  PlantState expected = s;
  // The description passed in replaces record 1, so the expected state carries it.
  expected.ICDescription = "PLANT AT 40  (1/2/2024)";
  ExpectSnapshotValuesEqual(expected, restored);
  // Slot numbers 0 and 11 are refused here as well.
  EXPECT_FALSE(SaveSnapshotToSlot(s, data, 0, "X").ok);
  EXPECT_FALSE(SaveSnapshotToSlot(s, data, 11, "X").ok);
}

// Each save step is failed in turn with ENOSPC. Neither the slot file's bytes nor its description
// may change.
TEST_F(SnapshotSlotTest, FailedSaveKeepsTheOldSlotWhole) {
  PlantState old = DistinctStateInRange();
  ASSERT_TRUE(SaveSnapshotToSlot(old, data, 5, "OLD SNAPSHOT").ok);
  const Bytes before = ReadBytes(data / "IC5.dat");
  for (SaveStep failing :
       {SaveStep::kCreate, SaveStep::kWrite, SaveStep::kSync, SaveStep::kClose, SaveStep::kRename}) {
    SetSaveFaultForTesting([&](SaveStep step) { return step == failing ? ENOSPC : 0; });
    PlantState next = old;
    // `next` differs from `old`, so a partly written new snapshot would show in the bytes.
    next.RodPosition[1] = 48;
    const Status status = SaveSnapshotToSlot(next, data, 5, "NEW SNAPSHOT");
    SetSaveFaultForTesting(nullptr);
    EXPECT_FALSE(status.ok) << static_cast<int>(failing);
    // The bytes are compared in full, so even a partial rewrite of the file fails this check.
    EXPECT_EQ(ReadBytes(data / "IC5.dat"), before) << static_cast<int>(failing);
    EXPECT_EQ(ReadSlotDescription(data, 5), "OLD SNAPSHOT");
  }
}

}  // namespace
}  // namespace oxa
