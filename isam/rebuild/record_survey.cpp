/*
 * Sorts the records of a data file into used and free ones and settles the free chain for the
 * rebuilt header. One pass over the file copies the few bytes that matter of each record into
 * arrays; the classification then works on those arrays and reads the file no more. It follows
 * either the records' own links or the old free chain alone. By links, heads are marked first,
 * then the continuations they lead to, then records an index names, and what is left is free, so
 * each step depends on the kinds set before it. Nothing is written to the file: changed links go
 * back to the caller as a list.
 */
#include "isam/rebuild/record_survey.h"

#include <cstdio>

#include "isam/core/var_record.h"
#include "isam/file/free_chain.h"
#include "isam/rebuild/record_stream.h"

namespace isam::rebuild {
namespace {

std::string Number(long long value) { return std::to_string(value); }

// Goes through an unsigned value so that a negative link prints as its eight hex digits: -1 gives
// FFFFFFFF.
std::string Hex(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<std::uint32_t>(value));
  return text;
}

// What a rebuild needs of each record: its first four bytes and, for variable-length records,
// its marker byte and its continuation link.
struct RecordTails {
  // The arrays are indexed by record number, and slot 0, the header's, stays 0. The other two stay
  // empty in a table of fixed-length records, so variableLength must be tested before they are
  // indexed.
  std::vector<std::int32_t> links;
  std::vector<std::uint8_t> markers;
  std::vector<std::int32_t> continuations;
};

Code ReadTails(host::File& data, const SurveyRequest& request, RecordTails* tails) {
  const std::size_t count = static_cast<std::size_t>(request.recordsInUse) + 1;
  tails->links.assign(count, 0);
  if (request.variableLength) {
    tails->markers.assign(count, 0);
    tails->continuations.assign(count, 0);
  }
  // The continuation link is the last field of the record: with a length of 128 and a link of 4
  // bytes it starts at offset 124.
  const std::size_t linkAt =
      static_cast<std::size_t>(request.recordLength) - var_record::kLinkWidth;
  RecordStream stream(data, request.recordLength, 1, request.recordsInUse);
  std::int32_t record = 0;
  host::ConstByteSpan bytes;
  Code failure = Code::kOk;
  // The loop ends in the same way at the last record and at a failed read; failure tells the two
  // apart, and is still kOk after a full pass.
  while (stream.Next(&record, &bytes, &failure)) {
    tails->links[static_cast<std::size_t>(record)] = DecodeFreeLink(bytes);
    if (request.variableLength) {
      tails->markers[static_cast<std::size_t>(record)] = host::GetByte(bytes, var_record::kMarker);
      tails->continuations[static_cast<std::size_t>(record)] = host::GetLong(bytes, linkAt);
    }
  }
  return failure;
}

class Survey {
 public:
  // Keeps references to the request and the tails, so both must outlive the survey. Run one of the
  // two By methods, once: the lists of repairs, problems and rewrites are appended to, not
  // cleared.
  Survey(const SurveyRequest& request, const RecordTails& tails, RecordSurvey* out)
      : request_(request), tails_(tails), out_(*out), used_(request.recordsInUse) {}

  void ByRecordLinks() {
    // Free is the starting assumption; a record leaves it when a later step finds a reason to keep
    // it.
    out_.kinds.assign(static_cast<std::size_t>(used_) + 1, RecordKind::kFree);
    for (std::int32_t r = 1; r <= used_; ++r) {
      if (Link(r) == 0) out_.kinds[Index(r)] = RecordKind::kHead;
    }
    // Continuations come before the records that indexes name: one that a head's chain holds is
    // then no longer kFree, and is not mistaken for a head with a damaged link.
    if (request_.variableLength) MarkContinuations();
    KeepRecordsTheIndexesName();
    std::vector<std::int32_t> free;
    for (std::int32_t r = 1; r <= used_; ++r) {
      if (out_.kinds[Index(r)] == RecordKind::kFree) free.push_back(r);
    }
    // With links 0, 4, 0, end and an old head of 2, the free records are 2 and 4 and the chain 2,
    // 4 holds just these: it stays, no link is rewritten, and at most the header's count is put
    // right.
    if (OldChainHoldsExactly(free)) {
      out_.freeHead = request_.oldFreeHead;
      out_.freeCount = static_cast<std::int32_t>(free.size());
      if (request_.oldFreeCount != out_.freeCount) {
        out_.repairs.push_back("free records: " + Number(out_.freeCount) + " (the header said " +
                               Number(request_.oldFreeCount) + ")");
      }
      return;
    }
    ChainInRecordOrder(free);
  }

