/*
 * Caches index pages in a limited number of buffers shared by the tables, replacing the least
 * recently used page and delaying writes. A node stands in a ring from mru_ to lru_; while it
 * holds a page it is also in a hash chain and its table's page list, and once changed in the
 * table's dirty list. Get and New obtain a node through TakeNode, which stores a dirty victim
 * first, then attach it and move it to the front. Build must come before the first page is
 * requested, as it sets the buffer count and the hash buckets.
 */
#include "isam/pager/page_stack.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "isam/pager/page_check.h"
#include "isam/pager/pager.h"
#include "isam/pager/table.h"
#include "isam/pager/table_headers.h"

namespace isam {
namespace {

bool SharedOnNetwork(const Pager& state, const Table& table) {
  return table.network != nullptr && state.network.Active();
}

// The unit of the memory limit, counted for nodes that really exist; the heap model is charged
// separately, for all buffers at once, in Build.
std::int64_t NodeMemory(std::uint32_t capacity) {
  return static_cast<std::int64_t>(capacity) + kPageNodeOverheadBytes;
}

}  // namespace

Code WritePageBytes(Pager& state, Table& table, int index, std::int32_t pageNumber,
                    const PageView& page) {
  const host::ConstByteSpan stored = page.Stored();
  return state.files.Write(table.indexFile, table.PagePosition(index, pageNumber), stored.data(),
                           static_cast<std::uint32_t>(stored.size()));
}

int PageStack::Build(Pager& state, std::int32_t keepFree) {
  bool eightOnly = false;
  // keepFree carries a flag on top of its byte count: from kEightBuffersOnlyBit upward the flag is
  // taken off and the loop below stops at kMinPageBuffers.
  if (keepFree >= kEightBuffersOnlyBit) {
    keepFree -= kEightBuffersOnlyBit;
    eightOnly = true;
  }
  HeapModel& heap = state.heap;
  count_ = 0;
  mostMemoryUsed_ = memoryInUse_;
  // Only the model's budget is taken here. The real buffers are made one by one in MakeNode, up to
  // count_.
  while (heap.Free() >= std::int64_t{keepFree} + kPageBufferAndNodeRounded &&
         heap.LargestBlock() >= kPageBufferBytes && !(eightOnly && count_ >= kMinPageBuffers)) {
    if (!heap.Take(kPageBufferBytes)) break;
    if (!heap.Take(kPageNodeBytes)) {
      // A buffer without its node record is given back, so that count_ stands for complete pairs
      // and Release returns exactly what was taken.
      heap.Give(kPageBufferBytes);
      break;
    }
    ++count_;
  }
  // Buckets for as many pages as can be resident at once.
  std::int64_t mostResident = count_;
  if (memoryLimit_ > 0) {
    // The smallest page size gives the largest number of nodes that the memory limit could admit.
    const std::int64_t smallestPage = page::PageSize(1);
    mostResident = std::min(mostResident, memoryLimit_ / NodeMemory(smallestPage) + 1);
  }
  // Stays a power of two, because Bucket masks with the size less one, and is at least twice the
  // resident pages: 50 pages lead to 128 buckets.
  std::size_t bucketCount = 16;
  while (static_cast<std::int64_t>(bucketCount) < mostResident * 2) bucketCount *= 2;
  buckets_.assign(bucketCount, nullptr);
  return count_;
}

// Stores nothing and leaves the tables' list heads as they are, so the tables must have been
// written back and their pages detached before. The heap gets back what Build took for count_
// buffers, however many nodes were made.
void PageStack::Release(Pager& state) {
  for (int i = 0; i < count_; ++i) {
    state.heap.Give(kPageBufferBytes);
    state.heap.Give(kPageNodeBytes);
  }
  count_ = 0;
  nodes_.clear();
  logged_.clear();
  buckets_.clear();
  mru_ = lru_ = nullptr;
  memoryInUse_ = 0;
}

std::size_t PageStack::Bucket(const Table* table, int index, std::int32_t pageNumber) const {
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(table);
  h ^= (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pageNumber)) << 4) ^
       static_cast<std::uint64_t>(index);
  // The multiplication spreads the key into the upper bits, which is why the upper half of the
  // product picks the bucket.
  h *= 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h >> 32) & (buckets_.size() - 1);
}

