// The two layouts of the shipped files: a Data folder beside the program, or an installed share folder.
#include "core/paths.h"

#include <system_error>

namespace oxa {

namespace {

bool IsFolder(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(path, ignored);
}

std::filesystem::path BesideProgramDataDir(const std::filesystem::path& executable) {
  return executable.parent_path() / "Data";
}

std::filesystem::path InstalledShareDir(const std::filesystem::path& executable) {
  return (executable.parent_path().parent_path() / "share" / "oxa").lexically_normal();
}

// The installed layout applies only when there is no Data folder beside the program.
bool IsInstalledLayout(const std::filesystem::path& executable) {
  return !IsFolder(BesideProgramDataDir(executable)) && IsFolder(InstalledShareDir(executable));
}

}  // namespace

std::filesystem::path ExecutablePath(const char* argv0) {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", error);
  if (error) exe = std::filesystem::absolute(argv0 != nullptr ? argv0 : "", error);
  return exe;
}

std::filesystem::path DefaultDataDir(const std::filesystem::path& executable) {
  return IsInstalledLayout(executable) ? InstalledShareDir(executable) : BesideProgramDataDir(executable);
}

std::filesystem::path DefaultDocumentsDir(const std::filesystem::path& executable) {
  return IsInstalledLayout(executable) ? InstalledShareDir(executable) : executable.parent_path();
}

}  // namespace oxa
