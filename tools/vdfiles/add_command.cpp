// add: puts the files of directories (or the files named) into the board's file database as
// VDPOST posts a file, into the door's catalogue as VDLOAD stores a list entry (--catalogue), or
// into both (--both). A name a table lists already is left as it is there; a name that cannot
// be a DOS name is skipped. Each entry goes in under the table's write lock, released between
// entries, and a stop request ends the run between two entries.
#include <cstdio>

#include "common/bad_key_list.h"
#include "common/keywords.h"
#include "common/posted_record.h"
#include "common/vd_file_record.h"
#include "host/clock.h"
#include "host/io_error.h"
#include "host/runtime.h"
#include "host/text.h"
#include "tools/vdfiles/add_plan.h"
#include "tools/vdfiles/change_run.h"
#include "tools/vdfiles/commands.h"
#include "tools/vdfiles/entry_changes.h"

namespace vdfiles {
namespace {

namespace wildcat = common::wildcat;

// Gives MM/DD/YY for the dry run's line. The day number 0xFFFF, which the plan gives a file whose
// date cannot be expressed, has no calendar date and must be caught before the conversion.
std::string ShortDate(std::uint16_t dayNumber) {
  if (dayNumber == 0xFFFF) return "no date";
  int year = 0;
  int month = 0;
  int day = 0;
  host::DateFromDayNumber(dayNumber, &year, &month, &day);
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, year % 100);
  return text;
}

std::string TableName(TableKind table) {
  return table == TableKind::kBoard ? "the board's file database" : "the door's catalogue";
}

// The new entry of the file for one table.
Entry NewEntry(TableKind table, const std::string& name, const FileToAdd& file,
               const std::string& description, const std::vector<std::string>& keywords,
               std::uint16_t area, const std::string& uploader) {
  // The two tables keep different records, so each branch fills its own type and reduces it to
  // bytes; the code that stores an entry then needs only the table and the bytes.
  Entry entry;
  entry.table = table;
  if (table == TableKind::kBoard) {
    common::CatalogueEntry catalogue;
    // The narrowing keeps the value: a file above 2147483647 bytes has a reason for refusal in the
    // plan and is skipped before it gets here.
    catalogue.fileSize = static_cast<std::int32_t>(file.size);
    catalogue.description = description;
    // Both bounds are needed. Added to the board alone, a file comes with an empty keyword list
    // and the record's keywords stay as they were made.
    for (std::size_t i = 0; i < catalogue.keywords.size() && i < keywords.size(); ++i) {
      catalogue.keywords[i] = keywords[i];
    }
    common::PostingChoices choices;
    choices.areaNumber = area;
    choices.uploader = uploader;
    wildcat::FileRecord record;
    // The posting code gets the local clock, not file.date, so the date of the file on disk
    // reaches the catalogue entry but not the board's.
    common::FillPostedRecord(name, "", static_cast<std::int32_t>(file.size), catalogue, choices,
                             common::ReadLocalClock, &record);
    // A board record is stored only as far as StoredLength, so the rest of the buffer must not be
    // copied.
    entry.bytes.assign(record.bytes().begin(), record.bytes().begin() + record.StoredLength());
    return entry;
  }
  common::VdFileRecord record;
  record.fileName = name;
  record.fileSize = static_cast<std::int32_t>(file.size);
  // Both date fields take the file's date, including 0xFFFF when there is none.
  record.fileDate = file.date;
  record.secondDate = file.date;
  record.description = description;
  record.areaNumber = area;
  for (std::size_t i = 0; i < record.keywords.size() && i < keywords.size(); ++i) {
    record.keywords[i] = keywords[i];
  }
  const common::VdFileRecordBytes bytes = common::EncodeVdFileRecord(record);
  entry.bytes.assign(bytes.begin(), bytes.end());
  return entry;
}

// Uses a scratch record because the shared keyword builder works on a whole catalogue record and
// takes its words from the description. The same badKeys object serves every file of the run. A
// failure becomes a problem that ends the run, worded from the I/O error or from the builder's own
// message.
MaybeProblem KeywordsOf(const std::string& description, common::BadKeyList* badKeys,
                        std::vector<std::string>* keywords) {
  common::VdFileRecord record;
  record.description = description;
  if (const common::Outcome built = common::BuildKeywords(&record, badKeys); built.Failed()) {
    return Problem::Failed("cannot read " + badKeys->FileName() + " (" +
                           (built.kind() == common::Outcome::Kind::kRuntimeError
                                ? host::DescribeIoError(built.IoFailure())
                                : built.Message()) +
                           ")");
  }
  keywords->assign(record.keywords.begin(), record.keywords.end());
  return std::nullopt;
}

// added, board and listed count table entries, while skipped counts files. With both tables
// chosen, one new file raises added by 2 and board by 1.
struct AddTally {
  std::size_t added = 0;
  std::size_t board = 0;
  std::size_t listed = 0;
  std::size_t skipped = 0;
};

// The catalogue's share is what the board did not take: 5 added with 3 on the board gives 2. The
// line goes to standard error, which keeps standard output to one line per file.
void WriteAddSummary(const AddTally& tally, bool dryRun) {
  std::string line =
      std::string("vdfiles: ") + (dryRun ? "would add " : "added ") + std::to_string(tally.added) +
      (tally.added == 1 ? " entry" : " entries") + " (" + std::to_string(tally.board) + " board, " +
      std::to_string(tally.added - tally.board) + " catalogue), " + std::to_string(tally.listed) +
      " already listed, " + std::to_string(tally.skipped) + " skipped";
  if (dryRun) line += " (a dry run: nothing was changed)";
  host::WriteStandardErrorLine(line);
}

}  // namespace

