/*
 * Reads a table's headers, free chains and index trees straight from its files, opened read-only,
 * and reports what does not fit together. The headers are loaded and vetted first, because the
 * positions of records and pages follow from the lengths in them. The check then walks the free
 * chain of the records, and after it the free chain and the tree of one index after another, so
 * that a tree entry naming a free record can be recognised. The two listings use the same walkers,
 * one to leave out free records, the other to hand the tree's entries to a callback. Findings
 * gather as lines of text, and the check goes on after one unless later steps depend on what
 * failed.
 */
#include "isam/table_check.h"

#include <cstring>
#include <memory>

#include "host/file.h"
#include "isam/engine.h"
#include "isam/file/btree_page.h"
#include "isam/file/data_header.h"
#include "isam/file/dia_layout.h"
#include "isam/file/free_chain.h"
#include "isam/file/index_header.h"
#include "isam/file/table_geometry.h"
#include "isam/table_names.h"

namespace isam {
namespace {

// The numbers are passed as long long, so a format may hold up to three %lld and no other
// conversion; arguments it does not use are ignored. Text past 255 characters is cut, so strings
// such as file names are joined on outside.
std::string Text(const char* format, long long a = 0, long long b = 0, long long c = 0) {
  char line[256];
  std::snprintf(line, sizeof line, format, a, b, c);
  return line;
}

// The raw view of a table's two files, shared by the check and the listings.
class RawTable {
 public:
  // On false, *error holds the reason and the summary may be filled in part. A value from the
  // files is tested before anything is computed from it: the record length before the geometry,
  // the key count before the loop over the indexes, the page size before its key length.
  bool Open(std::string_view tableName, std::string* error) {
    const TableFileNames names = FileNamesOf(tableName);
    std::uint64_t size = 0;
    if (host::File::Open(names.data, host::Access::kReadOnly, &data_) != host::DosError::kOk ||
        data_.Size(&size) != host::DosError::kOk) {
      *error = "cannot open " + names.data;
      return false;
    }
    dataSize_ = size;
    DataHeaderBytes headerBytes;
    if (!ReadExact(data_, 0, headerBytes.data(), headerBytes.size())) {
      *error = "data file shorter than its header";
      return false;
    }
    const DataHeader header = DecodeDataHeader(headerBytes);
    summary_.freeHead = header.freeHead;
    summary_.freeCount = header.freeCount;
    summary_.recordsInUse = header.used;
    summary_.recordLength = header.recordLength;
    summary_.keyCount = header.keyCount;
    summary_.dirtyFlag = header.dirtyFlag;
    if (summary_.recordLength < data_header::kMinRecordLength) {
      *error = Text("record length %lld below %lld", summary_.recordLength,
                    data_header::kMinRecordLength);
      return false;
    }
    if (summary_.keyCount > kMaxKeys) {
      *error = Text("key count %lld above %lld", summary_.keyCount, kMaxKeys);
      return false;
    }
    geometry_ = TableGeometry(summary_.recordLength);
    // A table without indexes needs no index file, so none is opened and its size stays 0.
    if (summary_.keyCount == 0) return true;
    if (host::File::Open(names.index, host::Access::kReadOnly, &index_) != host::DosError::kOk ||
        index_.Size(&size) != host::DosError::kOk) {
      *error = "cannot open " + names.index;
      return false;
    }
    indexSize_ = size;
    for (int i = 1; i <= summary_.keyCount; ++i) {
      IndexHeaderBytes bytes;
      // RowSize() covers the indexes added so far, which makes it the offset of this index's
      // header in the first row. AddIndex at the end of the loop must therefore come after this
      // read and before the next one.
      if (!ReadExact(index_, geometry_.RowSize(), bytes.data(), bytes.size())) {
        *error = Text("index %lld: header past the end of the index file", i);
        return false;
      }
      const IndexHeader header = DecodeIndexHeader(bytes);
      const std::int32_t pageSize = header.pageSize;
      // The key length is worked out from the page size; a result of 0 or less means that no key
      // length gives such a page.
      const int keyLength = page::KeyLengthForPageSize(pageSize);
      if (keyLength <= 0) {
        *error = Text("index %lld: page size %lld fits no key length", i, pageSize);
        return false;
      }
      HeaderSummary::Index index;
      index.keyLength = keyLength;
      index.duplicates = header.allowDuplicates;
      index.root = header.root;
      index.pagesInUse = header.used;
      index.freeHead = header.freeHead;
      index.freeCount = header.freeCount;
      index.entries = header.keyTotal;
      summary_.indexes.push_back(index);
      geometry_.AddIndex(keyLength);
    }
    return true;
  }

