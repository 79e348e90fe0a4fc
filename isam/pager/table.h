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
#include "isam/file/table_geometry.h"
#include "isam/key_definition.h"
#include "isam/pager/free_records.h"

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

// What the header of one file says as the engine keeps it (0 = the data file, i = index i): its
// counts and chain, and whether it changed. Where the file's pieces lie is the table's geometry.
struct IndexDescriptor {
  std::int32_t keyTotal = 0;  // indexes only: entries in the index
  std::int32_t freeHead = kEndOfChain;
  std::int32_t freeCount = 0;
  std::int32_t used = 0;  // records, or pages, in use
  std::int32_t root = 0;  // indexes only
  bool allowDuplicates = false;
  bool headerModified = false;
  bool headerWritten = false;  // written during the current write lock
  bool takenFromFreeChain = false;
};

// The key position of one index within a search: the pages from the root down and the slot
// taken in each (depth 0: none).
struct SearchCursor {
  std::array<PathEntry, kMaxTreeDepth> path{};
  std::uint8_t depth = 0;
};

struct Table {
  std::uint32_t magic = 0;
  FileRecord dataFile;
  FileRecord indexFile;  // not opened when there are no keys
  FileRecord diaFile;
  std::int8_t keyCount = 0;
  TableGeometry geometry;          // from the headers at OpenTable
  std::int32_t rowsAllocated = 0;  // page rows after row 0 that exist in the index file
  std::array<IndexDescriptor, kMaxKeys + 1> descriptors{};
  std::array<SearchCursor, kMaxKeys + 1> cursors{};  // index i at [i]
  bool dirty = false;  // a change has begun since the headers were last written back
  bool readOnly = false;
  bool saveMode = false;
  NetworkBlockPointer network;     // nullptr for a table opened without Net
  PageNode* firstPage = nullptr;   // its resident pages in the page stack
  PageNode* firstDirty = nullptr;  // those of them not yet stored since they changed
  FreeRecordSet freeRecords;       // what DeleteRecord knows of the data file's free chain

  IndexDescriptor& Data() { return descriptors[0]; }
  FreeChainState DataFreeChain() const {
    return {descriptors[0].freeHead, descriptors[0].freeCount, descriptors[0].used};
  }
  std::int32_t RecordLength() const { return geometry.RecordLength(); }
  int KeyLength(int index) const { return geometry.KeyLength(index); }
  std::int32_t PageSize(int index) const { return geometry.PageSize(index); }
  std::uint64_t PagePosition(int index, std::int32_t pageNumber) const {
    return geometry.PagePosition(index, pageNumber);
  }
  std::uint64_t RecordPosition(std::int32_t recordNumber) const {
    return geometry.RecordPosition(recordNumber);
  }
};

}  // namespace isam
