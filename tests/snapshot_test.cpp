// Snapshot slot files: which value each of records 1..95 holds and in which encoding, the rod and
// alarm records, exact round trips, corrupt slot files, and the slot description helpers.
#include <gtest/gtest.h>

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
  PlantState s;
  for (const auto& [record, member] : kRecords) {
    const int r = static_cast<int>(record);
    std::visit(
        [&](auto m) {
          auto& value = s.*m;
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, Int16>) value = -1000 - r;
          if constexpr (std::is_same_v<T, double>) value = r + 1.0 / 3.0;
          if constexpr (std::is_same_v<T, Number>) {
            if (r % 2 == 0) {
              value = 70000 + r;  // whole, beyond 16 bits
            } else {
              value = r * 1.1e-7;
            }
          }
          if constexpr (std::is_same_v<T, std::string>) value = "REC " + std::to_string(r) + " \xC3\x89";
        },
        member);
  }
  s.SynchroscopeAngle = 270;  // records 41 and 95
  for (int n = 1; n <= kRodCount; ++n) s.RodPosition[n] = n % 49;
  s.SavedAlarmLines = {"REACTOR SCRAM       12:00:07", "IRM UPSCALE 12:00:05", ""};
  s.AlarmLineCount = 3;
  return s;
}

void ExpectSnapshotValuesEqual(const PlantState& a, const PlantState& b) {
  for (const auto& [record, member] : kRecords) {
    std::visit(
        [&](auto m) {
          using T = std::decay_t<decltype(a.*m)>;
          if constexpr (std::is_same_v<T, Number>) {
            EXPECT_EQ((a.*m).Value(), (b.*m).Value()) << "record " << record;
            EXPECT_EQ((a.*m).IsWhole(), (b.*m).IsWhole()) << "record " << record;
          } else if constexpr (std::is_same_v<T, Int16>) {
            EXPECT_EQ(static_cast<int>(a.*m), static_cast<int>(b.*m)) << "record " << record;
          } else {
            EXPECT_EQ(a.*m, b.*m) << "record " << record;
          }
        },
        member);
  }
  for (int n = 1; n <= kRodCount; ++n) EXPECT_EQ(a.RodPosition[n], b.RodPosition[n]) << "rod " << n;
  EXPECT_EQ(a.AlarmLineCount, b.AlarmLineCount);
  EXPECT_EQ(a.SavedAlarmLines, b.SavedAlarmLines);
}

TEST(Snapshot, WrittenAndReadBackRestoresEveryValueExactly) {
  const PlantState original = DistinctState();
  RecordFile file;
  WriteSnapshot(original, file);
  EXPECT_EQ(file.RecordCount(), 281u + 3u);
  PlantState restored;
  const Status status = ReadSnapshot(file, restored);
  ASSERT_TRUE(status.ok) << status.message;
  ExpectSnapshotValuesEqual(original, restored);
}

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
              EXPECT_EQ(PeekU16(b, at), 3) << "record " << record;  // 32-bit integer
              EXPECT_EQ(PeekI32(b, at + 2), value.Value()) << "record " << record;
            } else {
              EXPECT_EQ(PeekU16(b, at), 5) << "record " << record;
              EXPECT_EQ(PeekDouble(b, at + 2), value.Value()) << "record " << record;
            }
          }
        },
        member);
  }
}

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
  EXPECT_EQ(PeekI16(b, 12160), 12);   // record 96: rod 1
  EXPECT_EQ(PeekI16(b, 35712), 48);   // record 280: rod 185
  EXPECT_EQ(PeekI16(b, 35840), 1);    // record 281: count of alarm lines
  EXPECT_EQ(PeekU16(b, 35968), 18);   // record 282: length prefix
  EXPECT_EQ(PeekText(b, 35968), "APRM HIGH 12:00:01");
  EXPECT_EQ(PeekU16(b, 4992), 16);  // record 40: ICName length
  EXPECT_EQ(PeekU16(b, 1664), 2);   // record 14: CoreFlow tagged as a 16-bit integer
  EXPECT_EQ(PeekI16(b, 1666), 40);
  EXPECT_EQ(b.size(), 282u * 128u);
}

// A file written by hand, not by WriteSnapshot: zero records read as zeros and empty texts, a tagged
// record of type 0 reads 0, and a snapshot without alarm lines ends at record 281.
TEST(Snapshot, HandMadeFileReads) {
  Bytes bytes(281 * 128, 0);
  PokeText(bytes, RecordOffset(1), "EMPTY");
  PokeI16(bytes, RecordOffset(17), 32767);
  PokeU16(bytes, RecordOffset(65), 5);
  PokeDouble(bytes, RecordOffset(65) + 2, 0.98);
  PokeU16(bytes, RecordOffset(89), 3);
  PokeI32(bytes, RecordOffset(89) + 2, 1000000);
  PokeU16(bytes, RecordOffset(14), 4);
  PokeFloat(bytes, RecordOffset(14) + 2, 25.5f);
  PokeI16(bytes, RecordOffset(41), 90);
  PokeI16(bytes, RecordOffset(95), 360);  // read last: wins over record 41
  PokeText(bytes, RecordOffset(40), "");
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
  EXPECT_EQ(s.APRMPower.Value(), 0.0);
  EXPECT_EQ(s.RodPosition[131], 10);
  EXPECT_EQ(s.AlarmLineCount, 0);
  EXPECT_TRUE(s.SavedAlarmLines.empty());
}

TEST(Snapshot, SynchroscopeAngleIsInRecords41And95) {
  PlantState s;
  s.SynchroscopeAngle = 130;
  RecordFile file;
  WriteSnapshot(s, file);
  EXPECT_EQ(PeekI16(file.Bytes(), RecordOffset(41)), 130);
  EXPECT_EQ(PeekI16(file.Bytes(), RecordOffset(95)), 130);
}

