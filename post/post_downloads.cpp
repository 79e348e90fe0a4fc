#include "post/post_downloads.h"

#include <algorithm>

#include "common/repair_hint.h"
#include "common/reporting.h"
#include "common/vd_file_record.h"
#include "host/dos_error.h"
#include "host/file.h"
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
#include "post/set_aside.h"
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

  common::Outcome BeforeWrite(std::int32_t recordNumber, const common::user::UserRecord& before,
                              const common::user::UserRecord& after) override {
    journal::AccountImage beforeImage{};
    journal::AccountImage afterImage{};
    std::copy(before.bytes().begin(), before.bytes().end(), beforeImage.begin());
    std::copy(after.bytes().begin(), after.bytes().end(), afterImage.begin());
    return line_.RecreditIntended(recordNumber, beforeImage, afterImage);
  }
  common::Outcome Written() override {
    pending_.CarriedOut();
    return line_.Finish(journal::Outcome::kRecredited);
  }

 private:
  LineJournal& line_;
  PendingRecredit& pending_;
};

// The line's end: the journal's outcome, the tally's count.
common::Outcome Finished(LineJournal& line, journal::Outcome outcome, int* count) {
  if (common::Outcome noted = line.Finish(outcome); noted.Failed()) return noted;
  ++*count;
  return {};
}

common::Outcome HandleLine(LineContext& context, const DownloadEntry& entry, LineJournal& line) {
  PostingTables& tables = context.tables;
  const Arguments& arguments = context.arguments;
  const std::string& fileName = entry.fileName;
  // A name that cannot be a DOS file name names no received file and no catalogue entry.
  if (arguments.setAside && !IsDosFileName(fileName)) {
    if (common::Outcome setAside =
            SetAside(context.listed, fileName, entry.userName, "Not A DOS File Name", line);
        setAside.Failed()) {
      return setAside;
    }
    ++context.tally.setAside;
    return {};
  }
  bool listed = false;
  if (common::Outcome looked = tables.wildcat.FileExists(fileName, &listed); looked.Failed()) {
    return looked;
  }
  if (listed) {
    if (common::Outcome reported = ReportAlreadyListed(fileName); reported.Failed()) {
      return reported;
    }
    return Finished(line, journal::Outcome::kAlreadyListed, &context.tally.alreadyListed);
  }
  AreaFile found;
  if (common::Outcome looked = FindInArea(arguments.areaDirectory, fileName, &found);
      looked.Failed()) {
    return looked;
  }
  if (found.state == AreaFile::State::kLeavesArea) {
    // Someone with access to the area put it there; neither posted nor re-credited.
    if (common::Outcome logged =
            common::LogLine(fileName + " Is A Link Out Of Directory " + arguments.areaDirectory +
                            " - Not Posted, Check It By Hand");
        logged.Failed()) {
      return logged;
    }
    return Finished(line, journal::Outcome::kLeftToTheSysop, &context.tally.leftToTheSysop);
  }
  if (found.state == AreaFile::State::kPresent) {
    CatalogueEntry catalogue;
    if (common::Outcome looked = LookUpVdFile(tables, fileName, &catalogue); looked.Failed()) {
      return looked;
    }
    FillPostedRecord(fileName, entry.userName, found.size, catalogue,
                     {arguments.AreaNumber(), arguments.PasswordsWanted()}, context.clock,
                     &context.record);
    bool added = false;
    if (common::Outcome stored = tables.wildcat.AddFileRecord(context.record, &added, &line);
        stored.Failed()) {
      return stored;
    }
    if (!added) {
      // Another node added it after the duplicate test: nothing is shown or logged.
      return Finished(line, journal::Outcome::kAlreadyListed, &context.tally.alreadyListed);
    }
    if (common::Outcome reported = ReportPosting(context.config, fileName, LineProgress{}, line);
        reported.Failed()) {
      return reported;
    }
    return Finished(line, journal::Outcome::kPosted, &context.tally.posted);
  }
  for (const std::string& logLine :
       {fileName + " Was Not Found In Directory " + arguments.areaDirectory,
        "User Account For : " + entry.userName + " Was Re-Credited"}) {
    if (common::Outcome logged = common::LogLine(logLine); logged.Failed()) return logged;
  }
  PendingRecredit pending(entry.userName);
  CatalogueEntry catalogue;
  if (common::Outcome looked = LookUpVdFile(tables, fileName, &catalogue); looked.Failed()) {
    return looked;
  }
  RecreditRecords records(line, pending);
  const LineRecredit recredit =
      RecreditOfMissingFile(catalogue.fileSize, context.config.CostPerKilobyte());
  std::string noAccount;
  if (common::Outcome credited =
          Recredit(tables.engine, tables.vdUsers, tables.vdRetry, entry.userName,
                   recredit.fileCount, recredit.fileSize, recredit.amount, &records, &noAccount);
      credited.Failed()) {
    return credited;
  }
  if (noAccount.empty()) {
    ++context.tally.recredited;
    return {};
  }
  // The run ends as the DOS program's did (the pending re-credit is logged as not carried out on
  // the way out), but says which line it was and how to go on.
  if (!arguments.setAside) {
    return common::Outcome::FatalError(noAccount,
                                       NoAccountHint(context.listed.number, entry.userName));
  }
  // The log said "Was Re-Credited" before the account was looked for.
  pending.CarriedOut();
  if (common::Outcome logged = common::LogLine(NotRecreditedLine(entry.userName));
      logged.Failed()) {
    return logged;
  }
  if (common::Outcome setAside =
          SetAside(context.listed, fileName, entry.userName, "No Account For The User", line);
      setAside.Failed()) {
    return setAside;
  }
  ++context.tally.setAside;
  return {};
}

