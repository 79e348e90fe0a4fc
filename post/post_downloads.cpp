#include "post/post_downloads.h"

#include <algorithm>

#include "common/repair_hint.h"
#include "common/reporting.h"
#include "common/vd_file_record.h"
#include "host/dos_error.h"
#include "host/file.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "host/text_file.h"
#include "post/area_directory.h"
#include "post/download_list.h"
#include "post/interrupted_lines.h"
#include "post/journal.h"
#include "post/line_context.h"
#include "post/line_journal.h"
#include "post/posting_report.h"
#include "post/recredit.h"
#include "post/recredit_amount.h"
#include "post/recredit_note.h"
#include "screen/display.h"

namespace post {

namespace {

constexpr std::uint32_t kClaimPollMilliseconds = 50;
constexpr std::uint32_t kClaimWaitMilliseconds = 5 * 60 * 1000;

// A re-credit's account images go to the journal before the account is written; the log's
// "Was Re-Credited" line stands pending until it is.
class RecreditRecords final : public RecreditSteps {
 public:
  RecreditRecords(LineJournal& line, PendingRecredit& pending) : line_(line), pending_(pending) {}

  void BeforeWrite(std::int32_t recordNumber, const common::user::UserRecord& before,
                   const common::user::UserRecord& after) override {
    journal::AccountImage beforeImage{};
    journal::AccountImage afterImage{};
    std::copy(before.bytes().begin(), before.bytes().end(), beforeImage.begin());
    std::copy(after.bytes().begin(), after.bytes().end(), afterImage.begin());
    line_.RecreditIntended(recordNumber, beforeImage, afterImage);
  }
  void Written() override {
    pending_.CarriedOut();
    line_.Finish(journal::Outcome::kRecredited);
  }

