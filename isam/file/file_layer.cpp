/*
 * Carries out the file operations of a table on host files and turns each outcome into an engine
 * code through CodeFromDos. The FileLayer methods work on a FileRecord: they count transfers, keep
 * within 32-bit positions, and mark the record unforced on a write until a successful flush clears
 * the mark. The free functions at the end work on a bare host file, with neither counts nor marks.
 */
#include "isam/file/file_layer.h"

#include <algorithm>

namespace isam {
namespace {

// Transfers longer than this are split, as the DOS services took at most this much at once.
constexpr std::uint32_t kLargestTransfer = 65520;

}  // namespace

Code CodeFromDos(host::DosError error, FileOperation operation) {
  using host::DosError;
  if (error == DosError::kOk) return Code::kOk;
  // Tested before the operation is looked at, so a drive that is not ready gives the same code
  // everywhere.
  if (host::IsDriveNotReady(error)) return Code::kDriveNotReady;
  switch (operation) {
    case FileOperation::kCreate:
      if (error == DosError::kPathNotFound) return Code::kCreatePathNotFound;
      if (error == DosError::kTooManyOpenFiles) return Code::kTooManyOpenFiles;
      return Code::kDosFailure;
    case FileOperation::kOpen:
      if (error == DosError::kFileNotFound || error == DosError::kPathNotFound) {
        return Code::kFileNotFound;
      }
      if (error == DosError::kTooManyOpenFiles) return Code::kTooManyOpenFiles;
      if (error == DosError::kInvalidAccess) return Code::kInvalidAccess;
      return Code::kDosFailure;
    case FileOperation::kDelete:
      if (error == DosError::kFileNotFound || error == DosError::kPathNotFound) {
        return Code::kFileNotFound;
      }
      return Code::kDosFailure;
    case FileOperation::kClose:
    case FileOperation::kOther:
      if (error == DosError::kInvalidHandle) return Code::kInvalidHandle;
      return Code::kDosFailure;
  }
  return Code::kDosFailure;
}

Code FileLayer::Create(FileRecord& record) {
  return CodeFromDos(host::File::Create(record.name, &record.file), FileOperation::kCreate);
}

Code FileLayer::Open(FileRecord& record, bool readOnly) {
  // Sharing modes have no host counterpart: stations coordinate through region locks only.
  const auto access = readOnly ? host::Access::kReadOnly : host::Access::kReadWrite;
  return CodeFromDos(host::File::Open(record.name, access, &record.file), FileOperation::kOpen);
}

Code FileLayer::Close(FileRecord& record) {
  // A file that is not open is answered here, without a call to the host.
  if (!record.file.IsOpen()) return Code::kInvalidHandle;
  return CodeFromDos(record.file.Close(), FileOperation::kClose);
}

Code FileLayer::Delete(std::string_view name) {
  return CodeFromDos(host::DeleteFile(name), FileOperation::kDelete);
}

// The size is stored even when the query fails, so the code must be checked first. A file of 4 GiB
// or more is reported as 4294967295, the largest value that fits.
Code FileLayer::Size(FileRecord& record, std::uint32_t* size) {
  std::uint64_t bytes = 0;
  const Code result = CodeFromDos(record.file.Size(&bytes), FileOperation::kOther);
  *size = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu));
  return result;
}

Code FileLayer::Read(FileRecord& record, std::uint64_t position, void* buffer,
                     std::uint32_t length) {
  // A transfer may end exactly at the limit: 6 bytes at 4294967290 pass, 7 are refused before the
  // buffer is touched. A length of 0 within the limit succeeds without a host call.
  if (position + length > kFileSizeLimit) return Code::kShortRead;
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::uint64_t at = position;
  while (length > 0) {
    // 100000 bytes go as a piece of 65520 and one of 34480, which count as two reads.
    const std::uint32_t piece = std::min(length, kLargestTransfer);
    std::size_t got = 0;
    // Counted before the call, so a failed attempt is in the statistics too.
    ++reads;
    const Code result =
        CodeFromDos(record.file.ReadAt(at, bytes, piece, &got), FileOperation::kOther);
    if (result != Code::kOk) return result;
    // The file ended inside this piece. Earlier pieces are already in the buffer, so after an
    // error its contents are not to be relied on.
    if (got < piece) return Code::kShortRead;
    bytes += piece;
    at += piece;
    length -= piece;
  }
  return Code::kOk;
}