PageNode* PageStack::Lookup(const Table* table, int index, std::int32_t pageNumber) const {
  // Before Build and after Release there are no buckets, and the mask in Bucket would be
  // meaningless.
  if (buckets_.empty()) return nullptr;
  for (PageNode* node = buckets_[Bucket(table, index, pageNumber)]; node != nullptr;
       node = node->hashNext) {
    if (node->table == table && node->pageNumber == pageNumber && node->index == index) {
      return node;
    }
  }
  return nullptr;
}

// Expects a detached node. Table, index and page number must be set before HashInsert, which
// computes the bucket from them.
void PageStack::Attach(PageNode* node, Table& table, int index, std::int32_t pageNumber) {
  node->table = &table;
  node->index = static_cast<std::uint8_t>(index);
  node->pageNumber = pageNumber;
  HashInsert(node);
  node->tablePrevious = nullptr;
  node->tableNext = table.firstPage;
  if (table.firstPage != nullptr) table.firstPage->tablePrevious = node;
  table.firstPage = node;
}

void PageStack::HashInsert(PageNode* node) {
  PageNode*& head = buckets_[Bucket(node->table, node->index, node->pageNumber)];
  node->hashNext = head;
  head = node;
}

// Finds the chain from the node's present key, so it has to run before that key is changed or
// cleared. A node without a table is in no chain.
void PageStack::HashRemove(PageNode* node) {
  if (node->table == nullptr) return;
  PageNode** link = &buckets_[Bucket(node->table, node->index, node->pageNumber)];
  while (*link != nullptr && *link != node) link = &(*link)->hashNext;
  if (*link == node) *link = node->hashNext;
  node->hashNext = nullptr;
}

void PageStack::Unlink(PageNode* node) {
  if (node->newer != nullptr) {
    node->newer->older = node->older;
  } else {
    mru_ = node->older;
  }
  if (node->older != nullptr) {
    node->older->newer = node->newer;
  } else {
    lru_ = node->newer;
  }
  node->newer = node->older = nullptr;
}

void PageStack::MoveToFront(PageNode* node) {
  if (node == mru_) return;
  Unlink(node);
  node->older = mru_;
  if (mru_ != nullptr) mru_->newer = node;
  mru_ = node;
  if (lru_ == nullptr) lru_ = node;
}

void PageStack::MoveToBack(PageNode* node) {
  if (node == lru_) return;
  Unlink(node);
  node->newer = lru_;
  if (lru_ != nullptr) lru_->older = node;
  lru_ = node;
  if (mru_ == nullptr) mru_ = node;
}

// Changes not yet stored are lost, since Detach takes the dirty mark away without writing. The
// node then is the next to be reused.
void PageStack::Free(PageNode* node) {
  Detach(node);
  MoveToBack(node);
}

void PageStack::Account(std::int64_t bytes) {
  memoryInUse_ += bytes;
  mostMemoryUsed_ = std::max(mostMemoryUsed_, memoryInUse_);
}

bool PageStack::RoomForNewNode(std::uint32_t size) const {
  // count_ bounds the number of nodes and memoryLimit_ their bytes; a limit of 0 means no byte
  // limit.
  if (nodes_.size() >= static_cast<std::size_t>(count_)) return false;
  return memoryLimit_ == 0 || memoryInUse_ + NodeMemory(size) <= memoryLimit_;
}

// A node that was never used stands at the least recently used end, as the free buffers of a
// page stack built whole would.
PageNode* PageStack::MakeNode(std::uint32_t size) {
  auto owned = std::make_unique<PageNode>();
  PageNode* node = owned.get();
  node->buffer = std::make_unique<std::uint8_t[]>(size);  // zero-filled
  node->capacity = size;
  // The node's position in nodes_, which lets DestroyNode remove it without a search.
  node->place = nodes_.size();
  nodes_.push_back(std::move(owned));
  Account(NodeMemory(size));
  node->newer = lru_;
  if (lru_ != nullptr) lru_->older = node;
  lru_ = node;
  if (mru_ == nullptr) mru_ = node;
  return node;
}

void PageStack::DestroyNode(PageNode* node) {
  Detach(node);
  Unlink(node);
  // ClearLoggedMarks would otherwise write to a destroyed node.
  if (!logged_.empty()) std::erase(logged_, node);
  Account(-NodeMemory(node->capacity));
  const std::size_t place = node->place;
  // The last node fills the gap: removing place 2 of 5 moves the node at place 4 there and
  // corrects its place. The assignment destroys the removed node, so nothing may use it
  // afterwards.
  if (place + 1 != nodes_.size()) {
    nodes_[place] = std::move(nodes_.back());
    nodes_[place]->place = place;
  }
  nodes_.pop_back();
}