  // A read that ends early counts as failed, so false covers both an error of the host and a
  // position past the end of the file.
  bool ReadExact(host::File& file, std::uint64_t position, void* buffer, std::size_t length) {
    std::size_t got = 0;
    return file.ReadAt(position, buffer, length, &got) == host::DosError::kOk && got == length;
  }
  bool ReadDataLink(std::int32_t record, std::int32_t* link) {
    std::uint8_t bytes[free_slot::kLinkSize];
    if (!ReadExact(data_, geometry_.RecordPosition(record), bytes, sizeof bytes)) {
      return false;
    }
    *link = DecodeFreeLink(bytes);
    return true;
  }
  // The length may be less than a page: the walk of the free pages asks for just the link at the
  // start.
  bool ReadPage(int index, std::int32_t pageNumber, std::uint8_t* bytes, std::size_t length) {
    return ReadExact(index_, geometry_.PagePosition(index, pageNumber), bytes, length);
  }

  // True the first time it is asked for a record.
  bool MarkLinkChecked(std::int32_t record) {
    // Grows as records are asked for. The marks belong to the table and not to one tree walk, so a
    // damaged record that three indexes name is reported once. The record number must not be
    // negative; the tree walk tests its range before it asks.
    if (linkChecked_.size() <= static_cast<std::size_t>(record))
      linkChecked_.resize(static_cast<std::size_t>(record) + 1, false);
    if (linkChecked_[static_cast<std::size_t>(record)]) return false;
    linkChecked_[static_cast<std::size_t>(record)] = true;
    return true;
  }

  const HeaderSummary& Summary() const { return summary_; }
  std::uint64_t DataSize() const { return dataSize_; }
  std::uint64_t IndexSize() const { return indexSize_; }
  std::uint64_t RowSize() const { return geometry_.RowSize(); }

 private:
  host::File data_;
  host::File index_;
  HeaderSummary summary_;
  std::uint64_t dataSize_ = 0;
  std::uint64_t indexSize_ = 0;
  TableGeometry geometry_;  // from the headers, as far as Open read them
  std::vector<bool> linkChecked_;
};

// Walks a free chain; marks the members in `onChain` (sized used + 1).
void WalkFreeChain(const std::string& what, std::int32_t head, std::int32_t count,
                   std::int32_t used, const std::function<bool(std::int32_t, std::int32_t*)>& link,
                   std::vector<bool>* onChain, std::vector<std::string>* problems) {
  // The first fault ends the walk, and the slots marked up to there stay marked. The count is
  // compared after a walk that reached the end of the chain, since a broken one would differ for
  // that reason alone.
  std::int32_t members = 0;
  std::int32_t current = head;
  while (current != kEndOfChain) {
    // Must come before the subscript below: onChain has slots for 0..used and no more.
    if (current < 1 || current > used) {
      problems->push_back(what + Text(": free chain names %lld, outside 1..%lld", current, used));
      return;
    }
    if ((*onChain)[current]) {
      problems->push_back(what + Text(": free chain runs in a cycle at %lld", current));
      return;
    }
    (*onChain)[current] = true;
    ++members;
    std::int32_t next = 0;
    if (!link(current, &next)) {
      problems->push_back(what + Text(": free slot %lld lies past the end of the file", current));
      return;
    }
    // 0 is neither a slot number nor the end of the chain. It gets a message of its own that names
    // the slot holding it, where the range test in the next pass would name just the 0.
    if (next == 0) {
      problems->push_back(what + Text(": free chain link 0 at %lld", current));
      return;
    }
    current = next;
  }
  if (members != count) {
    problems->push_back(what + Text(": free count %lld but %lld on the chain", count, members));
  }
}

// In-order walk of one index tree with its checks.
class TreeWalk {
 public:
  // index counts from 1, while the summary's list starts at 0. The three pointers may be null:
  // without freeRecords entries are not held against the free chain, without problems nothing is
  // tested per entry or reported, without visit no entry is handed out. What they point to must
  // outlive the walk.
  TreeWalk(RawTable& raw, int index, const std::vector<bool>* freeRecords,
           std::vector<std::string>* problems,
           const std::function<void(const KeyString&, std::int32_t)>* visit)
      : raw_(raw),
        index_(index),
        header_(raw.Summary().indexes[index - 1]),
        freeRecords_(freeRecords),
        problems_(problems),
        visit_(visit),
        visited_(static_cast<std::size_t>(std::max(header_.pagesInUse, 0)) + 1, false) {}

