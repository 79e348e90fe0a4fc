// The page stack: a fixed set of page buffers caching index pages of all open tables, in
// least-recently-used order, with dirty pages written back on eviction or on request. Pages are
// held in their file layout, so a read or a store is one transfer and no repacking.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "isam/btree/btree_page.h"
#include "isam/error_codes.h"

namespace isam {

struct EngineState;
struct Table;

struct PageNode {
  PageNode* newer = nullptr;  // towards the most recently used
  PageNode* older = nullptr;  // towards the least recently used
  PageNode* hashNext = nullptr;
  Table* table = nullptr;  // nullptr while free
  std::int32_t pageNumber = 0;
  std::uint8_t index = 0;
  bool dirty = false;
  bool logged = false;          // its image is in the change log, not yet flushed
  alignas(8) std::uint8_t bytes[page::kLargestPageSize];
};

// Bytes one buffer and one node cost on the modelled heap, rounded to 8 for the free test.
inline constexpr std::int64_t kPageBufferBytes = 2436;
inline constexpr std::int64_t kPageNodeBytes = 25;
inline constexpr std::int64_t kPageBufferAndNodeRounded = 2440 + 32;
inline constexpr int kMinPageBuffers = 8;
// A KeepFree with this bit set limits the page stack to kMinPageBuffers buffers.
inline constexpr std::int32_t kEightBuffersOnlyBit = 0x40000000;

class PageStack {
 public:
  PageStack() = default;
  PageStack(const PageStack&) = delete;
  PageStack& operator=(const PageStack&) = delete;

  // Takes buffers from the heap while the size rule allows; returns how many.
  int Build(EngineState& state, std::int32_t keepFree);
  // Gives every buffer back to the heap.
  void Release(EngineState& state);
  int Count() const { return static_cast<int>(nodes_.size()); }

  // The page, read on a miss (evicting the least recently used page, stored first if dirty).
  // A page whose count or key lengths cannot be valid gives 10171.
  Code Get(EngineState& state, Table& table, int index, std::int32_t pageNumber, PageNode** out);
  // A new page number of the index (free chain, or one past the pages in use) on a buffer whose
  // old content the caller overwrites.
  Code New(EngineState& state, Table& table, int index, std::int32_t* pageNumber, PageNode** out);
  static void MarkDirty(PageNode* node) { node->dirty = true; }
  // Stores every dirty page of the table (with release, frees its nodes), then writes every
  // index header flagged modified.
  Code WriteBack(EngineState& state, Table& table, bool release);
  // Forgets pages without storing them; their nodes keep their places in the ring.
  void Drop(Table& table);
  void Drop(Table& table, int index);
  // The one place where index pages reach the file.
  Code Store(EngineState& state, PageNode* node);
  // The resident node of a page, or nullptr; and forgetting one page without storing it.
  PageNode* Find(const Table& table, int index, std::int32_t pageNumber) const {
    return Lookup(&table, index, pageNumber);
  }
  void Forget(PageNode* node) { Free(node); }
  // Puts a page image into a node without reading or storing anything, taking the least
  // recently used node that is not dirty; nullptr when every node is dirty.
  PageNode* Adopt(Table& table, int index, std::int32_t pageNumber, const std::uint8_t* bytes,
                  int length);

  // Walks nodes from the most recently used; for the change log and the network layer.
  template <typename Visit>
  void ForEachNode(Visit visit) {
    for (PageNode* node = mru_; node != nullptr; node = node->older) visit(*node);
  }

 private:
  PageNode* Lookup(const Table* table, int index, std::int32_t pageNumber) const;
  void HashInsert(PageNode* node);
  void HashRemove(PageNode* node);
  void MoveToFront(PageNode* node);
  void MoveToBack(PageNode* node);
  void Free(PageNode* node);    // forgotten and sent to the least recently used end
  void Detach(PageNode* node);  // forgotten where it stands
  std::size_t Bucket(const Table* table, int index, std::int32_t pageNumber) const;

  std::vector<std::unique_ptr<PageNode>> nodes_;
  std::vector<PageNode*> buckets_;
  PageNode* mru_ = nullptr;
  PageNode* lru_ = nullptr;
};

// Writes a page (count, leftmost child, items) to its place in the index file: the bytes a
// store writes, 6 + count x (n + 9).
Code WritePageBytes(EngineState& state, Table& table, int index, std::int32_t pageNumber,
                    const PageView& page);

}  // namespace isam