// A new buffer is zeroed and the old contents are gone; with an equal size the former page's bytes
// stay, so a node handed out is not necessarily blank.
void PageStack::Resize(PageNode* node, std::uint32_t size) {
  if (node->capacity == size) return;
  node->buffer = std::make_unique<std::uint8_t[]>(size);
  Account(NodeMemory(size) - NodeMemory(node->capacity));
  node->capacity = size;
}

Code PageStack::TakeNode(Pager& state, std::uint32_t size, PageNode** out) {
  // Under a memory limit the least recently used pages give their memory back first; the most
  // recent ones, which the operation under way may still use, always stay.
  while (memoryLimit_ > 0 && memoryInUse_ + NodeMemory(size) > memoryLimit_ &&
         nodes_.size() > static_cast<std::size_t>(kMinPageBuffers)) {
    PageNode* oldest = lru_;
    if (oldest->table != nullptr && oldest->dirty) {
      // When storing fails the page stays attached and dirty, and no change is lost.
      const Code stored = Store(state, oldest);
      if (stored != Code::kOk) return stored;
    }
    DestroyNode(oldest);
  }
  if (RoomForNewNode(size)) {
    *out = MakeNode(size);
    return Code::kOk;
  }
  // No further node may be made, so the least recently used one changes its page. Its new size may
  // pass the memory limit, which gives way once only kMinPageBuffers nodes are left.
  PageNode* node = lru_;
  if (node->table != nullptr && node->dirty) {
    const Code stored = Store(state, node);
    if (stored != Code::kOk) return stored;
  }
  // Must follow the store: Detach clears the table and the dirty mark that Store works from.
  Detach(node);
  Resize(node, size);
  *out = node;
  return Code::kOk;
}

// The node must be attached, as the list it joins hangs on its table. The early return keeps a
// page from being linked twice.
void PageStack::MarkDirty(PageNode* node) {
  if (node->dirty) return;
  Table& table = *node->table;
  node->dirty = true;
  node->dirtyPrevious = nullptr;
  node->dirtyNext = table.firstDirty;
  if (table.firstDirty != nullptr) table.firstDirty->dirtyPrevious = node;
  table.firstDirty = node;
}

void PageStack::MarkClean(PageNode* node) {
  if (!node->dirty) return;
  if (node->dirtyPrevious != nullptr) {
    node->dirtyPrevious->dirtyNext = node->dirtyNext;
  } else {
    node->table->firstDirty = node->dirtyNext;
  }
  if (node->dirtyNext != nullptr) node->dirtyNext->dirtyPrevious = node->dirtyPrevious;
  node->dirtyNext = node->dirtyPrevious = nullptr;
  node->dirty = false;
}

// Detach clears a node's mark but leaves its entry in logged_, so a reused node can be listed
// twice; clearing it twice does no harm.
void PageStack::ClearLoggedMarks() {
  for (PageNode* node : logged_) node->logged = false;
  logged_.clear();
}

void PageStack::MarkLogged(PageNode* node) {
  if (!node->logged) logged_.push_back(node);
  node->logged = true;
}

// Checks the table's page list against the hash and the stack, changes nothing and returns the
// first broken rule, or nullptr. It belongs between operations, since a page still marked logged
// counts as broken.
const char* PageStack::BrokenRule(const Table& table) const {
  std::size_t listed = 0;
  const PageNode* previous = nullptr;
  for (const PageNode* node = table.firstPage; node != nullptr; node = node->tableNext) {
    // No sound list is longer than the stack, so the count also ends a walk through a cycle.
    if (++listed > nodes_.size()) return "the table's list of pages runs in a cycle";
    if (node->tablePrevious != previous) return "a page's link back in the table's list is wrong";
    previous = node;
    if (node->table != &table) return "a page on the table's list names another table";
    if (node->index < 1 || node->index > table.keyCount) return "a page names no index";
    if (node->pageNumber < 1 || node->pageNumber > table.descriptors[node->index].used) {
      return "a resident page lies outside the pages in use";
    }
    if (node->capacity < static_cast<std::uint32_t>(table.PageSize(node->index))) {
      return "a page's buffer is smaller than its page";
    }
    if (Lookup(&table, node->index, node->pageNumber) != node) {
      return "the hash finds another node, or none, for a resident page";
    }
    if (node->logged) return "a page is still marked logged after its operation";
  }
  std::size_t inStack = 0;
  for (const auto& node : nodes_) inStack += node->table == &table ? 1 : 0;
  if (inStack != listed) return "the table's list misses pages of the table in the stack";
  return nullptr;
}

