#include "tests/load/shared_table.h"

#include <utility>

#include "isam/engine.h"

namespace load_testing {

bool EngineLocksTables() {
  isam::Engine first;
  isam::Engine second;
  for (auto [engine, station] : {std::pair{&first, 1}, std::pair{&second, 2}}) {
    engine->SetStationNumber(static_cast<std::uint16_t>(station));
    engine->InitIsam(2, isam::PageStackKeepFree(*engine), 0);
  }
  isam::KeyDefinitions keys{};
  keys[0] = {4, 0};
  first.CreateTable("C:\\PROBE", 21, 1, keys);
  isam::TableHandle a = nullptr;
  isam::TableHandle b = nullptr;
  first.OpenTable(a, "C:\\PROBE", false, false, false, true);
  second.OpenTable(b, "C:\\PROBE", false, false, false, true);
  first.LockTable(a);
  bool refused = false;
  if (first.OpOk()) {
    second.LockTable(b);
    refused = !second.OpOk() && second.ErrorClass() == isam::kClassRetryLater;
    first.UnlockTable(a);
  }
  first.ExitIsam();
  second.ExitIsam();
  return refused;
}

}  // namespace load_testing
