// The POSIX environment: descriptors, pread/pwrite, open-file-description locks, rename, the
// monotonic and real-time clocks.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>  // rename, renameat2
#include <new>
#include <utility>

#include "host/env.h"
#include "host/interrupt_timer.h"
#include "host/stop.h"

namespace host {
namespace {

DosError LastError() { return DosErrorFromErrno(errno); }

std::int64_t ReadClock(clockid_t clock) {
  struct timespec now {};
  ::clock_gettime(clock, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

timespec TimespecOf(std::int64_t nanoseconds) {
  return timespec{static_cast<time_t>(nanoseconds / 1000000000LL),
                  static_cast<long>(nanoseconds % 1000000000LL)};
}

// Writes the bytes at position as far as the disk takes them. A full disk is no error here: the
// write stops short and *transferred says how far it got, as a DOS write does.
DosError WriteOut(int descriptor, const unsigned char* bytes, std::size_t length,
                  std::uint64_t position, std::size_t* transferred) {
  *transferred = 0;
  while (*transferred < length) {
    const ssize_t put = ::pwrite(descriptor, bytes + *transferred, length - *transferred,
                                 static_cast<off_t>(position + *transferred));
    if (put < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
      return LastError();
    }
    if (put == 0) break;
    *transferred += static_cast<std::size_t>(put);
  }
  return DosError::kOk;
}

// ENOENT for a name whose directory is missing is DOS's "path not found".
DosError MissingNameError(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    struct stat info;
    if (::stat(path.substr(0, slash).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return DosError::kPathNotFound;
    }
  }
  return DosError::kFileNotFound;
}

DosError OpenDescriptor(const std::string& path, int flags, int* descriptor) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT && MissingNameError(path) == DosError::kPathNotFound) {
      return DosError::kPathNotFound;
    }
    return LastError();
  }
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return DosError::kAccessDenied;
  }
  *descriptor = fd;
  return DosError::kOk;
}

struct flock Region(short type, std::uint64_t offset, std::uint64_t length) {
  struct flock region {};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  region.l_start = static_cast<off_t>(offset);
  region.l_len = static_cast<off_t>(length);
  region.l_pid = 0;
  return region;
}

short LockType(const FileHandle& file) { return file.exclusiveLocks ? F_WRLCK : F_RDLCK; }

DosError RegionLock(int descriptor, short type, std::uint64_t offset, std::uint64_t length,
                    bool wait = false) {
  if (length == 0) return DosError::kOk;
  struct flock region = Region(type, offset, length);
  const int command = wait ? F_OFD_SETLKW : F_OFD_SETLK;
  int result;
  do {
    result = ::fcntl(descriptor, command, &region);
  } while (result != 0 && wait && errno == EINTR);
  if (result == 0) return DosError::kOk;
  if (errno == EAGAIN || errno == EACCES) return DosError::kLockViolation;
  return LastError();
}

// A blocking lock that the interrupt timer cuts into ticks, each a look at the deadline and at
// stop requests.
DosError RegionLockWithin(int descriptor, short type, std::uint64_t offset, std::uint64_t length,
                          std::uint32_t milliseconds) {
  const DosError first = RegionLock(descriptor, type, offset, length);
  if (first != DosError::kLockViolation || milliseconds == 0 || StopRequested()) return first;
  const std::int64_t deadline =
      ReadClock(CLOCK_MONOTONIC) + static_cast<std::int64_t>(milliseconds) * 1000000LL;
  InterruptTimer timer;
  if (!timer.Arm(static_cast<std::int64_t>(milliseconds) * 1000000LL)) {
    // Without a timer the wait is a plain one, and the attempt after it the last.
    if (!WaitUnlessStopRequested(milliseconds)) return DosError::kLockViolation;
    return RegionLock(descriptor, type, offset, length);
  }
  struct flock region = Region(type, offset, length);
  for (;;) {
    if (::fcntl(descriptor, F_OFD_SETLKW, &region) == 0) return DosError::kOk;
    if (errno != EINTR) {
      return errno == EAGAIN || errno == EACCES ? DosError::kLockViolation : LastError();
    }
    if (StopRequested() || ReadClock(CLOCK_MONOTONIC) >= deadline) {
      return DosError::kLockViolation;
    }
  }
}