// Writes one attached page and takes it off the dirty list; on failure it stays listed, so a later
// write-back tries it again.
Code PageStack::Store(Pager& state, PageNode* node) {
  Table& table = *node->table;
  if (table.saveMode && node->logged && !SharedOnNetwork(state, table)) {
    // The page's old image must be on the disk before the page itself changes there.
    const Code flushed = state.files.Flush(table.diaFile, false);
    if (flushed != Code::kOk) return flushed;
    // The flush covers the images logged so far, so the next logged page can be stored without
    // another one.
    ClearLoggedMarks();
  }
  const PageView page(node->Bytes(), table.KeyLength(node->index));
  const Code result = WritePageBytes(state, table, node->index, node->pageNumber, page);
  if (result == Code::kOk) MarkClean(node);
  return result;
}

Code PageStack::Get(Pager& state, Table& table, int index, std::int32_t pageNumber,
                    PageNode** out) {
  // An insertion takes the page it has just searched once more.
  if (mru_ != nullptr && mru_->table == &table && mru_->pageNumber == pageNumber &&
      mru_->index == index) {
    *out = mru_;
    return Code::kOk;
  }
  if (PageNode* hit = Lookup(&table, index, pageNumber)) {
    MoveToFront(hit);
    *out = hit;
    return Code::kOk;
  }
  const IndexDescriptor& descriptor = table.descriptors[index];
  // Refused before a node is taken, so a damaged child number evicts nothing.
  if (pageNumber < 1 || pageNumber > descriptor.used) return Code::kCorruptIndexPage;
  const auto size = static_cast<std::uint32_t>(table.PageSize(index));
  PageNode* node = nullptr;
  const Code taken = TakeNode(state, size, &node);
  if (taken != Code::kOk) return taken;
  const Code result = state.files.Read(table.indexFile, table.PagePosition(index, pageNumber),
                                       node->buffer.get(), size);
  // After a failed read or check the node has no table and stands at the least recently used end,
  // so the next request takes it first.
  if (result != Code::kOk) return result;
  // A page from the file is used only once it is known to be a page of a tree. A table open
  // for reading only may meet records that a writer added since its data header was read.
  PageBounds bounds;
  bounds.duplicates = descriptor.allowDuplicates;
  bounds.pagesInUse = descriptor.used;
  bounds.recordsInUse = table.readOnly ? 0 : table.descriptors[0].used;
  if (!PageIsSound(PageView(node->Bytes(), table.KeyLength(index)), bounds)) {
    return Code::kCorruptIndexPage;
  }
  Attach(node, table, index, pageNumber);
  MoveToFront(node);
  *out = node;
  return Code::kOk;
}

