// Fuzz target: a slot file as it comes from disk, through the record-file reader and the snapshot
// loader. Every input must give either a snapshot or an error with a message, never a crash or a read
// outside the buffer; a snapshot that loads must save, and its save must load and save again to the
// same bytes (the first save normalises texts to Windows-1252 and tagged numbers to their types).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/record_file.h"
#include "core/snapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > oxa::kMaxFileBytes) return 0;
  const oxa::RecordFile file(std::vector<std::uint8_t>(data, data + size));

  // Record 1, as the custom IC window reads every slot's description.
  std::string description;
  std::string error;
  if (file.ReadText(1, description, error)) {
    if (oxa::ValidUtf8(description) != description) std::abort();
  } else if (error.empty()) {
    std::abort();
  }

  oxa::PlantState state;
  const oxa::Status status = oxa::ReadSnapshot(file, state);
  if (!status.ok) {
    if (status.message.empty()) std::abort();
    return 0;
  }
  oxa::RecordFile once;
  oxa::WriteSnapshot(state, once);
  oxa::PlantState again;
  if (!oxa::ReadSnapshot(once, again).ok) std::abort();
  oxa::RecordFile twice;
  oxa::WriteSnapshot(again, twice);
  if (once.Bytes() != twice.Bytes()) std::abort();
  return 0;
}