// Without renameat2's flag (file systems that lack it, NFS among them, answer EINVAL), a hard
// link does the same job: link() never replaces, and the old name is removed afterwards. Where
// neither exists the last resort tests and renames, which only a creator starting in the same
// instant can slip between.
DosError RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return DosError::kOk;
  }
  if (errno == EEXIST) return DosError::kFileExists;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return LastError();
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return DosError::kOk;
  }
  if (errno == EEXIST) return DosError::kFileExists;
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return LastError();
  struct stat info;
  if (::lstat(to.c_str(), &info) == 0) return DosError::kFileExists;
  if (::rename(from.c_str(), to.c_str()) != 0) return LastError();
  return DosError::kOk;
}

class Posix final : public Env {
 public:
  DosError CreateFile(const std::string& path, CreateMode mode, FileHandle* out) override {
    int flags = O_RDWR | O_CREAT;
    switch (mode) {
      case CreateMode::kEmptying:
        flags |= O_TRUNC;
        break;
      case CreateMode::kNew:
        flags |= O_EXCL;
        break;
      case CreateMode::kAppending:
        flags |= O_APPEND;
        break;
    }
    int fd = -1;
    if (const DosError error = OpenDescriptor(path, flags, &fd); error != DosError::kOk) {
      return error;
    }
    *out = FileHandle{};
    out->descriptor = fd;
    out->appending = mode == CreateMode::kAppending;
    out->hostPath = path;
    return DosError::kOk;
  }

  DosError OpenFile(const std::string& path, Access access, FileHandle* out) override {
    int fd = -1;
    bool exclusiveLocks = true;
    DosError error = OpenDescriptor(path, O_RDWR, &fd);
    if (error != DosError::kOk && access == Access::kReadOnly && error == DosError::kAccessDenied) {
      error = OpenDescriptor(path, O_RDONLY, &fd);
      exclusiveLocks = false;
    }
    if (error != DosError::kOk) return error;
    *out = FileHandle{};
    out->descriptor = fd;
    out->readOnly = access == Access::kReadOnly;
    out->exclusiveLocks = exclusiveLocks;
    out->hostPath = path;
    return DosError::kOk;
  }

  DosError CloseFile(FileHandle* file) override {
    const int fd = std::exchange(file->descriptor, -1);
    if (::close(fd) != 0 && errno != EINTR) return LastError();
    return DosError::kOk;
  }