Code FileLayer::Write(FileRecord& record, std::uint64_t position, const void* buffer,
                      std::uint32_t length) {
  // Set before anything can fail: a write that breaks off halfway may have changed the file, and
  // it must still count as unforced.
  record.unforced = true;
  if (position + length > kFileSizeLimit) return Code::kShortWrite;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  std::uint64_t at = position;
  while (length > 0) {
    const std::uint32_t piece = std::min(length, kLargestTransfer);
    std::size_t put = 0;
    ++writes;
    const Code result =
        CodeFromDos(record.file.WriteAt(at, bytes, piece, &put), FileOperation::kOther);
    if (result != Code::kOk) return result;
    // Pieces already written stay in the file; nothing is rolled back.
    if (put < piece) return Code::kShortWrite;
    bytes += piece;
    at += piece;
    length -= piece;
  }
  return Code::kOk;
}

Code FileLayer::WriteZeros(FileRecord& record, std::uint64_t position, std::uint32_t length) {
  record.unforced = true;
  if (position + length > kFileSizeLimit) return Code::kShortWrite;
  if (length == 0) return Code::kOk;
  // The whole length goes to the host in one call, so it counts once however long it is, unlike
  // Write.
  ++writes;
  std::uint64_t put = 0;
  const Code result =
      CodeFromDos(record.file.WriteZeros(position, length, &put), FileOperation::kOther);
  if (result != Code::kOk) return result;
  return put < length ? Code::kShortWrite : Code::kOk;
}

Code FileLayer::Truncate(FileRecord& record, std::uint32_t position) {
  // A changed length has to be forced out just as written data does.
  record.unforced = true;
  ++writes;
  return CodeFromDos(record.file.Truncate(position), FileOperation::kOther);
}

Code FileLayer::Flush(FileRecord& record, bool noReopen) {
  if (!record.file.IsOpen()) return Code::kInvalidHandle;
  // The mark is cleared only after the host reports success, so a failed flush leaves the record
  // unforced.
  if (record.file.Flush() == host::DosError::kOk) {
    record.unforced = false;
    return Code::kOk;
  }
  // The host has no handle duplication: the fallback is closing and reopening, which a table
  // shared on a network may not do (its locks would go with the handle).
  if (noReopen) return Code::kCannotFlush;
  const Code result = CodeFromDos(record.file.Close(), FileOperation::kClose);
  // If closing fails, no reopening is tried and the caller gets the close's code.
  if (result != Code::kOk) return result;
  return CodeFromDos(host::File::Open(record.name, host::Access::kReadWrite, &record.file),
                     FileOperation::kOpen);
}

// A single host call, without the splitting and the 32-bit limit of FileLayer::Read. A host
// failure takes precedence over a short count.
Code ReadExact(host::File& file, std::uint64_t position, void* buffer, std::size_t length) {
  std::size_t transferred = 0;
  const host::DosError result = file.ReadAt(position, buffer, length, &transferred);
  if (result != host::DosError::kOk) return CodeFromDos(result, FileOperation::kOther);
  return transferred < length ? Code::kShortRead : Code::kOk;
}

Code WriteExact(host::File& file, std::uint64_t position, const void* buffer, std::size_t length) {
  std::size_t transferred = 0;
  const host::DosError result = file.WriteAt(position, buffer, length, &transferred);
  if (result != host::DosError::kOk) return CodeFromDos(result, FileOperation::kOther);
  return transferred < length ? Code::kShortWrite : Code::kOk;
}

// There is no fallback by reopening here: a failed flush goes straight back to the caller as a
// code.
Code FlushFile(host::File& file) { return CodeFromDos(file.Flush(), FileOperation::kOther); }

Code TruncateFile(host::File& file, std::uint64_t position) {
  return CodeFromDos(file.Truncate(position), FileOperation::kOther);
}

}  // namespace isam
