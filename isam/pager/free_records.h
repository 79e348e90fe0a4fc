// The records on a table's free chain as this engine last saw it, so that DeleteRecord can tell
// a record in use from a free one without walking the chain every time. The set describes the
// chain only while the data header's head, free count and records in use are still the ones it
// was built for and nothing read the header from the file since: this engine's own changes of
// the chain keep it up to date, and a header read from the file (another station's change, a
// replay of the change log) forgets it, to be walked again when next asked.
#pragma once

#include <cstdint>
#include <unordered_set>

namespace isam {

struct FreeChainState {
  std::int32_t head = 0;
  std::int32_t count = 0;
  std::int32_t used = 0;
  friend bool operator==(const FreeChainState&, const FreeChainState&) = default;
};

class FreeRecordSet {
 public:
  bool Describes(const FreeChainState& now) const { return valid_ && state_ == now; }
  bool Holds(std::int32_t record) const { return records_.count(record) != 0; }

  // Starts a walk of the chain of `now`; Insert each record met.
  void Start(const FreeChainState& now) {
    records_.clear();
    state_ = now;
    valid_ = true;
  }
  void Insert(std::int32_t record) { records_.insert(record); }
  void Forget() {
    valid_ = false;
    records_.clear();
  }

  // This engine took `record` off the chain (AddRecord) or put it on (DeleteRecord), changing
  // the header from `before` to `after`; a set that did not describe `before` stays unknown.
  void Taken(const FreeChainState& before, const FreeChainState& after, std::int32_t record) {
    if (!Describes(before)) return Forget();
    records_.erase(record);
    state_ = after;
  }
  void Freed(const FreeChainState& before, const FreeChainState& after, std::int32_t record) {
    if (!Describes(before)) return Forget();
    records_.insert(record);
    state_ = after;
  }

 private:
  bool valid_ = false;
  FreeChainState state_;
  std::unordered_set<std::int32_t> records_;
};

}  // namespace isam
