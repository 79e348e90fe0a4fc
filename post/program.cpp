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

constexpr int kUsageExitCode = 1;

void CloseOrFail(host::File& file, const std::string& name) {
  if (file.IsOpen()) host::CheckIo(file.Close(), "CLOSE " + name);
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

}  // namespace

int RunVdpost(const std::vector<std::string>& commandLine) {
  const std::optional<Arguments> arguments = ParseArguments(commandLine);
  if (!arguments) {
    for (const char* line : kUsageLines) host::WriteStandardOutputLine(line);
    return kUsageExitCode;
  }
  if (const std::string warning = arguments->AreaWarning(); !warning.empty()) {
    host::WriteStandardErrorLine(warning);
  }
  // VDPOST reads no keys while it works: Ctrl-C at the terminal asks it to stop.
  screen::StartDisplay({.leaveLastScreen = true, .signalKeys = true});
  // Until the posting starts (a stop in the lock wait of a table's open) nothing is posted.
  host::SetStopRoutine([] {
    return host::StoppedBy("vdpost") + " during start-up; nothing was posted; " + TablesClosed();
  });

  static common::WildcatConfig wildcatConfig;
  common::EndRunIfFailed(common::StartProgramEngine(&wildcatConfig));
  isam::Engine& engine = common::ProgramEngine();
  const common::MakewildRecord& makewild = wildcatConfig.makewild;
  if (!engine.AllocVarBuffer(kRecordBufferSize)) {
    common::FatalError("Insufficient memory for record buffer " +
                       std::to_string(isam::CodeNumber(engine.OpError())));
  }
  common::EndRunIfFailed(common::LoadNodeInfo(&wildcatConfig));
  static common::ConfigRecord config;
  static host::File configFile;
  common::EndRunIfFailed(common::LoadConfig(&config, &configFile));

  static WildcatDatabase wildcat(engine);
  wildcat.Open(makewild);
  // The door's tables are shared on the same terms as the board's file database.
  const bool shared = makewild.NetworkType() != 0;
  common::LockRetry vdRetry;
  const isam::TableHandle vdFiles = OpenVdFileTable(engine, vdRetry, config.FileDatabase(), shared);
  const isam::TableHandle vdUsers = OpenVdUserTable(engine, vdRetry, config.UserDatabase(), shared);

  common::LogLine("File Received By Vandrel - Starting VdPost Routine");
  PostingTables tables{engine, wildcat, vdFiles, vdUsers, vdRetry};
  PostingProgress progress;
  host::SetStopRoutine([&progress] {
    static_cast<void>(configFile.Close());  // read-only files: nothing of them can be lost
    common::EndRunIfFailed(wildcatConfig.Close());
    return StoppedAfterLines(progress);
  });
  const PostingTally tally = PostDownloads(tables, config, *arguments, &ReadLocalClock, &progress);
  common::LogLine("File Added To Wildcat Database - Ending VdPost Routine");

  CloseOrFail(configFile, common::kConfigFileName);
  CloseOrFail(wildcatConfig.nodeInfoFile, common::kNodeInfoFileName);
  CloseOrFail(wildcatConfig.makewildFile, common::kMakewildFileName);
  // The board's file database was opened first, so closing it first keeps the order of
  // CloseAllTables; its failures belong to its own error routine.
  wildcat.Close();
  if (const isam::Status closed = engine.CloseAllTables(); !closed.ok()) {
    common::FatalError("Unable to close the door's databases " +
                       std::to_string(isam::CodeNumber(closed.code())));
  }
  if (const isam::Status stopped = engine.ExitIsam(); !stopped.ok()) {
    common::FatalError("Unable to shut the table engine down " +
                       std::to_string(isam::CodeNumber(stopped.code())));
  }
  engine.FreeVarBuffer();
  // A stop requested while the run closed its files: every line is done and all is closed.
  host::StopHereIfRequested();
  host::SetStopRoutine(nullptr);
  host::WriteStandardErrorLine(tally.SummaryLine());
  return 0;
}

}  // namespace post
