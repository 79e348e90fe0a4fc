#include "host/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // rename, renameat2
#include <utility>

#include "host/dos_error.h"
#include "host/dos_path.h"
#include "host/fault.h"

namespace host {
namespace {

int LastError() { return DosErrorFromErrno(errno); }

int OpenDescriptor(const std::string& path, int flags, int* descriptor) {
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
          return kDosPathNotFound;
        }
      }
    }
    return LastError();
  }
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  *descriptor = fd;
  return kDosOk;
}

int RegionLock(int descriptor, short type, std::uint64_t offset, std::uint64_t length) {
  if (length == 0) return kDosOk;
  struct flock region {};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  region.l_start = static_cast<off_t>(offset);
  region.l_len = static_cast<off_t>(length);
  region.l_pid = 0;
  if (::fcntl(descriptor, F_OFD_SETLK, &region) == 0) return kDosOk;
  if (errno == EAGAIN || errno == EACCES) return kDosLockViolation;
  return LastError();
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

int File::CreateWithFlags(std::string_view name, int flags, File* out) {
  std::string path;
  if (int error = ResolveDosName(name, &path)) return error;
  if (fault::BeforeWrite(path) == fault::Verdict::kFail) return kDosWriteFault;
  int fd = -1;
  int error = OpenDescriptor(path, flags, &fd);
  if (error != kDosOk) return error;
  fault::AfterWrite();
  File file;
  file.descriptor_ = fd;
  file.hostPath_ = std::move(path);
  *out = std::move(file);
  return kDosOk;
}

int File::Create(std::string_view name, File* out) {
  return CreateWithFlags(name, O_RDWR | O_CREAT | O_TRUNC, out);
}

int File::CreateNew(std::string_view name, File* out) {
  return CreateWithFlags(name, O_RDWR | O_CREAT | O_EXCL, out);
}

int File::OpenForAppend(std::string_view name, File* out) {
  std::string path;
  if (int error = ResolveDosName(name, &path)) return error;
  int fd = -1;
  if (int error = OpenDescriptor(path, O_RDWR | O_CREAT | O_APPEND, &fd)) return error;
  File file;
  file.descriptor_ = fd;
  file.hostPath_ = std::move(path);
  *out = std::move(file);
  return kDosOk;
}

int File::Open(std::string_view name, Access access, File* out) {
  std::string path;
  if (int error = ResolveDosName(name, &path)) return error;
  int fd = -1;
  bool exclusiveLocks = true;
  // A read-only open still asks for write access when the file allows it: exclusive region
  // locks need a descriptor open for writing. Writes stay refused by readOnly_.
  int error = OpenDescriptor(path, O_RDWR, &fd);
  if (error != kDosOk && access == Access::kReadOnly && error == kDosAccessDenied) {
    error = OpenDescriptor(path, O_RDONLY, &fd);
    exclusiveLocks = false;
  }
  if (error != kDosOk) return error;
  File file;
  file.descriptor_ = fd;
  file.readOnly_ = access == Access::kReadOnly;
  file.exclusiveLocks_ = exclusiveLocks;
  file.hostPath_ = std::move(path);
  *out = std::move(file);
  return kDosOk;
}

int File::Close() {
  if (descriptor_ < 0) return kDosInvalidHandle;
  const int fd = std::exchange(descriptor_, -1);
  if (::close(fd) != 0 && errno != EINTR) return LastError();
  return kDosOk;
}

int File::ReadAt(std::uint64_t position, void* buffer, std::size_t length,
                 std::size_t* transferred) {
  *transferred = 0;
  if (descriptor_ < 0) return kDosInvalidHandle;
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
  return kDosOk;
}

int File::WriteAt(std::uint64_t position, const void* buffer, std::size_t length,
                  std::size_t* transferred) {
  *transferred = 0;
  if (descriptor_ < 0) return kDosInvalidHandle;
  if (readOnly_) return kDosAccessDenied;
  // A refused write behaves like a full disk: nothing written, no error.
  if (fault::BeforeWrite(hostPath_) == fault::Verdict::kFail) return kDosOk;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  while (*transferred < length) {
    const ssize_t put = ::pwrite(descriptor_, bytes + *transferred, length - *transferred,
                                 static_cast<off_t>(position + *transferred));
    if (put < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
      return LastError();
    }
    if (put == 0) break;
    *transferred += static_cast<std::size_t>(put);
  }
  fault::AfterWrite();
  return kDosOk;
}

int File::Truncate(std::uint64_t position) {
  if (descriptor_ < 0) return kDosInvalidHandle;
  if (readOnly_) return kDosAccessDenied;
  if (fault::BeforeWrite(hostPath_) == fault::Verdict::kFail) return kDosWriteFault;
  int result;
  do {
    result = ::ftruncate(descriptor_, static_cast<off_t>(position));
  } while (result != 0 && errno == EINTR);
  if (result != 0) return LastError();
  fault::AfterWrite();
  return kDosOk;
}

int File::Size(std::uint64_t* size) const {
  if (descriptor_ < 0) return kDosInvalidHandle;
  struct stat info;
  if (::fstat(descriptor_, &info) != 0) return LastError();
  *size = static_cast<std::uint64_t>(info.st_size);
  return kDosOk;
}

int File::Flush() {
  if (descriptor_ < 0) return kDosInvalidHandle;
  if (::fdatasync(descriptor_) != 0 && errno != EINVAL && errno != EROFS) return LastError();
  return kDosOk;
}

int File::LockRegion(std::uint64_t offset, std::uint64_t length) {
  if (descriptor_ < 0) return kDosInvalidHandle;
  return RegionLock(descriptor_, exclusiveLocks_ ? F_WRLCK : F_RDLCK, offset, length);
}

int File::UnlockRegion(std::uint64_t offset, std::uint64_t length) {
  if (descriptor_ < 0) return kDosInvalidHandle;
  return RegionLock(descriptor_, F_UNLCK, offset, length);
}

FileIdentity File::Identity() const { return IdentifyDescriptor(descriptor_); }

int ReplaceFile(std::string_view replacement, std::string_view target) {
  std::string from;
  std::string to;
  if (int error = ResolveDosName(replacement, &from)) return error;
  if (int error = ResolveDosName(target, &to)) return error;
  if (fault::BeforeWrite(to) == fault::Verdict::kFail) return kDosWriteFault;
  if (::rename(from.c_str(), to.c_str()) != 0) return LastError();
  fault::AfterWrite();
  return kDosOk;
}

namespace {

// Without renameat2's flag (file systems that lack it, NFS among them, answer EINVAL), a hard
// link does the same job: link() never replaces, and the old name is removed afterwards. Where
// neither exists the last resort tests and renames, which only a creator starting in the same
// instant can slip between.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return kDosOk;
  }
  if (errno == EEXIST) return kDosFileExists;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return LastError();
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return kDosOk;
  }
  if (errno == EEXIST) return kDosFileExists;
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return LastError();
  struct stat info;
  if (::lstat(to.c_str(), &info) == 0) return kDosFileExists;
  if (::rename(from.c_str(), to.c_str()) != 0) return LastError();
  return kDosOk;
}

}  // namespace

