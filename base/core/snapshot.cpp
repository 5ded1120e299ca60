/*
 * Maps a PlantState onto the numbered records of a slot file and back. One table of record number,
 * field name and member pointer drives both directions. WriteSnapshot writes each entry with the
 * writer matching the member's type, then the rod positions from record 96, then the alarm count
 * and lines. ReadSnapshot reads the same layout into a copy, checks every number against its
 * physical range, and commits only when every record has passed. The slot helpers build the
 * IC<slot>.dat paths, save under ChangeLocked, and keep the custom IC window's slot captions and
 * the free slot in step with the files.
 */
#include "core/snapshot.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <variant>

#include "core/file_lock.h"

namespace oxa {

namespace {

using Member =
    std::variant<Int16 PlantState::*, double PlantState::*, Number PlantState::*, std::string PlantState::*>;

// The name is used both to look up the physical range and in error text. The alternative held by
// the variant picks the read and write calls.
struct RecordField {
  std::size_t record;
  std::string_view name;
  Member member;
};

// #field stringizes the member, so the name always matches it: OXA_RECORD(2, APRMPower) gives {2,
// "APRMPower", &PlantState::APRMPower}.
#define OXA_RECORD(record, field)      \
  RecordField {                        \
    record, #field, &PlantState::field \
  }

// Records 1 to 95 in file order. Record 95 repeats SynchroscopeAngle and is read last.
// clang-format off
const std::array<RecordField, 95> kRecords = {
    OXA_RECORD(1, ICDescription),      OXA_RECORD(2, APRMPower),
    OXA_RECORD(3, TurbineTargetSpeed), OXA_RECORD(4, SpeedAdjustRequest),
    OXA_RECORD(5, TurbineTripped),     OXA_RECORD(6, RodWithdrawLimit),
    OXA_RECORD(7, SpareInt7),          OXA_RECORD(8, RecircLoadFollow),
    OXA_RECORD(9, GeneratorBreakerClosed), OXA_RECORD(10, BreakerCommand),
    OXA_RECORD(11, ECCSInitiationTime), OXA_RECORD(12, BypassDemand),
    OXA_RECORD(13, PendingCommand),    OXA_RECORD(14, CoreFlow),
    OXA_RECORD(15, CoreSprayInitiated), OXA_RECORD(16, SpareInt16),
    OXA_RECORD(17, TickCount),         OXA_RECORD(18, CoreSprayFlow),
    OXA_RECORD(19, SynchSpeedDeviation), OXA_RECORD(20, PowerChange),
    OXA_RECORD(21, PressureChange),    OXA_RECORD(22, HeatupRate),
    OXA_RECORD(23, PressureError),     OXA_RECORD(24, DrywellHighPressure),
    OXA_RECORD(25, ECCSPanelOpened),   OXA_RECORD(26, RunupRateFast),
    OXA_RECORD(27, FeedwaterFlow),     OXA_RECORD(28, FeedwaterFlowIndicated),
    OXA_RECORD(29, FeedPumpsRunning),  OXA_RECORD(30, HPCIRCICLockout),
    OXA_RECORD(31, RecircRaisePressed), OXA_RECORD(32, FlowReactivityStep),
    OXA_RECORD(33, GeneratorLoad),     OXA_RECORD(34, RodGroup),
    OXA_RECORD(35, NextRodScanGroup),  OXA_RECORD(36, SpareDouble36),
    OXA_RECORD(37, ClockHours),        OXA_RECORD(38, HPCIRunning),
    OXA_RECORD(39, HPCIFlow),          OXA_RECORD(40, ICName),
    OXA_RECORD(41, SynchroscopeAngle), OXA_RECORD(42, InsertPastLimit),
    OXA_RECORD(43, IRMReading),        OXA_RECORD(44, SequenceCharPos),
    OXA_RECORD(45, AccidentType),      OXA_RECORD(46, RPVLevel),
    OXA_RECORD(47, LevelSetpoint),     OXA_RECORD(48, LevelSetLowerPressed),
    OXA_RECORD(49, LoadSetLowerPressed), OXA_RECORD(50, LoadSet),
    OXA_RECORD(51, RodInsertLimit),    OXA_RECORD(52, LPCIInitiated),
    OXA_RECORD(53, LPCIFlow),          OXA_RECORD(54, ManualScram),
    OXA_RECORD(55, PaceTimerStart),    OXA_RECORD(56, RPVWaterMass),
    OXA_RECORD(57, ClockMinutes),      OXA_RECORD(58, ModeSwitch),
    OXA_RECORD(59, MSIVClosePressed),  OXA_RECORD(60, MSIVOpenPressed),
    OXA_RECORD(61, MSIVClosed),        OXA_RECORD(62, OutOfPhaseSynch),
    OXA_RECORD(63, WithdrawPastLimit), OXA_RECORD(64, ReactorPeriod),
    OXA_RECORD(65, ReactorPower),      OXA_RECORD(66, PreviousPower),
    OXA_RECORD(67, RPVPressure),       OXA_RECORD(68, PreviousPressure),
    OXA_RECORD(69, SpareInt69),        OXA_RECORD(70, IRMRange),
    OXA_RECORD(71, RunupRate),         OXA_RECORD(72, RCICRunning),
    OXA_RECORD(73, RCICFlow),          OXA_RECORD(74, SpareString74),
    OXA_RECORD(75, RecircPumpSpeed),   OXA_RECORD(76, Reactivity),
    OXA_RECORD(77, RodWithdrawalBlock), OXA_RECORD(78, SelectedRod),
    OXA_RECORD(79, MovedRodPosition),  OXA_RECORD(80, RodReactivityStep),
    OXA_RECORD(81, RodWorthDivisor),   OXA_RECORD(82, RecircRunback),
    OXA_RECORD(83, RWMBlockState),     OXA_RECORD(84, ScramActive),
    OXA_RECORD(85, ClockSeconds),      OXA_RECORD(86, LevelError),
    OXA_RECORD(87, RunupRateSlow),     OXA_RECORD(88, TurbineSpeed),
    OXA_RECORD(89, SRMCountRate),      OXA_RECORD(90, SRMDetectorPosition),
    OXA_RECORD(91, SteamFlow),         OXA_RECORD(92, SteamFlowIndicated),
    OXA_RECORD(93, ICReferenceValue),  OXA_RECORD(94, RPVTemperature),
    OXA_RECORD(95, SynchroscopeAngle),
};
// clang-format on
#undef OXA_RECORD

constexpr std::size_t kFirstRodRecord = 96;  // RodPosition(n) is record 95 + n

// A number as a person reads it: whole numbers in full ("100000"), others in the shortest text that
// reads back as the value ("1e+308", "-14.7", "nan").
std::string NumberText(double value) {
  // Whole values below 1e15 print as integers, and the bound keeps the cast to long long in range:
  // 100000.0 gives "100000", while -14.7 fails the trunc test and goes to to_chars.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  char text[64];
  // to_chars with no format gives the shortest text that reads back as the same double, and 64
  // characters hold any of them.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// An error when `value`, read from `record` into the value `name`, is not finite or lies outside the
// value's physical range.
std::optional<std::string> RangeError(std::size_t record, std::string_view name, double value) {
  // A null range means no limits are declared, so any finite value passes; a value that is not
  // finite always fails.
  const ValueRange* range = PhysicalRange(name);
  const bool finite = std::isfinite(value);
  if (finite && (range == nullptr || range->Contains(value))) return std::nullopt;
  std::string text =
      "record " + std::to_string(record) + " (" + std::string(name) + ") holds " + NumberText(value) + ", ";
  // A null range reaches this line only for a value that is not finite, because a finite value
  // with no range has already returned.
  if (!finite || range == nullptr) return text + "which is not a finite number";
  return text + "outside the range " + NumberText(range->min) + " .. " + NumberText(range->max);
}

// The whole slot file of a snapshot with `description` in record 1.
RecordFile SlotFile(const PlantState& s, const std::string& description) {
  RecordFile file;
  WriteSnapshot(s, file);
  // WriteSnapshot has already written ICDescription into record 1; this overwrites it, so the
  // order of the two calls matters.
  file.WriteText(1, description);
  return file;
}

}  // namespace

std::filesystem::path SlotFilePath(const std::filesystem::path& dataDir, int slot) {
  return dataDir / ("IC" + std::to_string(slot) + ".dat");
}

void WriteSnapshot(const PlantState& s, RecordFile& file) {
  for (const RecordField& field : kRecords) {
    std::visit(
        [&](auto member) {
          // Exactly one if constexpr branch applies to each variant alternative, so each record is
          // written once with its own encoding.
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
  // A negative count is saved as 0. With a count of 3 but only 2 saved lines, the third record is
  // written empty, so the count always matches the records written.
  const int count = s.AlarmLineCount < 0 ? 0 : static_cast<int>(s.AlarmLineCount);
  file.WriteInt16(kAlarmCountRecord, count);
  for (int i = 1; i <= count; ++i) {
    const std::size_t index = static_cast<std::size_t>(i - 1);
    file.WriteText(kAlarmCountRecord + i, index < s.SavedAlarmLines.size() ? s.SavedAlarmLines[index] : "");
  }
}

Status ReadSnapshot(const RecordFile& file, PlantState& out) {
  // Read into a copy so that a bad file leaves the state untouched.
  PlantState s = out;
  std::string error;
  // Records are read in table order, so record 95 overwrites the SynchroscopeAngle read from
  // record 41, and the file's record 95 wins.
  for (const RecordField& field : kRecords) {
    bool ok = true;
    std::optional<std::string> outOfRange;
    std::visit(
        [&](auto member) {
          auto& value = s.*member;
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, Int16>) ok = file.ReadInt16(field.record, value, error);
          if constexpr (std::is_same_v<T, double>) ok = file.ReadDouble(field.record, value, error);
          if constexpr (std::is_same_v<T, Number>) ok = file.ReadTagged(field.record, value, error);
          if constexpr (std::is_same_v<T, std::string>) ok = file.ReadText(field.record, value, error);
          // Strings have no range. Every numeric type, Number included, is converted to double for
          // the check.
          if constexpr (!std::is_same_v<T, std::string>) {
            if (ok) outOfRange = RangeError(field.record, field.name, static_cast<double>(value));
          }
        },
        field.member);
    // The first failing record ends the read; later records are never looked at, and `out` keeps
    // its old values.
    if (!ok) return Status::Error(error);
    if (outOfRange) return Status::Error(*outOfRange);
  }
  for (int n = 1; n <= kRodCount; ++n) {
    const std::size_t record = kFirstRodRecord - 1 + n;
    if (!file.ReadInt16(record, s.RodPosition[n], error)) return Status::Error(error);
    if (auto outOfRange = RangeError(record, "RodPosition", s.RodPosition[n])) {
      return Status::Error(*outOfRange);
    }
  }
  if (!file.ReadInt16(kAlarmCountRecord, s.AlarmLineCount, error)) return Status::Error(error);
  if (s.AlarmLineCount < 0) return Status::Error("record 281 holds a negative count of alarm lines");
  // The vector is sized to the count before reading, so each ReadText has a string to fill; the
  // Int16 count goes through int to reach size_t.
  s.SavedAlarmLines.assign(static_cast<std::size_t>(static_cast<int>(s.AlarmLineCount)), std::string());
  for (int i = 1; i <= s.AlarmLineCount; ++i) {
    if (!file.ReadText(kAlarmCountRecord + i, s.SavedAlarmLines[static_cast<std::size_t>(i - 1)], error)) {
      return Status::Error(error);
    }
  }
  // The copy replaces the state only after the fields, rods and alarm lines have all been read and
  // checked.
  out = std::move(s);
  return Status::Ok();
}

Status SaveCustomIC(Sim& sim) {
  PlantState& s = sim.state;
  // FreeICSlot is 0 when UpdateFreeICSlot found no slot reading "EMPTY", and that value fails
  // here.
  if (s.FreeICSlot < 1 || s.FreeICSlot > kSlotCount) return Status::Error("no free custom IC slot");
  // ICFilePath is set before the save, so it keeps this path even when the save fails.
  s.ICFilePath = SlotFilePath(sim.UserDir(), s.FreeICSlot).string();
  // Record 1 reads "EMPTY", the same text ReadSlotDescription returns for a missing file, until a
  // description is written into it.
  const RecordFile file = SlotFile(s, "EMPTY");
  return ChangeLocked(s.ICFilePath, [&] { return file.Save(s.ICFilePath); });
}

Status SaveSnapshotToSlot(const PlantState& state, const std::filesystem::path& dataDir, int slot,
                          const std::string& description) {
  if (slot < 1 || slot > kSlotCount) return Status::Error("slot must be 1 to 10");
  const std::filesystem::path path = SlotFilePath(dataDir, slot);
  const RecordFile file = SlotFile(state, description);
  return ChangeLocked(path, [&] { return file.Save(path); });
}

Status LoadCustomIC(Sim& sim) {
  PlantState& s = sim.state;
  if (s.CustomICSlot < 1 || s.CustomICSlot > kSlotCount) {
    return Status::Error("custom IC slot " + std::to_string(static_cast<int>(s.CustomICSlot)) +
                         " does not exist");
  }
  s.ICFilePath = SlotFilePath(sim.UserDir(), s.CustomICSlot).string();
  RecordFile file;
  // A load error is returned as it is; a read error is prefixed with the path. ICFilePath is
  // already set either way, while ReadSnapshot leaves the plant values unchanged.
  Status status = RecordFile::Load(s.ICFilePath, file);
  if (!status.ok) return status;
  status = ReadSnapshot(file, s);
  if (!status.ok) return Status::Error(s.ICFilePath + ": " + status.message);
  return status;
}

std::string ReadSlotDescription(const std::filesystem::path& dataDir, int slot) {
  RecordFile file;
  // A missing or unloadable file and an unreadable record 1 both read as "EMPTY", so
  // UpdateFreeICSlot treats such a slot as free.
  if (!RecordFile::Load(SlotFilePath(dataDir, slot), file).ok) return "EMPTY";
  std::string text;
  std::string error;
  if (!file.ReadText(1, text, error)) return "EMPTY";
  return text;
}

Status WriteSlotDescription(const std::filesystem::path& dataDir, int slot, const std::string& description) {
  const auto path = SlotFilePath(dataDir, slot);
  // Read, change and save under the slot's lock, so that a snapshot saved into the slot meanwhile by
  // another program is not replaced by the one read here.
  return ChangeLocked(path, [&] {
    RecordFile file;
    // Keep whatever the file holds beyond record 1, readable or not.
    if (std::filesystem::exists(path)) {
      Status status = RecordFile::Load(path, file);
      if (!status.ok) return status;
    }
    file.WriteText(1, description);
    return file.Save(path);
  });
}

void LoadCustomICWindow(Sim& sim) {
  // The slot files are read once until customICLoaded is cleared. ICDescription is overwritten on
  // each pass and ends holding the last slot's text.
  if (sim.run.customICLoaded) return;
  sim.run.customICLoaded = true;
  for (int i = 1; i <= kSlotCount; ++i) {
    sim.state.ICDescription = ReadSlotDescription(sim.UserDir(), i);
    sim.view[Indexed("frmCustomIC.lblCustomICName", i)].caption = sim.state.ICDescription;
  }
}

void UpdateFreeICSlot(Sim& sim) {
  // The handles are looked up once for the life of the program.
  static const std::vector<ControlId> kSlotNames =
      ControlArrayHandles("frmCustomIC.lblCustomICName", 1, kSlotCount);
  LoadCustomICWindow(sim);
  // Starting at 0 leaves 0 when no caption reads "EMPTY", and SaveCustomIC rejects that value.
  sim.state.FreeICSlot = 0;
  for (int i = 1; i <= kSlotCount; ++i) {
    // The first "EMPTY" caption wins: with slots 1 and 2 used and slot 3 empty, FreeICSlot becomes
    // 3.
    if (sim.view.Get(kSlotNames[static_cast<std::size_t>(i - 1)]).caption == std::string_view("EMPTY")) {
      sim.state.FreeICSlot = i;
      return;
    }
  }
}

}  // namespace oxa
