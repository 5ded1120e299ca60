// The per-user data folder: the files the program writes (the ten snapshot slots IC1.dat .. IC10.dat,
// the welcome preference First.dat, the student file Students.dat). The shipped folder is read-only and
// shared by every user of an installation; each user gets a folder of their own, created and seeded on
// the first start as a fresh installation leaves it: every slot "EMPTY", the student file holding only
// its reserved first record, no First.dat (the welcome screen shows). Qt-free, so that oxa-sim finds the
// same folder as oxa.
#pragma once

#include <filesystem>

#include "core/record_file.h"

namespace oxa {

// Where the desktop program keeps a user's files: $XDG_DATA_HOME/OXA/oxa, or ~/.local/share/OXA/oxa
// when XDG_DATA_HOME is unset or not absolute (the folder that QStandardPaths::AppDataLocation names for
// the organisation "OXA" and the application "oxa"). Empty when neither variable gives a home.
std::filesystem::path DefaultUserDataDir();

// Creates `userDir` (and its parents) when missing, for its owner only (0700), and each file of a fresh
// installation that is missing there (0600, as every file the program makes): a slot copied from
// `shippedDir` when that has one, else a slot with record 1 "EMPTY"; Students.dat with its reserved
// first record. Never touches a file that exists, whatever it holds, so
// a damaged file is reported when it is read and nothing the user saved is replaced.
Status PrepareUserDataDir(const std::filesystem::path& userDir, const std::filesystem::path& shippedDir);

}  // namespace oxa
