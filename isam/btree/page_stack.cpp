/*
 * Serves index pages from a fixed pool of buffers threaded on two structures at once: a list
 * ordered by recency of use, and hash chains keyed by table, index and page number. A request that
 * misses reuses the least recently used node, storing its old page first when that is dirty. Build
 * must run before any lookup, since the hash needs its buckets. Changed pages reach the file
 * through Store, on eviction or from WriteBack, which writes index headers after the pages. A node
 * pointer handed out stays good only until a later request reuses that node.
 */
#include "isam/btree/page_stack.h"

#include <cstring>
#include <limits>

#include "isam/core/engine_state.h"
#include "isam/core/table_headers.h"

namespace isam {
namespace {

bool SharedOnNetwork(const EngineState& state, const Table& table) {
  return table.network != nullptr && state.network.netType != 0;
}

}  // namespace

// Only the part in use is written: with two items and key length 10 that is 6 + 2 x 19 = 44 bytes,
// and what follows in the file keeps its old content.
Code WritePageBytes(EngineState& state, Table& table, int index, std::int32_t pageNumber,
                    const PageView& page) {
  const host::ConstByteSpan stored = page.Stored();
  return state.files.Write(table.indexFile, table.PagePosition(index, pageNumber), stored.data(),
                           static_cast<std::uint32_t>(stored.size()));
}

int PageStack::Build(EngineState& state, std::int32_t keepFree) {
  bool eightOnly = false;
  // The flag travels inside the number and is taken off before the size test: 0x40000000 + 1000
  // means keep 1000 bytes free and stop at eight buffers.
  if (keepFree >= kEightBuffersOnlyBit) {
    keepFree -= kEightBuffersOnlyBit;
    eightOnly = true;
  }
  HeapModel& heap = state.heap;
  while (heap.Free() >= std::int64_t{keepFree} + kPageBufferAndNodeRounded &&
         heap.LargestBlock() >= kPageBufferBytes &&
         !(eightOnly && Count() >= kMinPageBuffers)) {
    if (!heap.Take(kPageBufferBytes)) break;
    if (!heap.Take(kPageNodeBytes)) {
      // Buffer and node are charged separately, so a refused node charge returns the buffer's;
      // Release counts on both having been paid for each node.
      heap.Give(kPageBufferBytes);
      break;
    }
    auto node = std::make_unique<PageNode>();  // value-initialised: the buffer is zero-filled
    PageNode* raw = node.get();
    nodes_.push_back(std::move(node));
    // New nodes join at the least recently used end.
    raw->newer = lru_;
    if (lru_ != nullptr) lru_->older = raw;
    lru_ = raw;
    if (mru_ == nullptr) mru_ = raw;
  }
  // A power of two, because Bucket masks with size - 1, and at least twice the nodes to keep
  // chains short: 20 nodes need 40, which gives 64.
  std::size_t bucketCount = 16;
  while (bucketCount < nodes_.size() * 2) bucketCount *= 2;
  buckets_.assign(bucketCount, nullptr);
  return Count();
}

// Nothing is stored here, so dirty pages worth keeping must go through WriteBack first. Every node
// pointer held elsewhere dangles afterwards.
void PageStack::Release(EngineState& state) {
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    state.heap.Give(kPageBufferBytes);
    state.heap.Give(kPageNodeBytes);
  }
  nodes_.clear();
  buckets_.clear();
  mru_ = lru_ = nullptr;
}

// Mixes the three key parts and takes bits from the upper half of the product, which depend on all
// lower input bits. Collisions only lengthen a chain, as Lookup compares the full key.
std::size_t PageStack::Bucket(const Table* table, int index, std::int32_t pageNumber) const {
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(table);
  h ^= (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pageNumber)) << 4) ^
       static_cast<std::uint64_t>(index);
  h *= 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h >> 32) & (buckets_.size() - 1);
}

PageNode* PageStack::Lookup(const Table* table, int index, std::int32_t pageNumber) const {
  for (PageNode* node = buckets_[Bucket(table, index, pageNumber)]; node != nullptr;
       node = node->hashNext) {
    if (node->table == table && node->pageNumber == pageNumber && node->index == index) {
      return node;
    }
  }
  return nullptr;
}

// The node's table, index and page number must be set already, as they choose the chain.
void PageStack::HashInsert(PageNode* node) {
  PageNode*& head = buckets_[Bucket(node->table, node->index, node->pageNumber)];
  node->hashNext = head;
  head = node;
}

