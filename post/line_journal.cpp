#include "post/line_journal.h"

#include <span>
#include <string>

#include "host/runtime.h"

namespace post {
namespace {

std::uint8_t BulletinDetail(BulletinKind bulletin) {
  return static_cast<std::uint8_t>(bulletin == BulletinKind::kPlain ? journal::Bulletin::kPlain
                                                                    : journal::Bulletin::kAnsi);
}

}  // namespace

std::uint32_t FileRecordChecksum(const common::wildcat::FileRecord& record) {
  return journal::Crc32(record.bytes().first(common::wildcat::kLogicalRecordLength));
}

void CheckJournal(const JournalResult& result, const Journal& journal) {
  if (!result.ok())
    host::RuntimeError(result.error, std::string(result.operation) + " " + journal.Name());
}

void LineJournal::Append(journal::Entry entry, bool forced) {
  if (forced && forceChanges_) forceChanges_();
  entry.lineNumber = lineNumber_;
  entry.lineChecksum = lineChecksum_;
  CheckJournal(journal_.Append(entry, forced), journal_);
}

void LineJournal::Finish(journal::Outcome outcome) {
  journal::Entry entry;
  entry.step = journal::Step::kFinished;
  entry.detail = static_cast<std::uint8_t>(outcome);
  Append(entry, /*forced=*/false);
}

void LineJournal::RecreditIntended(std::int32_t recordNumber, const journal::AccountImage& before,
                                   const journal::AccountImage& after) {
  journal::Entry entry;
  entry.step = journal::Step::kRecreditIntended;
  entry.recordNumber = recordNumber;
  entry.accountBefore = before;
  entry.accountAfter = after;
  Append(entry, /*forced=*/true);
}

void LineJournal::PostingReported() {
  journal::Entry entry;
  entry.step = journal::Step::kPostingReported;
  Append(entry, /*forced=*/false);
}

void LineJournal::Announcing(BulletinKind bulletin, std::uint64_t sizeBefore, Force force) {
  journal::Entry entry;
  entry.step = journal::Step::kAnnouncing;
  entry.detail = BulletinDetail(bulletin);
  entry.bulletinSize = sizeBefore;
  Append(entry, /*forced=*/force == Force::kYes);
}

void LineJournal::Announced(BulletinKind bulletin) {
  journal::Entry entry;
  entry.step = journal::Step::kAnnounced;
  entry.detail = BulletinDetail(bulletin);
  Append(entry, /*forced=*/false);
}

void LineJournal::BeforeAdd(std::int32_t expectedRecordNumber,
                            const common::wildcat::FileRecord& record) {
  journal::Entry entry;
  entry.step = journal::Step::kPostingBegun;
  entry.recordNumber = expectedRecordNumber;
  entry.recordChecksum = FileRecordChecksum(record);
  Append(entry, /*forced=*/true);
}

void LineJournal::Added(std::int32_t recordNumber) {
  journal::Entry entry;
  entry.step = journal::Step::kRecordAdded;
  entry.recordNumber = recordNumber;
  Append(entry, /*forced=*/false);
}

}  // namespace post
