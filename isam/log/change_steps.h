// The protection of one AddRecord or AddKey. In save mode: the images of the header and of every
// page the operation changes go to the change log before the change can reach the files, the
// log is cut away when the operation completes and replayed when it fails (10001 / 10003).
// (Outside save mode the B-tree itself puts a failed insertion back in memory.)
#pragma once

#include <cstdint>

#include "isam/error_codes.h"
#include "isam/file/data_header.h"
#include "isam/file/index_header.h"
#include "isam/log/change_log.h"

namespace isam {

struct EngineState;
struct Table;
struct PageNode;

class RecordChange {
 public:
  // Takes the data header's image (save mode) before anything changes.
  RecordChange(EngineState& state, Table& table);
  // Right after the slot allocation: logs the image; a failure undoes the allocation.
  Code AfterAllocation(std::int32_t recordNumber, std::int32_t oldFreeHead);
  // Save mode: completes (header, flush, log cut) or replays; returns the operation's code.
  Code Finish(Code result);

 private:
  EngineState& state_;
  Table& table_;
  DataHeader before_;
  bool logAttempted_ = false;
};

class KeyChange {
 public:
  KeyChange(EngineState& state, Table& table, int index);
  // Before the page's first change in this operation.
  Code BeforePageChange(PageNode& node);
  // Right after each page allocation.
  Code AfterAllocation();
  Code Finish(Code result);

 private:
  Code LogHeader(std::int32_t link);

  EngineState& state_;
  Table& table_;
  int index_;
  IndexHeader before_;
  change_log::OperationLog log_;
  bool logAttempted_ = false;
};

}  // namespace isam
