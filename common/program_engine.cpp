#include "common/program_engine.h"

#include <string>

#include "common/reporting.h"
#include "host/runtime.h"

namespace common {
namespace {

// Runs when the run ends on a failure already, which a table that fails to close cannot change.
void CloseProgramTables() {
  isam::Engine& engine = ProgramEngine();
  if (engine.Initialised()) static_cast<void>(engine.CloseAllTables());
}

}  // namespace

isam::Engine& ProgramEngine() {
  static isam::Engine engine;
  return engine;
}

isam::Status ShutProgramEngine() {
  isam::Engine& engine = ProgramEngine();
  if (!engine.Initialised()) return isam::Status();
  return engine.ExitIsam();
}

Outcome StartProgramEngine(WildcatConfig* wildcat) {
  static bool closerRegistered = false;
  if (!closerRegistered) {
    host::RegisterExitHandler(&CloseProgramTables);
    RegisterTableCloser(&CloseProgramTables);
    closerRegistered = true;
  }
  if (Outcome loaded = LoadMakewild(wildcat); loaded.Failed()) return loaded;
  wildcat->nodeNumber = 1;
  GetNodeNumber(wildcat);

  // The station number is set before InitIsam (network type 2 checks it there) and again after.
  isam::Engine& engine = ProgramEngine();
  engine.SetStationNumber(wildcat->nodeNumber);
  const std::int32_t pageBuffers =
      engine.InitIsam(wildcat->makewild.NetworkType(), isam::PageStackKeepFree(engine), 0);
  engine.SetStationNumber(wildcat->nodeNumber);
  if (pageBuffers == 0) {  // the start failed: OpError says why
    return Outcome::FatalError("Insufficient memory for pagestack " +
                               std::to_string(isam::CodeNumber(engine.OpError())));
  }
  return {};
}

}  // namespace common
