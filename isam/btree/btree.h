// The B-tree of one index over the pages of the page stack: looking a key up, with the key
// position kept in the cursor for a later step, and inserting an entry, splitting or shifting
// full pages. The B-tree knows the pager and the page layout only; the change log of save mode
// reaches it as a PageJournal.
#pragma once

#include <cstdint>

#include "isam/error_codes.h"
#include "isam/key_string.h"

namespace isam {

struct Pager;
struct Table;
class PageJournal;

enum class LookupMode {
  kEqual,      // the first entry of the key: 10200 when there is none
  kAtOrAfter,  // the first entry of the key or, failing it, of the next key: 10210 past the end
};

// Looks a key of index `index` up. On success the entry's record number and key (nullptr: not
// wanted); the descriptor's key position is left at the entry.
Code LookUp(Pager& pager, Table& table, int index, const KeyString& key, LookupMode mode,
            std::int32_t* record, KeyString* keyFound);

// Inserts the entry (key, record) into index `index`. A failure part way puts the pages and the
// header's counts back in memory; `journal` (nullptr outside save mode) is told before each page's
// first change and after each page allocation.
Code InsertEntry(Pager& pager, Table& table, int index, PageJournal* journal, const KeyString& key,
                 std::int32_t record);

}  // namespace isam
