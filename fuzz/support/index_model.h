// An index as a sorted set in memory, in the engine's entry order (key bytes unsigned, the shorter
// key first on a tie, then the record number in an index with duplicates), with the answer each
// index operation must give: the targets hold the engine's answers against it.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "isam/engine.h"
#include "isam/key_string.h"

namespace fuzz_support {

class IndexModel {
 public:
  using Entry = std::pair<isam::KeyString, std::int32_t>;

  IndexModel(int keyLength, bool duplicates)
      : keyLength_(keyLength), entries_(EntryOrder{duplicates}) {}

  // Adds the entry when AddKey must take it; the code AddKey must answer.
  isam::Code Add(const isam::KeyString& key, std::int32_t record);
  // Removes the entry when DeleteKey must take it out; the code DeleteKey must answer.
  isam::Code Remove(const isam::KeyString& key, std::int32_t record);
  // The entries that name the record, in entry order.
  std::vector<Entry> EntriesOf(std::int32_t record) const;
  // One of the entries, chosen by the byte; none when the index is empty.
  std::optional<Entry> EntryAt(std::uint8_t choice) const;
  // FindKey's record: the entry of the key, in an index with duplicates the first of them.
  std::optional<std::int32_t> Find(const isam::KeyString& key) const;
  // SearchKey's entry: the first at or after the key.
  std::optional<Entry> Search(const isam::KeyString& key) const;

  int KeyLength() const { return keyLength_; }
  std::size_t Size() const { return entries_.size(); }
  // In entry order.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const Entry& entry : entries_) visit(entry.first, entry.second);
  }

 private:
  struct EntryOrder {
    bool duplicates;
    bool operator()(const Entry& a, const Entry& b) const;
  };

  int keyLength_;
  std::set<Entry, EntryOrder> entries_;
};

}  // namespace fuzz_support
