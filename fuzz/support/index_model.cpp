/*
 * Answers Add, Find and Search from a std::set whose comparator carries the ordering rules, so
 * that uniqueness and order both follow from EntryOrder.
 */
#include "fuzz/support/index_model.h"

namespace fuzz_support {

bool IndexModel::EntryOrder::operator()(const Entry& a, const Entry& b) const {
  const int c = isam::CompareKeys(a.first, b.first);
  if (c != 0) return c < 0;
  // Entries with equal keys count as equivalent here, so the set refuses a second record for the
  // key.
  if (!duplicates) return false;
  // The sign of the 32-bit difference, as the engine orders duplicates.
  const auto difference = static_cast<std::int32_t>(static_cast<std::uint32_t>(a.second) -
                                                    static_cast<std::uint32_t>(b.second));
  // The unsigned subtraction wraps, so 0x7FFFFFFF sorts before -0x80000000: the difference is -1.
  return difference < 0;
}

isam::Code IndexModel::Add(const isam::KeyString& key, std::int32_t record) {
  if (key.size() > keyLength_) return isam::Code::kKeyTooLong;
  return entries_.insert({key, record}).second ? isam::Code::kOk : isam::Code::kDuplicateEntry;
}

std::optional<std::int32_t> IndexModel::Find(const isam::KeyString& key) const {
  const std::optional<Entry> at = Search(key);
  // Search may land on a later key, which is no match.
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
