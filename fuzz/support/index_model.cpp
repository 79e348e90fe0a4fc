/*
 * Keeps the expected index as an ordered set whose comparison alone decides what counts as a
 * duplicate. Add and Remove change the set and give the expected code, while Find builds on
 * Search.
 */
#include "fuzz/support/index_model.h"

namespace fuzz_support {

bool IndexModel::EntryOrder::operator()(const Entry& a, const Entry& b) const {
  const int c = isam::CompareKeys(a.first, b.first);
  if (c != 0) return c < 0;
  // Entries with equal keys are then equivalent whatever their records, so the set holds one per
  // key.
  if (!duplicates) return false;
  // The sign of the 32-bit difference, as the engine orders duplicates.
  const auto difference = static_cast<std::int32_t>(static_cast<std::uint32_t>(a.second) -
                                                    static_cast<std::uint32_t>(b.second));
  // Unsigned subtraction wraps without overflow: 2147483647 against -2147483648 gives 0xFFFFFFFF,
  // read as -1, so the larger number sorts first.
  return difference < 0;
}

isam::Code IndexModel::Add(const isam::KeyString& key, std::int32_t record) {
  if (key.size() > keyLength_) return isam::Code::kKeyTooLong;
  // A refused insert leaves the set unchanged.
  return entries_.insert({key, record}).second ? isam::Code::kOk : isam::Code::kDuplicateEntry;
}

isam::Code IndexModel::Remove(const isam::KeyString& key, std::int32_t record) {
  if (key.size() > keyLength_) return isam::Code::kKeyTooLong;
  // Without duplicates the key finds the entry, which must be the record's too.
  const auto at = entries_.find({key, record});
  if (at == entries_.end() || at->second != record) return isam::Code::kEntryNotFound;
  entries_.erase(at);
  return isam::Code::kOk;
}

std::vector<IndexModel::Entry> IndexModel::EntriesOf(std::int32_t record) const {
  std::vector<Entry> found;
  for (const Entry& entry : entries_) {
    if (entry.second == record) found.push_back(entry);
  }
  return found;
}

std::optional<IndexModel::Entry> IndexModel::EntryAt(std::uint8_t choice) const {
  if (entries_.empty()) return std::nullopt;
  auto at = entries_.begin();
  // The empty test above keeps the divisor from being zero. Choice 200 among 7 entries steps 4
  // places, to the fifth entry.
  std::advance(at, choice % entries_.size());
  return *at;
}

std::optional<std::int32_t> IndexModel::Find(const isam::KeyString& key) const {
  const std::optional<Entry> at = Search(key);
  // Search may stop at a later key, which is no match here.
  if (!at || !(at->first == key)) return std::nullopt;
  return at->second;
}

std::optional<IndexModel::Entry> IndexModel::Search(const isam::KeyString& key) const {
  // Record 0 sorts before every record of the key.
  const auto at = entries_.lower_bound({key, 0});
  if (at == entries_.end()) return std::nullopt;
  return *at;
}

}  // namespace fuzz_support
