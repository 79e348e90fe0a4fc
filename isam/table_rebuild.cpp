// The steps of a rebuild, in order:
//   1. Lock: the rebuild's own lock on the data file, then, for a table with a DIA file, the
//      table's write lock as any station takes it (refused while another station holds it).
//   2. Leftovers of an earlier rebuild are finished or undone (rebuild/placement.h).
//   3. A change log left in the DIA file is replayed, as the next opener would replay it.
//   4. The records are surveyed (rebuild/record_survey.h): records in use from the file's size,
//      which are in use and which free, the free chain.
//   5. The entries of every index: from the caller's keys of each record in use, or salvaged
//      from the old index file.
//   6. The new files are built under scratch names: the data file with its new header and free
//      links, the index through the engine; both are flushed.
//   7. The old files are copied to their backups, flushed.
//   8. The table is refused to every program (the DIA file's mark, the dirty flag); the journal
//      commits the rebuild; the new files are put in place; the scratch files go; the table is
//      opened to all again and every station told that every header changed; the journal goes.
// Until step 8 the table's files are untouched (but for the replay of step 3, which any opener
// makes), so a rebuild stopped or killed before it leaves the old table; killed in step 8 before
// the journal, it leaves the old table refused, and the next rebuild starts afresh.
#include "isam/table_rebuild.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "host/file.h"
#include "isam/file/btree_page.h"
#include "isam/file/data_header.h"
#include "isam/file/file_layer.h"
#include "isam/file/index_header.h"
#include "isam/rebuild/data_image.h"
#include "isam/rebuild/index_build.h"
#include "isam/rebuild/index_salvage.h"
#include "isam/rebuild/key_collection.h"
#include "isam/rebuild/log_replay.h"
#include "isam/rebuild/placement.h"
#include "isam/rebuild/record_survey.h"
#include "isam/rebuild/table_geometry.h"
#include "isam/rebuild/table_lock.h"
#include "isam/table_names.h"

namespace isam {
namespace {

using rebuild::Leftovers;

std::string Number(long long value) { return std::to_string(value); }
std::string CodeText(Code code) { return "engine code " + Number(CodeNumber(code)); }

// The name without its extension ("C:\VD\FILEDAT.DAT" gives "C:\VD\FILEDAT").
std::string WithoutExtension(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || name.find_first_of("\\/", dot) != std::string::npos) return name;
  return name.substr(0, dot);
}

bool ReadBytes(host::File& file, std::uint64_t position, std::uint8_t* bytes, std::size_t length) {
  return ReadExact(file, position, bytes, length) == Code::kOk;
}

class Rebuild {
 public:
  explicit Rebuild(const RebuildRequest& request)
      : request_(request),
        names_(RebuildFileNamesOf(request.tableName)),
        geometry_(request.recordLength, request.keys) {}

  RebuildResult Run() {
    if (!host::FileExists(names_.data))
      return Fail(RebuildOutcome::kNoTable, names_.data + " not found");
    if (Code opened = CodeFromDos(host::File::Open(names_.data, host::Access::kReadWrite, &data_),
                                  FileOperation::kOpen);
        opened != Code::kOk) {
      return Fail(RebuildOutcome::kFailed,
                  "cannot open " + names_.data + " (" + CodeText(opened) + ")");
    }
    if (const Code locked = lock_.LockRebuild(data_); locked != Code::kOk) {
      return locked == Code::kLockFailed
                 ? Fail(RebuildOutcome::kLocked, "another rebuild of this table is under way")
                 : Fail(RebuildOutcome::kFailed,
                        "cannot lock " + names_.data + " (" + CodeText(locked) + ")");
    }
    if (const Code locked = lock_.TakeWriteLock(names_.dia, geometry_.KeyCount());
        locked != Code::kOk) {
      return locked == Code::kLockFailed
                 ? Fail(RebuildOutcome::kLocked,
                        "another node holds the table's lock (" + CodeText(locked) + ")")
                 : Fail(RebuildOutcome::kFailed,
                        "cannot lock " + names_.dia + " (" + CodeText(locked) + ")");
    }
    if (std::optional<RebuildResult> finished = SettleLeftovers()) return *finished;
    if (Stopped()) return Stop();
    ReplayLeftLog();
    if (!SurveyData()) return result_;
    if (!CollectEntries()) return result_;
    if (Stopped()) return Stop();
    if (!BuildScratch()) return result_;
    if (Stopped()) return Stop();
    if (!WriteBackups()) return result_;
    if (Stopped()) return Stop();
    return Commit();
  }

