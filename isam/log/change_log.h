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
#include "isam/net/network_block.h"

namespace isam::change_log {

constexpr std::uint64_t kLogOffset = 1;
constexpr std::uint16_t kHeaderImageWord = 1000;
constexpr std::uint16_t kEndWord = 2000;
constexpr std::uint16_t kMostItems = 62;
constexpr std::int32_t kNoLink = -2;

// Header image: word 1000, header number, 26 header bytes, link to restore.
constexpr std::size_t kHeaderBytes = 26;
constexpr std::size_t kHeaderImageSize = 34;
constexpr std::size_t kHeaderImageNumberOffset = 2;
constexpr std::size_t kHeaderImageHeaderOffset = 4;
constexpr std::size_t kHeaderImageLinkOffset = 30;
// Data header bytes that the image keeps (the dirty flag at 20 is logged as 0).
constexpr std::size_t kDataHeaderBytes = 21;
constexpr std::size_t kDataDirtyFlagOffset = 20;

// Page image: item count, index number, high half of the leftmost child, the items in file
// layout, page number, leftmost child.
constexpr std::size_t kPageImageFixedSize = 14;
constexpr std::size_t kPageImageIndexOffset = 2;
constexpr std::size_t kPageImageItemsOffset = 6;
// A stored page: item count, leftmost child, items.
constexpr std::size_t kPageHeadBytes = 6;

inline std::size_t ItemBytes(int keyLength) { return static_cast<std::size_t>(keyLength) + 9; }
inline std::size_t PageImageSize(int count, int keyLength) {
  return static_cast<std::size_t>(count) * ItemBytes(keyLength) + kPageImageFixedSize;
}

// header: 26 bytes as stored (for the data file its first 21 bytes; the rest is written as 0).
std::vector<std::uint8_t> EncodeHeaderImage(int headerNumber, const std::uint8_t* header,
                                            std::int32_t link);
// storedPage: the page as a page write stores it (6 + count x (n + 9) bytes).
std::vector<std::uint8_t> EncodePageImage(int indexNumber, std::int32_t pageNumber,
                                          const std::uint8_t* storedPage, int keyLength);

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
