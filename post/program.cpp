#include "post/program.h"

#include "common/config_file.h"
#include "common/program_engine.h"
#include "common/reporting.h"
#include "common/wildcat_config.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "isam/engine.h"
#include "post/arguments.h"
#include "post/post_downloads.h"
#include "post/vd_tables.h"
#include "post/wildcat_database.h"
#include "screen/display.h"

namespace post {

namespace {

// A run that set lines aside worked the whole list through, but did not post them all.
constexpr int kSetAsideExitCode = 1;

common::Outcome CloseOrFail(host::File& file, const std::string& name) {
  if (!file.IsOpen()) return {};
  return common::IoOutcome(file.Close(), "CLOSE " + name);
}

// What closing the tables on a stop came to.
std::string TablesClosed() {
  const isam::Status closed = common::ShutProgramEngine();
  common::ProgramEngine().FreeVarBuffer();
  return closed.ok() ? "the tables are closed and intact"
                     : "the tables could not all be closed (error " +
                           std::to_string(isam::CodeNumber(closed.code())) + ")";
}

std::string StoppedAfterLines(const PostingProgress& progress) {
  std::string line = host::StoppedBy("vdpost") + " after " + std::to_string(progress.linesDone) +
                     (progress.linesDone == 1 ? " line" : " lines") + " of DOWNLOAD.DAT";
  // Stopped in a lock wait of the next line, before it changed anything.
  if (progress.inLine) line += " (line " + std::to_string(progress.linesDone + 1) + " not done)";
  return line + "; " + TablesClosed();
}

// The posting's stop routine refers to the run's locals, and a failure is reported after they
// are gone: on the way out the routine that stays keeps a copy of the progress it tells.
// Declared after the progress it watches, so that it goes first.
class StopRoutineOnReturn {
 public:
  explicit StopRoutineOnReturn(const PostingProgress* progress) : progress_(progress) {}
  ~StopRoutineOnReturn() {
    if (progress_ == nullptr) return;
    host::SetStopRoutine([progress = *progress_] { return StoppedAfterLines(progress); });
  }
  StopRoutineOnReturn(const StopRoutineOnReturn&) = delete;
  StopRoutineOnReturn& operator=(const StopRoutineOnReturn&) = delete;
  void Forget() { progress_ = nullptr; }

 private:
  const PostingProgress* progress_;
};

}  // namespace

common::Outcome RunVdpost(const std::vector<std::string>& commandLine, bool setAside) {
  std::optional<Arguments> arguments = ParseArguments(commandLine);
  if (arguments) arguments->setAside = setAside;
  if (!arguments) {
    for (const char* line : kUsageLines) host::WriteStandardOutputLine(line);
    return common::Outcome::Usage("");
  }
  if (const std::string warning = arguments->AreaWarning(); !warning.empty()) {
    host::WriteStandardErrorLine(warning);
  }
  // VDPOST reads no keys while it works: Ctrl-C at the terminal asks it to stop.
  if (const screen::DisplayStart shown =
          screen::StartDisplay({.leaveLastScreen = true, .signalKeys = true, .echoInUtf8 = true});
      !shown.Started()) {
    return common::Outcome::Reported(screen::kDisplayFailureExitCode, shown.problem);
  }
  // Until the posting starts (a stop in the lock wait of a table's open) nothing is posted.
  host::SetStopRoutine([] {
    return host::StoppedBy("vdpost") + " during start-up; nothing was posted; " + TablesClosed();
  });

  common::WildcatConfig wildcatConfig;
  if (common::Outcome started = common::StartProgramEngine(&wildcatConfig); started.Failed()) {
    return started;
  }
  isam::Engine& engine = common::ProgramEngine();
  const common::MakewildRecord& makewild = wildcatConfig.makewild;
  if (!engine.AllocVarBuffer(kRecordBufferSize)) {
    return common::Outcome::FatalError("Insufficient memory for record buffer " +
                                       std::to_string(isam::CodeNumber(engine.OpError())));
  }
  if (common::Outcome loaded = common::LoadNodeInfo(&wildcatConfig); loaded.Failed()) {
    return loaded;
  }
  common::ConfigRecord config;
  host::File configFile;
  if (common::Outcome loaded = common::LoadConfig(&config, &configFile); loaded.Failed()) {
    return loaded;
  }

  WildcatDatabase wildcat(engine);
  if (common::Outcome opened = wildcat.Open(makewild); opened.Failed()) return opened;
  // The door's tables are shared on the same terms as the board's file database.
  const bool shared = makewild.NetworkType() != 0;
  common::LockRetry vdRetry;
  isam::TableHandle vdFiles = nullptr;
  if (common::Outcome opened =
          OpenVdFileTable(engine, vdRetry, config.FileDatabase(), shared, &vdFiles);
      opened.Failed()) {
    return opened;
  }
  isam::TableHandle vdUsers = nullptr;
  if (common::Outcome opened =
          OpenVdUserTable(engine, vdRetry, config.UserDatabase(), shared, &vdUsers);
      opened.Failed()) {
    return opened;
  }

  if (common::Outcome logged =
          common::LogLine("File Received By Vandrel - Starting VdPost Routine");
      logged.Failed()) {
    return logged;
  }
  PostingTables tables{engine, wildcat, vdFiles, vdUsers, vdRetry};
  PostingProgress progress;
  StopRoutineOnReturn stopRoutineOnReturn(&progress);
  host::SetStopRoutine([&progress, &configFile, &wildcatConfig] {
    static_cast<void>(configFile.Close());  // read-only files: nothing of them can be lost
    common::EndRunIfFailed(wildcatConfig.Close());
    return StoppedAfterLines(progress);
  });
  PostingTally tally;
  if (common::Outcome posted =
          PostDownloads(tables, config, *arguments, &ReadLocalClock, &tally, &progress);
      posted.Failed()) {
    return posted;
  }
  if (common::Outcome logged =
          common::LogLine("File Added To Wildcat Database - Ending VdPost Routine");
      logged.Failed()) {
    return logged;
  }

  for (auto [file, name] : {std::pair{&configFile, common::kConfigFileName},
                            std::pair{&wildcatConfig.nodeInfoFile, common::kNodeInfoFileName},
                            std::pair{&wildcatConfig.makewildFile, common::kMakewildFileName}}) {
    if (common::Outcome closed = CloseOrFail(*file, name); closed.Failed()) return closed;
  }
  // The board's file database was opened first, so closing it first keeps the order of
  // CloseAllTables; its failures belong to its own error routine.
  if (common::Outcome closed = wildcat.Close(); closed.Failed()) return closed;
  if (const isam::Status closed = engine.CloseAllTables(); !closed.ok()) {
    return common::Outcome::FatalError("Unable to close the door's databases " +
                                       std::to_string(isam::CodeNumber(closed.code())));
  }
  if (const isam::Status stopped = engine.ExitIsam(); !stopped.ok()) {
    return common::Outcome::FatalError("Unable to shut the table engine down " +
                                       std::to_string(isam::CodeNumber(stopped.code())));
  }
  engine.FreeVarBuffer();
  // A stop requested while the run closed its files: every line is done and all is closed.
  const common::Outcome stop = common::StopIfRequested();
  host::SetStopRoutine(nullptr);
  stopRoutineOnReturn.Forget();
  if (stop.Failed()) return stop;
  host::WriteStandardErrorLine(tally.SummaryLine());
  // The whole list was worked through, but lines wait in DOWNLOAD.BAD.
  return common::Outcome::Done(tally.setAside > 0 ? kSetAsideExitCode : 0);
}

}  // namespace post
