#include "isam/file/file_layer.h"

#include <algorithm>

#include "host/dos_error.h"
#include "isam/error_codes.h"

namespace isam {
namespace {

// Transfers longer than this are split, as the DOS services took at most this much at once.
constexpr std::uint32_t kLargestTransfer = 65520;
constexpr std::uint32_t kZeroPiece = 1024;

}  // namespace

int FileLayer::MapError(host::DosError dosError, Operation operation) const {
  if (dosError == host::DosError::kOk) return code::kOk;
  if (host::IsDriveNotReady(dosError)) return code::kDriveNotReady;
  if (temporaryConditionHook && host::IsTemporaryCondition(dosError)) return code::kDosFailure;
  switch (operation) {
    case Operation::kCreate:
      if (dosError == host::DosError::kPathNotFound) return code::kCreatePathNotFound;
      if (dosError == host::DosError::kTooManyOpenFiles) return code::kTooManyOpenFiles;
      return code::kDosFailure;
    case Operation::kOpen:
      if (dosError == host::DosError::kFileNotFound || dosError == host::DosError::kPathNotFound) {
        return code::kFileNotFound;
      }
      if (dosError == host::DosError::kTooManyOpenFiles) return code::kTooManyOpenFiles;
      if (dosError == host::DosError::kInvalidAccess) return code::kInvalidAccess;
      return code::kDosFailure;
    case Operation::kDelete:
      if (dosError == host::DosError::kFileNotFound || dosError == host::DosError::kPathNotFound) {
        return code::kFileNotFound;
      }
      return code::kDosFailure;
    case Operation::kClose:
    case Operation::kOther:
      if (dosError == host::DosError::kInvalidHandle) return code::kInvalidHandle;
      return code::kDosFailure;
  }
  return code::kDosFailure;
}

int FileLayer::Create(FileRecord& record) {
  return MapError(host::File::Create(record.name, &record.file), Operation::kCreate);
}

int FileLayer::Open(FileRecord& record, bool readOnly, bool /*shared*/) {
  // Sharing modes have no host counterpart: stations coordinate through region locks only.
  const auto access = readOnly ? host::Access::kReadOnly : host::Access::kReadWrite;
  return MapError(host::File::Open(record.name, access, &record.file), Operation::kOpen);
}

int FileLayer::Close(FileRecord& record) {
  if (!record.file.IsOpen()) return code::kInvalidHandle;
  return MapError(record.file.Close(), Operation::kClose);
}

int FileLayer::Delete(std::string_view name) {
  return MapError(host::DeleteFile(name), Operation::kDelete);
}

int FileLayer::Size(FileRecord& record, std::uint32_t* size) {
  std::uint64_t bytes = 0;
  const int result = MapError(record.file.Size(&bytes), Operation::kOther);
  *size = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu));
  return result;
}

int FileLayer::Read(FileRecord& record, std::uint32_t position, void* buffer,
                    std::uint32_t length) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::uint64_t at = position;
  while (length > 0) {
    const std::uint32_t piece = std::min(length, kLargestTransfer);
    std::size_t got = 0;
    ++reads;
    const int result = MapError(record.file.ReadAt(at, bytes, piece, &got), Operation::kOther);
    if (result != code::kOk) return result;
    if (got < piece) return code::kShortRead;
    bytes += piece;
    at += piece;
    length -= piece;
  }
  return code::kOk;
}

int FileLayer::Write(FileRecord& record, std::uint32_t position, const void* buffer,
                     std::uint32_t length) {
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  std::uint64_t at = position;
  while (length > 0) {
    const std::uint32_t piece = std::min(length, kLargestTransfer);
    std::size_t put = 0;
    ++writes;
    const int result = MapError(record.file.WriteAt(at, bytes, piece, &put), Operation::kOther);
    if (result != code::kOk) return result;
    if (put < piece) return code::kShortWrite;
    bytes += piece;
    at += piece;
    length -= piece;
  }
  return code::kOk;
}

int FileLayer::WriteZeros(FileRecord& record, std::uint32_t position, std::uint32_t length) {
  static const std::uint8_t zeros[kZeroPiece] = {};
  while (length > 0) {
    const std::uint32_t piece = std::min(length, kZeroPiece);
    const int result = Write(record, position, zeros, piece);
    if (result != code::kOk) return result;
    position += piece;
    length -= piece;
  }
  return code::kOk;
}

int FileLayer::Truncate(FileRecord& record, std::uint32_t position) {
  ++writes;
  return MapError(record.file.Truncate(position), Operation::kOther);
}

int FileLayer::Flush(FileRecord& record, bool noReopen) {
  if (!record.file.IsOpen()) return code::kInvalidHandle;
  if (commitAvailable && record.file.Flush() == host::DosError::kOk) return code::kOk;
  // The host has no handle duplication: the fallback is closing and reopening, which a table
  // shared on a network may not do (its locks would go with the handle).
  if (noReopen) return code::kCannotFlush;
  int result = MapError(record.file.Close(), Operation::kClose);
  if (result != code::kOk) return result;
  return MapError(host::File::Open(record.name, host::Access::kReadWrite, &record.file),
                  Operation::kOpen);
}

}  // namespace isam