 private:
  RebuildResult Fail(RebuildOutcome outcome, std::string why) {
    result_.outcome = outcome;
    result_.failure = std::move(why);
    return result_;
  }
  bool Failed(RebuildOutcome outcome, std::string why) {
    Fail(outcome, std::move(why));
    return false;
  }
  bool Stopped() const { return request_.stopRequested && request_.stopRequested(); }
  RebuildResult Stop() {
    static_cast<void>(rebuild::RemoveScratchFiles(names_));
    result_.outcome = RebuildOutcome::kStopped;
    return result_;
  }

  // Step 2. A rebuild that was putting its files in place is finished and is this run's work.
  std::optional<RebuildResult> SettleLeftovers() {
    rebuild::Journal journal;
    switch (rebuild::FindLeftovers(names_, &journal)) {
      case Leftovers::kNone:
        return std::nullopt;
      case Leftovers::kScratchOnly:
        if (const Code removed = RemoveLeftovers(); removed != Code::kOk) {
          return Fail(RebuildOutcome::kFailed,
                      "cannot remove the scratch files of an earlier "
                      "rebuild (" +
                          CodeText(removed) + ")");
        }
        result_.repairs.push_back(
            "removed the scratch files of a rebuild that stopped before it "
            "changed the table");
        return std::nullopt;
      case Leftovers::kMismatch:
        return Fail(RebuildOutcome::kFailed,
                    "the scratch files " + names_.scratchData + " and " + names_.scratchIndex +
                        " do not match the journal " + names_.journal +
                        "; move the three away (the table's own files are not whole) and run the "
                        "rebuild again");
      case Leftovers::kPlacing:
        // Nothing of the old table may be replayed onto the new one.
        if (lock_.State() == rebuild::DiaState::kLog) static_cast<void>(lock_.DropLog());
        if (const Code placed = PutInPlace(journal); placed != Code::kOk) {
          return Fail(RebuildOutcome::kFailed,
                      "cannot finish the interrupted rebuild (" + CodeText(placed) + ")");
        }
        break;
      case Leftovers::kPlaced:
        // The table may have been opened again and changed since: nothing is copied over it.
        // Still refused, it holds the new files and is rebuilt as it is, which gives them again;
        // the backups hold the files from before the interrupted rebuild and stay.
        if (rebuild::IsDirty(data_) || lock_.State() == rebuild::DiaState::kRebuildMark) {
          if (const Code removed = rebuild::RemoveJournal(names_); removed != Code::kOk) {
            return Fail(RebuildOutcome::kFailed, "cannot remove the journal " + names_.journal +
                                                     " (" + CodeText(removed) + ")");
          }
          keepBackups_ = true;
          result_.repairs.push_back(
              "an interrupted rebuild had put its new files in place; they are rebuilt as they "
              "are, and the backups of the files before it are kept");
          return std::nullopt;
        }
        break;
    }
    if (const Code finished = Finish(); finished != Code::kOk) {
      return Fail(RebuildOutcome::kFailed,
                  "cannot finish the interrupted rebuild (" + CodeText(finished) + ")");
    }
    result_.outcome = RebuildOutcome::kFinishedEarlierRebuild;
    result_.finishedNote = journal.note;
    return result_;
  }

  Code RemoveLeftovers() {
    Code result = rebuild::RemoveScratchFiles(names_);
    if (result == Code::kOk) result = rebuild::RemoveJournal(names_);
    return result;
  }

  // Every program is kept from the table until the new files are in place: a station that holds
  // it open by the mark in the DIA file, one that opens it by the dirty flag.
  Code RefuseTable() {
    Code result = lock_.MarkBeingRebuilt();
    if (result == Code::kOk) result = rebuild::SetDirtyFlag(data_, true);
    return result;
  }

  Code PutInPlace(const rebuild::Journal& journal) {
    const Code refused = RefuseTable();
    return refused == Code::kOk ? rebuild::PutInPlace(names_, journal, data_) : refused;
  }

  // The end of step 8: the scratch files go; the table is open to all again (the dirty flag
  // cleared, the stations told that every header changed); the journal goes.
  Code Finish() {
    Code result = rebuild::RemoveScratchFiles(names_);
    if (result == Code::kOk) result = rebuild::SetDirtyFlag(data_, false);
    if (result == Code::kOk) result = lock_.AnnounceChange();
    if (result == Code::kOk) result = rebuild::RemoveJournal(names_);
    return result;
  }

