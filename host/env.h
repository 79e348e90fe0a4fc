// The environment: every file operation, region lock, clock reading and wait of the suite goes
// through the process's current Env. The default is the POSIX one; tests and fault injection
// put a wrapper around it (EnvWrapper) that changes what it needs and hands the rest on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/dos_error.h"

namespace host {

enum class Access { kReadOnly, kReadWrite };

// How a file is created: emptied when it exists, only when no file of that name exists, or
// opened for appending (created when missing, never emptied).
enum class CreateMode { kEmptying, kNew, kAppending };

// An open file as the environment hands it out. The host's descriptor belongs to it; File
// (host/file.h) owns handles and checks the handle's state before it asks the environment.
struct FileHandle {
  int descriptor = -1;
  bool readOnly = false;
  bool exclusiveLocks = true;  // false when only a read-only descriptor could be had
  bool appending = false;      // every write lands at the end of the file
  std::string hostPath;
};

enum class PathKind { kMissing, kFile, kDirectory };

struct PathInfo {
  PathKind kind = PathKind::kMissing;
  std::uint64_t size = 0;
  DosError error = DosError::kFileNotFound;  // why the name is missing (not found, no access)
};

class Env {
 public:
  virtual ~Env() = default;

  // Files, by host path (DOS names are resolved before). Create and Open refuse directories
  // with kAccessDenied and tell a missing directory (kPathNotFound) from a missing file.
  virtual DosError CreateFile(const std::string& path, CreateMode mode, FileHandle* out) = 0;
  // A read-only open still asks for write access where the file allows it, since exclusive
  // region locks need a descriptor open for writing.
  virtual DosError OpenFile(const std::string& path, Access access, FileHandle* out) = 0;
  // Closes the descriptor and marks the handle closed.
  virtual DosError CloseFile(FileHandle* file) = 0;
  // Up to length bytes; short at the end of the file.
  virtual DosError ReadAt(const FileHandle& file, std::uint64_t position, void* buffer,
                          std::size_t length, std::size_t* transferred) = 0;
  // A full disk is no error: the write stops short and *transferred says how far it got.
  virtual DosError WriteAt(const FileHandle& file, std::uint64_t position, const void* buffer,
                           std::size_t length, std::size_t* transferred) = 0;
  // length zero bytes, as one write.
  virtual DosError WriteZeros(const FileHandle& file, std::uint64_t position, std::uint64_t length,
                              std::uint64_t* transferred) = 0;
  virtual DosError Truncate(const FileHandle& file, std::uint64_t size) = 0;
  virtual DosError SizeOf(const FileHandle& file, std::uint64_t* size) = 0;
  // Forces the file's data to the disk (fdatasync).
  virtual DosError SyncData(const FileHandle& file) = 0;
  // Permission bits, owner and group of the file at path, as far as this process may.
  virtual DosError TakeAccessOf(const FileHandle& file, const std::string& path) = 0;

  // Exclusive open-file-description locks of [offset, offset + length): refused at once, waited
  // for without end, or waited for up to the time given (taken the moment the holder releases
  // it, refused once the time is over or a stop is requested).
  virtual DosError LockRegion(const FileHandle& file, std::uint64_t offset,
                              std::uint64_t length) = 0;
  virtual DosError LockRegionWaiting(const FileHandle& file, std::uint64_t offset,
                                     std::uint64_t length) = 0;
  virtual DosError LockRegionWithin(const FileHandle& file, std::uint64_t offset,
                                    std::uint64_t length, std::uint32_t milliseconds) = 0;
  virtual DosError UnlockRegion(const FileHandle& file, std::uint64_t offset,
                                std::uint64_t length) = 0;
  virtual DosError FindRegionHolder(const FileHandle& file, std::uint64_t offset,
                                    std::uint64_t length, bool* held, std::uint64_t* heldAt) = 0;

  // Names, by host path.
  virtual DosError DeleteFile(const std::string& path) = 0;
  virtual DosError ReplaceFile(const std::string& from, const std::string& to) = 0;
  // kFileExists when `to` exists, and `from` is then left as it was.
  virtual DosError RenameNoReplace(const std::string& from, const std::string& to) = 0;
  // Forces the entries of the directory to the disk (fsync of the directory).
  virtual DosError SyncDirectory(const std::string& directory) = 0;
  virtual PathInfo Inspect(const std::string& path) = 0;

  // Clocks: nanoseconds on a clock that only goes forward, and since 1970 on the wall clock.
  virtual std::int64_t MonotonicNanoseconds() = 0;
  virtual std::int64_t WallClockNanoseconds() = 0;
  // Waits the time given.
  virtual void SleepFor(std::int64_t nanoseconds) = 0;
  // Waits up to the time given for the descriptor to turn readable: true when it did (a signal
  // may end the wait early with false; callers look at their clock).
  virtual bool WaitForReadable(int descriptor, std::int64_t nanoseconds) = 0;