  void Run() {
    // Root 0 stands for an empty tree, for which the header must count 0 entries. The root page is
    // at depth 1.
    if (header_.root != 0) Visit(header_.root, 1);
    if (problems_ != nullptr && entries_ != header_.entries) {
      Problem(Text("header counts %lld entries, the tree holds %lld", header_.entries, entries_));
    }
  }
  // To be called before Run. It is left to the caller because the test makes sense just for tables
  // whose records begin with a link field.
  void CheckHeadLinks() { checkLinks_ = true; }
  std::int32_t PagesReached() const { return pagesReached_; }
  bool Failed() const { return failed_; }
  const std::vector<bool>& Visited() const { return visited_; }

 private:
  void Problem(const std::string& text) {
    if (problems_ != nullptr) problems_->push_back(Text("index %lld: ", index_) + text);
  }

  // Visits in key order: for a page with two items, the left child, entry 1, child 1, entry 2,
  // child 2. A fault that makes the page or its links unusable sets failed_, which ends the whole
  // walk; an uneven leaf depth or a bad entry is reported and the walk goes on.
  void Visit(std::int32_t pageNumber, int depth) {
    if (failed_) return;
    // Bounds the recursion, whatever page numbers a damaged file holds.
    if (depth > kMaxTreeDepth) {
      Problem(Text("tree deeper than %lld levels at page %lld", kMaxTreeDepth, pageNumber));
      failed_ = true;
      return;
    }
    if (pageNumber < 1 || pageNumber > header_.pagesInUse) {
      Problem(Text("page number %lld outside 1..%lld", pageNumber, header_.pagesInUse));
      failed_ = true;
      return;
    }
    // Catches a cycle as well as a page that two parents share; either would have its entries
    // counted twice.
    if (visited_[pageNumber]) {
      Problem(Text("page %lld is reached twice", pageNumber));
      failed_ = true;
      return;
    }
    visited_[pageNumber] = true;
    ++pagesReached_;
    const int n = header_.keyLength;
    const std::size_t pageSize = static_cast<std::size_t>(page::PageSize(n));
    // A page is still needed while its children are visited, so each level of the recursion has a
    // buffer of its own, on the heap to keep the stack small.
    auto bytes = std::make_unique<std::uint8_t[]>(pageSize);
    if (!raw_.ReadPage(index_, pageNumber, bytes.get(), pageSize)) {
      Problem(Text("page %lld lies past the end of the index file", pageNumber));
      failed_ = true;
      return;
    }
    PageView view(host::ByteSpan(bytes.get(), pageSize), n);
    const int count = view.Count();
    // The count comes from the file and must be in range before it is used to address items.
    if (count < 1 || count > page::kMaxItems) {
      Problem(
          Text("page %lld: item count %lld outside 1..%lld", pageNumber, count, page::kMaxItems));
      failed_ = true;
      return;
    }
    bool leaf = view.LeftChild() == 0;
    // The whole page is tested before its first entry or child is taken, so a page with a bad item
    // yields no entries at all. The left child decides whether the page is a leaf, and the items
    // must agree with it.
    for (int j = 1; j <= count; ++j) {
      if (ItemKeyLength(view.Item(j)) > n) {
        Problem(Text("page %lld item %lld: key length above %lld", pageNumber, j, n));
        failed_ = true;
        return;
      }
      if ((view.Child(j) == 0) != leaf) {
        Problem(Text("page %lld mixes leaf and inner items", pageNumber));
        failed_ = true;
        return;
      }
    }
    if (leaf) {
      // The first leaf reached sets the depth for the rest: if it lies at 3, a later leaf at 2 is
      // reported. 0 means that no leaf has been seen.
      if (leafDepth_ == 0) leafDepth_ = depth;
      if (depth != leafDepth_) {
        Problem(
            Text("leaf page %lld at depth %lld, others at %lld", pageNumber, depth, leafDepth_));
      }
    }
    if (!leaf) Visit(view.LeftChild(), depth + 1);
    for (int j = 1; j <= count && !failed_; ++j) {
      Entry(pageNumber, view.Key(j), view.Record(j));
      if (!leaf) Visit(view.Child(j), depth + 1);
    }
  }

