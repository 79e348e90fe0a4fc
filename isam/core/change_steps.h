// The protection of one AddRecord or AddKey (DeleteKey goes the same way; DeleteRecord keeps its
// own steps in core/record_delete.cpp). In save mode: the images of the header and of every
// page the operation changes go to the change log before the change can reach the files, the
// log is cut away when the operation completes and replayed when it fails (10001 / 10003).
// (Outside save mode the B-tree itself puts a failed insertion back in memory.)
//
// The write-ahead rule of save mode. "Flush" means FileLayer::Flush (fdatasync); on a table
// shared on an active network no file is flushed (the server orders the writes), everything
// else below holds there too.
//
//   (1) An operation's old images go to the log before anything of its own can reach a file:
//       the header image is taken before the first change (constructors below) and appended
//       right after the first slot or page allocation (AfterAllocation), or at the end when
//       the operation allocated nothing (KeyChange::Finish); a page's image is appended before
//       its first change in the operation (BeforePageChange), and its page node is marked
//       logged.
//   (2) The log reaches the disk before what it protects: AddRecord flushes the DIA file right
//       after its header image, before the record is written; a page whose node is marked
//       logged is stored (on eviction) only after the DIA file is flushed and every node's
//       logged mark cleared (PageStack::Store); KeyChange::Finish flushes the DIA file before
//       it writes back the table's pages and index headers.
//   (3) Then the changes are made durable: AddRecord writes the data header and flushes the
//       data file; AddKey writes back its pages and headers and flushes the index file.
//   (4) Only then is the log reset (cut to the DIA file's gate byte, and that flushed). A log
//       found in the DIA file therefore always describes the state before an operation that
//       may have reached the files in part.
//   (5) A failure after (1) replays the log at once (change_log::Replay), which rewrites every
//       image and resets the log; the operation then reports 10001 or 10003. A failure before
//       anything was logged changed nothing and reports its own code. A station that stops
//       inside an operation leaves the log for the next station that opens the table or
//       refreshes its headers.
//
// AddKey's route through the files, for the record (modules under isam/):
//   Engine::AddKey (core/key_operations.cpp) -> EnterTable guard, key and write options
//   (core/engine.cpp)
//   -> BeginChange (pager/record_slots.cpp) -> KeyChange (here) -> InsertEntry (btree/btree.cpp):
//   the descent reads pages through PageStack::Get (pager/page_stack.cpp -> file/file_layer.cpp)
//   and searches them by halving (btree/entry_order.h); InsertUpwards changes pages through
//   PageView (file/btree_page.h) after KeyChange::BeforePageChange (change_log::Append,
//   log/change_log.cpp, with the images of log/log_entries.h), splits through PageStack::New and
//   KeyChange::AfterAllocation -> KeyChange::Finish: PageStack::WriteBack (Store, WritePageBytes,
//   WriteIndexHeader in pager/table_headers.cpp) and ResetChangeLog or ReplayChangeLog
//   (net/network_table.cpp, which hands the table block to log/change_log.cpp) -> LeaveTable
//   guard (core/engine.cpp).
#pragma once

#include <cstdint>

#include "isam/error_codes.h"
#include "isam/file/data_header.h"
#include "isam/file/index_header.h"
#include "isam/log/change_log.h"
#include "isam/pager/page_journal.h"

namespace isam {

struct Pager;
struct Table;
struct PageNode;

class RecordChange {
 public:
  // Takes the data header's image (save mode) before anything changes.
  RecordChange(Pager& state, Table& table);
  // Right after the slot allocation: logs the image; a failure undoes the allocation.
  Code AfterAllocation(std::int32_t recordNumber, std::int32_t oldFreeHead);
  // Save mode: completes (header, flush, log cut) or replays; returns the operation's code.
  Code Finish(Code result);

 private:
  Pager& state_;
  Table& table_;
  DataHeader before_;
  bool logAttempted_ = false;
};

class KeyChange final : public PageJournal {
 public:
  // undone: what a failure that the log put right reports (AddKey 10003, DeleteKey 10004).
  KeyChange(Pager& state, Table& table, int index, Code undone = Code::kAddKeyUndone);
  // Before the page's first change in this operation.
  Code BeforePageChange(PageNode& node) override;
  // Right after each page allocation.
  Code AfterAllocation() override;
  // Before a freed page's link overwrites it in the file.
  Code BeforePageFree() override;
  Code Finish(Code result);

 private:
  Code LogHeader(std::int32_t link);

  Pager& state_;
  Table& table_;
  int index_;
  Code undone_;
  IndexHeader before_;
  change_log::OperationLog log_;
  bool logAttempted_ = false;
};

}  // namespace isam
