// The change log of save mode, kept in the table's DIA file from offset 1: images of headers and
// index pages as they were before the operation in progress changed them. A completed operation
// cuts the log away; a failed or interrupted one is undone by replaying it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/file.h"
#include "isam/error_codes.h"
#include "isam/file/dia_layout.h"
#include "isam/log/log_entries.h"
#include "isam/log/shared_table.h"

namespace isam::change_log {

// The log starts right after the DIA file's gate byte, where a station area's marker would be.
constexpr std::uint64_t kLogOffset = dia::kGate.End();

// Appends an entry at the end of the log (the end of the DIA file).
Code Append(host::File& dia, const std::vector<std::uint8_t>& entry);
// Cuts the DIA file to its first byte; flushes it unless the table is shared on a network.
Code Reset(SharedTable& table);
// Rewrites every logged image into the table's files, then resets the log. 10430 on a read-only
// table, 10180 when the log cannot be replayed (it then stays for the next station).
Code Replay(SharedTable& table);

// What one AddRecord or AddKey has logged so far: its header image once, each page once.
class OperationLog {
 public:
  void Begin() {
    headerLogged_ = false;
    pages_.clear();
  }
  bool HeaderLogged() const { return headerLogged_; }
  void MarkHeaderLogged() { headerLogged_ = true; }
  bool PageLogged(int index, std::int32_t page) const;
  void MarkPageLogged(int index, std::int32_t page) { pages_.emplace_back(index, page); }

 private:
  bool headerLogged_ = false;
  std::vector<std::pair<int, std::int32_t>> pages_;
};

}  // namespace isam::change_log