// Must run while the node still carries its old key, else the wrong chain is searched and the node
// stays linked in the right one. A node without a table is on no chain.
void PageStack::HashRemove(PageNode* node) {
  if (node->table == nullptr) return;
  PageNode** link = &buckets_[Bucket(node->table, node->index, node->pageNumber)];
  while (*link != nullptr && *link != node) link = &(*link)->hashNext;
  if (*link == node) *link = node->hashNext;
  node->hashNext = nullptr;
}

void PageStack::MoveToFront(PageNode* node) {
  if (node == mru_) return;
  // Unlink (node is not the most recently used, so it has a newer neighbour).
  node->newer->older = node->older;
  if (node->older != nullptr) {
    node->older->newer = node->newer;
  } else {
    lru_ = node->newer;
  }
  node->older = mru_;
  node->newer = nullptr;
  mru_->newer = node;
  mru_ = node;
}

// Mirror of MoveToFront: a node that is not the least recently used has an older neighbour, so
// that pointer needs no test.
void PageStack::MoveToBack(PageNode* node) {
  if (node == lru_) return;
  node->older->newer = node->newer;
  if (node->newer != nullptr) {
    node->newer->older = node->older;
  } else {
    mru_ = node->older;
  }
  node->newer = lru_;
  node->older = nullptr;
  lru_->older = node;
  lru_ = node;
}

// At the tail, the node is the next to be reused, before any page still of use is evicted.
void PageStack::Free(PageNode* node) {
  Detach(node);
  MoveToBack(node);
}

// The node must belong to a table. On failure it stays dirty, so the store can be tried again.
Code PageStack::Store(EngineState& state, PageNode* node) {
  Table& table = *node->table;
  if (table.saveMode && node->logged && !SharedOnNetwork(state, table)) {
    // The page's old image must be on the disk before the page itself changes there.
    const Code flushed = state.files.Flush(table.diaFile, false);
    if (flushed != Code::kOk) return flushed;
    for (auto& other : nodes_) other->logged = false;
  }
  const PageView page(node->bytes, table.descriptors[node->index].keyLength);
  const Code result = WritePageBytes(state, table, node->index, node->pageNumber, page);
  if (result == Code::kOk) node->dirty = false;
  return result;
}

Code PageStack::Get(EngineState& state, Table& table, int index, std::int32_t pageNumber,
                    PageNode** out) {
  if (PageNode* hit = Lookup(&table, index, pageNumber)) {
    MoveToFront(hit);
    *out = hit;
    return Code::kOk;
  }
  const IndexDescriptor& descriptor = table.descriptors[index];
  // Page numbers run from 1 to the pages in use; with 5 in use, 0 and 6 are refused before
  // anything is evicted.
  if (pageNumber < 1 || pageNumber > descriptor.used) return Code::kCorruptIndexPage;
  PageNode* node = lru_;
  if (node->table != nullptr && node->dirty) {
    const Code stored = Store(state, node);
    if (stored != Code::kOk) return stored;
  }
  // The read overwrites the buffer, so the old key goes first. If the read or the checks below
  // fail, the node stays free and no lookup can find half-valid bytes.
  Detach(node);
  const Code result =
      state.files.Read(table.indexFile, table.PagePosition(index, pageNumber), node->bytes,
                       static_cast<std::uint32_t>(descriptor.unitSize));
  if (result != Code::kOk) return result;
  // A page from the file is trusted only as far as the buffer's bounds are concerned.
  const PageView page(node->bytes, descriptor.keyLength);
  const int count = page.Count();
  // An empty page is refused too: a page read from the file must hold at least one item.
  if (count < 1 || count > page::kMaxItems) return Code::kCorruptIndexPage;
  for (int j = 1; j <= count; ++j) {
    if (ItemKeyLength(page.Item(j)) > descriptor.keyLength) return Code::kCorruptIndexPage;
  }
  node->table = &table;
  node->index = static_cast<std::uint8_t>(index);
  node->pageNumber = pageNumber;
  HashInsert(node);
  MoveToFront(node);
  *out = node;
  return Code::kOk;
}

