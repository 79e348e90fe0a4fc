/*
 * Builds the test table and gives each station an engine of its own to work on it. A short-lived
 * engine without a network creates the table; each station then opens it and adds entries under
 * the write lock. Records and keys derive from owner and serial alone, so one process can work out
 * what another wrote.
 */
#include "tests/isam_net/station.h"

#include <cstdio>

namespace isam::testing {

KeyDefinitions TestTableKeys() {
  KeyDefinitions keys{};
  keys[0] = {8, 0};
  keys[1] = {2, 1};
  keys[2] = {10, 1};
  return keys;
}

Status CreateTestTable(const std::string& name) {
  Engine engine;
  if (engine.InitIsam(0, PageStackKeepFree(engine), 0) == 0) return Status(engine.OpError());
  const Status created = engine.CreateTable(name, kRecordLength, kKeyCount, TestTableKeys());
  const Status stopped = engine.ExitIsam();
  // The engine is stopped even after a failed creation, whose error then outranks the result of
  // stopping.
  return created.ok() ? stopped : created;
}

StationEngine::StationEngine(std::uint16_t station, std::uint8_t netType) {
  engine.SetStationNumber(station);
  pageBuffers = engine.InitIsam(netType, PageStackKeepFree(engine), 0);
  engine.SetStationNumber(station);
}

// A test that cared about the close has closed the table itself.
StationEngine::~StationEngine() { static_cast<void>(Close()); }

bool StationEngine::Open(const std::string& name, bool saveMode, bool net, bool readOnly) {
  const OpenOptions options{.readOnly = readOnly, .saveMode = saveMode, .shared = net};
  return Retry([&] { return engine.OpenTable(table, name, options); });
}

bool StationEngine::Close() {
  const bool closed = table == nullptr || engine.CloseTable(table).ok();
  // Forgotten even when closing fails, so a later call, such as the destructor's, finds nothing to
  // close.
  table = nullptr;
  return closed;
}

std::string RecordFor(std::uint8_t owner, std::int32_t serial) {
  std::string text = "owner " + std::to_string(owner) + " serial " + std::to_string(serial) + " ";
  // AddRecord gets only a pointer, so the text must fill the record: owner 1, serial 7 gives 17
  // characters and 23 dots.
  text.resize(kRecordLength, '.');
  return text;
}

KeyString Key1(std::uint8_t owner, std::int32_t serial) {
  char text[16];
  // Owner 10, serial 42 gives 0A000042; serials from 0 to 999999 fit the six digits.
  std::snprintf(text, sizeof text, "%02X%06d", static_cast<unsigned>(owner),
                static_cast<int>(serial));
  return KeyString(std::string_view(text, 8));
}

KeyString Key2(std::uint8_t owner) { return IntKey(owner); }

KeyString Key3(std::int32_t serial) {
  char text[16];
  std::snprintf(text, sizeof text, "S%09d", static_cast<int>(serial));
  return KeyString(std::string_view(text, 10));
}

bool StationEngine::AddEntry(std::uint8_t owner, std::int32_t serial, std::int32_t* recordNumber) {
  if (!Retry([&] { return engine.LockTable(table); })) return false;
  const std::string record = RecordFor(owner, serial);
  std::int32_t number = 0;
  // The record goes first, because the keys are entered with the number it receives.
  if (!engine.AddRecord(table, number, record.data()).ok() ||
      !engine.AddKey(table, 1, number, Key1(owner, serial)).ok() ||
      !engine.AddKey(table, 2, number, Key2(owner)).ok() ||
      !engine.AddKey(table, 3, number, Key3(serial)).ok()) {
    return false;
  }
  if (!Retry([&] { return engine.UnlockTable(table); })) return false;
  if (recordNumber != nullptr) *recordNumber = number;
  return true;
}

std::string StationEngine::Failure() const {
  return "OpError " + std::to_string(CodeNumber(engine.OpError()));
}

}  // namespace isam::testing
