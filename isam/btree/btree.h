// The B-tree of one index over the pages of the page stack: looking a key up, with the key
// position kept in the cursor for a later step, inserting an entry, splitting or shifting full
// pages, and deleting one, rebalancing the pages it leaves short. The B-tree knows the pager and
// the page layout only; the change log of save mode reaches it as a PageJournal.
//
// The tree that insertion (btree.cpp) and deletion (btree_delete.cpp) keep, and that the board's
// programs read and change the same way:
//   (1) The items of a page are in strictly ascending entry order (entry_order.h), and the keys
//       of a child's subtree lie between the items around its pointer.
//   (2) All leaves stand at one depth, never more than 8; a leaf's children are all 0, an inner
//       page's all pages of the index.
//   (3) Every page but the root holds kMinItems to kMaxItems items (31 to 62) when this engine
//       has made every change since the index was empty: a split leaves 31 and 31, a shift into
//       a sibling and a rebalance after a deletion leave at least 31 in both pages, and a merge
//       makes one page of at most 62. Pages written by other programs may hold any count from 1
//       to 62; both operations accept them, and a deletion rebalances every page below 31
//       that it takes an item from (a merge of two such short pages may stay below 31).
//   (4) The root holds 1 to 62 items; an index without entries has no pages (its root is 0).
//   (5) A page that leaves the tree goes on the index's free chain (file/free_chain.h) and is taken
//       again by the next page allocation; pages in use stays the highest page ever allocated.
//   (6) The index header's entry count is the number of items in the tree.
// So the same adds made to a table after deletions give the same files whichever writer that
// follows the insertion rules makes them: every choice an insertion makes depends only on the
// pages, the header and the free chain, which a deletion leaves as (1) to (6) say.
#pragma once

#include <cstdint>

#include "isam/error_codes.h"
#include "isam/file/btree_page.h"
#include "isam/key_string.h"
#include "isam/pager/table.h"

namespace isam {

struct Pager;
struct Table;
class PageJournal;

enum class LookupMode {
  kEqual,      // the first entry of the key: 10200 when there is none
  kAtOrAfter,  // the first entry of the key or, failing it, of the next key: 10210 past the end
};

// Looks a key of index `index` up. On success the entry's record number and key (nullptr: not
// wanted; it may be `key` itself, which is then left alone on failure); the index's search
// cursor is left at the entry.
Code LookUp(Pager& pager, Table& table, int index, const KeyString& key, LookupMode mode,
            std::int32_t* record, KeyString* keyFound);

// Where a deletion takes its entry out: the pages from the root down to the leaf the entry leaves
// from (its own, or the leaf of its in-order predecessor), with the slot taken in each:
// levels[l].slot is the j of ChildAfter(j) that leads to levels[l + 1].
struct DeletionPath {
  PathEntry levels[kMaxTreeDepth];
  int depth = 0;
  int foundLevel = -1;  // the page that holds the entry
  int foundSlot = 0;    // its item there
};

// Finds the entry (key, record) of index `index` and the way to the leaf it leaves from; reads
// only. 10220 when the index holds no such entry (without duplicates: none of the key, or the
// key's entry names another record).
Code FindDeletion(Pager& pager, Table& table, int index, const KeyString& key, std::int32_t record,
                  DeletionPath* path);
// Takes the entry found out and rebalances the tree, freeing the pages that leave it. A failure
// part way puts the pages and the header's counts back in memory, as for an insertion.
Code RemoveEntry(Pager& pager, Table& table, int index, PageJournal* journal,
                 const DeletionPath& path);

// Inserts the entry (key, record) into index `index`. A failure part way puts the pages and the
// header's counts back in memory; `journal` (nullptr outside save mode) is told before each page's
// first change and after each page allocation.
Code InsertEntry(Pager& pager, Table& table, int index, PageJournal* journal, const KeyString& key,
                 std::int32_t record);

}  // namespace isam