  void Entry(std::int32_t pageNumber, const KeyString& key, std::int32_t record) {
    ++entries_;
    // The callback comes before the tests, so a listing also shows entries whose record number or
    // order is wrong.
    if (visit_ != nullptr) (*visit_)(key, record);
    if (problems_ == nullptr) return;
    const std::int32_t used = raw_.Summary().recordsInUse;
    // At most one of these three findings is made for an entry. The range goes first, because the
    // number then serves as a subscript and as a position in the data file.
    if (record < 1 || record > used) {
      Problem(Text("page %lld: record number %lld outside 1..%lld", pageNumber, record, used));
    } else if (freeRecords_ != nullptr && (*freeRecords_)[record]) {
      Problem(Text("page %lld: record %lld is on the free chain", pageNumber, record));
    } else if (checkLinks_) {
      CheckHeadLink(pageNumber, record);
    }
    if (havePrevious_) {
      // Equal keys are in order by record number where the index allows duplicates: record 5 then
      // 9 gives -1 and passes, 9 then 5 gives 1, and 5 twice gives 0, both reported. Without
      // duplicates an equal key leaves c at 0 and is reported too.
      int c = CompareKeys(previousKey_, key);
      if (c == 0 && header_.duplicates)
        c = previousRecord_ < record ? -1 : (previousRecord_ > record);
      if (c >= 0) {
        Problem(Text("page %lld: entry %lld out of order", pageNumber, entries_));
      }
    }
    // Kept from page to page, so the order is also tested across page borders. It moves on after a
    // fault as well: the next entry is compared with its real neighbour.
    havePrevious_ = true;
    previousKey_ = key;
    previousRecord_ = record;
  }

  // A record an index names is a head record, whose first four bytes are 0: anything else
  // reads as a deleted record's link to a program walking the records. Reported once a record.
  void CheckHeadLink(std::int32_t pageNumber, std::int32_t record) {
    if (!raw_.MarkLinkChecked(record)) return;
    std::int32_t link = 0;
    if (raw_.ReadDataLink(record, &link) && link != 0) {
      // Formatted apart and joined on, since Text takes no conversion but %lld.
      char hex[16];
      std::snprintf(hex, sizeof hex, "%08X", static_cast<std::uint32_t>(link));
      Problem(Text("page %lld: record %lld is in use but its first four bytes are ", pageNumber,
                   record) +
              hex + ", not 0");
    }
  }

