#include "host/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>  // rename, renameat2
#include <utility>

#include "host/dos_error.h"
#include "host/dos_path.h"
#include "host/fault.h"
#include "host/interrupt_timer.h"
#include "host/power_cut.h"
#include "host/stop.h"

namespace host {
namespace {

DosError LastError() { return DosErrorFromErrno(errno); }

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

DosError OpenDescriptor(const std::string& path, int flags, int* descriptor) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // DOS tells a missing directory from a missing file.
    if (errno == ENOENT) {
      const auto slash = path.find_last_of('/');
      if (slash != std::string::npos && slash > 0) {
        struct stat info;
        if (::stat(path.substr(0, slash).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
          return DosError::kPathNotFound;
        }
      }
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

std::int64_t MonotonicNanoseconds() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A blocking lock that the interrupt timer cuts into ticks, each a look at the deadline and at
// stop requests.
DosError RegionLockWithin(int descriptor, short type, std::uint64_t offset, std::uint64_t length,
                          std::uint32_t milliseconds) {
  const DosError first = RegionLock(descriptor, type, offset, length);
  if (first != DosError::kLockViolation || milliseconds == 0 || StopRequested()) return first;
  const std::int64_t deadline =
      MonotonicNanoseconds() + static_cast<std::int64_t>(milliseconds) * 1000000LL;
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
    if (StopRequested() || MonotonicNanoseconds() >= deadline) return DosError::kLockViolation;
  }
}

}  // namespace

File::~File() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

File::File(File&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      readOnly_(other.readOnly_),
      exclusiveLocks_(other.exclusiveLocks_),
      hostPath_(std::move(other.hostPath_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
    readOnly_ = other.readOnly_;
    exclusiveLocks_ = other.exclusiveLocks_;
    hostPath_ = std::move(other.hostPath_);
  }
  return *this;
}

DosError File::CreateWithFlags(std::string_view name, int flags, File* out) {
  std::string path;
  if (const DosError error = ResolveDosName(name, &path); error != DosError::kOk) return error;
  if (fault::BeforeWrite(path) == fault::Verdict::kFail) return DosError::kWriteFault;
  power_cut::BeforeChange(path);
  int fd = -1;
  const DosError error = OpenDescriptor(path, flags, &fd);
  if (error != DosError::kOk) return error;
  if ((flags & O_TRUNC) != 0) power_cut::Truncated(path, 0);
  fault::AfterWrite();
  File file;
  file.descriptor_ = fd;
  file.hostPath_ = std::move(path);
  *out = std::move(file);
  return DosError::kOk;
}

DosError File::Create(std::string_view name, File* out) {
  return CreateWithFlags(name, O_RDWR | O_CREAT | O_TRUNC, out);
}

DosError File::CreateNew(std::string_view name, File* out) {
  return CreateWithFlags(name, O_RDWR | O_CREAT | O_EXCL, out);
}

DosError File::OpenForAppend(std::string_view name, File* out) {
  std::string path;
  if (const DosError error = ResolveDosName(name, &path); error != DosError::kOk) return error;
  int fd = -1;
  const DosError error = OpenDescriptor(path, O_RDWR | O_CREAT | O_APPEND, &fd);
  if (error != DosError::kOk) return error;
  File file;
  file.descriptor_ = fd;
  file.hostPath_ = std::move(path);
  *out = std::move(file);
  return DosError::kOk;
}

DosError File::Open(std::string_view name, Access access, File* out) {
  std::string path;
  if (const DosError error = ResolveDosName(name, &path); error != DosError::kOk) return error;
  int fd = -1;
  bool exclusiveLocks = true;
  // A read-only open still asks for write access when the file allows it: exclusive region
  // locks need a descriptor open for writing. Writes stay refused by readOnly_.
  DosError error = OpenDescriptor(path, O_RDWR, &fd);
  if (error != DosError::kOk && access == Access::kReadOnly && error == DosError::kAccessDenied) {
    error = OpenDescriptor(path, O_RDONLY, &fd);
    exclusiveLocks = false;
  }
  if (error != DosError::kOk) return error;
  File file;
  file.descriptor_ = fd;
  file.readOnly_ = access == Access::kReadOnly;
  file.exclusiveLocks_ = exclusiveLocks;
  file.hostPath_ = std::move(path);
  *out = std::move(file);
  return DosError::kOk;
}

DosError File::Close() {
  if (descriptor_ < 0) return DosError::kInvalidHandle;
  const int fd = std::exchange(descriptor_, -1);
  if (::close(fd) != 0 && errno != EINTR) return LastError();
  return DosError::kOk;
}

DosError File::ReadAt(std::uint64_t position, void* buffer, std::size_t length,
                      std::size_t* transferred) {
  *transferred = 0;
  if (descriptor_ < 0) return DosError::kInvalidHandle;
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (*transferred < length) {
    const ssize_t got = ::pread(descriptor_, bytes + *transferred, length - *transferred,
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

DosError File::WriteAt(std::uint64_t position, const void* buffer, std::size_t length,
                       std::size_t* transferred) {
  *transferred = 0;
  if (descriptor_ < 0) return DosError::kInvalidHandle;
  if (readOnly_) return DosError::kAccessDenied;
  // A refused write behaves like a full disk: nothing written, no error.
  if (fault::BeforeWrite(hostPath_) == fault::Verdict::kFail) return DosError::kOk;
  power_cut::BeforeChange(hostPath_);
  const DosError written = WriteOut(descriptor_, static_cast<const unsigned char*>(buffer), length,
                                    position, transferred);
  if (power_cut::Tracking()) {
    // An appending descriptor writes at the end, whatever the position.
    std::uint64_t at = position;
    struct stat info;
    if ((::fcntl(descriptor_, F_GETFL) & O_APPEND) != 0 && ::fstat(descriptor_, &info) == 0) {
      at = static_cast<std::uint64_t>(info.st_size) - *transferred;
    }
    power_cut::Written(hostPath_, at, buffer, *transferred);
  }
  if (written != DosError::kOk) return written;
  fault::AfterWrite();
  return DosError::kOk;
}

DosError File::WriteZeros(std::uint64_t position, std::uint64_t length,
                          std::uint64_t* transferred) {
  *transferred = 0;
  if (descriptor_ < 0) return DosError::kInvalidHandle;
  if (readOnly_) return DosError::kAccessDenied;
  if (length == 0) return DosError::kOk;
  if (fault::BeforeWrite(hostPath_) == fault::Verdict::kFail) return DosError::kOk;
  power_cut::BeforeChange(hostPath_);
  // Written out: a range operation of the file system (fallocate) costs more than the writing
  // of the few kilobytes that the tables ask for at a time.
  static const unsigned char zeros[65536] = {};
  while (*transferred < length) {
    const std::size_t piece =
        static_cast<std::size_t>(std::min<std::uint64_t>(length - *transferred, sizeof zeros));
    std::size_t put = 0;
    const DosError written = WriteOut(descriptor_, zeros, piece, position + *transferred, &put);
    *transferred += put;
    power_cut::Written(hostPath_, position + *transferred - put, nullptr, put);
    if (written != DosError::kOk) return written;
    if (put < piece) break;  // the disk is full
  }
  fault::AfterWrite();
  return DosError::kOk;
}

DosError File::Truncate(std::uint64_t position) {
  if (descriptor_ < 0) return DosError::kInvalidHandle;
  if (readOnly_) return DosError::kAccessDenied;
  if (fault::BeforeWrite(hostPath_) == fault::Verdict::kFail) return DosError::kWriteFault;
  power_cut::BeforeChange(hostPath_);
  int result;
  do {
    result = ::ftruncate(descriptor_, static_cast<off_t>(position));
  } while (result != 0 && errno == EINTR);
  if (result != 0) return LastError();
  power_cut::Truncated(hostPath_, position);
  fault::AfterWrite();
  return DosError::kOk;
}

DosError File::Size(std::uint64_t* size) const {
  if (descriptor_ < 0) return DosError::kInvalidHandle;
  struct stat info;
  if (::fstat(descriptor_, &info) != 0) return LastError();
  *size = static_cast<std::uint64_t>(info.st_size);
  return DosError::kOk;
}

DosError File::Flush() {
  if (descriptor_ < 0) return DosError::kInvalidHandle;
  if (fault::MakeForcedWrites() && ::fdatasync(descriptor_) != 0 && errno != EINVAL &&
      errno != EROFS) {
    return LastError();
  }
  power_cut::Flushed(hostPath_);
  return DosError::kOk;
}

DosError File::LockRegion(std::uint64_t offset, std::uint64_t length) {
  if (descriptor_ < 0) return DosError::kInvalidHandle;
  return RegionLock(descriptor_, exclusiveLocks_ ? F_WRLCK : F_RDLCK, offset, length);
}

DosError File::LockRegionWaiting(std::uint64_t offset, std::uint64_t length) {
  if (descriptor_ < 0) return DosError::kInvalidHandle;
  return RegionLock(descriptor_, exclusiveLocks_ ? F_WRLCK : F_RDLCK, offset, length,
                    /*wait=*/true);
}

DosError File::LockRegionWithin(std::uint64_t offset, std::uint64_t length,
                                std::uint32_t milliseconds) {
  if (descriptor_ < 0) return DosError::kInvalidHandle;
  return RegionLockWithin(descriptor_, exclusiveLocks_ ? F_WRLCK : F_RDLCK, offset, length,
                          milliseconds);
}

DosError File::UnlockRegion(std::uint64_t offset, std::uint64_t length) {
  if (descriptor_ < 0) return DosError::kInvalidHandle;
  return RegionLock(descriptor_, F_UNLCK, offset, length);
}

DosError File::FindRegionHolder(std::uint64_t offset, std::uint64_t length, bool* held,
                                std::uint64_t* heldAt) const {
  *held = false;
  *heldAt = 0;
  if (descriptor_ < 0) return DosError::kInvalidHandle;
  if (length == 0) return DosError::kOk;
  struct flock region = Region(F_WRLCK, offset, length);
  if (::fcntl(descriptor_, F_OFD_GETLK, &region) != 0) return LastError();
  if (region.l_type != F_UNLCK) {
    *held = true;
    *heldAt = static_cast<std::uint64_t>(region.l_start);
  }
  return DosError::kOk;
}

FileIdentity File::Identity() const { return IdentifyDescriptor(descriptor_); }

DosError File::TakeAccessOf(std::string_view name) {
  if (descriptor_ < 0) return DosError::kInvalidHandle;
  std::string path;
  if (const DosError error = ResolveDosName(name, &path); error != DosError::kOk) return error;
  struct stat original;
  if (::stat(path.c_str(), &original) != 0) return errno == ENOENT ? DosError::kOk : LastError();
  // The owner first: a change of owner clears the set-user and set-group bits. Only root may
  // give a file away, and only a member of the group may give it the group: a refusal leaves
  // the file this process's own, as any file it creates.
  [[maybe_unused]] const bool ownerTaken =
      ::fchown(descriptor_, original.st_uid, original.st_gid) == 0 ||
      ::fchown(descriptor_, static_cast<uid_t>(-1), original.st_gid) == 0;
  if (::fchmod(descriptor_, original.st_mode & 07777) != 0) return LastError();
  return DosError::kOk;
}

DosError ReplaceFile(std::string_view replacement, std::string_view target) {
  std::string from;
  std::string to;
  DosError error = ResolveDosName(replacement, &from);
  if (error == DosError::kOk) error = ResolveDosName(target, &to);
  if (error != DosError::kOk) return error;
  if (fault::BeforeWrite(to) == fault::Verdict::kFail) return DosError::kWriteFault;
  if (::rename(from.c_str(), to.c_str()) != 0) return LastError();
  power_cut::Renamed(from, to);
  fault::AfterWrite();
  return DosError::kOk;
}

namespace {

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

}  // namespace

DosError RenameNoReplace(std::string_view from, std::string_view to) {
  std::string fromPath;
  std::string toPath;
  DosError error = ResolveDosName(from, &fromPath);
  if (error == DosError::kOk) error = ResolveDosName(to, &toPath);
  if (error != DosError::kOk) return error;
  if (fault::BeforeWrite(toPath) == fault::Verdict::kFail) return DosError::kWriteFault;
  const DosError result = RenameWithoutReplacing(fromPath, toPath);
  if (result == DosError::kOk) {
    power_cut::Renamed(fromPath, toPath);
    fault::AfterWrite();
  }
  return result;
}

DosError DeleteFile(std::string_view name) {
  std::string path;
  if (const DosError error = ResolveDosName(name, &path); error != DosError::kOk) return error;
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return DosError::kAccessDenied;
  if (fault::BeforeWrite(path) == fault::Verdict::kFail) return DosError::kWriteFault;
  if (::unlink(path.c_str()) != 0) {
    if (errno == ENOENT) {
      const auto slash = path.find_last_of('/');
      if (slash != std::string::npos && slash > 0 &&
          (::stat(path.substr(0, slash).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
        return DosError::kPathNotFound;
      }
    }
    return LastError();
  }
  power_cut::Deleted(path);
  fault::AfterWrite();
  return DosError::kOk;
}

bool FileExists(std::string_view name) {
  std::string path;
  if (ResolveDosName(name, &path) != DosError::kOk) return false;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(std::string_view name) {
  std::string path;
  if (ResolveDosName(name, &path) != DosError::kOk) return false;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

DosError FileSizeOf(std::string_view name, std::uint64_t* size) {
  std::string path;
  if (const DosError error = ResolveDosName(name, &path); error != DosError::kOk) return error;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return LastError();
  if (S_ISDIR(info.st_mode)) return DosError::kFileNotFound;
  *size = static_cast<std::uint64_t>(info.st_size);
  return DosError::kOk;
}

DosError FlushDirectoryOf(std::string_view name) {
  std::string path;
  if (const DosError error = ResolveDosName(name, &path); error != DosError::kOk) return error;
  const auto slash = path.find_last_of('/');
  const std::string directory =
      slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  int fd;
  do {
    fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return LastError();
  // Some file systems cannot sync a directory; their entries are as durable as they get.
  const bool synced =
      !fault::MakeForcedWrites() || ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  const DosError error = synced ? DosError::kOk : LastError();
  ::close(fd);
  return error;
}

}  // namespace host
