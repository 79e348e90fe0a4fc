// The page stack: the cache of index pages of all open tables, in least-recently-used order, with
// dirty pages written back on eviction or on request. Pages are held in their file layout, so a
// read or a store is one transfer and no repacking; each buffer takes the size of the page it
// holds, and the stack keeps to a count of buffers (the DOS heap's rule) and, when set, to a
// limit on the memory its buffers take.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/byte_fields.h"
#include "isam/error_codes.h"
#include "isam/file/btree_page.h"

namespace isam {

struct Pager;
struct Table;

struct PageNode {
  PageNode* newer = nullptr;  // towards the most recently used
  PageNode* older = nullptr;  // towards the least recently used
  PageNode* hashNext = nullptr;
  // The other resident pages of the same table (Table::firstPage), for the walks over one
  // table's pages.
  PageNode* tableNext = nullptr;
  PageNode* tablePrevious = nullptr;
  // The table's dirty pages (Table::firstDirty), so that a write-back touches only what
  // changed, however many pages are resident.
  PageNode* dirtyNext = nullptr;
  PageNode* dirtyPrevious = nullptr;
  Table* table = nullptr;  // nullptr while free
  std::int32_t pageNumber = 0;
  std::uint8_t index = 0;
  bool dirty = false;   // set and cleared only through the page stack, which keeps the list
  bool logged = false;  // its image is in the change log, not yet flushed
  std::uint32_t capacity = 0;
  std::unique_ptr<std::uint8_t[]> buffer;  // capacity bytes, zero-filled when made
  std::size_t place = 0;                   // its place in the stack's list of nodes

  host::ByteSpan Bytes() { return host::ByteSpan(buffer.get(), capacity); }
};

// Bytes one buffer and one node cost on the modelled heap, rounded to 8 for the free test.
inline constexpr std::int64_t kPageBufferBytes = 2436;
inline constexpr std::int64_t kPageNodeBytes = 25;
inline constexpr std::int64_t kPageBufferAndNodeRounded = 2440 + 32;
inline constexpr int kMinPageBuffers = 8;
// A KeepFree with this bit set limits the page stack to kMinPageBuffers buffers.
inline constexpr std::int32_t kEightBuffersOnlyBit = 0x40000000;
// What a resident page costs besides its bytes: its node and the allocator's share.
inline constexpr std::int64_t kPageNodeOverheadBytes =
    static_cast<std::int64_t>(sizeof(PageNode)) + 16;
// A memory limit never keeps fewer than kMinPageBuffers of the largest pages.
inline constexpr std::int64_t kSmallestPageMemoryLimit =
    kMinPageBuffers * (page::kLargestPageSize + kPageNodeOverheadBytes);

class PageStack {
 public:
  PageStack() = default;
  PageStack(const PageStack&) = delete;
  PageStack& operator=(const PageStack&) = delete;

  // Takes buffers from the modelled heap while the size rule allows; returns how many. Their
  // memory is taken only as pages come in.
  int Build(Pager& state, std::int32_t keepFree);
  // Gives every buffer back to the heap.
  void Release(Pager& state);
  int Count() const { return count_; }
  // At most this many bytes of memory for the resident pages and their nodes (0: no limit
  // besides the count); raised to kSmallestPageMemoryLimit. Set before Build.
  void SetMemoryLimit(std::int64_t bytes) {
    memoryLimit_ = bytes <= 0 ? 0 : std::max(bytes, kSmallestPageMemoryLimit);
  }
  // The memory the resident pages and their nodes take now, and the most they took.
  std::int64_t MemoryInUse() const { return memoryInUse_; }
  std::int64_t MostMemoryUsed() const { return mostMemoryUsed_; }

