#include "isam/btree/btree.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

#include "isam/btree/entry_order.h"
#include "isam/btree/tree_pages.h"
#include "isam/file/btree_page.h"
#include "isam/pager/page_journal.h"
#include "isam/pager/pager.h"
#include "isam/pager/table.h"

namespace isam {
namespace {

constexpr int kMaxItems = page::kMaxItems;
// Largest item, and room for a sibling shift: both pages, the separator and the new entry.
constexpr int kLargestItem = item::kLargestSize;
constexpr int kMostShiftEntries = 2 * kMaxItems + 2;
// A split keeps this many of the 63 items in the page, sends the next one up and moves the
// rest (as many again) to the new page.
constexpr int kItemsKeptBySplit = (kMaxItems + 1) / 2;
static_assert(2 * kItemsKeptBySplit + 1 == kMaxItems + 1);

using Index = IndexPages;

// Descends from the root recording the key position. *found when an item equals the entry.
Code Descend(Index& index, const KeyString& key, std::int32_t record, bool* found,
             std::int32_t* recordFound) {
  IndexDescriptor& d = index.descriptor;
  SearchCursor& cursor = index.cursor;
  cursor.depth = 0;
  *found = false;
  std::int32_t pageNumber = d.root;
  while (pageNumber != 0) {
    if (cursor.depth >= kMaxTreeDepth) return Code::kCorruptIndexPage;
    cursor.path[cursor.depth] = PathEntry{pageNumber, 0};
    ++cursor.depth;
    PageNode* node = nullptr;
    const Code result = index.Get(pageNumber, &node);
    if (result != Code::kOk) return result;
    const PageView page = index.View(node);
    int high = 0;
    int middle = 0;
    if (HalvingSearch(page, key, record, d.allowDuplicates, &high, &middle)) {
      cursor.path[cursor.depth - 1].slot = static_cast<std::uint8_t>(middle);
      *recordFound = page.Record(middle);
      *found = true;
      return Code::kOk;
    }
    cursor.path[cursor.depth - 1].slot = static_cast<std::uint8_t>(high);
    pageNumber = page.ChildAfter(high);
  }
  while (cursor.depth > 0 && cursor.path[cursor.depth - 1].slot == 0) --cursor.depth;
  return Code::kOk;
}

// The entry after the key position left by a failed descent.
Code StepToNext(Index& index, bool* exists, std::int32_t* record, KeyString* key) {
  IndexDescriptor& d = index.descriptor;
  SearchCursor& cursor = index.cursor;
  *exists = false;
  std::int32_t pageNumber = d.root;
  PageNode* node = nullptr;
  Code result = Code::kOk;
  if (cursor.depth > 0) {
    result = index.Get(cursor.path[cursor.depth - 1].page, &node);
    if (result != Code::kOk) return result;
    pageNumber = index.View(node).Child(cursor.path[cursor.depth - 1].slot);
  }
  while (pageNumber != 0) {
    if (cursor.depth >= kMaxTreeDepth) return Code::kCorruptIndexPage;
    cursor.path[cursor.depth] = PathEntry{pageNumber, 0};
    ++cursor.depth;
    result = index.Get(pageNumber, &node);
    if (result != Code::kOk) return result;
    pageNumber = index.View(node).LeftChild();
  }
  if (cursor.depth == 0) return Code::kOk;
  result = index.Get(cursor.path[cursor.depth - 1].page, &node);
  if (result != Code::kOk) return result;
  while (cursor.depth >= 2 && cursor.path[cursor.depth - 1].slot == index.View(node).Count()) {
    --cursor.depth;
    result = index.Get(cursor.path[cursor.depth - 1].page, &node);
    if (result != Code::kOk) return result;
  }
  const PageView page = index.View(node);
  PathEntry& last = cursor.path[cursor.depth - 1];
  if (last.slot < page.Count()) {
    ++last.slot;
    *exists = true;
    *record = page.Record(last.slot);
    *key = page.Key(last.slot);
  } else {
    cursor.depth = 0;
  }
  return Code::kOk;
}

// The item waiting to be inserted into the next level up, in file layout.
struct Pending {
  std::uint8_t bytes[kLargestItem];
  host::ByteSpan Item(std::size_t size) { return host::ByteSpan(bytes).first(size); }
};

// Items of one size side by side, copied whole (their fields are read through the item codec).
void CopyItems(host::ConstByteSpan from, host::ByteSpan to) {
  assert(from.size() == to.size());
  std::copy(from.begin(), from.end(), to.begin());
}

// Items 1..count of a page with the pending item placed after slot `after`, at the start of
// out; the bytes written.
std::size_t CopyWithPending(const PageView& page, int after, host::ConstByteSpan pending,
                            host::ByteSpan out) {
  const host::ConstByteSpan before = page.Items(1, after);
  const host::ConstByteSpan behind = page.Items(after + 1, page.Count() - after);
  CopyItems(before, out.first(before.size()));
  CopyItems(pending, out.subspan(before.size(), pending.size()));
  CopyItems(behind, out.subspan(before.size() + pending.size(), behind.size()));
  return before.size() + pending.size() + behind.size();
}

// Moves entries from a full page Q into one sibling. *shifted is false when the sibling is full.
Code ShiftIntoSibling(Index& index, std::int32_t qNumber, int after, std::int32_t parentNumber,
                      int parentSlot, Pending& pending, PageUndo& undo, bool* shifted) {
  *shifted = false;
  PageNode* parentNode = nullptr;
  Code result = index.Get(parentNumber, &parentNode);
  if (result != Code::kOk) return result;
  PageView parent = index.View(parentNode);
  const bool qIsLeft = parentSlot < parent.Count();
  const int separatorSlot = qIsLeft ? parentSlot + 1 : parentSlot;
  const std::int32_t siblingNumber =
      qIsLeft ? parent.Child(parentSlot + 1) : parent.ChildAfter(parentSlot - 1);
  PageNode* siblingNode = nullptr;
  result = index.Get(siblingNumber, &siblingNode);
  if (result != Code::kOk) return result;
  PageView sibling = index.View(siblingNode);
  if (sibling.Count() >= kMaxItems) return Code::kOk;
  // The pages just read are resident; take them again so that no pointer is stale.
  PageNode* qNode = nullptr;
  if ((result = index.Get(qNumber, &qNode)) != Code::kOk) return result;
  if ((result = index.Get(parentNumber, &parentNode)) != Code::kOk) return result;
  if ((result = index.Get(siblingNumber, &siblingNode)) != Code::kOk) return result;
  if ((result = index.BeforeChange(parentNode)) != Code::kOk) return result;
  if ((result = index.BeforeChange(siblingNode)) != Code::kOk) return result;
  const int pageSize = index.pageSize;
  undo.Save(qNode, pageSize);
  undo.Save(parentNode, pageSize);
  undo.Save(siblingNode, pageSize);
  PageView q = index.View(qNode);
  parent = index.View(parentNode);
  sibling = index.View(siblingNode);

  // The left page's items, the separator and the right page's items in one sequence, with the
  // pending item in Q's part; then divided anew around a new separator.
  const std::size_t size = static_cast<std::size_t>(q.ItemSize());
  const int m = sibling.Count();
  const int total = m + kMaxItems + 2;
  std::uint8_t sequenceBytes[kMostShiftEntries * kLargestItem];
  const host::ByteSpan sequence(sequenceBytes, static_cast<std::size_t>(total) * size);
  PageView& left = qIsLeft ? q : sibling;
  PageView& right = qIsLeft ? sibling : q;
  const host::ConstByteSpan pendingItem = pending.Item(size);
  std::size_t filled = 0;
  if (qIsLeft) {
    filled += CopyWithPending(q, after, pendingItem, sequence);
  } else {
    CopyItems(sibling.Items(1, m), sequence.first(m * size));
    filled += m * size;
  }
  const host::ByteSpan down = sequence.subspan(filled, size);
  CopyItems(parent.Item(separatorSlot), down);
  SetItemChild(down, right.LeftChild());
  filled += size;
  if (qIsLeft) {
    CopyItems(sibling.Items(1, m), sequence.subspan(filled, m * size));
  } else {
    CopyWithPending(q, after, pendingItem, sequence.subspan(filled));
  }

  const int qKeeps = total / 2;
  const int leftCount = qIsLeft ? qKeeps : total - qKeeps - 1;
  const int rightCount = total - leftCount - 1;
  const host::ByteSpan separator = sequence.subspan(leftCount * size, size);
  CopyItems(sequence.first(leftCount * size), left.Items(1, leftCount));
  left.SetCount(leftCount);
  CopyItems(sequence.subspan((leftCount + 1) * size, rightCount * size),
            right.Items(1, rightCount));
  right.SetCount(rightCount);
  right.SetLeftChild(ItemChild(separator));
  SetItemChild(separator, qIsLeft ? siblingNumber : qNumber);
  CopyItems(separator, parent.Item(separatorSlot));
  PageStack::MarkDirty(qNode);
  PageStack::MarkDirty(siblingNode);
  PageStack::MarkDirty(parentNode);
  *shifted = true;
  return Code::kOk;
}

// Splits the full page Q with the pending item after slot `after`: items 1..31 stay, item 32
// becomes the pending item for the parent, items 33..63 go to a new page.
Code Split(Index& index, std::int32_t qNumber, int after, Pending* pending, PageUndo& undo) {
  std::int32_t newNumber = 0;
  PageNode* newNode = nullptr;
  Code result = index.state.pages.New(index.state, index.table, index.number, &newNumber, &newNode);
  if (result != Code::kOk) return result;
  undo.Allocated(newNumber);
  if ((result = index.Allocated()) != Code::kOk) return result;
  PageNode* qNode = nullptr;
  result = index.Get(qNumber, &qNode);
  if (result != Code::kOk) return result;
  undo.Save(qNode, index.pageSize);
  PageView q = index.View(qNode);
  PageView fresh = index.View(newNode);
  const std::size_t size = static_cast<std::size_t>(q.ItemSize());
  constexpr int kKept = kItemsKeptBySplit;
  std::uint8_t sequenceBytes[(kMaxItems + 1) * kLargestItem];
  const host::ByteSpan sequence(sequenceBytes, (kMaxItems + 1) * size);
  const host::ByteSpan item = pending->Item(size);
  CopyWithPending(q, after, item, sequence);
  const host::ByteSpan middle = sequence.subspan(kKept * size, size);
  CopyItems(sequence.first(kKept * size), q.Items(1, kKept));
  q.SetCount(kKept);
  fresh.SetCount(kKept);
  fresh.SetLeftChild(ItemChild(middle));
  CopyItems(sequence.subspan((kKept + 1) * size, kKept * size), fresh.Items(1, kKept));
  CopyItems(middle, item);
  SetItemChild(item, newNumber);
  PageStack::MarkDirty(qNode);
  PageStack::MarkDirty(newNode);
  return Code::kOk;
}

Code InsertUpwards(Index& index, const PathEntry* levels, int depth, Pending& pending,
                   PageUndo& undo);

Code Insert(Index& index, const KeyString& key, std::int32_t record) {
  IndexDescriptor& d = index.descriptor;
  SearchCursor& cursor = index.cursor;
  cursor.depth = 0;  // the key position of earlier searches is gone
  // An entry total at the top of its range comes from a damaged header: no file holds that many.
  if (d.keyTotal == std::numeric_limits<std::int32_t>::max()) return Code::kCorruptHeader;
  PathEntry levels[kMaxTreeDepth];
  int depth = 0;
  std::int32_t pageNumber = d.root;
  while (pageNumber != 0) {
    if (depth >= kMaxTreeDepth) return Code::kCorruptIndexPage;
    PageNode* node = nullptr;
    const Code result = index.Get(pageNumber, &node);
    if (result != Code::kOk) return result;
    const PageView page = index.View(node);
    int high = 0;
    int middle = 0;
    if (HalvingSearch(page, key, record, d.allowDuplicates, &high, &middle)) {
      return Code::kDuplicateEntry;
    }
    levels[depth++] = PathEntry{pageNumber, static_cast<std::uint8_t>(high)};
    pageNumber = page.ChildAfter(high);
  }

  Pending pending;
  EncodeItem(pending.Item(static_cast<std::size_t>(item::Size(index.keyLength))), record, 0, key,
             index.keyLength);
  PageUndo& undo = ThreadPageUndo();
  undo.Begin(d);
  const Code result = InsertUpwards(index, levels, depth, pending, undo);
  if (result != Code::kOk) undo.Restore(index);
  return result;
}

// Inserts the pending item level by level from the leaf up, splitting or shifting full pages,
// and makes a new root when an item is left over.
Code InsertUpwards(Index& index, const PathEntry* levels, int depth, Pending& pending,
                   PageUndo& undo) {
  IndexDescriptor& d = index.descriptor;
  bool isPending = true;
  for (int level = depth - 1; level >= 0 && isPending; --level) {
    const std::int32_t qNumber = levels[level].page;
    const int after = levels[level].slot;
    PageNode* node = nullptr;
    Code result = index.Get(qNumber, &node);
    if (result != Code::kOk) return result;
    if ((result = index.BeforeChange(node)) != Code::kOk) return result;
    PageView q = index.View(node);
    const int count = q.Count();
    if (count < kMaxItems) {
      // The last change of the insertion: nothing after it can fail, so it needs no undo image.
      const host::ByteSpan moving = q.Items(after + 1, count - after);
      std::copy_backward(moving.begin(), moving.end(), q.Items(after + 2, count - after).end());
      CopyItems(pending.Item(static_cast<std::size_t>(q.ItemSize())), q.Item(after + 1));
      q.SetCount(count + 1);
      PageStack::MarkDirty(node);
      isPending = false;
      break;
    }
    if (level > 0) {
      bool shifted = false;
      result = ShiftIntoSibling(index, qNumber, after, levels[level - 1].page,
                                levels[level - 1].slot, pending, undo, &shifted);
      if (result != Code::kOk) return result;
      if (shifted) {
        isPending = false;
        break;
      }
    }
    result = Split(index, qNumber, after, &pending, undo);
    if (result != Code::kOk) return result;
  }
  if (isPending) {
    std::int32_t rootNumber = 0;
    PageNode* rootNode = nullptr;
    Code result =
        index.state.pages.New(index.state, index.table, index.number, &rootNumber, &rootNode);
    if (result != Code::kOk) return result;
    undo.Allocated(rootNumber);
    if ((result = index.Allocated()) != Code::kOk) return result;
    PageView root = index.View(rootNode);
    root.SetCount(1);
    root.SetLeftChild(d.root);
    CopyItems(pending.Item(static_cast<std::size_t>(root.ItemSize())), root.Item(1));
    PageStack::MarkDirty(rootNode);
    d.root = rootNumber;
  }
  ++d.keyTotal;
  d.headerModified = true;
  return Code::kOk;
}

}  // namespace

Code LookUp(Pager& pager, Table& table, int indexNumber, const KeyString& key, LookupMode mode,
            std::int32_t* record, KeyString* keyFound) {
  Index index(pager, table, indexNumber);
  bool found = false;
  std::int32_t recordFound = 0;
  Code result = Descend(index, key, 0, &found, &recordFound);
  if (result != Code::kOk) return result;
  // Entries of a key with duplicates lie after (key, record 0), which no entry equals.
  if (!found && (mode == LookupMode::kAtOrAfter || index.descriptor.allowDuplicates)) {
    bool exists = false;
    KeyString next;
    result = StepToNext(index, &exists, &recordFound, &next);
    if (result != Code::kOk) return result;
    found = exists && (mode == LookupMode::kAtOrAfter || next == key);
    if (found && keyFound != nullptr) *keyFound = next;
  } else if (found && keyFound != nullptr && keyFound != &key) {
    *keyFound = key;
  }
  if (!found) return mode == LookupMode::kEqual ? Code::kKeyNotFound : Code::kNoKeyAtOrAfter;
  *record = recordFound;
  return Code::kOk;
}

Code InsertEntry(Pager& pager, Table& table, int indexNumber, PageJournal* journal,
                 const KeyString& key, std::int32_t record) {
  Index index(pager, table, indexNumber);
  index.journal = journal;
  return Insert(index, key, record);
}

}  // namespace isam
