/*
 * Two engines in one process act as stations 1 and 2 and open the same scratch table shared. The
 * answer is true only when the second lock attempt fails as retry-later while the first lock is
 * held; a failed setup step gives false.
 */
#include "tests/load/shared_table.h"

#include <utility>

#include "isam/engine.h"

namespace load_testing {

bool EngineLocksTables() {
  isam::Engine first;
  isam::Engine second;
  for (auto [engine, station] : {std::pair{&first, 1}, std::pair{&second, 2}}) {
    engine->SetStationNumber(static_cast<std::uint16_t>(station));
    if (engine->InitIsam(2, isam::PageStackKeepFree(*engine), 0) == 0) return false;
  }
  isam::KeyDefinitions keys{};
  keys[0] = {4, 0};
  isam::TableHandle a = nullptr;
  isam::TableHandle b = nullptr;
  bool refused = false;
  if (first.CreateTable("C:\\PROBE", 21, 1, keys).ok() &&
      first.OpenTable(a, "C:\\PROBE", {.shared = true}).ok() &&
      second.OpenTable(b, "C:\\PROBE", {.shared = true}).ok() && first.LockTable(a).ok()) {
    refused = second.LockTable(b).errorClass() == isam::ErrorClass::kRetryLater;
    // The unlock stands first so that it runs even when refused is false.
    refused = first.UnlockTable(a).ok() && refused;
  }
  // The engines stop as they go out of scope; the probe is answered.
  return refused;
}

}  // namespace load_testing