  // Step 3. (The mark of a rebuild killed before its journal is no log: it goes at the end.)
  void ReplayLeftLog() {
    if (lock_.State() != rebuild::DiaState::kLog) return;
    host::File index;
    if (host::FileExists(names_.index)) {
      static_cast<void>(host::File::Open(names_.index, host::Access::kReadWrite, &index));
    }
    const Code replayed = rebuild::ReplayLeftLog(geometry_, lock_.Dia(), data_, index);
    if (replayed == Code::kOk) {
      result_.repairs.push_back("the change log left in " + names_.dia +
                                " by an interrupted change was replayed");
      return;
    }
    // A log that could not be replayed must not reach the new table: the next opener would
    // write its images over it.
    static_cast<void>(lock_.DropLog());
    result_.problems.push_back({0, "the change log left in " + names_.dia +
                                       " could not be replayed (" + CodeText(replayed) +
                                       ") and was dropped; the table was rebuilt from its files"});
  }

  // Step 4.
  bool SurveyData() {
    std::uint64_t size = 0;
    if (const Code sized = CodeFromDos(data_.Size(&size), FileOperation::kOther);
        sized != Code::kOk) {
      return Failed(RebuildOutcome::kFailed,
                    "cannot read " + names_.data + " (" + CodeText(sized) + ")");
    }
    dataSize_ = size;
    const std::uint64_t length = static_cast<std::uint64_t>(geometry_.RecordLength());
    DataHeaderBytes bytes{};
    if (size < length || !ReadBytes(data_, 0, bytes.data(), bytes.size())) {
      return Failed(RebuildOutcome::kUnreadable, names_.data + " is shorter than one record of " +
                                                     Number(geometry_.RecordLength()) +
                                                     " bytes, its header");
    }
    oldHeader_ = DecodeDataHeader(bytes);
    const std::uint64_t records = size / length - 1;
    if (records > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max() - 1)) {
      return Failed(RebuildOutcome::kUnreadable,
                    names_.data + " holds more records than a table can");
    }
    const auto used = static_cast<std::int32_t>(records);
    // A partial record at the end is an addition that never finished (its keys were never
    // written): the rebuilt file ends with the last whole record, and the backup keeps the rest.
    if (const std::uint64_t partial = size % length; partial != 0) {
      dataSize_ = size - partial;
      result_.problems.push_back({used + 1, "a partial record at the end (" +
                                                Number(static_cast<long long>(partial)) + " of " +
                                                Number(geometry_.RecordLength()) +
                                                " bytes): cut off; its bytes stay in the backup"});
    }
    rebuild::SurveyRequest survey;
    survey.recordLength = geometry_.RecordLength();
    survey.recordsInUse = used;
    survey.variableLength = request_.recordKeys != nullptr && request_.recordKeys->VariableLength();
    survey.rule = request_.recordKeys != nullptr ? rebuild::FreeRule::kRecordLinks
                                                 : rebuild::FreeRule::kOldChain;
    survey.oldFreeHead = oldHeader_.freeHead;
    survey.oldFreeCount = oldHeader_.freeCount;
    if (survey.rule == rebuild::FreeRule::kRecordLinks && host::FileExists(names_.index)) {
      host::File index;
      if (host::File::Open(names_.index, host::Access::kReadOnly, &index) == host::DosError::kOk) {
        survey.namingIndex = rebuild::IndexNamingEachRecord(index, geometry_, used);
      }
    }
    if (const Code surveyed = rebuild::SurveyRecords(data_, survey, &survey_);
        surveyed != Code::kOk) {
      return Failed(RebuildOutcome::kFailed,
                    "cannot read " + names_.data + " (" + CodeText(surveyed) + ")");
    }
    Append(&result_.repairs, survey_.repairs);
    Append(&result_.problems, survey_.problems);
    NoteHeaderRepairs(used);
    result_.recordsInUse = used;
    result_.freeRecords = survey_.freeCount;
    result_.recordsKept = used - survey_.freeCount;
    return true;
  }

