/*
 * Carries out file operations by name and by position through the process's current environment. A
 * name first goes through ResolveDosName, and one that does not resolve ends the call before the
 * environment is asked for anything. An open File owns one descriptor in handle_, and a negative
 * descriptor means closed. The openers fill a local File and move it into *out only on success, so
 * a failed open leaves *out as it was, still open if it was open.
 */
#include "host/file.h"

#include <utility>

#include "host/dos_error.h"
#include "host/dos_path.h"
#include "host/env.h"

namespace host {

// An error from this close is lost; a caller that must know of it calls Close() first, after which
// nothing is left to do here.
File::~File() {
  if (handle_.descriptor >= 0) static_cast<void>(CurrentEnv().CloseFile(&handle_));
}

// The source gets a default FileHandle, which has to carry a negative descriptor: otherwise both
// objects would close the same one.
File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, FileHandle{})) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is closed before it is overwritten, or it would leak. The
    // self-assignment test keeps a file from closing itself here.
    if (handle_.descriptor >= 0) static_cast<void>(CurrentEnv().CloseFile(&handle_));
    handle_ = std::exchange(other.handle_, FileHandle{});
  }
  return *this;
}

// When *out already holds an open file, that one is closed only by the final move, after the new
// file has been opened, so its locks still stand during the open.
DosError File::CreateIn(std::string_view name, CreateMode mode, File* out) {
  std::string path;
  if (const DosError error = ResolveDosName(name, &path); error != DosError::kOk) return error;
  File file;
  if (const DosError error = CurrentEnv().CreateFile(path, mode, &file.handle_);
      error != DosError::kOk) {
    return error;
  }
  *out = std::move(file);
  return DosError::kOk;
}

DosError File::Create(std::string_view name, File* out) {
  return CreateIn(name, CreateMode::kEmptying, out);
}

DosError File::CreateNew(std::string_view name, File* out) {
  return CreateIn(name, CreateMode::kNew, out);
}

DosError File::OpenForAppend(std::string_view name, File* out) {
  return CreateIn(name, CreateMode::kAppending, out);
}

DosError File::Open(std::string_view name, Access access, File* out) {
  std::string path;
  if (const DosError error = ResolveDosName(name, &path); error != DosError::kOk) return error;
  File file;
  if (const DosError error = CurrentEnv().OpenFile(path, access, &file.handle_);
      error != DosError::kOk) {
    return error;
  }
  *out = std::move(file);
  return DosError::kOk;
}

// The POSIX environment sets the descriptor to -1 even when the close fails, so a second Close()
// gives kInvalidHandle and the destructor does not close again.
DosError File::Close() {
  if (handle_.descriptor < 0) return DosError::kInvalidHandle;
  return CurrentEnv().CloseFile(&handle_);
}

DosError File::ReadAt(std::uint64_t position, void* buffer, std::size_t length,
                      std::size_t* transferred) {
  *transferred = 0;
  if (handle_.descriptor < 0) return DosError::kInvalidHandle;
  return CurrentEnv().ReadAt(handle_, position, buffer, length, transferred);
}

DosError File::WriteAt(std::uint64_t position, const void* buffer, std::size_t length,
                       std::size_t* transferred) {
  *transferred = 0;
  if (handle_.descriptor < 0) return DosError::kInvalidHandle;
  // The system would not always refuse this write: the POSIX environment tries O_RDWR first even
  // for Access::kReadOnly, so the flag has to be tested here.
  if (handle_.readOnly) return DosError::kAccessDenied;
  return CurrentEnv().WriteAt(handle_, position, buffer, length, transferred);
}

DosError File::WriteZeros(std::uint64_t position, std::uint64_t length,
                          std::uint64_t* transferred) {
  *transferred = 0;
  if (handle_.descriptor < 0) return DosError::kInvalidHandle;
  if (handle_.readOnly) return DosError::kAccessDenied;
  // Tested after the handle, so an empty write to a closed or read-only file still fails, while
  // one to a writable file never reaches the environment.
  if (length == 0) return DosError::kOk;
  return CurrentEnv().WriteZeros(handle_, position, length, transferred);
}

// A position past the end lengthens the file: truncating a 100-byte file at 4096 makes bytes 100
// to 4095 read as zeros.
DosError File::Truncate(std::uint64_t position) {
  if (handle_.descriptor < 0) return DosError::kInvalidHandle;
  if (handle_.readOnly) return DosError::kAccessDenied;
  return CurrentEnv().Truncate(handle_, position);
}

DosError File::Size(std::uint64_t* size) const {
  if (handle_.descriptor < 0) return DosError::kInvalidHandle;
  return CurrentEnv().SizeOf(handle_, size);
}

DosError File::Flush() {
  if (handle_.descriptor < 0) return DosError::kInvalidHandle;
  return CurrentEnv().SyncData(handle_);
}