  // The environment a wrapper hands its calls on to; null for one that wraps none.
  virtual Env* Wrapped() { return nullptr; }
};

// The environment of the process: the POSIX one unless another was set.
Env& CurrentEnv();
Env& PosixEnv();
// Not owned; the environment must outlive its use. Null restores the POSIX one.
void SetCurrentEnv(Env* env);

// Sets an environment for a scope and puts the previous one back after it.
class ScopedEnv {
 public:
  explicit ScopedEnv(Env& env) : previous_(&CurrentEnv()) { SetCurrentEnv(&env); }
  ~ScopedEnv() { SetCurrentEnv(previous_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  Env* previous_;
};

// An environment that hands every call on to another: wrappers override what they change.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env& target) : target_(&target) {}
  Env& Target() const { return *target_; }
  void SetTarget(Env& target) { target_ = &target; }
  Env* Wrapped() override { return target_; }

  DosError CreateFile(const std::string& path, CreateMode mode, FileHandle* out) override {
    return target_->CreateFile(path, mode, out);
  }
  DosError OpenFile(const std::string& path, Access access, FileHandle* out) override {
    return target_->OpenFile(path, access, out);
  }
  DosError CloseFile(FileHandle* file) override { return target_->CloseFile(file); }
  DosError ReadAt(const FileHandle& file, std::uint64_t position, void* buffer, std::size_t length,
                  std::size_t* transferred) override {
    return target_->ReadAt(file, position, buffer, length, transferred);
  }
  DosError WriteAt(const FileHandle& file, std::uint64_t position, const void* buffer,
                   std::size_t length, std::size_t* transferred) override {
    return target_->WriteAt(file, position, buffer, length, transferred);
  }
  DosError WriteZeros(const FileHandle& file, std::uint64_t position, std::uint64_t length,
                      std::uint64_t* transferred) override {
    return target_->WriteZeros(file, position, length, transferred);
  }
  DosError Truncate(const FileHandle& file, std::uint64_t size) override {
    return target_->Truncate(file, size);
  }
  DosError SizeOf(const FileHandle& file, std::uint64_t* size) override {
    return target_->SizeOf(file, size);
  }
  DosError SyncData(const FileHandle& file) override { return target_->SyncData(file); }
  DosError TakeAccessOf(const FileHandle& file, const std::string& path) override {
    return target_->TakeAccessOf(file, path);
  }
  DosError LockRegion(const FileHandle& file, std::uint64_t offset, std::uint64_t length) override {
    return target_->LockRegion(file, offset, length);
  }
  DosError LockRegionWaiting(const FileHandle& file, std::uint64_t offset,
                             std::uint64_t length) override {
    return target_->LockRegionWaiting(file, offset, length);
  }
  DosError LockRegionWithin(const FileHandle& file, std::uint64_t offset, std::uint64_t length,
                            std::uint32_t milliseconds) override {
    return target_->LockRegionWithin(file, offset, length, milliseconds);
  }
  DosError UnlockRegion(const FileHandle& file, std::uint64_t offset,
                        std::uint64_t length) override {
    return target_->UnlockRegion(file, offset, length);
  }
  DosError FindRegionHolder(const FileHandle& file, std::uint64_t offset, std::uint64_t length,
                            bool* held, std::uint64_t* heldAt) override {
    return target_->FindRegionHolder(file, offset, length, held, heldAt);
  }
  DosError DeleteFile(const std::string& path) override { return target_->DeleteFile(path); }
  DosError ReplaceFile(const std::string& from, const std::string& to) override {
    return target_->ReplaceFile(from, to);
  }
  DosError RenameNoReplace(const std::string& from, const std::string& to) override {
    return target_->RenameNoReplace(from, to);
  }
  DosError SyncDirectory(const std::string& directory) override {
    return target_->SyncDirectory(directory);
  }
  PathInfo Inspect(const std::string& path) override { return target_->Inspect(path); }
  std::int64_t MonotonicNanoseconds() override { return target_->MonotonicNanoseconds(); }
  std::int64_t WallClockNanoseconds() override { return target_->WallClockNanoseconds(); }
  void SleepFor(std::int64_t nanoseconds) override { target_->SleepFor(nanoseconds); }
  bool WaitForReadable(int descriptor, std::int64_t nanoseconds) override {
    return target_->WaitForReadable(descriptor, nanoseconds);
  }

 private:
  Env* target_;
};

}  // namespace host
