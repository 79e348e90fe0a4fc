#include "load/program.h"

#include <optional>

#include "common/bad_key_list.h"
#include "common/config_file.h"
#include "common/config_record.h"
#include "common/program_engine.h"
#include "common/reporting.h"
#include "common/wildcat_config.h"
#include "host/clock.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "host/text_file.h"
#include "isam/engine.h"
#include "load/column_report.h"
#include "load/dry_run.h"
#include "load/file_database.h"
#include "load/list_import.h"
#include "load/progress.h"
#include "load/run_settings.h"
#include "load/summary.h"

namespace load {
namespace {

// The preview and the column proposal are the run's result on standard output: one that a full
// disk took only a part of fails the run, where a reader that went away stopped on purpose. The
// import's progress lines are only the console.
common::Outcome ListingOutcome(common::Outcome outcome) {
  if (outcome.Failed()) return outcome;
  const host::IoError lost = host::StandardOutputLoss();
  if (lost == host::IoError::kOk) return outcome;
  host::WriteStandardErrorLine("vdload: the listing could not be written in full: " +
                               host::DescribeIoError(lost));
  return common::Outcome::Done(common::kFatalExitCode);
}

StartMonth NoteStartMonth() {
  host::LocalTime now = host::Now();
  return StartMonth{now.year, now.month};
}

// The stop line once the file database is open: how many entries this run stored, and that the
// table was closed (or why not).
std::string StoppedAfterEntries(std::uint32_t stored) {
  const isam::Status closed = common::ShutProgramEngine();
  return host::StoppedBy("vdload") + " after " + std::to_string(stored) +
         (stored == 1 ? " entry; " : " entries; ") +
         (closed.ok() ? std::string("the file database is closed and intact")
                      : "the file database could not be closed (error " +
                            std::to_string(isam::CodeNumber(closed.code())) + ")");
}

// The import's stop routines refer to its locals, and a failure is reported after they are
// gone: on the way out the routine that stays keeps only the count it needs.
class StopRoutineOnReturn {
 public:
  explicit StopRoutineOnReturn(bool dryRun) : dryRun_(dryRun) {}
  ~StopRoutineOnReturn() {
    if (dryRun_ || database_ == nullptr) return;
    host::SetStopRoutine(
        [stored = database_->StoredCount()] { return StoppedAfterEntries(stored); });
  }
  StopRoutineOnReturn(const StopRoutineOnReturn&) = delete;
  StopRoutineOnReturn& operator=(const StopRoutineOnReturn&) = delete;
  void Watch(const VdFileDatabase* database) { database_ = database; }
  void Forget() { database_ = nullptr; }