  // The page, read on a miss (evicting the least recently used page, stored first if dirty).
  // A page whose count or key lengths cannot be valid gives 10171.
  Code Get(Pager& state, Table& table, int index, std::int32_t pageNumber, PageNode** out);
  // A new page number of the index (free chain, or one past the pages in use) on a buffer whose
  // old content the caller overwrites.
  Code New(Pager& state, Table& table, int index, std::int32_t* pageNumber, PageNode** out);
  // Marks an attached page as changed: it goes on its table's list of dirty pages.
  static void MarkDirty(PageNode* node);
  // Stores every dirty page of the table (with release, frees its nodes), then writes every
  // index header flagged modified. Its cost grows with the pages that changed, not with those
  // that are resident.
  Code WriteBack(Pager& state, Table& table, bool release);
  // Forgets pages without storing them; their nodes keep their places in the ring.
  void Drop(Table& table);
  void Drop(Table& table, int index);
  // The one place where index pages reach the file.
  Code Store(Pager& state, PageNode* node);
  // The resident node of a page, or nullptr; and forgetting one page without storing it.
  PageNode* Find(const Table& table, int index, std::int32_t pageNumber) const {
    return Lookup(&table, index, pageNumber);
  }
  void Forget(PageNode* node) { Free(node); }
  // Puts a page image into a node without reading or storing anything, taking a node that is
  // not dirty (a new one while the count allows, else the least recently used clean one);
  // nullptr when every node is dirty.
  PageNode* Adopt(Table& table, int index, std::int32_t pageNumber, const std::uint8_t* bytes,
                  int length);
  // Clears the logged mark of every node (the change log reached the disk, or was cut).
  void ClearLoggedMarks();
  // Notes a node whose image went to the change log.
  void MarkLogged(PageNode* node);

  // Debug builds: the first rule that the table's resident pages break, or nullptr. Each node on
  // the table's list names the table, an index 1..key count and a page 1..pages in use, holds a
  // buffer of at least the page size and is the one the hash finds under its page; the list's
  // links agree, it holds every node of the table in the stack, and none is marked logged.
  const char* BrokenRule(const Table& table) const;

  // Walks nodes from the most recently used; for the change log and the network layer.
  template <typename Visit>
  void ForEachNode(Visit visit) {
    for (PageNode* node = mru_; node != nullptr; node = node->older) visit(*node);
  }

 private:
  PageNode* Lookup(const Table* table, int index, std::int32_t pageNumber) const;
  // Gives a free node its page: hashed, and on its table's list.
  void Attach(PageNode* node, Table& table, int index, std::int32_t pageNumber);
  void HashInsert(PageNode* node);
  void HashRemove(PageNode* node);
  void MoveToFront(PageNode* node);
  void MoveToBack(PageNode* node);
  void Unlink(PageNode* node);
  void Free(PageNode* node);              // forgotten and sent to the least recently used end
  void Detach(PageNode* node);            // forgotten where it stands
  static void MarkClean(PageNode* node);  // off its table's list of dirty pages
  std::size_t Bucket(const Table* table, int index, std::int32_t pageNumber) const;
  // A node ready to take a page of `size` bytes: a new one while the count and the memory
  // limit allow, else the least recently used one (stored first if dirty), after the least
  // recently used ones have given their memory back as far as the limit asks.
  Code TakeNode(Pager& state, std::uint32_t size, PageNode** out);
  bool RoomForNewNode(std::uint32_t size) const;
  PageNode* MakeNode(std::uint32_t size);
  void DestroyNode(PageNode* node);
  void Resize(PageNode* node, std::uint32_t size);
  void Account(std::int64_t bytes);

  int count_ = 0;  // buffers the heap gave; nodes are made up to this many
  std::int64_t memoryLimit_ = 0;
  std::int64_t memoryInUse_ = 0;
  std::int64_t mostMemoryUsed_ = 0;
  std::vector<std::unique_ptr<PageNode>> nodes_;
  std::vector<PageNode*> logged_;  // nodes whose logged mark may be set
  std::vector<PageNode*> buckets_;
  PageNode* mru_ = nullptr;
  PageNode* lru_ = nullptr;
};

// Writes a page (count, leftmost child, items) to its place in the index file: the bytes a
// store writes, 6 + count x (n + 9).
Code WritePageBytes(Pager& state, Table& table, int index, std::int32_t pageNumber,
                    const PageView& page);

}  // namespace isam
