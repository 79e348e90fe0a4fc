// vdfiles: the sysop's upkeep of the board's file database and the door's catalogue: check,
// remove, move, describe, restore, stats (see the README and vdfiles(1)).
#include <string>
#include <vector>

#include "host/fault.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "tools/vdfiles/program.h"

int main(int argc, char** argv) {
  host::InstallStopHandlers();
  host::fault::InstallFromEnvironment();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return vdfiles::RunVdfiles(arguments);
}