 private:
  bool dryRun_;
  const VdFileDatabase* database_ = nullptr;
};

// The import and its preview share every step but the table's opening and the store step.
// A list imported as it is, which the sysop may not have meant: not one entry line (the columns
// given do not fit it), or a Ctrl-Z that ends it with text still after it, which is not read.
void NoteListOddities(const std::string& listName, const ImportCounts& counts) {
  if (counts.entries == 0) {
    host::WriteStandardErrorLine(
        "vdload: " + listName +
        " holds no entry line: no line has a name, a size and a date in the columns given (see "
        "vdload --columns " +
        listName + ")");
  }
  bool textAfterEnd = false;
  if (host::TextAfterEnd(listName, &textAfterEnd) == host::IoError::kOk && textAfterEnd) {
    host::WriteStandardErrorLine("vdload: " + listName +
                                 " ends at a Ctrl-Z with text after it, which was not read");
  }
}

common::Outcome RunImport(const RunSettings& settings, StartMonth startMonth, bool dryRun) {
  // Before the file database is open (a stop in its open's lock wait) nothing has been stored.
  host::SetStopRoutine([dryRun] {
    static_cast<void>(common::ShutProgramEngine());
    return host::StoppedBy("vdload") + (dryRun ? " during the preview; nothing was written"
                                               : " during start-up; no entry was stored");
  });
  // Declared first, so that the file database outlives the routine that reads its count.
  std::optional<VdFileDatabase> database;
  StopRoutineOnReturn stopRoutineOnReturn(dryRun);
  if (!dryRun) {
    if (const screen::DisplayStart shown = StartProgress(); !shown.Started()) {
      return common::Outcome::Reported(screen::kDisplayFailureExitCode, shown.problem);
    }
    ClearProgressScreen();
  }

  // A failure is handed up as it is; the open tables of this one engine are closed when main
  // reports it.
  common::WildcatConfig wildcat;
  if (common::Outcome started = common::StartProgramEngine(&wildcat); started.Failed()) {
    return started;
  }
  isam::Engine& engine = common::ProgramEngine();

  common::ConfigRecord config;
  host::File configFile;
  if (common::Outcome loaded = common::LoadConfig(&config, &configFile); loaded.Failed()) {
    return loaded;
  }

  // Shared use exactly when the board runs on a network.
  const bool net = wildcat.makewild.NetworkType() != 0;
  isam::TableHandle table = nullptr;
  if (common::Outcome opened =
          dryRun ? OpenFileDatabaseToRead(&engine, config.FileDatabase(), net, &table)
                 : OpenFileDatabase(&engine, config.FileDatabase(), net, &table);
      opened.Failed()) {
    return opened;
  }

  if (!table.IsNil()) database.emplace(&engine, table);
  const auto stopLine = [&database] {
    return StoppedAfterEntries(database ? database->StoredCount() : 0);
  };
  if (!dryRun) {
    stopRoutineOnReturn.Watch(&*database);
    host::SetStopRoutine([&wildcat, &stopLine] {
      static_cast<void>(wildcat.Close());
      return stopLine();
    });
  }
  common::BadKeyList badKeys(config.BadKeyPath());
  common::BadKeyList* keywordFilter = settings.keywordsWanted ? &badKeys : nullptr;
  ImportCounts counts;
  std::string summary;
  if (dryRun) {
    DryRunCatalogue catalogue(database ? &*database : nullptr);
    DryRunListing listing(catalogue);
    if (common::Outcome imported =
            ImportList(settings, startMonth, keywordFilter, &catalogue, &listing, &counts);
        imported.Failed()) {
      return imported;
    }
    summary = DryRunSummary(counts, catalogue.Repeats());
  } else {
    ScreenProgress progress;
    if (common::Outcome imported =
            ImportList(settings, startMonth, keywordFilter, &*database, &progress, &counts);
        imported.Failed()) {
      return imported;
    }
    summary = ImportSummary(counts);
  }

  if (common::Outcome closed = wildcat.Close(); closed.Failed()) return closed;
  if (!table.IsNil()) {
    if (const isam::Status closed = engine.CloseTable(table); !closed.ok()) {
      return common::Outcome::FatalError("Unable to close file database " +
                                         std::to_string(isam::CodeNumber(closed.code())));
    }
  }
  if (const isam::Status stopped = engine.ExitIsam(); !stopped.ok()) {
    return common::Outcome::FatalError("Unable to shut the table engine down " +
                                       std::to_string(isam::CodeNumber(stopped.code())));
  }
  // A stop requested while the run closed its files: all is stored and closed; the stop line
  // stands for the summary.
  if (!dryRun) host::SetStopRoutine(stopLine);
  const common::Outcome stop = common::StopIfRequested();
  host::SetStopRoutine(nullptr);
  stopRoutineOnReturn.Forget();
  if (stop.Failed()) return stop;
  // Only now are the entries in the files: a table without a network writes them back at the
  // close. The preview's summary ends its listing; the import's stays off the progress lines.
  if (dryRun) {
    host::WriteStandardOutputLine(summary);
    NoteListOddities(settings.listFileName, counts);
    return ListingOutcome({});
  }
  StopProgress();
  host::WriteStandardErrorLine(summary);
  NoteListOddities(settings.listFileName, counts);
  return {};
}

}  // namespace

common::Outcome RunProgram(const Request& request) {
  if (request.action == Action::kColumns) return ListingOutcome(RunColumns(request));
  const StartMonth startMonth = NoteStartMonth();

  // The usage text and the option errors are plain lines on the console, so the screen view is
  // only started for a run that goes ahead.
  ParsedOptions parsed = ParseOptions(request.arguments);
  if (parsed.outcome == ParsedOptions::Outcome::kShowUsage) {
    for (const std::string& line : UsageText()) host::WriteStandardOutputLine(line);
    return common::Outcome::Usage("");
  }
  if (parsed.outcome == ParsedOptions::Outcome::kBadNumber) {
    return common::Outcome::Usage(parsed.message);
  }
  parsed.settings.listEncoding = request.encoding;
  const bool dryRun = request.action == Action::kDryRun;
  common::Outcome outcome = RunImport(parsed.settings, startMonth, dryRun);
  // A preview leaves every file as it found it, VD.ERR included.
  return dryRun ? outcome.KeptOffTheRecord() : outcome;
}

}  // namespace load
