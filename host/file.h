// Binary file services: create, open, positioned read and write, truncate, flush and
// non-blocking exclusive byte-region locks. Names are DOS or host names (see dos_path.h);
// every call returns a DosError and goes through the process's environment (host/env.h).
// Locks are open-file-description locks, so two opens of one file conflict even inside one
// process, and a lock dies with its file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/dos_error.h"
#include "host/env.h"
#include "host/file_identity.h"

namespace host {

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Creates (or empties) the file, opened read/write.
  static DosError Create(std::string_view name, File* out);
  // Creates the file only when no file of that name exists (kAccessDenied otherwise), so that two
  // processes creating it at once never empty each other's file.
  static DosError CreateNew(std::string_view name, File* out);
  // Opens an existing file. DOS sharing modes have no host equivalent; sharing is by locks.
  static DosError Open(std::string_view name, Access access, File* out);
  // Opens read/write for appending, creating the file when it is missing (never emptying it):
  // every write then lands at the current end of the file, whoever else appends at the time.
  static DosError OpenForAppend(std::string_view name, File* out);

  bool IsOpen() const { return handle_.descriptor >= 0; }
  const std::string& HostPath() const { return handle_.hostPath; }

  DosError Close();
  // Reads up to length bytes at position; *transferred says how many were read (short at EOF).
  DosError ReadAt(std::uint64_t position, void* buffer, std::size_t length,
                  std::size_t* transferred);
  // Writes length bytes at position; *transferred below length means the disk is full.
  DosError WriteAt(std::uint64_t position, const void* buffer, std::size_t length,
                   std::size_t* transferred);
  // Writes length zero bytes at position, as one write (for fault injection, one write in all).
  // *transferred below length means the disk is full.
  DosError WriteZeros(std::uint64_t position, std::uint64_t length, std::uint64_t* transferred);
  DosError Truncate(std::uint64_t position);
  DosError Size(std::uint64_t* size) const;
  // Forces data to the disk (fdatasync).
  DosError Flush();
  // Exclusive lock of [offset, offset + length); refused at once with kLockViolation when another
  // open holds any part of it.
  DosError LockRegion(std::uint64_t offset, std::uint64_t length);
  // The same lock, but waiting while another open holds part of the region: only for locks that
  // every holder keeps for a moment and takes no other lock under, so the wait always ends.
  DosError LockRegionWaiting(std::uint64_t offset, std::uint64_t length);
  // The same lock, but a refused lock is waited for, up to the given time: the lock is taken the
  // moment the other open releases its lock (woken by the system, not by polling), and refused
  // with kLockViolation once the time is over or a stop is requested (host/stop.h).
  DosError LockRegionWithin(std::uint64_t offset, std::uint64_t length, std::uint32_t milliseconds);
  DosError UnlockRegion(std::uint64_t offset, std::uint64_t length);
  // Whether another open holds a lock on part of the region, and where the first such lock
  // starts (nothing is locked or unlocked).
  DosError FindRegionHolder(std::uint64_t offset, std::uint64_t length, bool* held,
                            std::uint64_t* heldAt) const;
  // The identity of the open file itself, whatever its name now names (exists is false for a
  // file that is not open).
  FileIdentity Identity() const;
  // Gives the open file the permission bits of the file `name`, and its owner and group as far
  // as this process may (root may, others keep their own): for a file written to replace that
  // one, which is to look as the old one did. Nothing when `name` does not exist.
  DosError TakeAccessOf(std::string_view name);

 private:
  static DosError CreateIn(std::string_view name, CreateMode mode, File* out);

  FileHandle handle_;
};

DosError DeleteFile(std::string_view name);
// Puts the file `replacement` in the place of `target` in one step (rename), so that readers see
// either the old or the new file, never a half-written one. Counts as a write to target.
DosError ReplaceFile(std::string_view replacement, std::string_view target);
// Gives the file `from` the name `to` in one step, but only while no file of that name exists:
// kFileExists when one does (even one that appears at the same moment), and `from` is then left
// as it was. Counts as a write to target.
DosError RenameNoReplace(std::string_view from, std::string_view to);
// True when the name exists and is not a directory.
bool FileExists(std::string_view name);
bool DirectoryExists(std::string_view name);
// Size of an existing file; kFileNotFound when absent or a directory.
DosError FileSizeOf(std::string_view name, std::uint64_t* size);
// Forces the entries of the directory that holds the file `name` to the disk (fsync of the
// directory), so that a file created, renamed or deleted there stays so after a power cut.
DosError FlushDirectoryOf(std::string_view name);

}  // namespace host