  void NoteHeaderRepairs(std::int32_t used) {
    if (oldHeader_.used != used) {
      result_.repairs.push_back("records in use: " + Number(used) + " (the header said " +
                                Number(oldHeader_.used) + ")");
    }
    if (oldHeader_.dirtyFlag != data_header::kClean)
      result_.repairs.push_back("dirty flag cleared");
    if (oldHeader_.recordLength != geometry_.RecordLength() ||
        oldHeader_.keyCount != geometry_.KeyCount()) {
      result_.repairs.push_back("header: record length " + Number(geometry_.RecordLength()) +
                                " and " + Number(geometry_.KeyCount()) + " keys (it said " +
                                Number(oldHeader_.recordLength) + " and " +
                                Number(oldHeader_.keyCount) + ")");
    }
  }

  // Step 5.
  bool CollectEntries() {
    if (request_.recordKeys != nullptr) {
      const Code collected = rebuild::CollectRecordKeys(
          data_, geometry_, survey_, *request_.recordKeys, &entries_, &result_.problems);
      if (collected != Code::kOk) {
        return Failed(RebuildOutcome::kFailed,
                      "cannot read " + names_.data + " (" + CodeText(collected) + ")");
      }
      return true;
    }
    host::File index;
    if (host::FileExists(names_.index)) {
      static_cast<void>(host::File::Open(names_.index, host::Access::kReadOnly, &index));
    }
    rebuild::SalvageIndexes(index, geometry_, survey_, &entries_, &salvaged_);
    return true;
  }

  // Step 6.
  bool BuildScratch() {
    const std::string failure = "cannot build the new files";
    rebuild::ScratchTable scratch(names_.scratchTable, geometry_,
                                  std::max(request_.pageBuffers, 8));
    if (const Status created = scratch.Create(); !created.ok()) {
      static_cast<void>(rebuild::RemoveScratchFiles(names_));
      return Failed(RebuildOutcome::kFailed, failure + " (" + CodeText(created.code()) + ")");
    }
    DataHeader header;
    header.freeHead = survey_.freeHead;
    header.freeCount = survey_.freeCount;
    header.used = result_.recordsInUse;
    header.recordLength = geometry_.RecordLength();
    header.keyCount = geometry_.KeyCount();
    header.dirtyFlag = data_header::kClean;
    Code written = Code::kOk;
    {
      host::File target;
      written = CodeFromDos(host::File::Open(names_.scratchData, host::Access::kReadWrite, &target),
                            FileOperation::kOpen);
      if (written == Code::kOk) {
        written = rebuild::WriteDataImage(data_, dataSize_, target, geometry_, header,
                                          survey_.linkRewrites);
      }
    }
    std::vector<std::int64_t> passedOver;
    if (written == Code::kOk) {
      const Status added = scratch.AddEntries(&entries_, &result_.keysWritten, &passedOver);
      written = added.code();
    }
    if (written == Code::kOk) written = PadAndFlushScratch();
    if (written != Code::kOk) {
      static_cast<void>(rebuild::RemoveScratchFiles(names_));
      return Failed(RebuildOutcome::kFailed, failure + " (" + CodeText(written) + ")");
    }
    if (request_.recordKeys == nullptr) NoteSalvage(passedOver);
    return true;
  }

  // Stations that hold the table open know of as many index rows as the old file had; the new
  // file keeps at least as many, so that the rows they would grow it by are whole.
  Code PadAndFlushScratch() {
    std::uint64_t oldSize = 0;
    const bool shared = lock_.State() != rebuild::DiaState::kNone;
    if (shared && host::FileExists(names_.index) &&
        host::FileSizeOf(names_.index, &oldSize) != host::DosError::kOk) {
      oldSize = 0;
    }
    host::File index;
    Code result =
        CodeFromDos(host::File::Open(names_.scratchIndex, host::Access::kReadWrite, &index),
                    FileOperation::kOpen);
    std::uint64_t size = 0;
    if (result == Code::kOk) result = CodeFromDos(index.Size(&size), FileOperation::kOther);
    const std::uint64_t oldRows = geometry_.RowSize() == 0 ? 0 : oldSize / geometry_.RowSize();
    if (result == Code::kOk && oldRows * geometry_.RowSize() > size) {
      const std::vector<std::uint8_t> zeros(
          static_cast<std::size_t>(oldRows * geometry_.RowSize() - size), 0);
      result = WriteExact(index, size, zeros.data(), zeros.size());
    }
    if (result == Code::kOk) result = FlushFile(index);
    host::File data;
    if (result == Code::kOk) {
      result = CodeFromDos(host::File::Open(names_.scratchData, host::Access::kReadWrite, &data),
                           FileOperation::kOpen);
    }
    if (result == Code::kOk) result = FlushFile(data);
    if (result == Code::kOk)
      result = CodeFromDos(host::FlushDirectoryOf(names_.scratchData), FileOperation::kOther);
    return result;
  }

