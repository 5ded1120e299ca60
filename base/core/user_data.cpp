#include "core/user_data.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "core/file_lock.h"
#include "core/snapshot.h"

namespace oxa {

namespace {

// The reserved first record of the student file: record number 0, a blank name, no scores, no dates,
// flag 0; the filler zero.
RecordFile ReservedStudentFile() {
  std::vector<std::uint8_t> record(kRecordBytes, 0);
  for (std::size_t i = 2; i < 2 + 30; ++i) record[i] = ' ';
  return RecordFile(std::move(record));
}

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

}  // namespace

std::filesystem::path DefaultUserDataDir() {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return base / "OXA" / "oxa";
}

Status PrepareUserDataDir(const std::filesystem::path& userDir, const std::filesystem::path& shippedDir) {
  if (userDir.empty()) return Status::Error("no folder for the user's files (HOME is not set)");
  // Every missing folder of the path is made for its owner only (0700); one that exists keeps its mode.
  std::filesystem::path made;
  for (const std::filesystem::path& part : userDir) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) == 0 || errno == EEXIST) continue;
    const int failure = errno;
    struct stat existing {};
    if (::stat(made.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) continue;
    return Status::Error("cannot create " + userDir.string() + ": " + std::strerror(failure));
  }
  std::error_code error;
  if (!std::filesystem::is_directory(userDir, error)) {
    return Status::Error("cannot create " + userDir.string() + ": it is not a folder");
  }
  // Each missing file is made under its lock, so that a program starting beside one that already
  // writes the file never replaces what that one saved.
  auto seedWhenMissing = [](const std::filesystem::path& path, const RecordFile& seed) {
    if (Exists(path)) return Status::Ok();
    return ChangeLocked(path, [&] { return Exists(path) ? Status::Ok() : seed.Save(path); });
  };
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const std::filesystem::path path = SlotFilePath(userDir, slot);
    if (Exists(path)) continue;
    RecordFile seed;
    if (!RecordFile::Load(SlotFilePath(shippedDir, slot), seed).ok || seed.RecordCount() == 0) {
      seed = RecordFile();
      seed.WriteText(1, "EMPTY");
    }
    if (const Status saved = seedWhenMissing(path, seed); !saved.ok) return saved;
  }
  if (const Status saved = seedWhenMissing(userDir / "Students.dat", ReservedStudentFile()); !saved.ok) {
    return saved;
  }
  return Status::Ok();
}

}  // namespace oxa