  RawTable& raw_;
  int index_;
  HeaderSummary::Index header_;
  bool checkLinks_ = false;
  const std::vector<bool>* freeRecords_;
  std::vector<std::string>* problems_;
  const std::function<void(const KeyString&, std::int32_t)>* visit_;
  std::vector<bool> visited_;
  std::int32_t pagesReached_ = 0;
  std::int32_t entries_ = 0;
  int leafDepth_ = 0;
  bool failed_ = false;
  bool havePrevious_ = false;
  KeyString previousKey_;
  std::int32_t previousRecord_ = 0;
};

}  // namespace

bool ReadTableHeaders(std::string_view tableName, HeaderSummary* summary, std::string* error) {
  RawTable raw;
  // On failure *summary is left as it was.
  if (!raw.Open(tableName, error)) return false;
  *summary = raw.Summary();
  return true;
}

TableCheck CheckTable(std::string_view tableName, const CheckOptions& options) {
  TableCheck check;
  auto& problems = check.problems;
  RawTable raw;
  std::string error;
  if (!raw.Open(tableName, &error)) {
    problems.push_back(error);
    return check;
  }
  const HeaderSummary& s = raw.Summary();
  if (s.dirtyFlag != 0) problems.push_back("data: dirty flag set (a change was not finished)");
  // A DIA file is fresh or a station area (of any size); anything else is the change log of an
  // interrupted change, which the next opener rolls back (a rebuild's mark is reported so too).
  host::File diaFile;
  // Without a DIA file that can be opened there is nothing to report here.
  if (host::File::Open(FileNamesOf(tableName).dia, host::Access::kReadOnly, &diaFile) ==
      host::DosError::kOk) {
    std::uint64_t size = 0;
    const bool sized = diaFile.Size(&size) == host::DosError::kOk;
    // A file whose size cannot be read is classed as a change log, so it is reported and not
    // passed over.
    const dia::DiaContent content =
        sized ? dia::ClassifyDia(diaFile, size, s.keyCount).content : dia::DiaContent::kChangeLog;
    if (content != dia::DiaContent::kFresh && content != dia::DiaContent::kStationArea) {
      problems.push_back("dia: holds the change log of an interrupted change");
    }
  }
  // The counts become vector sizes and unsigned products below, where a negative one would turn
  // into a huge number.
  if (s.recordsInUse < 0 || s.freeCount < 0) {
    problems.push_back("data: negative counts in the header");
    return check;
  }
  // One more than the records in use, for the header in the place of record 0: 1000 records of 200
  // bytes need 1001 * 200 = 200200 bytes. The product is made in 64 bits so that it cannot wrap at
  // 32. A longer file is accepted.
  const std::uint64_t needed =
      (static_cast<std::uint64_t>(s.recordsInUse) + 1) * static_cast<std::uint64_t>(s.recordLength);
  if (needed > raw.DataSize()) {
    problems.push_back(Text("data: %lld records in use need %lld bytes, the file has %lld",
                            s.recordsInUse, static_cast<long long>(needed),
                            static_cast<long long>(raw.DataSize())));
    return check;
  }
  std::vector<bool> freeRecords(static_cast<std::size_t>(s.recordsInUse) + 1, false);
  WalkFreeChain(
      "data", s.freeHead, s.freeCount, s.recordsInUse,
      [&](std::int32_t r, std::int32_t* link) { return raw.ReadDataLink(r, link); }, &freeRecords,
      &problems);
  for (int i = 1; i <= s.keyCount; ++i) {
    const HeaderSummary::Index& index = s.indexes[i - 1];
    const std::string what = Text("index %lld", i);
    // A fault in one index's header skips that index, and the others are still checked.
    if (index.pagesInUse < 0 || index.freeCount < 0 || index.entries < 0) {
      problems.push_back(what + ": negative counts in the header");
      continue;
    }
    // The first row holds the headers, so 10 pages in use need 11 rows.
    if ((static_cast<std::uint64_t>(index.pagesInUse) + 1) * raw.RowSize() > raw.IndexSize()) {
      problems.push_back(what +
                         Text(": %lld pages in use, the file holds fewer rows", index.pagesInUse));
      continue;
    }
    std::vector<bool> freePages(static_cast<std::size_t>(index.pagesInUse) + 1, false);
    WalkFreeChain(
        what, index.freeHead, index.freeCount, index.pagesInUse,
        [&](std::int32_t p, std::int32_t* link) {
          std::uint8_t bytes[free_slot::kLinkSize];
          if (!raw.ReadPage(i, p, bytes, sizeof bytes)) return false;
          *link = DecodeFreeLink(bytes);
          return true;
        },
        &freePages, &problems);
    TreeWalk walk(raw, i, &freeRecords, &problems, nullptr);
    if (options.recordsStartWithLink) walk.CheckHeadLinks();
    walk.Run();
    std::int32_t freeMembers = 0;
    // Counts the marked pages, not the header's free count, so the sum below rests on what the
    // walk found.
    for (std::int32_t p = 1; p <= index.pagesInUse; ++p) {
      if (freePages[p]) {
        ++freeMembers;
        if (walk.Visited()[p])
          problems.push_back(what + Text(": page %lld is in the tree and free", p));
      }
    }
    // A page in use must be in the tree or free: with 12 in use, 9 in the tree and 2 free, one
    // belongs to neither, and the three numbers are reported.
    if (walk.PagesReached() + freeMembers != index.pagesInUse) {
      problems.push_back(what + Text(": %lld pages in use, %lld in the tree, %lld free",
                                     index.pagesInUse, walk.PagesReached(), freeMembers));
    }
  }
  return check;
}

bool ListLiveRecords(std::string_view tableName, std::vector<std::int32_t>* records,
                     std::string* error) {
  RawTable raw;
  if (!raw.Open(tableName, error)) return false;
  const HeaderSummary& s = raw.Summary();
  // The sign is tested first, as the cast would hide it. The size test bounds the vector below by
  // what the file can hold.
  if (s.recordsInUse < 0 || (static_cast<std::uint64_t>(s.recordsInUse) + 1) *
                                    static_cast<std::uint64_t>(s.recordLength) >
                                raw.DataSize()) {
    *error = "the data header claims more records than the file holds";
    return false;
  }
  std::vector<bool> freeRecords(static_cast<std::size_t>(s.recordsInUse) + 1, false);
  std::vector<std::string> problems;
  WalkFreeChain(
      "data", s.freeHead, s.freeCount, s.recordsInUse,
      [&](std::int32_t r, std::int32_t* link) { return raw.ReadDataLink(r, link); }, &freeRecords,
      &problems);
  // Appends in ascending order and does not clear the list. The chain's problems are not passed
  // on: if it breaks off, the records after the break are unmarked and are listed as live.
  for (std::int32_t r = 1; r <= s.recordsInUse; ++r) {
    if (!freeRecords[r]) records->push_back(r);
  }
  return true;
}

bool ListIndexEntries(std::string_view tableName, int index,
                      const std::function<void(const KeyString&, std::int32_t)>& visit,
                      std::string* error) {
  RawTable raw;
  if (!raw.Open(tableName, error)) return false;
  // Must precede the subscript below, which takes index - 1.
  if (index < 1 || index > raw.Summary().keyCount) {
    *error = Text("no index %lld", index);
    return false;
  }
  const std::int32_t pages = raw.Summary().indexes[index - 1].pagesInUse;
  if (pages < 0 || (static_cast<std::uint64_t>(pages) + 1) * raw.RowSize() > raw.IndexSize()) {
    *error = Text("index %lld: the header claims more pages than the file holds", index);
    return false;
  }
  std::vector<std::string> problems;
  // No free records are given, so entries are not held against the free chain. visit runs during
  // the walk, which means that the caller may have received entries before false comes back.
  TreeWalk walk(raw, index, nullptr, &problems, &visit);
  walk.Run();
  // Only structural faults stop a listing; the listing itself shows order and record numbers.
  if (walk.Failed()) {
    *error = problems.back();
    return false;
  }
  return true;
}

}  // namespace isam
