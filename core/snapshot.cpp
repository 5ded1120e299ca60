/*
 * Maps PlantState onto the record file of a custom initial condition and manages the numbered slot
 * files IC<n>.dat. Records 1 to 95 come from a table of pointers to members, the rod positions
 * follow from record 96, and the alarm list sits at kAlarmCountRecord with one text record per
 * line after it. Writer and reader walk the same table, so each member's type fixes its record's
 * type on both sides. Record 1 holds the slot's description, and a slot whose label reads EMPTY is
 * where SaveCustomIC writes.
 */
#include "core/snapshot.h"

#include <array>
#include <variant>

namespace oxa {

namespace {

using Member =
    std::variant<Int16 PlantState::*, double PlantState::*, Number PlantState::*, std::string PlantState::*>;

struct RecordField {
  std::size_t record;
  Member member;
};

// Records 1 to 95 in file order. Record 95 repeats SynchroscopeAngle and is read last.
// clang-format off
const std::array<RecordField, 95> kRecords = {{
    {1, &PlantState::ICDescription},      {2, &PlantState::APRMPower},
    {3, &PlantState::TurbineTargetSpeed}, {4, &PlantState::SpeedAdjustRequest},
    {5, &PlantState::TurbineTripped},     {6, &PlantState::RodWithdrawLimit},
    {7, &PlantState::SpareInt7},          {8, &PlantState::RecircLoadFollow},
    {9, &PlantState::GeneratorBreakerClosed}, {10, &PlantState::BreakerCommand},
    {11, &PlantState::ECCSInitiationTime}, {12, &PlantState::BypassDemand},
    {13, &PlantState::PendingCommand},    {14, &PlantState::CoreFlow},
    {15, &PlantState::CoreSprayInitiated}, {16, &PlantState::SpareInt16},
    {17, &PlantState::TickCount},         {18, &PlantState::CoreSprayFlow},
    {19, &PlantState::SynchSpeedDeviation}, {20, &PlantState::PowerChange},
    {21, &PlantState::PressureChange},    {22, &PlantState::HeatupRate},
    {23, &PlantState::PressureError},     {24, &PlantState::DrywellHighPressure},
    {25, &PlantState::ECCSPanelOpened},   {26, &PlantState::RunupRateFast},
    {27, &PlantState::FeedwaterFlow},     {28, &PlantState::FeedwaterFlowIndicated},
    {29, &PlantState::FeedPumpsRunning},  {30, &PlantState::HPCIRCICLockout},
    {31, &PlantState::RecircRaisePressed}, {32, &PlantState::FlowReactivityStep},
    {33, &PlantState::GeneratorLoad},     {34, &PlantState::RodGroup},
    {35, &PlantState::NextRodScanGroup},  {36, &PlantState::SpareDouble36},
    {37, &PlantState::ClockHours},        {38, &PlantState::HPCIRunning},
    {39, &PlantState::HPCIFlow},          {40, &PlantState::ICName},
    {41, &PlantState::SynchroscopeAngle}, {42, &PlantState::InsertPastLimit},
    {43, &PlantState::IRMReading},        {44, &PlantState::SequenceCharPos},
    {45, &PlantState::AccidentType},      {46, &PlantState::RPVLevel},
    {47, &PlantState::LevelSetpoint},     {48, &PlantState::LevelSetLowerPressed},
    {49, &PlantState::LoadSetLowerPressed}, {50, &PlantState::LoadSet},
    {51, &PlantState::RodInsertLimit},    {52, &PlantState::LPCIInitiated},
    {53, &PlantState::LPCIFlow},          {54, &PlantState::ManualScram},
    {55, &PlantState::PaceTimerStart},    {56, &PlantState::RPVWaterMass},
    {57, &PlantState::ClockMinutes},      {58, &PlantState::ModeSwitch},
    {59, &PlantState::MSIVClosePressed},  {60, &PlantState::MSIVOpenPressed},
    {61, &PlantState::MSIVClosed},        {62, &PlantState::OutOfPhaseSynch},
    {63, &PlantState::WithdrawPastLimit}, {64, &PlantState::ReactorPeriod},
    {65, &PlantState::ReactorPower},      {66, &PlantState::PreviousPower},
    {67, &PlantState::RPVPressure},       {68, &PlantState::PreviousPressure},
    {69, &PlantState::SpareInt69},        {70, &PlantState::IRMRange},
    {71, &PlantState::RunupRate},         {72, &PlantState::RCICRunning},
    {73, &PlantState::RCICFlow},          {74, &PlantState::SpareString74},
    {75, &PlantState::RecircPumpSpeed},   {76, &PlantState::Reactivity},
    {77, &PlantState::RodWithdrawalBlock}, {78, &PlantState::SelectedRod},
    {79, &PlantState::MovedRodPosition},  {80, &PlantState::RodReactivityStep},
    {81, &PlantState::RodWorthDivisor},   {82, &PlantState::RecircRunback},
    {83, &PlantState::RWMBlockState},     {84, &PlantState::ScramActive},
    {85, &PlantState::ClockSeconds},      {86, &PlantState::LevelError},
    {87, &PlantState::RunupRateSlow},     {88, &PlantState::TurbineSpeed},
    {89, &PlantState::SRMCountRate},      {90, &PlantState::SRMDetectorPosition},
    {91, &PlantState::SteamFlow},         {92, &PlantState::SteamFlowIndicated},
    {93, &PlantState::ICReferenceValue},  {94, &PlantState::RPVTemperature},
    {95, &PlantState::SynchroscopeAngle},
}};
// clang-format on

constexpr std::size_t kFirstRodRecord = 96;  // RodPosition(n) is record 95 + n

}  // namespace

std::filesystem::path SlotFilePath(const std::filesystem::path& dataDir, int slot) {
  return dataDir / ("IC" + std::to_string(slot) + ".dat");
}

// Records are written in table order into `file`, which grows as needed; records beyond the last
// one written keep their contents. Record 95 receives SynchroscopeAngle a second time.
void WriteSnapshot(const PlantState& s, RecordFile& file) {
  for (const RecordField& field : kRecords) {
    std::visit(
        [&](auto member) {
          const auto& value = s.*member;
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, Int16>) file.WriteInt16(field.record, value);
          if constexpr (std::is_same_v<T, double>) file.WriteDouble(field.record, value);
          if constexpr (std::is_same_v<T, Number>) file.WriteTagged(field.record, value);
          if constexpr (std::is_same_v<T, std::string>) file.WriteText(field.record, value);
        },
        field.member);
  }
  for (int n = 1; n <= kRodCount; ++n) file.WriteInt16(kFirstRodRecord - 1 + n, s.RodPosition[n]);
  const int count = s.AlarmLineCount < 0 ? 0 : static_cast<int>(s.AlarmLineCount);
  file.WriteInt16(kAlarmCountRecord, count);
  for (int i = 1; i <= count; ++i) {
    const std::size_t index = static_cast<std::size_t>(i - 1);
    file.WriteText(kAlarmCountRecord + i, index < s.SavedAlarmLines.size() ? s.SavedAlarmLines[index] : "");
  }
}

