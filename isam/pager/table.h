// The table block behind a handle: the three files, the geometry of the index file, one
// descriptor per file header (0 = data file, i = index i) and the per-table flags. The engine
// owns every block; the network layer hangs its own block on `network`.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "isam/file/btree_page.h"
#include "isam/file/file_layer.h"
#include "isam/file/free_chain.h"
#include "isam/key_definition.h"

namespace isam {

struct PageNode;
struct NetworkBlock;

// The sharing protocol keeps its per-table state (net/network_block.h) above this layer; the
// block comes with the function that destroys it, so that the table block need not know it.
struct NetworkBlockDeleter {
  void (*destroy)(NetworkBlock*) = nullptr;
  void operator()(NetworkBlock* block) const { destroy(block); }
};
using NetworkBlockPointer = std::unique_ptr<NetworkBlock, NetworkBlockDeleter>;

// The first word of every open table's block; the guard refuses a block without it.
inline constexpr std::uint32_t kTableMagic = 0x11195851;

struct PathEntry {
  std::int32_t page = 0;
  std::uint8_t slot = 0;
};

struct IndexDescriptor {
  std::int32_t keyTotal = 0;  // indexes only: entries in the index
  std::int32_t freeHead = kEndOfChain;
  std::int32_t freeCount = 0;
  std::int32_t used = 0;      // records, or pages, in use
  std::int32_t unitSize = 0;  // record length, or page size
  std::int32_t root = 0;      // indexes only
  bool allowDuplicates = false;
  bool headerModified = false;
  bool headerWritten = false;  // written during the current write lock
  bool takenFromFreeChain = false;
  std::uint8_t keyLength = 0;  // indexes only: 1..30
  std::uint32_t base = 0;      // indexes only: offset of the header in the index file
  // Key position within one search: the pages from the root down and the slot taken in each.
  std::array<PathEntry, kMaxTreeDepth> path{};
  std::uint8_t depth = 0;
};

struct Table {
  std::uint32_t magic = 0;
  FileRecord dataFile;
  FileRecord indexFile;  // not opened when there are no keys
  FileRecord diaFile;
  std::int8_t keyCount = 0;
  std::uint32_t rowSize = 0;       // sum of the page sizes of all indexes
  std::int32_t rowsAllocated = 0;  // page rows after row 0 that exist in the index file
  std::array<IndexDescriptor, kMaxKeys + 1> descriptors{};
  bool dirty = false;  // a change has begun since the headers were last written back
  bool readOnly = false;
  bool saveMode = false;
  NetworkBlockPointer network;    // nullptr for a table opened without Net
  PageNode* firstPage = nullptr;  // its resident pages in the page stack

  IndexDescriptor& Data() { return descriptors[0]; }
  std::int32_t RecordLength() const { return descriptors[0].unitSize; }
  // In 64 bits, so that page and record numbers from a damaged file cannot wrap round to a
  // place inside the file; the file layer refuses what lies past its 32-bit positions.
  std::uint64_t PagePosition(int index, std::int32_t pageNumber) const {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(pageNumber)) * rowSize +
           descriptors[index].base;
  }
  std::uint64_t RecordPosition(std::int32_t recordNumber) const {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(recordNumber)) *
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(descriptors[0].unitSize));
  }
};

}  // namespace isam
