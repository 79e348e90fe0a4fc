/*
 * Decides what becomes of a line that an earlier run left half done, going by what the journal
 * holds for it. An intended re-credit goes to ResumeInterruptedRecredit, which checks the two
 * recorded account images before an account may be written. A begun posting goes to
 * ResumeInterruptedPosting, which looks for the record and, when it is in, hands over to
 * CompletePosting. Settling a line keeps one order: the report or log line, the journal's outcome,
 * then the tally, so an error on the way leaves the line unfinished in the journal.
 */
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

// AccountFrom copies a whole image into a record's bytes, and a longer image would run past the
// end of them.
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
  // Both arguments are kept as references, so the name and the journal line must outlive this
  // object.
  ResumedRecreditSteps(const std::string& userName, LineJournal& line)
      : userName_(userName), line_(line) {}

  common::Outcome BeforeWrite(std::int32_t, const common::user::UserRecord&,
                              const common::user::UserRecord&) override {
    // When the log line fails, the error goes back before the note is armed.
    if (common::Outcome logged =
            common::LogLine("User Account For : " + userName_ +
                            " Was Re-Credited, Completing A Run That Was Cut Short");
        logged.Failed()) {
      return logged;
    }
    pending_.emplace(userName_);
    return {};
  }
  common::Outcome Written() override {
    // BeforeWrite must have run, or pending_ is empty here. The note is settled before the journal
    // entry is tried, so a failing Finish cannot leave it armed for a write that was made.
    pending_->CarriedOut();
    return line_.Finish(journal::Outcome::kRecredited);
  }

 private:
  const std::string& userName_;
  LineJournal& line_;
  std::optional<PendingRecredit> pending_;
};

// Whether the images are what this program records for this line: the account of the line's user,
// and after it that account with this line's re-credit. Anything else in a sound block was not
// written by this program for this line, and is never written to an account.
common::Outcome ImagesAreThisLinesRecredit(LineContext& context, const DownloadEntry& entry,
                                           const common::user::UserRecord& before,
                                           const common::user::UserRecord& after, bool* theirs) {
  *theirs = false;
  // The name from the list is reversed before its key is made, while the record's own name is used
  // as stored. Comparing keys rather than names applies the account table's idea of equality.
  const isam::KeyString lineUser =
      common::user::AccountKey(common::user::ReverseName(entry.userName));
  if (!(common::user::AccountKey(before.UserName()) == lineUser)) return {};
  CatalogueEntry catalogue;
  // The amount is worked out again from the catalogue's file size and the configured cost per
  // kilobyte, not taken from the journal. Images that do not fit these figures are not accepted as
  // this line's.
  if (common::Outcome looked = LookUpVdFile(context.tables, entry.fileName, &catalogue);
      looked.Failed()) {
    return looked;
  }
  *theirs = IsRecreditOf(
      before, after, RecreditOfMissingFile(catalogue.fileSize, context.config.CostPerKilobyte()));
  return {};
}

// The line's end: the log line, the journal's outcome, the tally's count.
common::Outcome FinishLine(LineJournal& line, const std::string& logLine, journal::Outcome outcome,
                           int* count) {
  // The log line comes before the journal's outcome: a run killed between the two logs the line
  // again next time instead of losing the message. The count rises only when both have succeeded.
  if (common::Outcome logged = common::LogLine(logLine); logged.Failed()) return logged;
  if (common::Outcome noted = line.Finish(outcome); noted.Failed()) return noted;
  ++*count;
  return {};
}

common::Outcome ResumeInterruptedRecredit(LineContext& context, const DownloadEntry& entry,
                                          const LineProgress& progress, LineJournal& line) {
  PostingTables& tables = context.tables;
  const common::user::UserRecord before = AccountFrom(progress.accountBefore);
  const common::user::UserRecord after = AccountFrom(progress.accountAfter);
  bool theirs = false;
  if (common::Outcome tested = ImagesAreThisLinesRecredit(context, entry, before, after, &theirs);
      tested.Failed()) {
    return tested;
  }
  // The account is left alone, and the recorded outcome closes the line so that later runs do not
  // take it up again.
  if (!theirs) {
    return FinishLine(line,
                      "User Account For : " + entry.userName + " Has A Journal Entry That Is Not " +
                          "Its Re-Credit For " + entry.fileName +
                          " - Not Re-Credited, Check It By Hand",
                      journal::Outcome::kLeftToTheSysop, &context.tally.leftToTheSysop);
  }
  ResumedRecreditSteps steps(entry.userName, line);
  ResumedRecredit resumed = ResumedRecredit::kChangedMeanwhile;
  // Both images are passed on because the account as it stands now is compared with them: equal to
  // the later one, the write was made; equal to the earlier one, it is still to be made.
  if (common::Outcome written =
          ResumeRecredit(tables.engine, tables.vdUsers, tables.vdRetry,
                         progress.accountRecordNumber, before, after, &steps, &resumed);
      written.Failed()) {
    return written;
  }
  switch (resumed) {
    // The steps object has already logged the re-credit and finished the journal line, so
    // FinishLine here would do both twice.
    case ResumedRecredit::kWrittenNow:
      ++context.tally.recredited;
      return {};
    // Counted as handled before, not as re-credited, because this run changed no account.
    case ResumedRecredit::kWrittenBefore:
      return FinishLine(
          line,
          "User Account For : " + entry.userName + " Was Re-Credited Before A Run Was Cut Short",
          journal::Outcome::kRecredited, &context.tally.handledBefore);
    // Writing the recorded image now would wipe out the change made since, so the account stays as
    // it is.
    case ResumedRecredit::kChangedMeanwhile:
      return FinishLine(line,
                        "User Account For : " + entry.userName + " Was Changed After A Run Was " +
                            "Cut Short In Its Re-Credit For " + entry.fileName +
                            " - Not Re-Credited, Check It By Hand",
                        journal::Outcome::kLeftToTheSysop, &context.tally.leftToTheSysop);
  }
  return {};
}

