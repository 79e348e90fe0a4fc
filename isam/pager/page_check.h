// The check of an index page read from its file, before anything uses it (as SQLite checks a page
// as it reads it): a page that fails it is damage, never a page whose search may miss an entry
// it holds. It looks at the bytes already read and costs no extra transfer.
#pragma once

#include <cstdint>

#include "isam/file/btree_page.h"

namespace isam {

struct PageBounds {
  bool duplicates = false;
  std::int32_t pagesInUse = 0;  // child pages lie in 1..pagesInUse
  // Record numbers lie in 1..recordsInUse; 0 when the data header may be behind the index file
  // (a table open for reading only), and only record numbers below 1 are refused.
  std::int32_t recordsInUse = 0;
};

// True when the page can be a page of a tree: an item count of 1..62 (a reachable page is never
// empty: an empty index has root 0), key lengths that fit the index, its entries in strictly
// ascending entry order, record numbers in range, and children that are all 0 (a leaf) or all in
// range (an inner page).
bool PageIsSound(const PageView& page, const PageBounds& bounds);

}  // namespace isam