TEST(Snapshot, RecordsBeyondTheAlarmLinesAreIgnored) {
  PlantState s = DistinctState();
  RecordFile file;
  WriteSnapshot(s, file);
  file.WriteText(290, "LINE OF AN OLDER SAVE");
  Bytes bytes = file.Bytes();
  PokeU16(bytes, RecordOffset(300), 999);  // a corrupt record past the lines in use
  bytes.resize(RecordOffset(301), 0);
  PlantState restored;
  ASSERT_TRUE(ReadSnapshot(RecordFile(bytes), restored).ok);
  EXPECT_EQ(restored.SavedAlarmLines, s.SavedAlarmLines);
}

struct CorruptSnapshotCase {
  const char* name;
  void (*damage)(Bytes&);
  const char* message;  // part of the error
};

class CorruptSnapshotTest : public ::testing::TestWithParam<CorruptSnapshotCase> {};

TEST_P(CorruptSnapshotTest, GivesAClearErrorAndLeavesTheStateAlone) {
  RecordFile file;
  WriteSnapshot(DistinctState(), file);
  Bytes bytes = file.Bytes();
  GetParam().damage(bytes);
  PlantState s;
  s.ICName = "UNTOUCHED";
  s.RodPosition[7] = 44;
  const Status status = ReadSnapshot(RecordFile(bytes), s);
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find(GetParam().message), std::string::npos) << status.message;
  EXPECT_EQ(s.ICName, "UNTOUCHED");
  EXPECT_EQ(s.RodPosition[7], 44);
}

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
                              b.resize(RecordOffset(284) + 2 + 10);
                              PokeU16(b, RecordOffset(284), 40);
                            },
                            "record 284 is cut short"},
        CorruptSnapshotCase{"MoreAlarmLinesThanRecords",
                            [](Bytes& b) { PokeI16(b, RecordOffset(281), 30000); },
                            "record 285 is past the end"},
        CorruptSnapshotCase{"NegativeAlarmCount", [](Bytes& b) { PokeI16(b, RecordOffset(281), -1); },
                            "negative count"}),
    [](const ::testing::TestParamInfo<CorruptSnapshotCase>& info) { return info.param.name; });

class SnapshotSlotTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::filesystem::path data = CopyDataFolder(dir);
};

TEST_F(SnapshotSlotTest, SaveWritesEmptyDescriptionIntoTheFreeSlot) {
  TestSim t;
  t.sim.dataDir = data;
  t.s() = DistinctState();
  t.s().FreeICSlot = 4;
  ASSERT_TRUE(SaveCustomIC(t.sim).ok);
  EXPECT_EQ(t.s().ICFilePath, (data / "IC4.dat").string());
  EXPECT_EQ(ReadSlotDescription(data, 4), "EMPTY");  // free until the description is saved
  RecordFile file;
  ASSERT_TRUE(RecordFile::Load(data / "IC4.dat", file).ok);
  PlantState restored;
  ASSERT_TRUE(ReadSnapshot(file, restored).ok);
  restored.ICDescription = t.s().ICDescription;
  ExpectSnapshotValuesEqual(t.s(), restored);
  // The other slots are untouched.
  EXPECT_EQ(ReadBytes(data / "IC3.dat").size(), 128u);
}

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
  writer.s() = DistinctState();
  writer.s().FreeICSlot = 2;
  ASSERT_TRUE(SaveCustomIC(writer.sim).ok);

  TestSim t;
  t.sim.dataDir = data;
  for (int bad : {0, 11}) {
    t.s().CustomICSlot = bad;
    EXPECT_FALSE(LoadCustomIC(t.sim).ok) << "slot " << bad;
  }
  t.s().CustomICSlot = 3;  // only "EMPTY" in record 1
  const Status empty = LoadCustomIC(t.sim);
  EXPECT_FALSE(empty.ok);
  EXPECT_NE(empty.message.find("IC3.dat"), std::string::npos) << empty.message;
  std::filesystem::remove(data / "IC3.dat");
  EXPECT_FALSE(LoadCustomIC(t.sim).ok);

  t.s().CustomICSlot = 2;
  ASSERT_TRUE(LoadCustomIC(t.sim).ok);
  EXPECT_EQ(t.s().ICFilePath, (data / "IC2.dat").string());
  EXPECT_EQ(t.s().CustomICSlot, 2);
  EXPECT_EQ(t.s().ICName, writer.s().ICName);
  EXPECT_EQ(t.s().RodPosition[100], writer.s().RodPosition[100]);
}

TEST_F(SnapshotSlotTest, DescriptionReplacesRecordOneOnly) {
  TestSim t;
  t.sim.dataDir = data;
  t.s() = DistinctState();
  t.s().FreeICSlot = 6;
  ASSERT_TRUE(SaveCustomIC(t.sim).ok);
  const Bytes before = ReadBytes(data / "IC6.dat");
  // "É" and "€" are stored as single Windows-1252 bytes and read back as they were typed.
  const std::string description = "CAF\xC3\x89 AT 20 \xE2\x82\xAC  (1/2/2024)";
  ASSERT_TRUE(WriteSlotDescription(data, 6, description).ok);
  const Bytes after = ReadBytes(data / "IC6.dat");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(PeekText(after, 0), "CAF\xC9 AT 20 \x80  (1/2/2024)");
  EXPECT_TRUE(std::equal(after.begin() + 128, after.end(), before.begin() + 128));
  EXPECT_EQ(ReadSlotDescription(data, 6), description);
}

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
  EXPECT_EQ(ReadBytes(data / "IC8.dat"), ReadBytes(data / "IC1.dat"));
}

}  // namespace
}  // namespace oxa
