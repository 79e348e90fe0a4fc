// Deletion: takes one entry out of a B-tree and rebalances the pages on its path, so that the
// tree stays the kind of tree the insertion rules work on (the invariants are in btree.h).
//
// An entry in an inner page gives way to its in-order predecessor, the last item of the
// rightmost leaf of its left subtree; so an item always leaves the tree from a leaf. A page other
// than the root that falls below the minimum is rebalanced with one neighbour, the right one
// when it has one, else the left one, through their separator in the parent: when both pages
// and the separator fit one page they are merged into the left page and the right page is freed
// (the parent loses the separator and may fall below the minimum in turn); otherwise the
// entries are divided anew between the two, half and half. A root left without items gives way
// to its only child; the root of an index whose last entry goes is freed and the root becomes 0.
// Freed pages go on the index's free page chain, where PageStack::New takes them again.
#include <algorithm>
#include <cstring>

#include "isam/btree/btree.h"
#include "isam/btree/entry_order.h"
#include "isam/btree/tree_pages.h"
#include "isam/file/btree_page.h"

namespace isam {
namespace {

constexpr int kMaxItems = page::kMaxItems;
constexpr int kMinItems = page::kMinItems;
constexpr int kLargestItem = item::kLargestSize;

using Index = IndexPages;

// Finds the entry and the way to its predecessor's leaf; reads only.
Code FindDeletionPath(Index& index, const KeyString& key, std::int32_t record, DeletionPath* path) {
  const IndexDescriptor& d = index.descriptor;
  std::int32_t pageNumber = d.root;
  while (pageNumber != 0) {
    if (path->depth >= kMaxTreeDepth) return Code::kCorruptIndexPage;
    PageNode* node = nullptr;
    const Code result = index.Get(pageNumber, &node);
    if (result != Code::kOk) return result;
    const PageView page = index.View(node);
    PathEntry& level = path->levels[path->depth];
    level.page = pageNumber;
    if (path->foundLevel >= 0) {
      // Down the rightmost children of the left subtree.
      level.slot = static_cast<std::uint8_t>(page.Count());
    } else {
      int high = 0;
      int middle = 0;
      if (HalvingSearch(page, key, record, d.allowDuplicates, &high, &middle)) {
        // Without duplicates the key alone found the item: it must be the record's too.
        if (page.Record(middle) != record) return Code::kEntryNotFound;
        path->foundLevel = path->depth;
        path->foundSlot = middle;
        level.slot = static_cast<std::uint8_t>(middle - 1);
      } else {
        level.slot = static_cast<std::uint8_t>(high);
      }
    }
    ++path->depth;
    pageNumber = page.ChildAfter(path->levels[path->depth - 1].slot);
  }
  return path->foundLevel >= 0 ? Code::kOk : Code::kEntryNotFound;
}

// Puts a page that the operation changed (so its image is logged and saved) on the free chain:
// its first bytes in the file become the link to the old head. The journal sees to it that the
// page's image reaches the disk before the link overwrites the page there.
Code FreePage(Index& index, std::int32_t pageNumber) {
  Pager& state = index.state;
  Table& table = index.table;
  const Code told = index.BeforeFree();
  if (told != Code::kOk) return told;
  if (PageNode* node = state.pages.Find(table, index.number, pageNumber)) state.pages.Forget(node);
  IndexDescriptor& d = index.descriptor;
  std::uint8_t link[free_slot::kLinkSize];
  EncodeFreeLink(link, d.freeHead);
  const Code result = state.files.Write(
      table.indexFile, table.PagePosition(index.number, pageNumber), link, sizeof link);
  if (result != Code::kOk) return result;
  d.freeHead = pageNumber;
  ++d.freeCount;
  d.headerModified = true;
  return Code::kOk;
}

// Logs and saves a page before its first change in this operation.
Code BeforeChange(Index& index, PageNode* node, PageUndo& undo) {
  const Code result = index.BeforeChange(node);
  if (result == Code::kOk) undo.Save(node, index.pageSize);
  return result;
}

void RemoveItem(PageView& page, int slot) {
  const host::ByteSpan behind = page.Items(slot + 1, page.Count() - slot);
  std::copy(behind.begin(), behind.end(), page.Item(slot).begin());
  page.SetCount(page.Count() - 1);
}

// Rebalances page A, reached through slot `slot` of its parent, with its neighbour. *merged when
// the two became one and the parent lost an item.
Code Rebalance(Index& index, std::int32_t parentNumber, int slot, std::int32_t aNumber,
               PageUndo& undo, bool* merged) {
  *merged = false;
  PageNode* parentNode = nullptr;
  Code result = index.Get(parentNumber, &parentNode);
  if (result != Code::kOk) return result;
  PageView parent = index.View(parentNode);
  if (parent.Count() < 1 || slot > parent.Count()) return Code::kCorruptIndexPage;
  const bool aIsLeft = slot < parent.Count();
  const int separatorSlot = aIsLeft ? slot + 1 : slot;
  const std::int32_t bNumber = aIsLeft ? parent.Child(slot + 1) : parent.ChildAfter(slot - 1);
  PageNode* bNode = nullptr;
  if ((result = index.Get(bNumber, &bNode)) != Code::kOk) return result;
  // The pages just read are resident; take them again so that no pointer is stale.
  PageNode* aNode = nullptr;
  if ((result = index.Get(aNumber, &aNode)) != Code::kOk) return result;
  if ((result = index.Get(parentNumber, &parentNode)) != Code::kOk) return result;
  if ((result = index.Get(bNumber, &bNode)) != Code::kOk) return result;
  if ((result = BeforeChange(index, parentNode, undo)) != Code::kOk) return result;
  if ((result = BeforeChange(index, aNode, undo)) != Code::kOk) return result;
  if ((result = BeforeChange(index, bNode, undo)) != Code::kOk) return result;
  parent = index.View(parentNode);
  PageView a = index.View(aNode);
  PageView b = index.View(bNode);
  PageView& left = aIsLeft ? a : b;
  PageView& right = aIsLeft ? b : a;
  const std::int32_t rightNumber = aIsLeft ? bNumber : aNumber;
  // A leaf and an inner page as neighbours: the tree is not whole.
  if ((left.LeftChild() == 0) != (right.LeftChild() == 0)) return Code::kCorruptIndexPage;

  // The left page's items, the separator (over the right page's leftmost subtree) and the right
  // page's items in one sequence.
  const std::size_t size = static_cast<std::size_t>(a.ItemSize());
  const int leftCount = left.Count();
  const int rightCount = right.Count();
  const int total = leftCount + 1 + rightCount;
  std::uint8_t sequenceBytes[(2 * kMaxItems + 1) * kLargestItem];
  const host::ByteSpan sequence(sequenceBytes, static_cast<std::size_t>(total) * size);
  const host::ConstByteSpan leftItems = left.Items(1, leftCount);
  std::copy(leftItems.begin(), leftItems.end(), sequence.begin());
  const host::ByteSpan down = sequence.subspan(static_cast<std::size_t>(leftCount) * size, size);
  const host::ConstByteSpan separatorItem = parent.Item(separatorSlot);
  std::copy(separatorItem.begin(), separatorItem.end(), down.begin());
  SetItemChild(down, right.LeftChild());
  const host::ConstByteSpan rightItems = right.Items(1, rightCount);
  std::copy(rightItems.begin(), rightItems.end(),
            sequence.begin() + static_cast<std::ptrdiff_t>((leftCount + 1) * size));

  if (total <= kMaxItems) {
    std::copy(sequence.begin(), sequence.end(), left.Items(1, total).begin());
    left.SetCount(total);
    RemoveItem(parent, separatorSlot);
    PageStack::MarkDirty(aIsLeft ? aNode : bNode);
    PageStack::MarkDirty(parentNode);
    *merged = true;
    return FreePage(index, rightNumber);
  }
  // Half and half; the page that fell short gets the larger half of an odd count.
  const int entries = total - 1;
  const int newLeftCount = aIsLeft ? (entries + 1) / 2 : entries / 2;
  const int newRightCount = entries - newLeftCount;
  const host::ByteSpan separator =
      sequence.subspan(static_cast<std::size_t>(newLeftCount) * size, size);
  const host::ByteSpan leftPart = sequence.first(static_cast<std::size_t>(newLeftCount) * size);
  std::copy(leftPart.begin(), leftPart.end(), left.Items(1, newLeftCount).begin());
  left.SetCount(newLeftCount);
  const host::ByteSpan rightPart =
      sequence.subspan(static_cast<std::size_t>(newLeftCount + 1) * size,
                       static_cast<std::size_t>(newRightCount) * size);
  std::copy(rightPart.begin(), rightPart.end(), right.Items(1, newRightCount).begin());
  right.SetCount(newRightCount);
  right.SetLeftChild(ItemChild(separator));
  SetItemChild(separator, rightNumber);
  std::copy(separator.begin(), separator.end(), parent.Item(separatorSlot).begin());
  PageStack::MarkDirty(aNode);
  PageStack::MarkDirty(bNode);
  PageStack::MarkDirty(parentNode);
  return Code::kOk;
}

// Takes the entry out along the path, then rebalances from the leaf up and shrinks the root.
Code RemoveAlongPath(Index& index, const DeletionPath& path, PageUndo& undo) {
  IndexDescriptor& d = index.descriptor;
  const int leafLevel = path.depth - 1;
  const std::int32_t foundNumber = path.levels[path.foundLevel].page;
  PageNode* foundNode = nullptr;
  Code result = index.Get(foundNumber, &foundNode);
  if (result != Code::kOk) return result;
  if (path.foundLevel == leafLevel) {
    if ((result = BeforeChange(index, foundNode, undo)) != Code::kOk) return result;
    PageView page = index.View(foundNode);
    if (page.Child(path.foundSlot) != 0) return Code::kCorruptIndexPage;
    RemoveItem(page, path.foundSlot);
    PageStack::MarkDirty(foundNode);
  } else {
    // The predecessor, the last item of the leaf, takes the entry's place; the child pointer of
    // that place stays.
    const std::int32_t leafNumber = path.levels[leafLevel].page;
    PageNode* leafNode = nullptr;
    if ((result = index.Get(leafNumber, &leafNode)) != Code::kOk) return result;
    if ((result = BeforeChange(index, foundNode, undo)) != Code::kOk) return result;
    if ((result = BeforeChange(index, leafNode, undo)) != Code::kOk) return result;
    PageView found = index.View(foundNode);
    PageView leaf = index.View(leafNode);
    const int last = leaf.Count();
    if (leaf.Child(last) != 0) return Code::kCorruptIndexPage;
    const std::int32_t child = found.Child(path.foundSlot);
    const host::ConstByteSpan predecessor = leaf.Item(last);
    std::copy(predecessor.begin(), predecessor.end(), found.Item(path.foundSlot).begin());
    found.SetChild(path.foundSlot, child);
    leaf.SetCount(last - 1);
    PageStack::MarkDirty(foundNode);
    PageStack::MarkDirty(leafNode);
  }

  for (int level = leafLevel; level > 0; --level) {
    PageNode* node = nullptr;
    if ((result = index.Get(path.levels[level].page, &node)) != Code::kOk) return result;
    if (index.View(node).Count() >= kMinItems) break;
    bool merged = false;
    result = Rebalance(index, path.levels[level - 1].page, path.levels[level - 1].slot,
                       path.levels[level].page, undo, &merged);
    if (result != Code::kOk) return result;
    if (!merged) break;
  }

  const std::int32_t rootNumber = d.root;
  PageNode* rootNode = nullptr;
  if ((result = index.Get(rootNumber, &rootNode)) != Code::kOk) return result;
  const PageView root = index.View(rootNode);
  if (root.Count() == 0) {
    // Changed in this operation, so its image is saved and logged.
    const std::int32_t onlyChild = root.LeftChild();
    if ((result = FreePage(index, rootNumber)) != Code::kOk) return result;
    d.root = onlyChild;
  }
  if (d.keyTotal > 0) --d.keyTotal;
  d.headerModified = true;
  return Code::kOk;
}

}  // namespace

Code FindDeletion(Pager& pager, Table& table, int index, const KeyString& key, std::int32_t record,
                  DeletionPath* path) {
  Index pages(pager, table, index);
  pages.cursor.depth = 0;  // the key position of earlier searches is gone
  *path = DeletionPath();
  return FindDeletionPath(pages, key, record, path);
}

Code RemoveEntry(Pager& pager, Table& table, int index, PageJournal* journal,
                 const DeletionPath& path) {
  Index pages(pager, table, index);
  pages.journal = journal;
  pages.cursor.depth = 0;
  PageUndo& undo = ThreadPageUndo();
  undo.Begin(pages.descriptor);
  const Code result = RemoveAlongPath(pages, path, undo);
  if (result != Code::kOk) undo.Restore(pages);
  return result;
}

}  // namespace isam
