// An exclusive lock on a data file that more than one program may change at once (the student file, a
// snapshot slot, First.dat). Every read-change-replace of such a file holds the lock for the whole change
// and reads the file again under it, so that two programs' changes follow each other instead of one
// undoing the other. Reading alone needs no lock: a save replaces the whole file in one step
// (RecordFile::Save), so a reader always sees one whole version.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>

#include "core/record_file.h"

namespace oxa {

// The lock: a POSIX advisory lock (fcntl F_SETLKW, which network file systems with locking support also
// honour) on the whole of a lock file beside the data file, "Students.dat" -> "Students.dat.lock". The
// lock file is created when missing, with the mode of the file it guards (0600 when that does not exist
// yet), and never removed, since removing it would let two programs lock two different files. Held from
// Acquire until the object is destroyed or Release runs. The threads of one process also wait for each
// other (an fcntl lock does not exclude them). Never take a second FileLock while holding one.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // The lock file that guards `path`.
  static std::filesystem::path LockPathFor(const std::filesystem::path& path);
  // Waits until the lock of `path` is free and takes it. An error, and no lock, when the lock file
  // cannot be created or opened (a read-only folder, a folder in its place) or the lock not taken.
  Status Acquire(const std::filesystem::path& path);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  std::unique_lock<std::mutex> inProcess_;
  int fd_ = -1;
};

// Runs `change` (a read, a change and a save of `path`) while holding the FileLock of `path`; the lock's
// error when it cannot be taken, else what `change` returns.
Status ChangeLocked(const std::filesystem::path& path, const std::function<Status()>& change);

}  // namespace oxa