common::Outcome CompletePosting(LineContext& context, const DownloadEntry& entry,
                                const LineProgress& progress, LineJournal& line) {
  if (common::Outcome logged =
          common::LogLine(entry.fileName + " Was Cut Short In Its Posting - Completing It");
      logged.Failed()) {
    return logged;
  }
  // The recorded progress goes along so that ReportPosting can tell which parts of the report were
  // already given. The journal is finished only after it succeeds; until then the line remains
  // open for another attempt.
  if (common::Outcome reported = ReportPosting(context.config, entry.fileName, progress, line);
      reported.Failed()) {
    return reported;
  }
  if (common::Outcome noted = line.Finish(journal::Outcome::kPosted); noted.Failed()) return noted;
  ++context.tally.posted;
  return {};
}

common::Outcome ResumeInterruptedPosting(LineContext& context, const DownloadEntry& entry,
                                         const LineProgress& progress, LineJournal& line,
                                         bool* done) {
  *done = true;
  // Reported means that the record and all its keys were in.
  if (progress.reported) return CompletePosting(context, entry, progress, line);
  const std::uint32_t checksum = progress.recordChecksum;
  // Not the run's record buffer: the postings after this one rely on the parts of it that they
  // do not set staying zero.
  common::wildcat::FileRecord stored;
  ResumedPosting resumed = ResumedPosting::kCompleted;
  // The record number is 0 when the run ended before the addition was journalled, so the expected
  // number, the file name and the checksum are passed too, to recognise the record without it.
  if (common::Outcome taken = context.tables.wildcat.ResumeFileRecord(
          progress.recordNumber, progress.expectedRecordNumber, entry.fileName,
          [checksum](const common::wildcat::FileRecord& record) {
            return FileRecordChecksum(record) == checksum;
          },
          &line, &stored, &resumed);
      taken.Failed()) {
    return taken;
  }
  switch (resumed) {
    case ResumedPosting::kCompleted:
      return CompletePosting(context, entry, progress, line);
    // Nothing is logged, journalled or counted here, since the caller will handle the line from
    // the start.
    case ResumedPosting::kNeverAdded:
      *done = false;
      return {};
    // Another posting has the file name, so the line ends like any file found already listed, and
    // is counted as such.
    case ResumedPosting::kListedByAnother: {
      if (common::Outcome reported = ReportAlreadyListed(entry.fileName); reported.Failed()) {
        return reported;
      }
      if (common::Outcome noted = line.Finish(journal::Outcome::kAlreadyListed); noted.Failed()) {
        return noted;
      }
      ++context.tally.alreadyListed;
      return {};
    }
    case ResumedPosting::kRenamed:
      // The record's present name comes from the stored buffer that ResumeFileRecord was given. No
      // announcement is made under either name.
      return FinishLine(line,
                        entry.fileName + " Was Cut Short In Its Posting And Its Record Is Now " +
                            stored.FileName() + " - Check It By Hand",
                        journal::Outcome::kLeftToTheSysop, &context.tally.leftToTheSysop);
  }
  return {};
}

}  // namespace

common::Outcome ResumeLine(LineContext& context, const DownloadEntry& entry,
                           const LineProgress& progress, LineJournal& line, bool* done) {
  *done = false;
  // An intended re-credit is tested first and settles the line by itself, even when the journal
  // also holds a begun posting.
  if (progress.recreditIntended) {
    *done = true;
    return ResumeInterruptedRecredit(context, entry, progress, line);
  }
  // With neither step recorded, *done stays false and the line is handled as new.
  if (progress.postingBegun) return ResumeInterruptedPosting(context, entry, progress, line, done);
  return {};
}

}  // namespace post