// Plans first, then opens the tables, then handles the files one by one, so a bad operand or an
// unreadable list ends the run before any table is touched. A problem after that ends the run at
// once, and entries already added stay.
CommandResult RunAdd(RunContext& context) {
  const Request& request = context.request;
  AddPlan plan;
  if (MaybeProblem problem = PlanAdd(request, &plan)) return *problem;
  for (const std::string& note : plan.notes) {
    host::WriteStandardErrorLine("vdfiles: " + ConsoleText(note));
  }
  // The request must carry at least one area; only the first is used.
  const std::uint16_t area = request.areas[0];
  const std::string uploader = request.uploader.value_or(common::kUploaderName);
  const std::vector<TableKind> chosen = ChosenTables(request.tables);
  const bool catalogued = request.tables != TableChoice::kBoardOnly;

  // A dry run opens the tables for reading only. All chosen tables are opened before the first
  // file, so a second table that cannot be opened leaves nothing added to the first.
  Tables tables(context.board, request.dryRun ? TableUse::kRead : TableUse::kAdd);
  for (const TableKind table : chosen) {
    if (MaybeProblem problem = tables.Open(table)) return *problem;
  }
  common::BadKeyList badKeys(context.board.badKeyDirectory);
  EntryProgress progress(tables, request.dryRun ? "looked at" : "added", "", plan.files.size());
  AddTally tally;
  for (const FileToAdd& file : plan.files) {
    // Called before anything is done for the file, so at this point the file before it has been
    // dealt with in each chosen table.
    progress.BetweenEntries();
    // Skipping does not end the run, but it is counted and makes the exit code kExitRefused at the
    // end.
    if (!file.whyRefused.empty()) {
      host::WriteStandardErrorLine("vdfiles: skipped " + ConsoleText(file.name) + ": " +
                                   file.whyRefused);
      ++tally.skipped;
      progress.Done();
      continue;
    }
    // Names are stored and looked up in upper case, so "readme.txt" and "README.TXT" are one
    // entry.
    const std::string name = host::UpperCase(file.name);
    std::string description = file.description;
    // Cut before the keywords are built and the records filled, so both tables and the keywords
    // work from the same text.
    if (description.size() > common::kVdFileDescriptionCapacity) {
      description.resize(common::kVdFileDescriptionCapacity);
      host::WriteStandardErrorLine("vdfiles: " + name + ": the description was cut to " +
                                   std::to_string(common::kVdFileDescriptionCapacity) +
                                   " characters");
    }
    // The catalogue's keywords, which a board entry added beside it carries too, as VDPOST
    // carries them over.
    std::vector<std::string> keywords;
    if (catalogued) {
      if (MaybeProblem problem = KeywordsOf(description, &badKeys, &keywords)) return *problem;
    }
    std::vector<std::string> parts;
    bool addedHere = false;
    for (const TableKind table : chosen) {
      Entry entry = NewEntry(table, name, file, description, keywords, area, uploader);
      // 0 means that the table does not list the name; anything else is the number of the record
      // that does.
      std::int32_t listed = 0;
      // A dry run can only look the name up. A real run leaves that test to AddEntry, so that no
      // separate lookup here can go stale before the entry is written.
      if (request.dryRun) {
        if (MaybeProblem problem = tables.FindName(table, name, &listed)) return *problem;
      } else {
        ChangeOutcome outcome = ChangeOutcome::kDone;
        if (MaybeProblem problem = AddEntry(tables, &entry, &outcome)) {
          // Entries added before the failure remain in the tables, so their count is reported
          // before the problem is returned. Only a real run gets here, hence the false.
          WriteAddSummary(tally, false);
          return *problem;
        }
        // When the name is taken, entry.recordNumber holds the record already there, not a new
        // one.
        if (outcome == ChangeOutcome::kNameTaken) listed = entry.recordNumber;
      }
      if (listed != 0) {
        parts.push_back("already in " + TableName(table) + " as record " + std::to_string(listed) +
                        "; left as it is");
        ++tally.listed;
        // Goes on to the next table: a name the board lists can still be new to the catalogue.
        continue;
      }
      parts.push_back(request.dryRun ? std::string("to ") + TableName(table)
                                     : std::string(TableWord(table)) + " record " +
                                           std::to_string(entry.recordNumber));
      ++tally.added;
      addedHere = true;
      if (table == TableKind::kBoard) ++tally.board;
    }
    std::string line = request.dryRun
                           ? "would add " + name + " to area " + std::to_string(area) + ": " +
                                 std::to_string(file.size) + " bytes, " + ShortDate(file.date) +
                                 ", \"" + ConsoleText(description) + "\""
                           : name + " (area " + std::to_string(area) + ")";
    for (std::size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? ": " : ", ") + parts[i];
    // A file that every chosen table listed already gets a line without "added".
    if (!request.dryRun && addedHere) line = "added " + line;
    host::WriteStandardOutputLine(line);
    progress.Done();
  }
  // Closing can fail too, and then that problem is returned in place of the summary.
  if (MaybeProblem problem = tables.Close()) return *problem;
  WriteAddSummary(tally, request.dryRun);
  // Names already listed count as success; only skipped files change the exit code.
  return tally.skipped == 0 ? kExitDone : kExitRefused;
}

}  // namespace vdfiles
