/*
 * Gathers entries from a damaged index file by walking each tree from the root its header names.
 * SalvageIndexes works out how many pages the file can hold and starts one SalvageWalk per index,
 * which appends usable entries to that index's list and counts what it had to pass over. No error
 * is returned: a bad page or header costs only what hangs from it. IndexNamingEachRecord runs the
 * same salvage with every record taken as in use.
 */
#include "isam/rebuild/index_salvage.h"

#include "isam/file/btree_page.h"
#include "isam/file/file_layer.h"
#include "isam/file/index_header.h"

namespace isam::rebuild {
namespace {

class SalvageWalk {
 public:
  SalvageWalk(host::File& file, const TableGeometry& geometry, const RecordSurvey& survey,
              int index, std::int32_t pagesInFile, std::vector<IndexEntry>* entries,
              SalvagedIndex* result)
      : file_(file),
        geometry_(geometry),
        survey_(survey),
        index_(index),
        keyLength_(geometry.KeyLength(index)),
        pagesInFile_(pagesInFile),
        visited_(static_cast<std::size_t>(std::max(pagesInFile, 0)) + 1, false),
        page_(static_cast<std::size_t>(page::PageSize(keyLength_))),
        entries_(*entries),
        result_(*result) {}

  void Visit(std::int32_t pageNumber, int depth) {
    // The range tests must come before visited_ is indexed: with 10 pages it has slots 0 to 10, so
    // page 11 has to stop at the second test. A page met twice counts as unreadable, and the depth
    // limit bounds the recursion.
    if (pageNumber < 1 || pageNumber > pagesInFile_ || depth > kMaxTreeDepth ||
        visited_[static_cast<std::size_t>(pageNumber)]) {
      ++result_.pagesUnreadable;
      return;
    }
    // Marked before the read, so damaged links that lead back to this page cannot make the walk
    // loop.
    visited_[static_cast<std::size_t>(pageNumber)] = true;
    if (ReadExact(file_, geometry_.PagePosition(index_, pageNumber), page_.data(), page_.size()) !=
        Code::kOk) {
      ++result_.pagesUnreadable;
      return;
    }
    // The page is read into a buffer of its own: the walk below reuses page_.
    std::vector<std::uint8_t> bytes = page_;
    PageView view(bytes, keyLength_);
    const int count = view.Count();
    // The count comes from the damaged page itself, so it is checked before it drives the item
    // loop.
    if (count < 1 || count > page::kMaxItems) {
      ++result_.pagesUnreadable;
      return;
    }
    const bool leaf = view.LeftChild() == 0;
    if (!leaf) Visit(view.LeftChild(), depth + 1);
    for (int j = 1; j <= count; ++j) {
      ++result_.itemsRead;
      // The stored length is checked before the key is taken. An item with too long a key is still
      // counted as read, and its child is still visited.
      if (ItemKeyLength(view.Item(j)) <= keyLength_) Keep(view.Key(j), view.Record(j));
      if (!leaf && view.Child(j) != 0) Visit(view.Child(j), depth + 1);
    }
  }

 private:
  void Keep(const KeyString& key, std::int32_t record) {
    // Slot 0 of kinds is no record, so 101 kinds mean records 1 to 100.
    const std::int32_t used = static_cast<std::int32_t>(survey_.kinds.size()) - 1;
    if (record < 1 || record > used ||
        survey_.kinds[static_cast<std::size_t>(record)] == RecordKind::kFree) {
      ++result_.notInUse;
      return;
    }
    entries_.push_back({key, record});
  }

  host::File& file_;
  const TableGeometry& geometry_;
  const RecordSurvey& survey_;
  int index_;
  int keyLength_;
  std::int32_t pagesInFile_;
  std::vector<bool> visited_;
  std::vector<std::uint8_t> page_;
  std::vector<IndexEntry>& entries_;
  SalvagedIndex& result_;
};

}  // namespace

void SalvageIndexes(host::File& index, const TableGeometry& geometry, const RecordSurvey& survey,
                    EntriesByIndex* entries, std::vector<SalvagedIndex>* salvaged) {
  const int keyCount = geometry.KeyCount();
  // Both results get their full size before the early return, so a caller can index them even when
  // no file could be read.
  entries->assign(static_cast<std::size_t>(keyCount), {});
  salvaged->assign(static_cast<std::size_t>(keyCount), {});
  std::uint64_t size = 0;
  if (!index.IsOpen() || index.Size(&size) != host::DosError::kOk) return;
  // The pages the file holds, whatever the headers claim: a header's counts may be wrong.
  const std::uint64_t rows = size / geometry.RowSize();
  // Row 0 holds the headers, so it is no page. With rows of 1000 bytes, a file of 4500 has 4 whole
  // rows and thus 3 pages. Testing for 0 rows keeps the unsigned subtraction from wrapping.
  const std::int32_t pagesInFile =
      rows == 0 ? 0 : static_cast<std::int32_t>(std::min<std::uint64_t>(rows - 1, INT32_MAX));
  for (int i = 1; i <= keyCount; ++i) {
    SalvagedIndex& result = (*salvaged)[static_cast<std::size_t>(i - 1)];
    IndexHeaderBytes bytes;
    if (ReadExact(index, geometry.Base(i), bytes.data(), bytes.size()) != Code::kOk) continue;
    const IndexHeader header = DecodeIndexHeader(bytes);
    result.headerEntries = header.keyTotal;
    // A root of 0 means there is no tree to walk; the header's entry count is reported all the
    // same.
    if (header.root == 0) continue;
    SalvageWalk walk(index, geometry, survey, i, pagesInFile,
                     &(*entries)[static_cast<std::size_t>(i - 1)], &result);
    walk.Visit(header.root, 1);
  }
}

std::vector<std::uint8_t> IndexNamingEachRecord(host::File& index, const TableGeometry& geometry,
                                                std::int32_t used) {
  std::vector<std::uint8_t> naming(static_cast<std::size_t>(std::max(used, 0)) + 1, 0);
  RecordSurvey everyRecordInUse;
  everyRecordInUse.kinds.assign(naming.size(), RecordKind::kInUse);
  EntriesByIndex entries;
  std::vector<SalvagedIndex> salvaged;
  SalvageIndexes(index, geometry, everyRecordInUse, &entries, &salvaged);
  // Runs from the last index to the first so that the lowest one is written last and stays: a
  // record named by indexes 1 and 3 gets 3, then 1. The entries' records fit in naming because the
  // survey has the same size.
  for (std::size_t i = entries.size(); i-- > 0;) {
    for (const IndexEntry& entry : entries[i]) {
      naming[static_cast<std::size_t>(entry.record)] = static_cast<std::uint8_t>(i + 1);
    }
  }
  return naming;
}

}  // namespace isam::rebuild
