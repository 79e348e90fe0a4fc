// What the B-tree tells the change log of save mode while it changes an index's pages, so that
// the old images reach the log before the changes can reach the file (core/change_steps.h).
#pragma once

#include "isam/error_codes.h"

namespace isam {

struct PageNode;

class PageJournal {
 public:
  virtual ~PageJournal() = default;
  // Before the page's first change in the operation.
  virtual Code BeforePageChange(PageNode& node) = 0;
  // Right after each page allocation.
  virtual Code AfterAllocation() = 0;
  // Before a page that left the tree (changed in this operation, so told of before) is put on
  // the free chain: its link is about to overwrite it in the file.
  virtual Code BeforePageFree() = 0;
};

}  // namespace isam
