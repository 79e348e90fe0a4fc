#include "isam/btree/tree_pages.h"

#include <cassert>
#include <cstring>

namespace isam {

void PageUndo::Begin(const IndexDescriptor& descriptor) {
  header_ = descriptor;
  savedCount_ = 0;
  allocatedCount_ = 0;
}

void PageUndo::Save(PageNode* node, int pageSize) {
  for (int i = 0; i < savedCount_; ++i) {
    if (saved_[i].page == node->pageNumber) return;
  }
  // A tree of at most kMaxTreeDepth levels changes no more pages; a page fits its image.
  assert(savedCount_ < kMostPages);
  assert(pageSize > 0 && pageSize <= page::kLargestPageSize &&
         static_cast<std::uint32_t>(pageSize) <= node->capacity);
  Saved& saved = saved_[savedCount_++];
  saved.page = node->pageNumber;
  std::memcpy(saved.bytes, node->buffer.get(), static_cast<std::size_t>(pageSize));
}

void PageUndo::Restore(IndexPages& index) {
  PageStack& pages = index.state.pages;
  for (int i = 0; i < allocatedCount_; ++i) {
    if (PageNode* node = pages.Find(index.table, index.number, allocated_[i])) pages.Forget(node);
  }
  // Without reading: a failing disk must not stop the pages from being put back, and a page freed
  // on the way holds a free-chain link in the file, no page.
  const int pageSize = index.pageSize;
  for (int i = savedCount_ - 1; i >= 0; --i) {
    if (pages.Adopt(index.table, index.number, saved_[i].page, saved_[i].bytes, pageSize) !=
        nullptr) {
      continue;
    }
    // Every node is dirty: the image goes to the file at once.
    const PageView image(host::ByteSpan(saved_[i].bytes, static_cast<std::size_t>(pageSize)),
                         index.keyLength);
    static_cast<void>(
        WritePageBytes(index.state, index.table, index.number, saved_[i].page, image));
  }
  IndexDescriptor& d = index.descriptor;
  d.used = header_.used;
  d.freeHead = header_.freeHead;
  d.freeCount = header_.freeCount;
  d.takenFromFreeChain = header_.takenFromFreeChain;
  d.root = header_.root;
  d.keyTotal = header_.keyTotal;
}

PageUndo& ThreadPageUndo() {
  thread_local PageUndo undo;
  return undo;
}

}  // namespace isam