 private:
  LineJournal& line_;
  PendingRecredit& pending_;
};

void HandleLine(LineContext& context, const DownloadEntry& entry, LineJournal& line) {
  PostingTables& tables = context.tables;
  const Arguments& arguments = context.arguments;
  const std::string& fileName = entry.fileName;
  if (tables.wildcat.FileExists(fileName)) {
    ReportAlreadyListed(fileName);
    line.Finish(journal::Outcome::kAlreadyListed);
    ++context.tally.alreadyListed;
    return;
  }
  const AreaFile found = FindInArea(arguments.areaDirectory, fileName);
  if (found.state == AreaFile::State::kLeavesArea) {
    // Someone with access to the area put it there; neither posted nor re-credited.
    common::LogLine(fileName + " Is A Link Out Of Directory " + arguments.areaDirectory +
                    " - Not Posted, Check It By Hand");
    line.Finish(journal::Outcome::kLeftToTheSysop);
    ++context.tally.leftToTheSysop;
    return;
  }
  if (found.state == AreaFile::State::kPresent) {
    const CatalogueEntry catalogue = LookUpVdFile(tables, fileName);
    FillPostedRecord(fileName, entry.userName, found.size, catalogue,
                     {arguments.AreaNumber(), arguments.PasswordsWanted()}, context.clock,
                     &context.record);
    if (tables.wildcat.AddFileRecord(context.record, &line)) {
      ReportPosting(context.config, fileName, LineProgress{}, line);
      line.Finish(journal::Outcome::kPosted);
      ++context.tally.posted;
    } else {
      // Another node added it after the duplicate test: nothing is shown or logged.
      line.Finish(journal::Outcome::kAlreadyListed);
      ++context.tally.alreadyListed;
    }
    return;
  }
  common::LogLine(fileName + " Was Not Found In Directory " + arguments.areaDirectory);
  common::LogLine("User Account For : " + entry.userName + " Was Re-Credited");
  PendingRecredit pending(entry.userName);
  const CatalogueEntry catalogue = LookUpVdFile(tables, fileName);
  RecreditRecords records(line, pending);
  const LineRecredit recredit =
      RecreditOfMissingFile(catalogue.fileSize, context.config.CostPerKilobyte());
  Recredit(tables.engine, tables.vdUsers, tables.vdRetry, entry.userName, recredit.fileCount,
           recredit.fileSize, recredit.amount, &records);
  ++context.tally.recredited;
}

// The board's database and the door's accounts as far as this run changed them, forced to the
// disk (before the journal is, so that it never says more than the tables hold).
void ForceTables(PostingTables& tables) {
  for (const isam::TableHandle handle : {tables.wildcat.Handle(), tables.vdUsers}) {
    if (handle.IsNil()) continue;
    if (const isam::Status forced = tables.engine.FlushTable(handle); !forced.ok()) {
      common::FatalError("Unable to write to the database " +
                         std::to_string(isam::CodeNumber(forced.code())));
    }
  }
}

// Another run holding the line is waited for, so that the lines are taken in their order: a
// re-credit that the other run leaves cut short (it died) is decided here before a later line
// changes the same account. Only a run that is stuck holds a line this long.
bool ClaimLine(Journal& journal, std::int32_t lineNumber) {
  for (std::uint32_t waited = 0;; waited += kClaimPollMilliseconds) {
    bool claimed = false;
    CheckJournal(journal.Claim(lineNumber, &claimed), journal);
    if (claimed) return true;
    if (waited >= kClaimWaitMilliseconds) return false;
    screen::Delay(kClaimPollMilliseconds);  // ends early on a stop request
    // A safe point: nothing of the line is done yet.
    host::StopHereIfRequested();
  }
}

// One line: claimed for this run, then passed over when an earlier run finished it, taken up
// where an earlier run left it, or handled afresh.
void HandleListedLine(LineContext& context, Journal& journal, std::int32_t lineNumber,
                      const std::string& text, const DownloadEntry& entry) {
  if (!ClaimLine(journal, lineNumber)) {
    common::LogLine(entry.fileName + " Is Being Handled By Another Run - Skipped");
    ++context.tally.handledElsewhere;
    return;
  }
  const std::uint32_t checksum = journal::Crc32(text);
  LineProgress progress;
  CheckJournal(journal.Progress(lineNumber, checksum, &progress), journal);
  LineJournal line(journal, lineNumber, checksum, [&context] { ForceTables(context.tables); });
  if (progress.finished) {
    common::LogLine(entry.fileName + " Was Handled Before - Skipped");
    ++context.tally.handledBefore;
  } else if (!ResumeLine(context, entry, progress, line)) {
    HandleLine(context, entry, line);
  }
  CheckJournal(journal.Release(lineNumber), journal);
}

}  // namespace

namespace {

// A catalogue read that failed otherwise than "not found": the message, then the command that
// repairs the table when the code means a damaged one.
[[noreturn]] void CatalogueUnreadable(const PostingTables& tables, isam::Code code) {
  common::FatalError("Unable to read file database " + std::to_string(isam::CodeNumber(code)),
                     common::RepairHintFor(tables.vdFiles, code));
}

}  // namespace

CatalogueEntry LookUpVdFile(PostingTables& tables, std::string_view fileName) {
  CatalogueEntry entry;
  std::int32_t recordNumber = 0;
  const isam::KeyString key = common::VdFileNameKey(fileName);
  WildcatRetry& retry = tables.wildcat.Retry();
  const isam::Status found = common::Repeat(retry, [&] {
    return tables.engine.FindKey(tables.vdFiles, common::kVdFileNameKey, recordNumber, key);
  });
  // Only "not found" means that the file is not catalogued.
  if (found.code() == isam::Code::kKeyNotFound) return entry;
  if (!found.ok()) CatalogueUnreadable(tables, found.code());
  common::VdFileRecordBytes bytes{};
  const isam::Status read = common::Repeat(retry, [&] {
    return tables.engine.GetRecord(tables.vdFiles, recordNumber, bytes.data(),
                                   /*noReadLock=*/false);
  });
  if (!read.ok()) CatalogueUnreadable(tables, read.code());
  const common::VdFileRecord record = common::DecodeVdFileRecord(bytes);
  entry.fileSize = record.fileSize;
  entry.description = record.description;
  for (std::size_t slot = 0; slot < entry.keywords.size(); ++slot) {
    entry.keywords[slot] = record.keywords[slot];
  }
  return entry;
}

PostingTally PostDownloads(PostingTables& tables, const common::ConfigRecord& config,
                           const Arguments& arguments, const ClockSource& clock,
                           PostingProgress* progress) {
  PostingProgress unused;
  if (progress == nullptr) progress = &unused;
  host::TextReader reader;
  host::CheckIo(host::TextReader::Open(kDownloadListName, &reader),
                std::string("OPEN ") + kDownloadListName);
  RequireAreaDirectory(arguments.areaDirectory);
  Journal journal;
  const JournalResult opened =
      Journal::Open(kJournalName, IdentityOfList(reader.Identity()), &journal);
  if (!opened.ok()) {
    host::RuntimeError(opened.error, std::string(opened.operation) + " " + kJournalName);
  }
  common::wildcat::FileRecord record;
  PostingTally tally;
  LineContext context{tables, config, arguments, clock, record, tally};
  bool supersededLogged = false;
  std::string line;
  std::int32_t lineNumber = 0;
  do {
    // Between two lines: the last one is posted (keys, bulletins, log) or re-credited.
    host::StopHereIfRequested();
    progress->inLine = true;
    host::CheckIo(reader.ReadLine(&line), std::string("READ ") + kDownloadListName);
    ++lineNumber;
    const DownloadEntry entry = ParseDownloadLine(line);
    if (!entry.IsBlank()) HandleListedLine(context, journal, lineNumber, line, entry);
    if (journal.Superseded() && !supersededLogged) {
      common::LogLine(std::string(kJournalName) + " Was Begun Anew For Another " +
                      kDownloadListName + " - Going On Without It");
      supersededLogged = true;
    }
    progress->inLine = false;
    ++progress->linesDone;
  } while (!reader.AtEnd());
  host::CheckIo(reader.Close(), std::string("CLOSE ") + kDownloadListName);
  return tally;
}

}  // namespace post