DosError File::LockRegion(std::uint64_t offset, std::uint64_t length) {
  if (handle_.descriptor < 0) return DosError::kInvalidHandle;
  return CurrentEnv().LockRegion(handle_, offset, length);
}

// No deadline and no stop request ends this wait: the POSIX environment starts it again after
// every interruption by a signal.
DosError File::LockRegionWaiting(std::uint64_t offset, std::uint64_t length) {
  if (handle_.descriptor < 0) return DosError::kInvalidHandle;
  return CurrentEnv().LockRegionWaiting(handle_, offset, length);
}

// With 0 milliseconds this is a single attempt, as LockRegion makes.
DosError File::LockRegionWithin(std::uint64_t offset, std::uint64_t length,
                                std::uint32_t milliseconds) {
  if (handle_.descriptor < 0) return DosError::kInvalidHandle;
  return CurrentEnv().LockRegionWithin(handle_, offset, length, milliseconds);
}

DosError File::UnlockRegion(std::uint64_t offset, std::uint64_t length) {
  if (handle_.descriptor < 0) return DosError::kInvalidHandle;
  return CurrentEnv().UnlockRegion(handle_, offset, length);
}

DosError File::FindRegionHolder(std::uint64_t offset, std::uint64_t length, bool* held,
                                std::uint64_t* heldAt) const {
  *held = false;
  *heldAt = 0;
  if (handle_.descriptor < 0) return DosError::kInvalidHandle;
  // To fcntl a length of 0 means "to the end of the file and beyond", so an empty region would
  // report locks that it does not touch. The POSIX lock calls make this test themselves, but its
  // holder query does not.
  if (length == 0) return DosError::kOk;
  return CurrentEnv().FindRegionHolder(handle_, offset, length, held, heldAt);
}

FileIdentity File::Identity() const { return IdentifyDescriptor(handle_.descriptor); }

DosError File::TakeAccessOf(std::string_view name) {
  if (handle_.descriptor < 0) return DosError::kInvalidHandle;
  std::string path;
  if (const DosError error = ResolveDosName(name, &path); error != DosError::kOk) return error;
  return CurrentEnv().TakeAccessOf(handle_, path);
}

// Both names are resolved before anything is renamed; if both are bad, the error is that of the
// replacement.
DosError ReplaceFile(std::string_view replacement, std::string_view target) {
  std::string from;
  std::string to;
  DosError error = ResolveDosName(replacement, &from);
  if (error == DosError::kOk) error = ResolveDosName(target, &to);
  if (error != DosError::kOk) return error;
  return CurrentEnv().ReplaceFile(from, to);
}

DosError RenameNoReplace(std::string_view from, std::string_view to) {
  std::string fromPath;
  std::string toPath;
  DosError error = ResolveDosName(from, &fromPath);
  if (error == DosError::kOk) error = ResolveDosName(to, &toPath);
  if (error != DosError::kOk) return error;
  return CurrentEnv().RenameNoReplace(fromPath, toPath);
}

DosError DeleteFile(std::string_view name) {
  std::string path;
  if (const DosError error = ResolveDosName(name, &path); error != DosError::kOk) return error;
  Env& env = CurrentEnv();
  // A missing name passes this test, and the environment's DeleteFile then tells a missing file
  // from a missing path.
  if (env.Inspect(path).kind == PathKind::kDirectory) return DosError::kAccessDenied;
  return env.DeleteFile(path);
}

bool FileExists(std::string_view name) {
  std::string path;
  if (ResolveDosName(name, &path) != DosError::kOk) return false;
  return CurrentEnv().Inspect(path).kind == PathKind::kFile;
}

bool DirectoryExists(std::string_view name) {
  std::string path;
  if (ResolveDosName(name, &path) != DosError::kOk) return false;
  return CurrentEnv().Inspect(path).kind == PathKind::kDirectory;
}

DosError FileSizeOf(std::string_view name, std::uint64_t* size) {
  std::string path;
  if (const DosError error = ResolveDosName(name, &path); error != DosError::kOk) return error;
  const PathInfo info = CurrentEnv().Inspect(path);
  // The reason comes from Inspect, so it can be something other than kFileNotFound. *size is
  // written only on success.
  if (info.kind == PathKind::kMissing) return info.error;
  if (info.kind == PathKind::kDirectory) return DosError::kFileNotFound;
  *size = info.size;
  return DosError::kOk;
}

DosError FlushDirectoryOf(std::string_view name) {
  std::string path;
  if (const DosError error = ResolveDosName(name, &path); error != DosError::kOk) return error;
  const auto slash = path.find_last_of('/');
  // The root keeps its slash, and a bare name means the working directory: "/data/a.dat" gives
  // "/data", "/a.dat" gives "/" and "a.dat" gives ".".
  const std::string directory =
      slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  return CurrentEnv().SyncDirectory(directory);
}

}  // namespace host
