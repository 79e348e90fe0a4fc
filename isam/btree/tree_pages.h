// What the B-tree's operations share: one index of an open table, reached through the page stack
// and the journal of the operation in progress, and the undo of a change to its pages that fails
// part-way (so that a failed insertion or deletion leaves the tree as it was in memory).
#pragma once

#include <cassert>
#include <cstdint>

#include "isam/file/btree_page.h"
#include "isam/pager/page_journal.h"
#include "isam/pager/pager.h"
#include "isam/pager/table.h"

namespace isam {

struct IndexPages {
  Pager& state;
  Table& table;
  int number;
  IndexDescriptor& descriptor;
  SearchCursor& cursor;
  int keyLength;
  std::int32_t pageSize;
  // The change log of the operation in save mode (insertions and deletions).
  PageJournal* journal = nullptr;

  IndexPages(Pager& s, Table& t, int i)
      : state(s),
        table(t),
        number(i),
        descriptor(t.descriptors[i]),
        cursor(t.cursors[i]),
        keyLength(t.KeyLength(i)),
        pageSize(t.PageSize(i)) {}

  Code BeforeChange(PageNode* node) {
    return journal ? journal->BeforePageChange(*node) : Code::kOk;
  }
  Code Allocated() { return journal ? journal->AfterAllocation() : Code::kOk; }
  Code BeforeFree() { return journal ? journal->BeforePageFree() : Code::kOk; }

  Code Get(std::int32_t pageNumber, PageNode** node) {
    return state.pages.Get(state, table, number, pageNumber, node);
  }
  PageView View(PageNode* node) const { return PageView(node->Bytes(), keyLength); }
};

// What one change of a tree did, so that a failure at an upper level can put the lower levels
// back: the images of the pages before their first change, the pages it allocated and the
// index header.
class PageUndo {
 public:
  void Begin(const IndexDescriptor& descriptor);
  // Call before a page's first change in this operation.
  void Save(PageNode* node, int pageSize);
  void Allocated(std::int32_t page) {
    assert(allocatedCount_ < kMaxTreeDepth + 1);
    allocated_[allocatedCount_++] = page;
  }
  // Restores the saved images (marked dirty, so that the file gets them back, pages freed on the
  // way included), forgets the allocated pages and restores the header's counts.
  void Restore(IndexPages& index);

 private:
  struct Saved {
    std::int32_t page;
    std::uint8_t bytes[page::kLargestPageSize];
  };
  // Each level changes at most three pages (page, sibling, parent) and allocates at most one; a
  // deletion also changes the page its entry was found in.
  static constexpr int kMostPages = 3 * kMaxTreeDepth + 2;
  IndexDescriptor header_;
  Saved saved_[kMostPages];
  int savedCount_ = 0;
  std::int32_t allocated_[kMaxTreeDepth + 1] = {};
  int allocatedCount_ = 0;
};

// The per-thread undo of the tree operations: it holds up to 26 page images.
PageUndo& ThreadPageUndo();

}  // namespace isam
