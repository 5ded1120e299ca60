// Fuzz target: a slot file that loads starts a run. The values of a slot that passes the loader's
// checks go straight into the models, so the custom initial condition is started from it and runs a
// few ticks, under the address and undefined-behaviour sanitizers. Inputs that do not load stop early.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/headless.h"
#include "core/snapshot.h"

namespace {

// A data folder of this process, on a memory file system when there is one; removed at exit.
class DataFolder {
 public:
  DataFolder() {
    const std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    path_ = base / ("oxa-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path_);
  }
  ~DataFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& Folder() {
  static const DataFolder folder;
  return folder.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > oxa::kMaxFileBytes) return 0;
  oxa::PlantState probe;
  if (!oxa::ReadSnapshot(oxa::RecordFile(std::vector<std::uint8_t>(data, data + size)), probe).ok) return 0;

  {
    std::ofstream out(oxa::SlotFilePath(Folder(), 1), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }
  oxa::RunOptions options;
  options.ic = 7;
  options.slot = 1;
  options.ticks = 5;
  options.dataDir = Folder();
  options.idleLimitSeconds = 600;
  oxa::HeadlessRunner runner(std::move(options));
  const oxa::Status status = runner.Run();
  // A run may end early (a modal window nothing closes), but a slot that loaded must start it.
  if (!status.ok && status.message.starts_with("custom IC not loaded")) std::abort();
  return 0;
}
