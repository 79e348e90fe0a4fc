#include "load/program.h"

#include "common/config_file.h"
#include "common/config_record.h"
#include "common/program_engine.h"
#include "common/reporting.h"
#include "common/wildcat_config.h"
#include "host/clock.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "isam/engine.h"
#include "load/bad_key_list.h"
#include "load/file_database.h"
#include "load/list_import.h"
#include "load/progress.h"
#include "load/run_settings.h"

namespace load {
namespace {

constexpr int kUsageExitCode = 1;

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

}  // namespace

int RunProgram(const std::vector<std::string>& arguments) {
  const StartMonth startMonth = NoteStartMonth();

  // The usage text and the option errors are plain lines on the console, so the screen view is
  // only started for a run that goes ahead.
  ParsedOptions parsed = ParseOptions(arguments);
  if (parsed.outcome == ParsedOptions::Outcome::kShowUsage) {
    for (const std::string& line : UsageText()) host::WriteStandardOutputLine(line);
    return kUsageExitCode;
  }
  if (parsed.outcome == ParsedOptions::Outcome::kBadNumber) {
    host::WriteStandardErrorLine(parsed.message);
    return kUsageExitCode;
  }
  const RunSettings& settings = parsed.settings;
  // Before the file database is open (a stop in its open's lock wait) nothing has been stored.
  host::SetStopRoutine([] {
    static_cast<void>(common::ShutProgramEngine());
    return host::StoppedBy("vdload") + " during start-up; no entry was stored";
  });
  StartProgress();
  ClearProgressScreen();

  // Fatal errors and run-time I/O failures end the process from deep inside the import; both
  // close the open tables of this one engine first.
  common::WildcatConfig wildcat;
  common::StartProgramEngine(&wildcat);
  isam::Engine& engine = common::ProgramEngine();

  common::ConfigRecord config;
  host::File configFile;
  common::LoadConfig(&config, &configFile);

  // Shared use exactly when the board runs on a network.
  const bool net = wildcat.makewild.NetworkType() != 0;
  isam::TableHandle table = OpenFileDatabase(&engine, config.FileDatabase(), net);

  VdFileDatabase database(&engine, table);
  host::SetStopRoutine([&wildcat, &database] {
    wildcat.Close();
    return StoppedAfterEntries(database.StoredCount());
  });
  BadKeyList badKeys(config.BadKeyPath());
  ScreenProgress progress;
  ImportList(settings, startMonth, settings.keywordsWanted ? &badKeys : nullptr, &database,
             &progress);

  wildcat.Close();
  if (const isam::Status closed = engine.CloseTable(table); !closed.ok()) {
    common::FatalError("Unable to close file database " +
                       std::to_string(isam::CodeNumber(closed.code())));
  }
  if (const isam::Status stopped = engine.ExitIsam(); !stopped.ok()) {
    common::FatalError("Unable to shut the table engine down " +
                       std::to_string(isam::CodeNumber(stopped.code())));
  }
  // A stop requested while the run closed its files: all is stored and closed.
  host::SetStopRoutine([&database] { return StoppedAfterEntries(database.StoredCount()); });
  host::StopHereIfRequested();
  host::SetStopRoutine(nullptr);
  return 0;
}

}  // namespace load
