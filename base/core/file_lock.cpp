#include "core/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace oxa {

namespace {

// Serialises the locked changes of the threads of this process.
std::mutex& InProcessLock() {
  static std::mutex lock;
  return lock;
}

std::string ErrnoText(int error) {
  return std::strerror(error);
}

}  // namespace

std::filesystem::path FileLock::LockPathFor(const std::filesystem::path& path) {
  std::filesystem::path lock = path;
  lock += ".lock";
  return lock;
}

Status FileLock::Acquire(const std::filesystem::path& path) {
  Release();
  std::unique_lock<std::mutex> inProcess(InProcessLock());
  const std::filesystem::path lockPath = LockPathFor(path);
  // 1. The lock file, shared as widely as the file it guards, never through a symbolic link.
  struct stat guarded {};
  const mode_t mode = ::stat(path.c_str(), &guarded) == 0 ? (guarded.st_mode & 0666) | 0600 : 0600;
  int fd = -1;
  do {
    fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return Status::Error("cannot lock " + path.string() + ": " + lockPath.string() + ": " + ErrnoText(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Status::Error("cannot lock " + path.string() + ": " + lockPath.string() +
                         " is not a regular file");
  }
  // 2. The whole lock file, exclusively; wait while another program holds it.
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;
  int locked = -1;
  do {
    locked = ::fcntl(fd, F_SETLKW, &whole);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error = errno;
    ::close(fd);
    return Status::Error("cannot lock " + path.string() + ": " + ErrnoText(error));
  }
  fd_ = fd;
  inProcess_ = std::move(inProcess);
  return Status::Ok();
}

void FileLock::Release() {
  if (fd_ >= 0) {
    // Closing the descriptor releases the process's lock on the file.
    ::close(fd_);
    fd_ = -1;
  }
  if (inProcess_.owns_lock()) inProcess_.unlock();
  inProcess_ = std::unique_lock<std::mutex>();
}

Status ChangeLocked(const std::filesystem::path& path, const std::function<Status()>& change) {
  FileLock lock;
  if (const Status locked = lock.Acquire(path); !locked.ok) return locked;
  return change();
}

}  // namespace oxa
