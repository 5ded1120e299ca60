// Snapshot slot files: the plant state record (records 1..95), the 185 rod positions (96..280), the
// count of alarm lines (281) and the lines themselves (282 onward), in slot files Data/IC1.dat ..
// Data/IC10.dat.
#pragma once

#include <filesystem>
#include <string>

#include "core/record_file.h"
#include "core/sim.h"

namespace oxa {

inline constexpr int kSlotCount = 10;
inline constexpr std::size_t kAlarmCountRecord = 281;

std::filesystem::path SlotFilePath(const std::filesystem::path& dataDir, int slot);

// Records 1..281 + AlarmLineCount of a snapshot from the state, and back. Reading refuses a record that
// cannot be read as its type, and a number that is not finite or lies outside the physical range of its
// value (PhysicalRange), with a message naming the record and the value; the state is then unchanged.
void WriteSnapshot(const PlantState& state, RecordFile& file);
Status ReadSnapshot(const RecordFile& file, PlantState& state);

// Writes the whole snapshot into slot FreeICSlot with record 1 = "EMPTY" (the description is written
// afterwards). ICFilePath names the file.
Status SaveCustomIC(Sim& sim);
// Writes the whole snapshot of `state`, with `description` in record 1, into slot `slot` (1..10) in one
// save: the slot then holds either its old content or the whole new snapshot with its description.
Status SaveSnapshotToSlot(const PlantState& state, const std::filesystem::path& dataDir, int slot,
                          const std::string& description);
// Reads slot CustomICSlot into the state. On an error the state is left unchanged.
Status LoadCustomIC(Sim& sim);

// Record 1 of a slot file. A missing, empty or unreadable slot reads "EMPTY", so it stays usable.
std::string ReadSlotDescription(const std::filesystem::path& dataDir, int slot);
// Replaces record 1 of a slot file, keeping every other record.
Status WriteSlotDescription(const std::filesystem::path& dataDir, int slot, const std::string& description);

// Loading the custom IC window: the ten description labels from the slot files, once per program run.
void LoadCustomICWindow(Sim& sim);
// FreeICSlot = the lowest slot whose label reads exactly "EMPTY", 0 if none.
void UpdateFreeICSlot(Sim& sim);

}  // namespace oxa