  void NoteSalvage(const std::vector<std::int64_t>& passedOver) {
    result_.keysLost.assign(result_.keysWritten.size(), 0);
    for (std::size_t i = 0; i < salvaged_.size(); ++i) {
      const rebuild::SalvagedIndex& index = salvaged_[i];
      const std::int64_t counted = std::max<std::int64_t>(index.headerEntries, index.itemsRead);
      result_.keysLost[i] = std::max<std::int64_t>(0, counted - result_.keysWritten[i]);
      const std::string what = "index " + Number(static_cast<long long>(i + 1)) + ": ";
      if (index.pagesUnreadable > 0) {
        result_.problems.push_back({0, what + Number(index.pagesUnreadable) +
                                           " pages could not be read or were reached twice; "
                                           "the entries on them are lost"});
      }
      if (index.notInUse > 0) {
        result_.problems.push_back({0, what + Number(index.notInUse) +
                                           " entries named no record in use and were dropped"});
      }
      if (passedOver[i] > 0) {
        result_.problems.push_back(
            {0, what + Number(passedOver[i]) + " entries were there twice and were kept once"});
      }
    }
  }

  // Step 7.
  bool WriteBackups() {
    if (keepBackups_) return true;
    Code result = rebuild::WriteBackup(names_.data, names_.dataBackup);
    if (result == Code::kOk) result = rebuild::WriteBackup(names_.index, names_.indexBackup);
    if (result != Code::kOk) {
      static_cast<void>(rebuild::RemoveScratchFiles(names_));
      return Failed(RebuildOutcome::kFailed, "cannot write the backups " + names_.dataBackup +
                                                 " and " + names_.indexBackup + " (" +
                                                 CodeText(result) + ")");
    }
    return true;
  }

  // Step 8.
  RebuildResult Commit() {
    rebuild::Journal journal;
    Code result =
        CodeFromDos(host::FileSizeOf(names_.scratchData, &journal.dataSize), FileOperation::kOpen);
    if (result == Code::kOk) {
      result = CodeFromDos(host::FileSizeOf(names_.scratchIndex, &journal.indexSize),
                           FileOperation::kOpen);
    }
    result_.outcome = RebuildOutcome::kRebuilt;
    if (request_.journalNote) journal.note = request_.journalNote(result_);
    // Refused before the journal commits, so that nobody changes the old files that a rebuild
    // finishing this one would write over.
    if (result == Code::kOk) result = RefuseTable();
    if (result == Code::kOk) result = rebuild::WriteJournal(names_, journal);
    if (result != Code::kOk) {
      static_cast<void>(RemoveLeftovers());
      return Fail(RebuildOutcome::kFailed,
                  "cannot write the journal " + names_.journal + " (" + CodeText(result) +
                      "); the table stays refused until `vdisam rebuild` is run on it again");
    }
    result = rebuild::PutInPlace(names_, journal, data_);
    if (result == Code::kOk) result = Finish();
    if (result != Code::kOk) {
      return Fail(RebuildOutcome::kFailed,
                  "the new files could not be put in place (" + CodeText(result) +
                      "); the table stays refused until `vdisam rebuild` is run on it again, "
                      "which finishes the work from " +
                      names_.journal);
    }
    return result_;
  }

  template <typename T>
  static void Append(std::vector<T>* to, const std::vector<T>& from) {
    to->insert(to->end(), from.begin(), from.end());
  }

  const RebuildRequest& request_;
  RebuildFileNames names_;
  rebuild::TableGeometry geometry_;
  host::File data_;
  rebuild::TableLock lock_;
  std::uint64_t dataSize_ = 0;
  DataHeader oldHeader_;
  rebuild::RecordSurvey survey_;
  rebuild::EntriesByIndex entries_;
  std::vector<rebuild::SalvagedIndex> salvaged_;
  bool keepBackups_ = false;  // they hold the files from before an interrupted rebuild
  RebuildResult result_;
};

}  // namespace

