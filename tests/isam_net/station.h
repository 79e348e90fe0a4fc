// One station of the multi-station tests: an engine of its own with a station number, and the
// shared table opened on it. Helpers build the test table, its records and keys.
#pragma once

#include <cstdint>
#include <string>

#include "isam/engine.h"
#include "isam/keys.h"

namespace isam::testing {

// Record length 40; key 1: 8 bytes, unique; key 2: 2 bytes, duplicates; key 3: 10 bytes,
// duplicates.
constexpr std::int32_t kRecordLength = 40;
constexpr std::uint16_t kKeyCount = 3;
KeyDefinitions TestTableKeys();
Status CreateTestTable(const std::string& name);

struct StationEngine {
  // NetType 2 with the given station; netType 0 for a table used without a network.
  explicit StationEngine(std::uint16_t station, std::uint8_t netType = 2);
  ~StationEngine();
  bool Open(const std::string& name, bool saveMode = false, bool net = true, bool readOnly = false);
  // True when the table closed (or none was open).
  [[nodiscard]] bool Close();
  // Repeats the operation (an engine call returning its Status) while it is refused with class 2
  // (another station holds a lock); whether it succeeded in the end.
  template <typename Operation>
  bool Retry(Operation operation) {
    for (;;) {
      const Status outcome = operation();
      if (outcome.ok()) return true;
      if (outcome.errorClass() != ErrorClass::kRetryLater) return false;
    }
  }
  // Adds record (owner, serial) with its three keys under the write lock, retrying refusals.
  bool AddEntry(std::uint8_t owner, std::int32_t serial, std::int32_t* recordNumber = nullptr);
  std::string Failure() const;

  Engine engine;
  // 0 when the engine did not start: Open then fails.
  std::int32_t pageBuffers = 0;
  TableHandle table = nullptr;
};

std::string RecordFor(std::uint8_t owner, std::int32_t serial);
KeyString Key1(std::uint8_t owner, std::int32_t serial);
KeyString Key2(std::uint8_t owner);
KeyString Key3(std::int32_t serial);

}  // namespace isam::testing
