// Creating a missing table without a moment in which another node could open half of it.
//
// The invariant: whenever a table's data file exists, its index file is in place and complete,
// and no index file is replaced once its data file exists. The data file is therefore the commit
// point: a node that finds it opens a whole table, and a node that does not find it may still
// create the table.
//
// How the steps keep it:
// - Both files are built under scratch names in the directories of their places, flushed and
//   closed before they move, so a file appears under its real name complete or not at all.
// - The index goes into its place first, by a rename that refuses to replace. Whatever index
//   then stands there (ours, another node's, or one left by a crash or a sysop) is locked, and
//   its name checked to still name the locked file. The name of an index file changes only under
//   that lock (or, while no file has it, by the rename that refuses to replace), and a data file
//   is committed only under it: so while a node holds it, no other node changes the index or
//   commits.
// - Under the lock: a data file already there means another node won. An index that has held
//   pages or entries was built beside a data file that is missing now: the creation is refused.
//   Otherwise an index that differs from ours, byte for byte, is an orphan (an index is written
//   only once its data file exists, and ours is what any node creating this table builds: the same
//   definition, empty) and is replaced by ours, which is then locked in turn. An index equal to
//   ours is kept; a DIA file that stands without a data file belongs to no table (a stale change
//   log in it would be replayed onto the new one) and is removed; and the data file moves into
//   place by the rename that refuses to replace.
#include "isam/table_creation.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/dos_error.h"
#include "host/file.h"
#include "host/runtime.h"
#include "isam/file/file_layer.h"
#include "isam/file/index_header.h"
#include "isam/file/lock_map.h"
#include "isam/table_names.h"