TableLayout InspectTableLayout(std::string_view tableName) {
  TableLayout layout;
  const TableFileNames names = FileNamesOf(tableName);
  host::File data;
  if (host::File::Open(names.data, host::Access::kReadOnly, &data) != host::DosError::kOk) {
    layout.problem = "cannot open " + names.data;
    return layout;
  }
  layout.dataFileFound = true;
  DataHeaderBytes bytes{};
  if (!ReadBytes(data, 0, bytes.data(), bytes.size())) {
    layout.problem = names.data + " is shorter than its header";
    return layout;
  }
  const DataHeader header = DecodeDataHeader(bytes);
  layout.recordLength = header.recordLength;
  layout.dataKeyCount = header.keyCount;
  layout.dataHeaderRead = header.recordLength >= data_header::kMinRecordLength;
  if (!layout.dataHeaderRead) {
    layout.problem = "the data header gives a record length of " + Number(header.recordLength);
  }
  // A header torn by a power cut may give no key count: the index file's headers then tell how
  // many indexes there are, as many as follow one another with page sizes that fit key lengths.
  const bool keyCountGiven = header.keyCount >= 1 && header.keyCount <= kMaxKeys;
  if (!keyCountGiven && layout.problem.empty()) {
    layout.problem = "the data header gives " + Number(header.keyCount) + " keys";
  }
  host::File index;
  if (host::File::Open(names.index, host::Access::kReadOnly, &index) != host::DosError::kOk) {
    if (layout.problem.empty()) layout.problem = "cannot open " + names.index;
    return layout;
  }
  // The header of each index lies where the page sizes of those before it end.
  TableGeometry geometry(header.recordLength);
  for (int i = 1; i <= (keyCountGiven ? header.keyCount : kMaxKeys); ++i) {
    IndexHeaderBytes indexBytes{};
    const bool read = ReadBytes(index, geometry.RowSize(), indexBytes.data(), indexBytes.size());
    const IndexHeader indexHeader = DecodeIndexHeader(indexBytes);
    const int keyLength = read ? page::KeyLengthForPageSize(indexHeader.pageSize) : 0;
    if (keyLength <= 0 && !keyCountGiven) break;
    if (keyLength <= 0) {
      if (layout.problem.empty()) {
        layout.problem = "index " + Number(i) + ": " +
                         (read ? "page size " + Number(indexHeader.pageSize) + " fits no key length"
                               : "its header is past the end of " + names.index);
      }
      layout.keys.clear();
      return layout;
    }
    layout.keys.push_back({static_cast<std::uint8_t>(keyLength),
                           static_cast<std::uint8_t>(indexHeader.allowDuplicates ? 1 : 0)});
    geometry.AddIndex(keyLength);
  }
  layout.indexHeadersRead = !layout.keys.empty();
  layout.keysCounted = !keyCountGiven;
  return layout;
}

RebuildFileNames RebuildFileNamesOf(std::string_view tableName) {
  const TableFileNames table = FileNamesOf(tableName);
  RebuildFileNames names;
  names.data = table.data;
  names.index = table.index;
  names.dia = table.dia;
  const std::string dataBase = WithoutExtension(table.data);
  const std::string indexBase = WithoutExtension(table.index);
  names.dataBackup = dataBase + ".BAD";
  names.indexBackup = indexBase + ".BIX";
  names.journal = dataBase + ".RBJ";
  names.scratchTable = dataBase + "$;" + indexBase + "$";
  const TableFileNames scratch = FileNamesOf(names.scratchTable);
  names.scratchData = scratch.data;
  names.scratchIndex = scratch.index;
  return names;
}

RebuildResult RebuildTable(const RebuildRequest& request) {
  RebuildResult refused;
  refused.outcome = RebuildOutcome::kUnreadable;
  if (request.recordLength < data_header::kMinRecordLength || request.keys.empty() ||
      request.keys.size() > kMaxKeys) {
    refused.failure = "no table with indexes is defined with record length " +
                      Number(request.recordLength) + " and " +
                      Number(static_cast<long long>(request.keys.size())) + " keys";
    return refused;
  }
  // A DOS name may be just short enough for the table and too long for its scratch twin.
  if (!TableNameFits(request.tableName)) {
    refused.outcome = RebuildOutcome::kFailed;
    refused.failure = TableNameTooLong(request.tableName);
    return refused;
  }
  const RebuildFileNames names = RebuildFileNamesOf(request.tableName);
  if (!TableNameFits(names.scratchTable)) {
    refused.outcome = RebuildOutcome::kFailed;
    refused.failure =
        "the names of the table's files are too long for the rebuild's scratch "
        "files (at most " +
        Number(static_cast<long long>(kMaxFileNameLength) - 5) +
        " characters before the extension)";
    return refused;
  }
  return Rebuild(request).Run();
}

}  // namespace isam