  DosError ReadAt(const FileHandle& file, std::uint64_t position, void* buffer, std::size_t length,
                  std::size_t* transferred) override {
    *transferred = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (*transferred < length) {
      const ssize_t got = ::pread(file.descriptor, bytes + *transferred, length - *transferred,
                                  static_cast<off_t>(position + *transferred));
      if (got < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      if (got == 0) break;
      *transferred += static_cast<std::size_t>(got);
    }
    return DosError::kOk;
  }

  DosError WriteAt(const FileHandle& file, std::uint64_t position, const void* buffer,
                   std::size_t length, std::size_t* transferred) override {
    return WriteOut(file.descriptor, static_cast<const unsigned char*>(buffer), length, position,
                    transferred);
  }

  DosError WriteZeros(const FileHandle& file, std::uint64_t position, std::uint64_t length,
                      std::uint64_t* transferred) override {
    *transferred = 0;
    // Written out: a range operation of the file system (fallocate) costs more than the writing
    // of the few kilobytes that the tables ask for at a time.
    static const unsigned char zeros[65536] = {};
    while (*transferred < length) {
      const std::size_t piece =
          static_cast<std::size_t>(std::min<std::uint64_t>(length - *transferred, sizeof zeros));
      std::size_t put = 0;
      const DosError written =
          WriteOut(file.descriptor, zeros, piece, position + *transferred, &put);
      *transferred += put;
      if (written != DosError::kOk) return written;
      if (put < piece) break;  // the disk is full
    }
    return DosError::kOk;
  }

  DosError Truncate(const FileHandle& file, std::uint64_t size) override {
    int result;
    do {
      result = ::ftruncate(file.descriptor, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    if (result != 0) return LastError();
    return DosError::kOk;
  }

  DosError SizeOf(const FileHandle& file, std::uint64_t* size) override {
    struct stat info;
    if (::fstat(file.descriptor, &info) != 0) return LastError();
    *size = static_cast<std::uint64_t>(info.st_size);
    return DosError::kOk;
  }

  DosError SyncData(const FileHandle& file) override {
    if (::fdatasync(file.descriptor) != 0 && errno != EINVAL && errno != EROFS) {
      return LastError();
    }
    return DosError::kOk;
  }

  DosError TakeAccessOf(const FileHandle& file, const std::string& path) override {
    struct stat original;
    if (::stat(path.c_str(), &original) != 0) {
      return errno == ENOENT ? DosError::kOk : LastError();
    }
    // The owner first: a change of owner clears the set-user and set-group bits. Only root may
    // give a file away, and only a member of the group may give it the group: a refusal leaves
    // the file this process's own, as any file it creates.
    [[maybe_unused]] const bool ownerTaken =
        ::fchown(file.descriptor, original.st_uid, original.st_gid) == 0 ||
        ::fchown(file.descriptor, static_cast<uid_t>(-1), original.st_gid) == 0;
    if (::fchmod(file.descriptor, original.st_mode & 07777) != 0) return LastError();
    return DosError::kOk;
  }

  DosError LockRegion(const FileHandle& file, std::uint64_t offset, std::uint64_t length) override {
    return RegionLock(file.descriptor, LockType(file), offset, length);
  }

  DosError LockRegionWaiting(const FileHandle& file, std::uint64_t offset,
                             std::uint64_t length) override {
    return RegionLock(file.descriptor, LockType(file), offset, length, /*wait=*/true);
  }

  DosError LockRegionWithin(const FileHandle& file, std::uint64_t offset, std::uint64_t length,
                            std::uint32_t milliseconds) override {
    return RegionLockWithin(file.descriptor, LockType(file), offset, length, milliseconds);
  }

  DosError UnlockRegion(const FileHandle& file, std::uint64_t offset,
                        std::uint64_t length) override {
    return RegionLock(file.descriptor, F_UNLCK, offset, length);
  }

  DosError FindRegionHolder(const FileHandle& file, std::uint64_t offset, std::uint64_t length,
                            bool* held, std::uint64_t* heldAt) override {
    struct flock region = Region(F_WRLCK, offset, length);
    if (::fcntl(file.descriptor, F_OFD_GETLK, &region) != 0) return LastError();
    if (region.l_type != F_UNLCK) {
      *held = true;
      *heldAt = static_cast<std::uint64_t>(region.l_start);
    }
    return DosError::kOk;
  }

  DosError DeleteFile(const std::string& path) override {
    if (::unlink(path.c_str()) == 0) return DosError::kOk;
    if (errno == ENOENT) return MissingNameError(path);
    return LastError();
  }

  DosError ReplaceFile(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return LastError();
    return DosError::kOk;
  }

  DosError RenameNoReplace(const std::string& from, const std::string& to) override {
    return RenameWithoutReplacing(from, to);
  }

  DosError SyncDirectory(const std::string& directory) override {
    int fd;
    do {
      fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return LastError();
    // Some file systems cannot sync a directory; their entries are as durable as they get.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    const DosError error = synced ? DosError::kOk : LastError();
    ::close(fd);
    return error;
  }

  PathInfo Inspect(const std::string& path) override {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return PathInfo{PathKind::kMissing, 0, LastError()};
    if (S_ISDIR(info.st_mode)) return PathInfo{PathKind::kDirectory, 0, DosError::kOk};
    return PathInfo{PathKind::kFile, static_cast<std::uint64_t>(info.st_size), DosError::kOk};
  }

  std::int64_t MonotonicNanoseconds() override { return ReadClock(CLOCK_MONOTONIC); }
  std::int64_t WallClockNanoseconds() override { return ReadClock(CLOCK_REALTIME); }

  void SleepFor(std::int64_t nanoseconds) override {
    if (nanoseconds <= 0) return;
    const timespec deadline = TimespecOf(ReadClock(CLOCK_MONOTONIC) + nanoseconds);
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
  }

  bool WaitForReadable(int descriptor, std::int64_t nanoseconds) override {
    pollfd wake{descriptor, POLLIN, 0};
    const timespec timeout = TimespecOf(std::max<std::int64_t>(nanoseconds, 0));
    return ::ppoll(&wake, 1, &timeout, nullptr) > 0;
  }
};

Env* current = nullptr;

}  // namespace

Env& PosixEnv() {
  // Never destroyed: files in objects of static lifetime are closed through it at exit.
  alignas(Posix) static unsigned char storage[sizeof(Posix)];
  static Posix* const posix = new (storage) Posix;
  return *posix;
}

Env& CurrentEnv() { return current != nullptr ? *current : PosixEnv(); }

void SetCurrentEnv(Env* env) { current = env; }

}  // namespace host