// Reads the layout WriteSnapshot produces and stops at the first record that cannot be read,
// returning the RecordFile's message. Members not stored in the file keep their values from `out`,
// since the copy starts from it.
Status ReadSnapshot(const RecordFile& file, PlantState& out) {
  // Read into a copy so that a bad file leaves the state untouched.
  PlantState s = out;
  std::string error;
  for (const RecordField& field : kRecords) {
    bool ok = true;
    std::visit(
        [&](auto member) {
          auto& value = s.*member;
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, Int16>) ok = file.ReadInt16(field.record, value, error);
          if constexpr (std::is_same_v<T, double>) ok = file.ReadDouble(field.record, value, error);
          if constexpr (std::is_same_v<T, Number>) ok = file.ReadTagged(field.record, value, error);
          if constexpr (std::is_same_v<T, std::string>) ok = file.ReadText(field.record, value, error);
        },
        field.member);
    // Record 95 is read after record 41, so its value is the one SynchroscopeAngle keeps.
    if (!ok) return Status::Error(error);
  }
  for (int n = 1; n <= kRodCount; ++n) {
    if (!file.ReadInt16(kFirstRodRecord - 1 + n, s.RodPosition[n], error)) return Status::Error(error);
  }
  if (!file.ReadInt16(kAlarmCountRecord, s.AlarmLineCount, error)) return Status::Error(error);
  // The count is checked before it sizes the vector. As an Int16 it is at most 32767, and each
  // counted line must exist in the file or the read fails.
  if (s.AlarmLineCount < 0) return Status::Error("record 281 holds a negative count of alarm lines");
  s.SavedAlarmLines.assign(static_cast<std::size_t>(static_cast<int>(s.AlarmLineCount)), std::string());
  for (int i = 1; i <= s.AlarmLineCount; ++i) {
    if (!file.ReadText(kAlarmCountRecord + i, s.SavedAlarmLines[static_cast<std::size_t>(i - 1)], error)) {
      return Status::Error(error);
    }
  }
  out = std::move(s);
  return Status::Ok();
}