  void ByOldChain() {
    out_.kinds.assign(static_cast<std::size_t>(used_) + 1, RecordKind::kInUse);
    out_.kinds[0] = RecordKind::kFree;
    // Marks the records met so far, so that a chain that returns to one of them ends the walk
    // instead of looping.
    std::vector<bool> onChain(static_cast<std::size_t>(used_) + 1, false);
    std::int32_t last = kEndOfChain;
    std::int32_t count = 0;
    std::int32_t current = request_.oldFreeHead;
    while (current != kEndOfChain) {
      // The range is tested first, since the number is then used as a subscript.
      if (current < 1 || current > used_ || onChain[Index(current)]) {
        out_.problems.push_back(
            {0, "the free chain breaks at " +
                    (last == kEndOfChain ? std::string("its head") : "record " + Number(last)) +
                    " (it names " + Number(current) +
                    "): the free records after that point are kept as in use"});
        // The chain is closed at its last good record. With 50 records, head 3, 3 linked to 7 and
        // 7 to 99, records 3 and 7 are free, 7 gets the end mark and the count is 2. If the head
        // itself is bad there is no record to rewrite, and the new chain is empty.
        if (last != kEndOfChain) out_.linkRewrites.push_back({last, kEndOfChain});
        break;
      }
      onChain[Index(current)] = true;
      out_.kinds[Index(current)] = RecordKind::kFree;
      ++count;
      last = current;
      current = Link(current);
    }
    out_.freeHead = count == 0 ? kEndOfChain : request_.oldFreeHead;
    out_.freeCount = count;
    if (count != request_.oldFreeCount) {
      out_.repairs.push_back("free records: " + Number(count) + " (the header said " +
                             Number(request_.oldFreeCount) + ")");
    }
  }

 private:
  static std::size_t Index(std::int32_t record) { return static_cast<std::size_t>(record); }
  // The link as it was read from the file; entries in linkRewrites do not change what this
  // returns.
  std::int32_t Link(std::int32_t record) const { return tails_.links[Index(record)]; }

  // A record that an index names and the free chain does not hold is in use: one flipped bit
  // in its link field must not free it. It is kept as a head record with its link field 0 (its
  // continuation records keep their own first bytes).
  void KeepRecordsTheIndexesName() {
    // The list must have one entry a record plus slot 0, so 11 for 10 records. An empty list, or
    // one of another size, skips this step.
    if (request_.namingIndex.size() != static_cast<std::size_t>(used_) + 1) return;
    const std::vector<bool> onOldChain = OnOldChain();
    std::vector<std::int32_t> kept;
    for (std::int32_t r = 1; r <= used_; ++r) {
      const std::uint8_t naming = request_.namingIndex[Index(r)];
      if (naming == 0 || out_.kinds[Index(r)] != RecordKind::kFree || onOldChain[Index(r)]) {
        continue;
      }
      out_.kinds[Index(r)] = RecordKind::kHead;
      out_.linkRewrites.push_back({r, 0});
      kept.push_back(r);
      Problem(r, "its first four bytes (" + Hex(Link(r)) + ") mark it neither in use nor " +
                     "deleted, but index " + Number(naming) +
                     " names it: kept in use, its first four bytes set to 0");
    }
    // Followed after the loop above has marked the kept heads, so that a chain running into
    // another kept head stops there. owner_ already has its size, because MarkContinuations ran
    // before.
    if (request_.variableLength) {
      for (const std::int32_t head : kept) MarkChainOf(head);
    }
  }

  // Each head's chain, as far as it leads through continuation records no other chain holds.
  void MarkContinuations() {
    // 0 means that no chain holds the record. Heads are taken in ascending order, so of two heads
    // that lead to the same continuation the lower one gets it and the other is reported.
    owner_.assign(static_cast<std::size_t>(used_) + 1, 0);
    for (std::int32_t head = 1; head <= used_; ++head) {
      if (out_.kinds[Index(head)] == RecordKind::kHead) MarkChainOf(head);
    }
  }

