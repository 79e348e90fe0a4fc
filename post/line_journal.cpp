/*
 * Builds the journal entries for one line of the list. Each step's method fills just the fields
 * that step uses, leaves the others at their defaults and passes the entry to Append, which stamps
 * it with the line's number and checksum and turns the journal's result into an Outcome. A caller
 * makes the change that a forced entry describes only after the method has succeeded.
 */
#include "post/line_journal.h"

#include <span>
#include <string>

namespace post {
namespace {

std::uint8_t BulletinDetail(BulletinKind bulletin) {
  return static_cast<std::uint8_t>(bulletin == BulletinKind::kPlain ? journal::Bulletin::kPlain
                                                                    : journal::Bulletin::kAnsi);
}

}  // namespace

std::uint32_t FileRecordChecksum(const common::wildcat::FileRecord& record) {
  // Bytes of the buffer past the logical length are left out, so they cannot make two otherwise
  // equal records differ.
  return journal::Crc32(record.bytes().first(common::wildcat::kLogicalRecordLength));
}

common::Outcome JournalOutcome(const JournalResult& result, const Journal& journal) {
  if (result.ok()) return {};
  return common::Outcome::RuntimeError(result.error,
                                       std::string(result.operation) + " " + journal.Name());
}

common::Outcome LineJournal::Append(journal::Entry entry, bool forced) {
  // The other files are forced before the entry is written. If that fails, the entry is not
  // appended and the caller gets the failure.
  if (forced && forceChanges_) {
    if (common::Outcome changes = forceChanges_(); changes.Failed()) return changes;
  }
  // Set here for every step, so whatever a caller put in these two fields is overwritten.
  entry.lineNumber = lineNumber_;
  entry.lineChecksum = lineChecksum_;
  return JournalOutcome(journal_.Append(entry, forced), journal_);
}

common::Outcome LineJournal::Finish(journal::Outcome outcome) {
  journal::Entry entry;
  entry.step = journal::Step::kFinished;
  entry.detail = static_cast<std::uint8_t>(outcome);
  return Append(entry, /*forced=*/false);
}

common::Outcome LineJournal::RecreditIntended(std::int32_t recordNumber,
                                              const journal::AccountImage& before,
                                              const journal::AccountImage& after) {
  journal::Entry entry;
  entry.step = journal::Step::kRecreditIntended;
  entry.recordNumber = recordNumber;
  entry.accountBefore = before;
  entry.accountAfter = after;
  return Append(entry, /*forced=*/true);
}

common::Outcome LineJournal::PostingReported() {
  journal::Entry entry;
  entry.step = journal::Step::kPostingReported;
  return Append(entry, /*forced=*/false);
}

common::Outcome LineJournal::Announcing(BulletinKind bulletin, std::uint64_t sizeBefore,
                                        Force force) {
  journal::Entry entry;
  entry.step = journal::Step::kAnnouncing;
  entry.detail = BulletinDetail(bulletin);
  entry.bulletinSize = sizeBefore;
  // Force::kYes also forces the other files' changes first, through Append; Force::kNo skips both.
  return Append(entry, /*forced=*/force == Force::kYes);
}

common::Outcome LineJournal::SettingAside(std::uint64_t sizeBefore) {
  journal::Entry entry;
  entry.step = journal::Step::kSettingAside;
  // The field shared with Announcing; the step tells whether the size is a bulletin's or
  // DOWNLOAD.BAD's.
  entry.bulletinSize = sizeBefore;
  return Append(entry, /*forced=*/true);
}

common::Outcome LineJournal::Announced(BulletinKind bulletin) {
  journal::Entry entry;
  entry.step = journal::Step::kAnnounced;
  entry.detail = BulletinDetail(bulletin);
  return Append(entry, /*forced=*/false);
}

common::Outcome LineJournal::BeforeAdd(std::int32_t expectedRecordNumber,
                                       const common::wildcat::FileRecord& record) {
  journal::Entry entry;
  entry.step = journal::Step::kPostingBegun;
  entry.recordNumber = expectedRecordNumber;
  // The record must already be in its final form: a later change to it would no longer match this
  // checksum.
  entry.recordChecksum = FileRecordChecksum(record);
  return Append(entry, /*forced=*/true);
}

common::Outcome LineJournal::Added(std::int32_t recordNumber) {
  journal::Entry entry;
  entry.step = journal::Step::kRecordAdded;
  // The number the record was given, in the field where BeforeAdd puts the expected one.
  entry.recordNumber = recordNumber;
  return Append(entry, /*forced=*/false);
}

}  // namespace post