// Writes to the slot chosen by UpdateFreeICSlot, and a FreeICSlot of 0, meaning no label read
// EMPTY, fails here. ICFilePath is updated before the save, even when the save fails.
Status SaveCustomIC(Sim& sim) {
  PlantState& s = sim.state;
  if (s.FreeICSlot < 1 || s.FreeICSlot > kSlotCount) return Status::Error("no free custom IC slot");
  s.ICFilePath = SlotFilePath(sim.dataDir, s.FreeICSlot).string();
  RecordFile file;
  WriteSnapshot(s, file);
  // Record 1 is overwritten after the snapshot, so the new file's slot reads EMPTY through
  // ReadSlotDescription until WriteSlotDescription gives it a name.
  file.WriteText(1, "EMPTY");
  return file.Save(s.ICFilePath);
}

// ICFilePath is set before loading, so it names the slot's file even when loading fails. Read
// errors are prefixed with that path; errors from Load are returned as they are.
Status LoadCustomIC(Sim& sim) {
  PlantState& s = sim.state;
  if (s.CustomICSlot < 1 || s.CustomICSlot > kSlotCount) {
    return Status::Error("custom IC slot " + std::to_string(static_cast<int>(s.CustomICSlot)) +
                         " does not exist");
  }
  s.ICFilePath = SlotFilePath(sim.dataDir, s.CustomICSlot).string();
  RecordFile file;
  Status status = RecordFile::Load(s.ICFilePath, file);
  if (!status.ok) return status;
  status = ReadSnapshot(file, s);
  if (!status.ok) return Status::Error(s.ICFilePath + ": " + status.message);
  return status;
}

// A missing, oversized or unloadable file and a record 1 that is not valid text all give EMPTY,
// which UpdateFreeICSlot then treats as a free slot.
std::string ReadSlotDescription(const std::filesystem::path& dataDir, int slot) {
  RecordFile file;
  if (!RecordFile::Load(SlotFilePath(dataDir, slot), file).ok) return "EMPTY";
  std::string text;
  std::string error;
  if (!file.ReadText(1, text, error)) return "EMPTY";
  return text;
}

Status WriteSlotDescription(const std::filesystem::path& dataDir, int slot, const std::string& description) {
  const auto path = SlotFilePath(dataDir, slot);
  RecordFile file;
  // Keep whatever the file holds beyond record 1, readable or not.
  if (std::filesystem::exists(path)) {
    Status status = RecordFile::Load(path, file);
    if (!status.ok) return status;
  }
  file.WriteText(1, description);
  return file.Save(path);
}

void LoadCustomICWindow(Sim& sim) {
  // Runs once per Sim: the flag is set before the slots are read, so later calls return at once
  // even if the files have changed.
  if (sim.customICLoaded) return;
  sim.customICLoaded = true;
  for (int i = 1; i <= kSlotCount; ++i) {
    // Each slot's text passes through state.ICDescription, which holds slot kSlotCount's
    // description after the loop.
    sim.state.ICDescription = ReadSlotDescription(sim.dataDir, i);
    sim.view[Indexed("frmCustomIC.lblCustomICName", i)].caption = sim.state.ICDescription;
  }
}

void UpdateFreeICSlot(Sim& sim) {
  static const std::vector<ControlId> kSlotNames =
      ControlArrayHandles("frmCustomIC.lblCustomICName", 1, kSlotCount);
  LoadCustomICWindow(sim);
  sim.state.FreeICSlot = 0;
  // Picks the lowest-numbered slot whose caption is exactly EMPTY; FreeICSlot stays 0 when every
  // slot is named.
  for (int i = 1; i <= kSlotCount; ++i) {
    if (sim.view.Get(kSlotNames[static_cast<std::size_t>(i - 1)]).caption == std::string_view("EMPTY")) {
      sim.state.FreeICSlot = i;
      return;
    }
  }
}

}  // namespace oxa