  // If head 2 leads to 5, 5 to 9 and 9 to 0, then 5 and 9 become continuations owned by 2. At a
  // fault the walk stops, and the records claimed up to there stay with the head. It must end,
  // since a pass that goes on claims a record that had no owner.
  void MarkChainOf(std::int32_t head) {
    std::int32_t next = tails_.continuations[Index(head)];
    while (next != 0) {
      const std::string where = "its chain of continuation records ";
      if (next < 1 || next > used_) {
        Problem(head, where + "leaves the table (it names record " + Number(next) + ")");
        break;
      }
      // Tested before the general owner test below, which would report a loop as a clash with
      // another head's chain.
      if (owner_[Index(next)] == head) {
        Problem(head, where + "comes back to record " + Number(next));
        break;
      }
      if (owner_[Index(next)] != 0) {
        Problem(head, where + "runs into record " + Number(next) + " of record " +
                          Number(owner_[Index(next)]) + "'s chain");
        break;
      }
      // The kind is tested beside the marker byte, so a link to a head, this one included, ends
      // the chain whatever that record's marker holds.
      if (tails_.markers[Index(next)] != var_record::kContinuationMarker ||
          out_.kinds[Index(next)] == RecordKind::kHead) {
        Problem(head,
                where + "runs into record " + Number(next) + ", which is no continuation record");
        break;
      }
      owner_[Index(next)] = head;
      out_.kinds[Index(next)] = RecordKind::kContinuation;
      next = tails_.continuations[Index(next)];
    }
  }

  // The chain's members are distinct and free, so an equal count proves that the two sets are the
  // same; the order is of no matter. For free records 2, 4 and 7, the chain 4, 2, 7 passes, while
  // 4, 2 has two members and fails.
  bool OldChainHoldsExactly(const std::vector<std::int32_t>& free) const {
    std::vector<bool> seen(static_cast<std::size_t>(used_) + 1, false);
    std::size_t members = 0;
    for (std::int32_t current = request_.oldFreeHead; current != kEndOfChain;
         current = Link(current)) {
      if (current < 1 || current > used_ || seen[Index(current)] ||
          out_.kinds[Index(current)] != RecordKind::kFree) {
        return false;
      }
      seen[Index(current)] = true;
      ++members;
    }
    return members == free.size();
  }

  // The records that the old chain reaches, as far as it can be followed: deleted records for
  // certain, whatever else is wrong with the chain.
  std::vector<bool> OnOldChain() const {
    std::vector<bool> on(static_cast<std::size_t>(used_) + 1, false);
    for (std::int32_t current = request_.oldFreeHead;
         current >= 1 && current <= used_ && !on[Index(current)] &&
         out_.kinds[Index(current)] == RecordKind::kFree;
         current = Link(current)) {
      on[Index(current)] = true;
    }
    return on;
  }

  void ChainInRecordOrder(const std::vector<std::int32_t>& free) {
    const std::vector<bool> onOldChain = OnOldChain();
    // The list comes in ascending order: 3, 5 and 8 are linked 3 to 5, 5 to 8 and 8 to the end. A
    // link that already has its new value is left out of the rewrites.
    for (std::size_t i = 0; i < free.size(); ++i) {
      const std::int32_t record = free[i];
      const std::int32_t link = i + 1 < free.size() ? free[i + 1] : kEndOfChain;
      const std::int32_t old = Link(record);
      if (old != link) out_.linkRewrites.push_back({record, link});
      if (onOldChain[Index(record)]) continue;
      // A record that the chain does not reach: a deleted one whose place in the chain was lost
      // (its first bytes a link), or something else, which is worth a look.
      if (request_.variableLength &&
          tails_.markers[Index(record)] == var_record::kContinuationMarker) {
        Problem(record, "a continuation record that no head record's chain reaches; made free");
      } else if (!FreeLinkIsValid(old, used_)) {
        Problem(record, "its first four bytes (" + Hex(old) +
                            ") mark it neither in use nor deleted; made free");
      }
    }
    out_.freeHead = free.empty() ? kEndOfChain : free.front();
    out_.freeCount = static_cast<std::int32_t>(free.size());
    out_.repairs.push_back("free chain made anew in record order: " + Number(out_.freeCount) +
                           " records (the header said " + Number(request_.oldFreeCount) + ")");
  }

  void Problem(std::int32_t record, std::string text) {
    out_.problems.push_back({record, std::move(text)});
  }

  const SurveyRequest& request_;
  const RecordTails& tails_;
  RecordSurvey& out_;
  std::int32_t used_;
  std::vector<std::int32_t> owner_;  // the head whose chain holds each continuation record
};

}  // namespace

Code SurveyRecords(host::File& data, const SurveyRequest& request, RecordSurvey* survey) {
  RecordTails tails;
  // A failed read returns before the survey is touched. Problems found in the records do not
  // change the result: they are in the survey, and the code is still kOk.
  if (const Code read = ReadTails(data, request, &tails); read != Code::kOk) return read;
  Survey work(request, tails, survey);
  if (request.rule == FreeRule::kRecordLinks) {
    work.ByRecordLinks();
  } else {
    work.ByOldChain();
  }
  return Code::kOk;
}

}  // namespace isam::rebuild