namespace isam {
namespace {

constexpr int kScratchNameDraws = 8;
// The region of an index file that a creating node locks while it replaces that file (an orphan)
// or commits beside it. The engine never locks index files, so the lock means only "a creation
// step is under way".
using locks::kCreationLockLength;
using locks::kCreationLockOffset;
// Another node holds the lock for a rename or two; this is ample even on a busy machine.
constexpr int kCreationLockAttempts = 2000;
constexpr std::uint32_t kCreationLockWaitMilliseconds = 5;
// More than the row of index headers of any table the engine makes.
constexpr std::uint64_t kIndexHeadersLimit = std::uint64_t{1} << 20;

std::string DirectoryOf(const std::string& fileName) {
  const auto cut = fileName.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : fileName.substr(0, cut + 1);
}

bool SameFile(const host::FileIdentity& a, const host::FileIdentity& b) {
  return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

// Draws a scratch base name such as "~1A2B3C4" for the data and the index directory; false when
// the names would be longer than a DOS name may be or no free name was drawn.
bool DrawScratchNames(const TableFileNames& target, std::string* tableName,
                      TableFileNames* scratch) {
  for (int draw = 0; draw < kScratchNameDraws; ++draw) {
    char base[16];
    std::snprintf(base, sizeof base, "~%07X", host::UnpredictableNumber() & 0x0FFFFFFFu);
    const std::string data = DirectoryOf(target.data) + base;
    const std::string index = DirectoryOf(target.index) + base;
    *tableName = data + ";" + index;
    if (!TableNameFits(*tableName)) return false;
    *scratch = FileNamesOf(*tableName);
    if (!host::FileExists(scratch->data) && !host::FileExists(scratch->index)) {
      return true;
    }
  }
  return false;
}

// The scratch files, removed at the end unless they moved into place.
class ScratchFiles {
 public:
  explicit ScratchFiles(const TableFileNames& names) : names_(names) {}
  // A scratch file that will not go is only a stray name beside the table; the outcome to report
  // is the creation's.
  ~ScratchFiles() {
    for (const std::string* name : {&names_.data, &names_.index}) {
      if (host::FileExists(*name)) static_cast<void>(host::DeleteFile(*name));
    }
  }
  ScratchFiles(const ScratchFiles&) = delete;
  ScratchFiles& operator=(const ScratchFiles&) = delete;

 private:
  TableFileNames names_;
};

using host::DosError;

// Up to limit bytes from the start of an open file.
DosError ReadStart(host::File& file, std::uint64_t limit, std::vector<std::uint8_t>* bytes) {
  std::uint64_t size = 0;
  if (const DosError error = file.Size(&size); error != DosError::kOk) return error;
  bytes->assign(static_cast<std::size_t>(std::min(size, limit)), 0);
  std::size_t got = 0;
  const DosError error = file.ReadAt(0, bytes->data(), bytes->size(), &got);
  if (error != DosError::kOk) return error;
  bytes->resize(got);
  return DosError::kOk;
}

// Forces a scratch file to the disk before it takes its real name, so that a table which appears
// under its name survives a power cut as it was written.
DosError FlushFile(const std::string& name) {
  host::File file;
  const DosError opened = host::File::Open(name, host::Access::kReadWrite, &file);
  if (opened != DosError::kOk) return opened;
  const DosError flushed = file.Flush();
  const DosError closed = file.Close();
  return flushed != DosError::kOk ? flushed : closed;
}

// Locks the creation region of the index file that stands under `name` and checks that the name
// still names the locked file: kOk with the lock held in *index, kLockViolation while another
// node holds it, kFileNotFound when the name moved on (or has no file).
DosError LockStandingIndex(const std::string& name, host::File* index) {
  DosError error = host::File::Open(name, host::Access::kReadOnly, index);
  if (error == DosError::kOk) error = index->LockRegion(kCreationLockOffset, kCreationLockLength);
  if (error != DosError::kOk) return error;
  if (!SameFile(index->Identity(), host::IdentifyFile(name))) return DosError::kFileNotFound;
  return DosError::kOk;
}

// Whether the start of an index file shows that it has been used: pages allocated, a root or
// entries in one of the first keyCount indexes. A creation writes none of these; an index gets
// them only beside its data file. Bytes that are no row of index headers show nothing.
bool IndexHasBeenUsed(const std::vector<std::uint8_t>& bytes, std::uint16_t keyCount) {
  std::size_t base = 0;
  for (std::uint16_t index = 0; index < keyCount; ++index) {
    if (bytes.size() - base < index_header::kSize) return false;
    const IndexHeader header =
        DecodeIndexHeader(host::ConstByteSpan(bytes).subspan(base, index_header::kSize));
    if (header.pageSize < static_cast<std::int32_t>(index_header::kSize) ||
        static_cast<std::size_t>(header.pageSize) > bytes.size() - base) {
      return false;
    }
    if (header.used != 0 || header.root != 0 || header.keyTotal != 0) return true;
    base += static_cast<std::size_t>(header.pageSize);
  }
  return false;
}

// The index file that stands under the name, read as far as its headers go; false when there
// is none.
DosError ReadStandingIndex(const std::string& name, std::vector<std::uint8_t>* bytes, bool* found) {
  host::File index;
  const DosError opened = host::File::Open(name, host::Access::kReadOnly, &index);
  *found = opened == DosError::kOk;
  // A missing directory is the creation's to report.
  if (opened == DosError::kFileNotFound || opened == DosError::kPathNotFound) return DosError::kOk;
  if (opened != DosError::kOk) return opened;
  return ReadStart(index, kIndexHeadersLimit, bytes);
}

enum class Outcome { kCommitted, kTablePresent, kIndexInUse, kFailed };

struct Placement {
  Outcome outcome = Outcome::kFailed;
  DosError dosError = DosError::kOk;
};

Placement Failed(DosError dosError) { return {Outcome::kFailed, dosError}; }

// Moves the scratch files into place, the data file last, under the creation lock of the index.
Placement PlaceFiles(const TableFileNames& scratch, const TableFileNames& target,
                     std::uint16_t keyCount) {
  std::vector<std::uint8_t> ours;
  {
    host::File scratchIndex;
    DosError error = host::File::Open(scratch.index, host::Access::kReadOnly, &scratchIndex);
    if (error == DosError::kOk) error = ReadStart(scratchIndex, ~std::uint64_t{0}, &ours);
    if (error != DosError::kOk) return Failed(error);
  }
  bool oursInPlace = false;
  for (int attempt = 0; attempt < kCreationLockAttempts; ++attempt) {
    if (!oursInPlace) {
      const DosError moved = host::RenameNoReplace(scratch.index, target.index);
      if (moved != DosError::kOk && moved != DosError::kFileExists) return Failed(moved);
      oursInPlace = moved == DosError::kOk;
    }
    host::File index;  // the lock dies when it closes
    const DosError locked = LockStandingIndex(target.index, &index);
    if (locked == DosError::kLockViolation) host::DelayMilliseconds(kCreationLockWaitMilliseconds);
    if (locked == DosError::kLockViolation || locked == DosError::kFileNotFound) continue;
    if (locked != DosError::kOk) return Failed(locked);

    if (host::FileExists(target.data)) return {Outcome::kTablePresent};
    std::vector<std::uint8_t> standing;
    if (const DosError error = ReadStart(
            index, std::max<std::uint64_t>(ours.size() + 1, kIndexHeadersLimit), &standing);
        error != DosError::kOk) {
      return Failed(error);
    }
    if (standing != ours) {
      if (IndexHasBeenUsed(standing, keyCount)) return {Outcome::kIndexInUse};
      // Ours was replaced as an orphan: another node creates this table with another definition.
      if (oursInPlace) return Failed(DosError::kSharingViolation);
      if (const DosError error = host::ReplaceFile(scratch.index, target.index);
          error != DosError::kOk) {
        return Failed(error);
      }
      oursInPlace = true;
      continue;  // lock what is now in place
    }
    if (host::FileExists(target.dia)) {
      const DosError removed = host::DeleteFile(target.dia);
      if (removed != DosError::kOk && removed != DosError::kFileNotFound) return Failed(removed);
    }
    const DosError committed = host::RenameNoReplace(scratch.data, target.data);
    if (committed == DosError::kFileExists) return {Outcome::kTablePresent};
    if (committed != DosError::kOk) return Failed(committed);
    return {Outcome::kCommitted};
  }
  return Failed(DosError::kSharingViolation);
}

}  // namespace

TableCreation CreateTableUnlessPresent(Engine& engine, std::string_view name,
                                       std::int32_t recordLength, std::uint16_t keyCount,
                                       const KeyDefinitions& keys) {
  const TableFileNames target = FileNamesOf(name);
  if (host::FileExists(target.data)) return {};
  const TableCreation indexInUse{Status(Code::kFileNotFound), false, true};
  if (keyCount > 0) {
    std::vector<std::uint8_t> standing;
    bool found = false;
    if (const DosError error = ReadStandingIndex(target.index, &standing, &found);
        error != DosError::kOk) {
      return {Status(CodeFromDos(error, FileOperation::kOpen)), false};
    }
    // An index gets entries only beside its data file, so entries found here may be those of a
    // table that another node created and used after the look above: the data file says which.
    if (found && IndexHasBeenUsed(standing, keyCount)) {
      return host::FileExists(target.data) ? TableCreation{} : indexInUse;
    }
  }

  std::string scratchName;
  TableFileNames scratch;
  if (!DrawScratchNames(target, &scratchName, &scratch)) {
    // No room for scratch twins of these names: build the table in place, as it always was.
    const Status created = engine.CreateTable(name, recordLength, keyCount, keys);
    return {created, created.ok()};
  }
  const ScratchFiles cleanUp(scratch);
  if (const Status created = engine.CreateTable(scratchName, recordLength, keyCount, keys);
      !created.ok()) {
    return {created, false};
  }

  auto failure = [](DosError dosError) {
    return TableCreation{Status(CodeFromDos(dosError, FileOperation::kCreate)), false};
  };
  if (const DosError error = FlushFile(scratch.data); error != DosError::kOk) {
    return failure(error);
  }
  if (keyCount == 0) {
    // Without an index there is nothing half-made to open: the data file alone is the table.
    const DosError placed = host::RenameNoReplace(scratch.data, target.data);
    if (placed == DosError::kOk) return {Status(), true};
    return placed == DosError::kFileExists ? TableCreation{} : failure(placed);
  }
  if (const DosError error = FlushFile(scratch.index); error != DosError::kOk) {
    return failure(error);
  }
  const Placement placement = PlaceFiles(scratch, target, keyCount);
  switch (placement.outcome) {
    case Outcome::kCommitted:
      return {Status(), true};
    case Outcome::kTablePresent:
      return {};  // another node's table won
    case Outcome::kIndexInUse:
      return indexInUse;
    case Outcome::kFailed:
      break;
  }
  return failure(placement.dosError);
}

}  // namespace isam