int RenameNoReplace(std::string_view from, std::string_view to) {
  std::string fromPath;
  std::string toPath;
  if (int error = ResolveDosName(from, &fromPath)) return error;
  if (int error = ResolveDosName(to, &toPath)) return error;
  if (fault::BeforeWrite(toPath) == fault::Verdict::kFail) return kDosWriteFault;
  const int result = RenameWithoutReplacing(fromPath, toPath);
  if (result == kDosOk) fault::AfterWrite();
  return result;
}

int DeleteFile(std::string_view name) {
  std::string path;
  if (int error = ResolveDosName(name, &path)) return error;
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return kDosAccessDenied;
  if (fault::BeforeWrite(path) == fault::Verdict::kFail) return kDosWriteFault;
  if (::unlink(path.c_str()) != 0) {
    if (errno == ENOENT) {
      const auto slash = path.find_last_of('/');
      if (slash != std::string::npos && slash > 0 &&
          (::stat(path.substr(0, slash).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
        return kDosPathNotFound;
      }
    }
    return LastError();
  }
  fault::AfterWrite();
  return kDosOk;
}

bool FileExists(std::string_view name) {
  std::string path;
  if (ResolveDosName(name, &path) != kDosOk) return false;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(std::string_view name) {
  std::string path;
  if (ResolveDosName(name, &path) != kDosOk) return false;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int FileSizeOf(std::string_view name, std::uint64_t* size) {
  std::string path;
  if (int error = ResolveDosName(name, &path)) return error;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return LastError();
  if (S_ISDIR(info.st_mode)) return kDosFileNotFound;
  *size = static_cast<std::uint64_t>(info.st_size);
  return kDosOk;
}

}  // namespace host
