/*
 * Wraps one record or key change in save mode: the constructor copies the header as it stands, the
 * hooks append old images to the change log while the change goes on, and Finish either stores the
 * change and resets the log or replays the log to take it back. logAttempted_ links the two
 * halves, because a failure calls for a replay only once an append was tried. Outside save mode
 * the hooks return kOk and Finish returns the code it was given.
 */
#include "isam/core/change_steps.h"

#include "isam/net/network_table.h"
#include "isam/pager/pager.h"
#include "isam/pager/record_slots.h"
#include "isam/pager/table.h"
#include "isam/pager/table_headers.h"

namespace isam {
namespace {

// Both conditions count: a table with a network block on an inactive network is treated as local,
// and its files are flushed.
bool Shared(const Pager& state, const Table& table) {
  return table.network != nullptr && state.network.Active();
}

}  // namespace

RecordChange::RecordChange(Pager& state, Table& table) : state_(state), table_(table) {
  if (table.saveMode) before_ = DataHeaderOf(table);
}

Code RecordChange::AfterAllocation(std::int32_t recordNumber, std::int32_t oldFreeHead) {
  if (!table_.saveMode) return Code::kOk;
  const IndexDescriptor& data = table_.Data();
  // The link is read after the allocation, whereas before_ dates from the constructor, so the
  // entry joins the old header to the chain head that the allocation left behind.
  const std::int32_t link = data.takenFromFreeChain ? data.freeHead : change_log::kNoLink;
  // Set before the append, so that an entry written only in part also leads Finish to a replay.
  logAttempted_ = true;
  Code result = change_log::Append(
      table_.diaFile.file, change_log::EncodeHeaderImage(0, EncodeDataHeader(before_), link));
  if (result == Code::kOk && !Shared(state_, table_)) {
    result = state_.files.Flush(table_.diaFile, false);
  }
  if (result != Code::kOk) UndoRecordAllocation(table_, recordNumber, oldFreeHead);
  return result;
}

Code RecordChange::Finish(Code result) {
  if (!table_.saveMode) return result;
  const bool shared = Shared(state_, table_);
  // A shared table gets its header written even when it is unmodified; a local one only when
  // headerModified is set.
  if (result == Code::kOk && (shared || table_.Data().headerModified)) {
    result = WriteDataHeader(state_, table_);
  }
  if (result == Code::kOk && !shared) result = state_.files.Flush(table_.dataFile, false);
  // A failed reset counts as a failed operation: the record is taken back by the replay below
  // although its data file was already flushed.
  if (result == Code::kOk) result = ResetChangeLog(state_, table_);
  if (result == Code::kOk) return Code::kOk;
  // A failure before anything was logged (a broken free chain) changed nothing.
  if (!logAttempted_) return result;
  const Code replayed = ReplayChangeLog(state_, table_);
  return replayed == Code::kOk ? Code::kAddRecordUndone : replayed;
}

KeyChange::KeyChange(Pager& state, Table& table, int index, Code undone)
    : state_(state), table_(table), index_(index), undone_(undone) {
  if (table.saveMode) {
    before_ = IndexHeaderOf(table, index);
    log_.Begin();
  }
}

Code KeyChange::LogHeader(std::int32_t link) {
  logAttempted_ = true;
  const Code result = change_log::Append(
      table_.diaFile.file, change_log::EncodeHeaderImage(index_, EncodeIndexHeader(before_), link));
  if (result == Code::kOk) log_.MarkHeaderLogged();
  return result;
}

Code KeyChange::BeforePageChange(PageNode& node) {
  if (!table_.saveMode) return Code::kOk;
  // A second image would hold contents this operation has already changed, so a page changed twice
  // gets one entry, the one from before the first change.
  if (log_.PageLogged(node.index, node.pageNumber)) return Code::kOk;
  logAttempted_ = true;
  const int keyLength = table_.KeyLength(node.index);
  const PageView page(node.Bytes(), keyLength);
  const Code result = change_log::Append(
      table_.diaFile.file,
      change_log::EncodePageImage(node.index, node.pageNumber, page.Stored(), keyLength));
  if (result != Code::kOk) return result;
  // Marked only after a successful append; otherwise a later call would take the page for
  // protected.
  log_.MarkPageLogged(node.index, node.pageNumber);
  state_.pages.MarkLogged(&node);
  return Code::kOk;
}

Code KeyChange::AfterAllocation() {
  // The first allocation logs the header for the whole operation: an insertion that splits pages
  // on three levels appends one header image.
  if (!table_.saveMode || log_.HeaderLogged()) return Code::kOk;
  const IndexDescriptor& d = table_.descriptors[index_];
  return LogHeader(d.takenFromFreeChain ? d.freeHead : change_log::kNoLink);
}

Code KeyChange::BeforePageFree() {
  if (!table_.saveMode || Shared(state_, table_)) return Code::kOk;
  // The page's image is in the log: it reaches the disk before the page is overwritten there.
  const Code flushed = state_.files.Flush(table_.diaFile, false);
  // The flush covered all entries appended so far, so no node needs another one before it is
  // stored. If the flush fails, the marks stay.
  if (flushed == Code::kOk) state_.pages.ClearLoggedMarks();
  return flushed;
}

Code KeyChange::Finish(Code result) {
  if (!table_.saveMode) return result;
  const bool shared = Shared(state_, table_);
  if (result == Code::kOk && !log_.HeaderLogged()) result = LogHeader(change_log::kNoLink);
  // Every image of this operation is on the disk before the first page or header write.
  if (result == Code::kOk && !shared) result = state_.files.Flush(table_.diaFile, false);
  if (result == Code::kOk) {
    state_.pages.ClearLoggedMarks();
    result = state_.pages.WriteBack(state_, table_, false);
  }
  if (result == Code::kOk && !shared) result = state_.files.Flush(table_.indexFile, false);
  if (result == Code::kOk) result = ResetChangeLog(state_, table_);
  if (result == Code::kOk) {
    state_.pages.ClearLoggedMarks();
    return Code::kOk;
  }
  // Nothing was logged yet (a duplicate entry, a failed read on the way down): nothing changed.
  if (!logAttempted_) return result;
  const Code replayed = ReplayChangeLog(state_, table_);
  if (replayed != Code::kOk) return replayed;
  // The header image may never have reached the log; the descriptor returns all the same.
  IndexDescriptor& d = table_.descriptors[index_];
  if (!log_.HeaderLogged()) {
    d.freeHead = before_.freeHead;
    d.freeCount = before_.freeCount;
    d.used = before_.used;
    d.root = before_.root;
    d.keyTotal = before_.keyTotal;
    d.headerModified = false;
  }
  // The cursor's path may run through pages that the replay has just rewritten, so it is dropped.
  table_.cursors[index_].depth = 0;
  return undone_;
}

}  // namespace isam
