#include "post/interrupted_lines.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/reporting.h"
#include "common/vd_user_record.h"
#include "post/posting_report.h"
#include "post/recredit.h"
#include "post/recredit_amount.h"
#include "post/recredit_note.h"

namespace post {
namespace {

static_assert(journal::kAccountSize == common::user::kRecordLength);

common::user::UserRecord AccountFrom(const journal::AccountImage& image) {
  common::user::UserRecord record;
  std::copy(image.begin(), image.end(), record.bytes().begin());
  return record;
}

// The resumed write of an account: logged before it is made, with the pending-re-credit note
// armed until it is made.
class ResumedRecreditSteps final : public RecreditSteps {
 public:
  ResumedRecreditSteps(const std::string& userName, LineJournal& line)
      : userName_(userName), line_(line) {}

  void BeforeWrite(std::int32_t, const common::user::UserRecord&,
                   const common::user::UserRecord&) override {
    common::LogLine("User Account For : " + userName_ +
                    " Was Re-Credited, Completing A Run That Was Cut Short");
    pending_.emplace(userName_);
  }
  void Written() override {
    pending_->CarriedOut();
    line_.Finish(journal::Outcome::kRecredited);
  }

 private:
  const std::string& userName_;
  LineJournal& line_;
  std::optional<PendingRecredit> pending_;
};

// Whether the images are what this program records for this line: the account of the line's user,
// and after it that account with this line's re-credit. Anything else in a sound block was not
// written by this program for this line, and is never written to an account.
bool ImagesAreThisLinesRecredit(LineContext& context, const DownloadEntry& entry,
                                const common::user::UserRecord& before,
                                const common::user::UserRecord& after) {
  const isam::KeyString lineUser =
      common::user::AccountKey(common::user::ReverseName(entry.userName));
  if (!(common::user::AccountKey(before.UserName()) == lineUser)) return false;
  const CatalogueEntry catalogue = LookUpVdFile(context.tables, entry.fileName);
  return IsRecreditOf(before, after,
                      RecreditOfMissingFile(catalogue.fileSize, context.config.CostPerKilobyte()));
}

void ResumeInterruptedRecredit(LineContext& context, const DownloadEntry& entry,
                               const LineProgress& progress, LineJournal& line) {
  PostingTables& tables = context.tables;
  const common::user::UserRecord before = AccountFrom(progress.accountBefore);
  const common::user::UserRecord after = AccountFrom(progress.accountAfter);
  if (!ImagesAreThisLinesRecredit(context, entry, before, after)) {
    common::LogLine("User Account For : " + entry.userName + " Has A Journal Entry That Is Not " +
                    "Its Re-Credit For " + entry.fileName + " - Not Re-Credited, Check It By Hand");
    line.Finish(journal::Outcome::kLeftToTheSysop);
    ++context.tally.leftToTheSysop;
    return;
  }
  ResumedRecreditSteps steps(entry.userName, line);
  const ResumedRecredit outcome =
      ResumeRecredit(tables.engine, tables.vdUsers, tables.vdRetry, progress.accountRecordNumber,
                     before, after, &steps);
  switch (outcome) {
    case ResumedRecredit::kWrittenNow:
      ++context.tally.recredited;
      return;
    case ResumedRecredit::kWrittenBefore:
      common::LogLine("User Account For : " + entry.userName +
                      " Was Re-Credited Before A Run Was Cut Short");
      line.Finish(journal::Outcome::kRecredited);
      ++context.tally.handledBefore;
      return;
    case ResumedRecredit::kChangedMeanwhile:
      common::LogLine("User Account For : " + entry.userName + " Was Changed After A Run Was " +
                      "Cut Short In Its Re-Credit For " + entry.fileName +
                      " - Not Re-Credited, Check It By Hand");
      line.Finish(journal::Outcome::kLeftToTheSysop);
      ++context.tally.leftToTheSysop;
      return;
  }
}

void CompletePosting(LineContext& context, const DownloadEntry& entry, const LineProgress& progress,
                     LineJournal& line) {
  common::LogLine(entry.fileName + " Was Cut Short In Its Posting - Completing It");
  ReportPosting(context.config, entry.fileName, progress, line);
  line.Finish(journal::Outcome::kPosted);
  ++context.tally.posted;
}

bool ResumeInterruptedPosting(LineContext& context, const DownloadEntry& entry,
                              const LineProgress& progress, LineJournal& line) {
  // Reported means that the record and all its keys were in.
  if (progress.reported) {
    CompletePosting(context, entry, progress, line);
    return true;
  }
  const std::uint32_t checksum = progress.recordChecksum;
  // Not the run's record buffer: the postings after this one rely on the parts of it that they
  // do not set staying zero.
  common::wildcat::FileRecord stored;
  const ResumedPosting outcome = context.tables.wildcat.ResumeFileRecord(
      progress.recordNumber, progress.expectedRecordNumber, entry.fileName,
      [checksum](const common::wildcat::FileRecord& record) {
        return FileRecordChecksum(record) == checksum;
      },
      &line, &stored);
  switch (outcome) {
    case ResumedPosting::kCompleted:
      CompletePosting(context, entry, progress, line);
      return true;
    case ResumedPosting::kNeverAdded:
      return false;
    case ResumedPosting::kListedByAnother:
      ReportAlreadyListed(entry.fileName);
      line.Finish(journal::Outcome::kAlreadyListed);
      ++context.tally.alreadyListed;
      return true;
    case ResumedPosting::kRenamed:
      common::LogLine(entry.fileName + " Was Cut Short In Its Posting And Its Record Is Now " +
                      stored.FileName() + " - Check It By Hand");
      line.Finish(journal::Outcome::kLeftToTheSysop);
      ++context.tally.leftToTheSysop;
      return true;
  }
  return true;
}

}  // namespace

bool ResumeLine(LineContext& context, const DownloadEntry& entry, const LineProgress& progress,
                LineJournal& line) {
  if (progress.recreditIntended) {
    ResumeInterruptedRecredit(context, entry, progress, line);
    return true;
  }
  if (progress.postingBegun) return ResumeInterruptedPosting(context, entry, progress, line);
  return false;
}

}  // namespace post