// Gives a page from the index's free chain or, when that is empty, the next number past those in
// use. The node is taken first, so a victim that can't be stored fails the call before the
// descriptor changes.
Code PageStack::New(Pager& state, Table& table, int index, std::int32_t* pageNumber,
                    PageNode** out) {
  IndexDescriptor& descriptor = table.descriptors[index];
  PageNode* node = nullptr;
  const Code taken = TakeNode(state, static_cast<std::uint32_t>(table.PageSize(index)), &node);
  if (taken != Code::kOk) return taken;
  descriptor.headerModified = true;
  std::int32_t number = 0;
  if (descriptor.freeHead == kEndOfChain) {
    // The header check keeps the count far below this (every page lies in the file).
    if (descriptor.used == std::numeric_limits<std::int32_t>::max()) return Code::kCorruptHeader;
    descriptor.takenFromFreeChain = false;
    number = ++descriptor.used;
    // A row has a place for a page of each index, so the file grows only when this index passes
    // the rows already there: with 10 rows, going from 7 to 8 pages writes nothing, going from 10
    // to 11 adds row 11.
    if (number > table.rowsAllocated) {
      const Code grown = state.files.WriteZeros(table.indexFile,
                                                table.geometry.RowPosition(table.rowsAllocated + 1),
                                                table.geometry.RowSize());
      if (grown != Code::kOk) {
        // Taken back so that the header does not count a page the file lacks.
        --descriptor.used;
        return grown;
      }
      ++table.rowsAllocated;
    }
  } else {
    const std::int32_t head = descriptor.freeHead;
    // The count is tested too, since taking a page from a chain counted as empty would make it
    // negative.
    if (!FreeHeadIsValid(head, descriptor.used) || descriptor.freeCount < 1) {
      return Code::kBadFreeChain;
    }
    std::uint8_t link[free_slot::kLinkSize];
    const Code result =
        state.files.Read(table.indexFile, table.PagePosition(index, head), link, sizeof link);
    if (result != Code::kOk) return result;
    // The link is checked before the descriptor takes it. With head 5 linking to 9 and a count of
    // 3, page 5 is handed out, the head becomes 9 and the count 2.
    const std::int32_t next = DecodeFreeLink(link);
    if (!FreeLinkIsValid(next, descriptor.used)) return Code::kBadFreeChain;
    number = head;
    descriptor.freeHead = next;
    descriptor.takenFromFreeChain = true;
    --descriptor.freeCount;
  }
  // A stale copy of a page that another program freed must not answer for the new one.
  if (PageNode* stale = Lookup(&table, index, number)) Free(stale);
  Attach(node, table, index, number);
  node->logged = false;
  MoveToFront(node);
  *pageNumber = number;
  *out = node;
  return Code::kOk;
}

// Puts a page image from memory into the stack, over a resident copy if there is one, and marks it
// dirty for a later write-back. It returns nullptr when no buffer can be had.
PageNode* PageStack::Adopt(Table& table, int index, std::int32_t pageNumber,
                           const std::uint8_t* bytes, int length) {
  const auto size = static_cast<std::uint32_t>(length);
  PageNode* node = Lookup(&table, index, pageNumber);
  if (node == nullptr) {
    if (RoomForNewNode(size)) {
      node = MakeNode(size);
    } else {
      // Nothing is stored here, so the search goes from the oldest node towards newer ones and
      // takes the first clean one; with all of them dirty it finds none.
      for (node = lru_; node != nullptr && node->dirty; node = node->newer) {
      }
      if (node == nullptr) return nullptr;
      Detach(node);
      Resize(node, size);
    }
    Attach(node, table, index, pageNumber);
  }
  if (node->capacity < size) Resize(node, size);
  std::memcpy(node->buffer.get(), bytes, size);
  MarkDirty(node);
  MoveToFront(node);
  return node;
}

// Pages go out before the index headers that refer to them. An error stops at once, and what is
// not yet stored keeps its dirty mark or headerModified flag for the next call.
Code PageStack::WriteBack(Pager& state, Table& table, bool release) {
  // A store takes the page off the list of dirty pages.
  while (table.firstDirty != nullptr) {
    const Code result = Store(state, table.firstDirty);
    if (result != Code::kOk) return result;
  }
  // Safe for the contents only after the loop above, because Free discards unsaved changes.
  if (release) {
    while (table.firstPage != nullptr) Free(table.firstPage);
  }
  // Descriptor 0 is the data header, which is left to the caller.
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
  // Comes first because it needs the table and page number, just as MarkClean below needs the
  // table for its list head. The node's place in the ring is not touched.
  HashRemove(node);
  if (node->table != nullptr) {
    MarkClean(node);
    if (node->tablePrevious != nullptr) {
      node->tablePrevious->tableNext = node->tableNext;
    } else {
      node->table->firstPage = node->tableNext;
    }
    if (node->tableNext != nullptr) node->tableNext->tablePrevious = node->tablePrevious;
    node->tableNext = node->tablePrevious = nullptr;
  }
  node->table = nullptr;
  node->logged = false;
}

// Dropped nodes stay where they are in the ring: only a release sends them to the least
// recently used end, so eviction takes the same pages as the board's programs do.
void PageStack::Drop(Table& table) {
  while (table.firstPage != nullptr) Detach(table.firstPage);
}

void PageStack::Drop(Table& table, int index) {
  for (PageNode* node = table.firstPage; node != nullptr;) {
    // Read ahead, since Detach clears the node's links. Dirty pages of the index are dropped
    // unsaved.
    PageNode* next = node->tableNext;
    if (node->index == index) Detach(node);
    node = next;
  }
}

}  // namespace isam