// The board's database and the door's accounts as far as this run changed them, forced to the
// disk (before the journal is, so that it never says more than the tables hold).
common::Outcome ForceTables(PostingTables& tables) {
  for (const isam::TableHandle handle : {tables.wildcat.Handle(), tables.vdUsers}) {
    if (handle.IsNil()) continue;
    if (const isam::Status forced = tables.engine.FlushTable(handle); !forced.ok()) {
      return common::Outcome::FatalError("Unable to write to the database " +
                                         std::to_string(isam::CodeNumber(forced.code())));
    }
  }
  return {};
}

// Another run holding the line is waited for, so that the lines are taken in their order: a
// re-credit that the other run leaves cut short (it died) is decided here before a later line
// changes the same account. Only a run that is stuck holds a line this long.
common::Outcome ClaimLine(Journal& journal, std::int32_t lineNumber, bool* claimed) {
  for (std::uint32_t waited = 0;; waited += kClaimPollMilliseconds) {
    if (common::Outcome asked = JournalOutcome(journal.Claim(lineNumber, claimed), journal);
        asked.Failed()) {
      return asked;
    }
    if (*claimed || waited >= kClaimWaitMilliseconds) return {};
    screen::Delay(kClaimPollMilliseconds);  // ends early on a stop request
    // A safe point: nothing of the line is done yet.
    if (common::Outcome stop = common::StopIfRequested(); stop.Failed()) return stop;
  }
}

// One line: claimed for this run, then passed over when an earlier run finished it, taken up
// where an earlier run left it, or handled afresh.
common::Outcome HandleListedLine(LineContext& context, Journal& journal, std::int32_t lineNumber,
                                 const std::string& text, const DownloadEntry& entry) {
  bool claimed = false;
  if (common::Outcome asked = ClaimLine(journal, lineNumber, &claimed); asked.Failed()) {
    return asked;
  }
  if (!claimed) {
    if (common::Outcome logged =
            common::LogLine(entry.fileName + " Is Being Handled By Another Run - Skipped");
        logged.Failed()) {
      return logged;
    }
    ++context.tally.handledElsewhere;
    return {};
  }
  const std::uint32_t checksum = journal::Crc32(text);
  LineProgress progress;
  if (common::Outcome read =
          JournalOutcome(journal.Progress(lineNumber, checksum, &progress), journal);
      read.Failed()) {
    return read;
  }
  LineJournal line(journal, lineNumber, checksum,
                   [&context] { return ForceTables(context.tables); });
  context.listed = ListedLine{lineNumber, text, progress.settingAsideFrom};
  if (progress.finished) {
    if (common::Outcome logged = common::LogLine(entry.fileName + " Was Handled Before - Skipped");
        logged.Failed()) {
      return logged;
    }
    ++context.tally.handledBefore;
  } else {
    bool resumed = false;
    if (common::Outcome takenUp = ResumeLine(context, entry, progress, line, &resumed);
        takenUp.Failed()) {
      return takenUp;
    }
    if (!resumed) {
      if (common::Outcome handled = HandleLine(context, entry, line); handled.Failed()) {
        return handled;
      }
    }
  }
  return JournalOutcome(journal.Release(lineNumber), journal);
}

}  // namespace

