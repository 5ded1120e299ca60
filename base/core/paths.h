// Where the programs find their shipped files (initial condition slots, the help file, the printable
// documents). Two layouts, told apart by looking beside the executable:
//   - beside the program: <exe dir>/Data holds the data files and the help file, and the printable
//     documents sit in <exe dir> itself (the build tree, a portable copy);
//   - installed: <prefix>/bin/oxa with everything under <prefix>/share/oxa, found relative to the
//     executable so that a relocated prefix works too.
// Qt-free: both programs use it.
#pragma once

#include <filesystem>

namespace oxa {

// The running program's own file, symbolic links resolved: /proc/self/exe, or `argv0` made absolute
// when that cannot be read.
std::filesystem::path ExecutablePath(const char* argv0);

// The shipped data folder: <exe dir>/Data when that folder exists, else <exe dir>/../share/oxa when
// that one exists, else <exe dir>/Data (so a message about a missing file names the usual place).
std::filesystem::path DefaultDataDir(const std::filesystem::path& executable);

// The folder of the printable documents: <exe dir> beside a Data folder, else the installed
// <exe dir>/../share/oxa when it exists, else <exe dir>.
std::filesystem::path DefaultDocumentsDir(const std::filesystem::path& executable);

}  // namespace oxa
