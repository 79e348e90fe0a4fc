#include "post/program.h"

#include "common/config_file.h"
#include "common/program_engine.h"
#include "common/reporting.h"
#include "common/wildcat_config.h"
#include "host/runtime.h"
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

}  // namespace

int RunVdpost(const std::vector<std::string>& commandLine) {
  const std::optional<Arguments> arguments = ParseArguments(commandLine);
  if (!arguments) {
    for (const char* line : kUsageLines) host::WriteStandardOutputLine(line);
    return kUsageExitCode;
  }
  screen::StartDisplay(/*leaveLastScreen=*/true);

  static common::WildcatConfig wildcatConfig;
  common::StartProgramEngine(&wildcatConfig);
  isam::Engine& engine = common::ProgramEngine();
  const common::MakewildRecord& makewild = wildcatConfig.makewild;
  if (!engine.AllocVarBuffer(kRecordBufferSize)) {
    common::FatalError("Insufficient memory for record buffer " +
                       std::to_string(isam::CodeNumber(engine.OpError())));
  }
  common::LoadNodeInfo(&wildcatConfig);
  static common::ConfigRecord config;
  static host::File configFile;
  common::LoadConfig(&config, &configFile);

  static WildcatDatabase wildcat(engine);
  wildcat.Open(makewild);
  // The door's tables are shared on the same terms as the board's file database.
  const bool shared = makewild.NetworkType() != 0;
  common::LockRetry vdRetry;
  const isam::TableHandle vdFiles = OpenVdFileTable(engine, vdRetry, config.FileDatabase(), shared);
  const isam::TableHandle vdUsers = OpenVdUserTable(engine, vdRetry, config.UserDatabase(), shared);

  common::LogLine("File Received By Vandrel - Starting VdPost Routine");
  PostingTables tables{engine, wildcat, vdFiles, vdUsers, vdRetry};
  const PostingTally tally = PostDownloads(tables, config, *arguments, &ReadLocalClock);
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
  host::WriteStandardErrorLine(tally.SummaryLine());
  return 0;
}

}  // namespace post