namespace {

// A catalogue read that failed otherwise than "not found": the message, then the command that
// repairs the table when the code means a damaged one.
common::Outcome CatalogueUnreadable(const PostingTables& tables, isam::Code code) {
  return common::Outcome::FatalError(
      "Unable to read file database " + std::to_string(isam::CodeNumber(code)),
      common::RepairHintFor(tables.vdFiles, code));
}

}  // namespace

common::Outcome LookUpVdFile(PostingTables& tables, std::string_view fileName,
                             CatalogueEntry* entry) {
  *entry = CatalogueEntry{};
  std::int32_t recordNumber = 0;
  const isam::KeyString key = common::VdFileNameKey(fileName);
  WildcatRetry& retry = tables.wildcat.Retry();
  isam::Status found;
  if (common::Outcome given = common::Repeat(
          retry,
          [&] {
            return tables.engine.FindKey(tables.vdFiles, common::kVdFileNameKey, recordNumber, key);
          },
          &found);
      given.Failed()) {
    return given;
  }
  // Only "not found" means that the file is not catalogued.
  if (found.code() == isam::Code::kKeyNotFound) return {};
  if (!found.ok()) return CatalogueUnreadable(tables, found.code());
  common::VdFileRecordBytes bytes{};
  isam::Status read;
  if (common::Outcome given = common::Repeat(
          retry,
          [&] {
            return tables.engine.GetRecord(tables.vdFiles, recordNumber, bytes.data(),
                                           /*noReadLock=*/false);
          },
          &read);
      given.Failed()) {
    return given;
  }
  if (!read.ok()) return CatalogueUnreadable(tables, read.code());
  const common::VdFileRecord record = common::DecodeVdFileRecord(bytes);
  entry->fileSize = record.fileSize;
  entry->description = record.description;
  for (std::size_t slot = 0; slot < entry->keywords.size(); ++slot) {
    entry->keywords[slot] = record.keywords[slot];
  }
  return {};
}

common::Outcome PostDownloads(PostingTables& tables, const common::ConfigRecord& config,
                              const Arguments& arguments, const ClockSource& clock,
                              PostingTally* tally, PostingProgress* progress) {
  *tally = PostingTally{};
  PostingProgress unused;
  if (progress == nullptr) progress = &unused;
  host::TextReader reader;
  if (common::Outcome opened = common::IoOutcome(host::TextReader::Open(kDownloadListName, &reader),
                                                 std::string("OPEN ") + kDownloadListName);
      opened.Failed()) {
    return opened;
  }
  if (common::Outcome readable = RequireAreaDirectory(arguments.areaDirectory); readable.Failed()) {
    return readable;
  }
  Journal journal;
  const JournalResult opened =
      Journal::Open(kJournalName, IdentityOfList(reader.Identity()), &journal);
  if (!opened.ok()) {
    return common::Outcome::RuntimeError(opened.error,
                                         std::string(opened.operation) + " " + kJournalName);
  }
  common::wildcat::FileRecord record;
  LineContext context{tables, config, arguments, clock, record, *tally};
  bool supersededLogged = false;
  std::string line;
  std::int32_t lineNumber = 0;
  do {
    // Between two lines: the last one is posted (keys, bulletins, log) or re-credited.
    if (common::Outcome stop = common::StopIfRequested(); stop.Failed()) return stop;
    progress->inLine = true;
    if (common::Outcome read =
            common::IoOutcome(reader.ReadLine(&line), std::string("READ ") + kDownloadListName);
        read.Failed()) {
      return read;
    }
    ++lineNumber;
    const DownloadEntry entry = ParseDownloadLine(line);
    if (!entry.IsBlank()) {
      if (common::Outcome handled = HandleListedLine(context, journal, lineNumber, line, entry);
          handled.Failed()) {
        return handled;
      }
    }
    if (journal.Superseded() && !supersededLogged) {
      if (common::Outcome logged =
              common::LogLine(std::string(kJournalName) + " Was Begun Anew For Another " +
                              kDownloadListName + " - Going On Without It");
          logged.Failed()) {
        return logged;
      }
      supersededLogged = true;
    }
    progress->inLine = false;
    ++progress->linesDone;
  } while (!reader.AtEnd());
  return common::IoOutcome(reader.Close(), std::string("CLOSE ") + kDownloadListName);
}

}  // namespace post
