/*
 * Reads the records in number order and turns the keys that the caller's RecordKeys derives from
 * each head record into entries, one list per index. A record is checked completely before
 * anything of it is stored, so it gives all its entries or none. A rejected record becomes a
 * problem in the list and the pass goes on; only a failure of the record stream is returned as a
 * code.
 */
#include "isam/rebuild/key_collection.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "isam/rebuild/record_stream.h"

namespace isam::rebuild {
namespace {

std::string Number(long long value) { return std::to_string(value); }

// Why the keys of one record cannot be indexed, or an empty text when they can.
std::string CheckKeys(const TableGeometry& geometry, const std::vector<RecordKey>& keys) {
  for (const auto& [index, key] : keys) {
    // Tested first, because KeyLength here and the per-index vectors in CollectRecordKeys rely on
    // a valid index.
    if (index < 1 || index > geometry.KeyCount()) {
      return "its keys name index " + Number(index) + ", which the table does not have";
    }
    if (key.size() > geometry.KeyLength(index)) {
      return "its key for index " + Number(index) + " is " + Number(key.size()) +
             " bytes long, longer than the index's " + Number(geometry.KeyLength(index));
    }
  }
  return {};
}

}  // namespace

Code CollectRecordKeys(host::File& data, const TableGeometry& geometry, const RecordSurvey& survey,
                       const RecordKeys& recordKeys, EntriesByIndex* entries,
                       std::vector<RebuildProblem>* problems) {
  const int keyCount = geometry.KeyCount();
  entries->assign(static_cast<std::size_t>(keyCount), {});
  // The first record (in record order) that gave each key of an index without duplicates.
  std::vector<std::unordered_map<std::string, std::int32_t>> holders(
      static_cast<std::size_t>(keyCount));
  const std::int32_t used = static_cast<std::int32_t>(survey.kinds.size()) - 1;
  RecordStream stream(data, geometry.RecordLength(), 1, used);
  std::int32_t record = 0;
  host::ConstByteSpan bytes;
  Code failure = Code::kOk;
  std::vector<RecordKey> keys;
  std::string reason;
  while (stream.Next(&record, &bytes, &failure)) {
    // Only head records are asked for keys; records of any other kind add no entry.
    if (survey.kinds[static_cast<std::size_t>(record)] != RecordKind::kHead) continue;
    keys.clear();
    reason.clear();
    if (!recordKeys.KeysOf(bytes, &keys, &reason)) {
      problems->push_back({record, "its fields give no keys (" + reason + "); kept without keys"});
      continue;
    }
    if (std::string fault = CheckKeys(geometry, keys); !fault.empty()) {
      problems->push_back({record, fault + "; kept without keys"});
      continue;
    }
    // One key given twice by a record (two keyword slots alike) is one entry.
    std::sort(keys.begin(), keys.end(), [](const RecordKey& a, const RecordKey& b) {
      // std::unique drops only neighbours, so equal pairs must be brought together by index and
      // then by key.
      if (a.first != b.first) return a.first < b.first;
      return CompareKeys(a.second, b.second) < 0;
    });
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    bool duplicate = false;
    // This pass only looks. Suppose record 5 has a free key in index 1, but its key in index 2 is
    // record 2's: had the first key been stored already, a later record 9 with that key would be
    // refused in favour of a record without entries.
    for (const auto& [index, key] : keys) {
      if (geometry.Duplicates(index)) continue;
      const auto& holder = holders[static_cast<std::size_t>(index - 1)];
      if (const auto found = holder.find(key.str()); found != holder.end()) {
        problems->push_back({record, "its key in index " + Number(index) +
                                         ", which allows no duplicates, is record " +
                                         Number(found->second) + "'s; kept without keys"});
        duplicate = true;
        break;
      }
    }
    if (duplicate) continue;
    for (const auto& [index, key] : keys) {
      // Only indexes without duplicates need a holder; the pass above has shown that the key has
      // none yet.
      if (!geometry.Duplicates(index)) {
        holders[static_cast<std::size_t>(index - 1)].emplace(key.str(), record);
      }
      (*entries)[static_cast<std::size_t>(index - 1)].push_back({key, record});
    }
  }
  // Still kOk when the stream simply ran out. After a failure the lists hold just the entries of
  // the records read before it.
  return failure;
}

}  // namespace isam::rebuild
