#include "common/program_engine.h"

#include <string>

#include "common/reporting.h"
#include "host/runtime.h"

namespace common {
namespace {

void CloseProgramTables() {
  isam::Engine& engine = ProgramEngine();
  if (engine.Initialised()) engine.CloseAllTables();
}

}  // namespace

isam::Engine& ProgramEngine() {
  static isam::Engine engine;
  return engine;
}

void StartProgramEngine(WildcatConfig* wildcat) {
  static bool closerRegistered = false;
  if (!closerRegistered) {
    host::RegisterExitHandler(&CloseProgramTables);
    RegisterTableCloser(&CloseProgramTables);
    closerRegistered = true;
  }
  LoadMakewild(wildcat);
  wildcat->nodeNumber = 1;
  GetNodeNumber(wildcat);

  // The station number is set before InitIsam (network type 2 checks it there) and again after.
  isam::Engine& engine = ProgramEngine();
  engine.SetStationNumber(wildcat->nodeNumber);
  engine.InitIsam(wildcat->makewild.NetworkType(), isam::PageStackKeepFree(engine), 0);
  engine.SetStationNumber(wildcat->nodeNumber);
  if (!engine.OpOk()) {
    FatalError(true, "Insufficient memory for pagestack " + std::to_string(engine.OpError()));
  }
}

}  // namespace common