Code PageStack::New(EngineState& state, Table& table, int index, std::int32_t* pageNumber,
                    PageNode** out) {
  PageNode* node = lru_;
  if (node->table != nullptr && node->dirty) {
    const Code stored = Store(state, node);
    if (stored != Code::kOk) return stored;
  }
  IndexDescriptor& descriptor = table.descriptors[index];
  descriptor.headerModified = true;
  std::int32_t number = 0;
  if (descriptor.freeHead == kEndOfChain) {
    // The header check keeps the count far below this (every page lies in the file).
    if (descriptor.used == std::numeric_limits<std::int32_t>::max()) return Code::kCorruptHeader;
    descriptor.takenFromFreeChain = false;
    number = ++descriptor.used;
    // Rows are counted for the whole table and pages per index, so another index may have grown
    // the file already. With 10 rows and page 11 wanted, one row of zeros is written at 11 x
    // rowSize.
    if (number > table.rowsAllocated) {
      const Code grown = state.files.WriteZeros(
          table.indexFile, (static_cast<std::uint64_t>(table.rowsAllocated) + 1) * table.rowSize,
          table.rowSize);
      if (grown != Code::kOk) {
        // Takes the number back, so that the count does not include a page without room in the
        // file.
        --descriptor.used;
        return grown;
      }
      ++table.rowsAllocated;
    }
  } else {
    const std::int32_t head = descriptor.freeHead;
    if (!FreeHeadIsValid(head, descriptor.used) || descriptor.freeCount < 1) {
      return Code::kBadFreeChain;
    }
    std::uint8_t link[free_slot::kLinkSize];
    const Code result =
        state.files.Read(table.indexFile, table.PagePosition(index, head), link, sizeof link);
    if (result != Code::kOk) return result;
    // The link is checked before the descriptor changes, so a bad chain leaves head and count as
    // they were. With head 7 linking to 3, page 7 is handed out and 3 becomes the head.
    const std::int32_t next = DecodeFreeLink(link);
    if (!FreeLinkIsValid(next, descriptor.used)) return Code::kBadFreeChain;
    number = head;
    descriptor.freeHead = next;
    descriptor.takenFromFreeChain = true;
    --descriptor.freeCount;
  }
  // A stale copy of a page that another program freed must not answer for the new one.
  if (PageNode* stale = Lookup(&table, index, number)) Free(stale);
  // The stale copy may have been this very node; Free has then detached it already.
  if (node->table != nullptr) {
    HashRemove(node);
  }
  node->table = &table;
  node->index = static_cast<std::uint8_t>(index);
  node->pageNumber = number;
  // The buffer still holds the evicted page's bytes. The caller must fill it and mark it dirty, or
  // the new page is never stored.
  node->dirty = false;
  node->logged = false;
  HashInsert(node);
  MoveToFront(node);
  *pageNumber = number;
  *out = node;
  return Code::kOk;
}

PageNode* PageStack::Adopt(Table& table, int index, std::int32_t pageNumber,
                           const std::uint8_t* bytes, int length) {
  PageNode* node = Lookup(&table, index, pageNumber);
  if (node == nullptr) {
    // Searches from the least recently used end for a clean node, since a dirty one would have to
    // be stored before reuse.
    for (node = lru_; node != nullptr && node->dirty; node = node->newer) {
    }
    if (node == nullptr) return nullptr;
    HashRemove(node);
    node->table = &table;
    node->index = static_cast<std::uint8_t>(index);
    node->pageNumber = pageNumber;
    node->logged = false;
    HashInsert(node);
  }
  // The length must fit the node's buffer; it is not checked here. A resident page is overwritten
  // even when dirty.
  std::memcpy(node->bytes, bytes, static_cast<std::size_t>(length));
  node->dirty = true;
  MoveToFront(node);
  return node;
}

// An error ends the work at once, but what was not written keeps its dirty or modified flag, so a
// repeated call picks up the rest.
Code PageStack::WriteBack(EngineState& state, Table& table, bool release) {
  // Walks the owning vector and not the recency list, because Free reorders that list during the
  // loop.
  for (auto& owned : nodes_) {
    PageNode* node = owned.get();
    if (node->table != &table) continue;
    if (node->dirty) {
      const Code result = Store(state, node);
      if (result != Code::kOk) return result;
    }
    if (release) Free(node);
  }
  for (int i = 1; i <= table.keyCount; ++i) {
    IndexDescriptor& descriptor = table.descriptors[i];
    if (!descriptor.headerModified) continue;
    const Code result = WriteIndexHeader(state, table, i);
    if (result != Code::kOk) return result;
    descriptor.headerModified = false;
    descriptor.headerWritten = true;
  }
  return Code::kOk;
}

void PageStack::Detach(PageNode* node) {
  // Comes before the table is cleared, as the chain is found through it.
  HashRemove(node);
  node->table = nullptr;
  node->dirty = false;
  node->logged = false;
}

// Dropped nodes stay where they are in the ring: only a release sends them to the least
// recently used end, so eviction takes the same pages as the board's programs do.
void PageStack::Drop(Table& table) {
  for (auto& node : nodes_) {
    if (node->table == &table) Detach(node.get());
  }
}

// Index headers are left alone: a descriptor flagged modified is still written by the next
// WriteBack.
void PageStack::Drop(Table& table, int index) {
  for (auto& node : nodes_) {
    if (node->table == &table && node->index == index) Detach(node.get());
  }
}

}  // namespace isam
