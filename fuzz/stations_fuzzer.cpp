// Two stations of a board sharing one table under network type 2 (each its own engine, as two
// nodes are), driven by a script: each station's operations, writes into the table's headers and
// DIA file by a third party (another program, a node that went wrong) with the change bits it
// would leave in a station's slot, and change logs left in the DIA file as a crashed save-mode
// writer leaves them, which the next station to read replays. What must hold:
//   - every operation ends with one of the engine's codes, and a station's record length stays
//     the one it opened the table with, whatever header it re-reads (its callers' buffers are of
//     that length);
//   - as long as no third party wrote garbage, each station sees every change of the other (the
//     change bits and the re-read headers), every answer is a model's of the table, a log that
//     holds the table's own images changes nothing when replayed, and the closed table is sound
//     and holds what the model holds.
//
// Input: byte 0 chooses the table (bits 0 and 1: its layout; bit 2: save mode), then operations
// of 4 bytes: code, a, b, c. Codes below 0xD0 are a station's operation (bit 0: station 2); 0xD0
// to 0xDF write 4 bytes (the next 4 of the input) into a header or the DIA file; 0xE0 to 0xEF
// leave a change log; 0xF0 and up set a station's change bits.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/byte_reader.h"
#include "fuzz/support/engine_checks.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/index_model.h"
#include "fuzz/support/scratch_directory.h"
#include "host/byte_fields.h"
#include "host/file.h"
#include "isam/core/engine_internals.h"
#include "isam/engine.h"
#include "isam/file/btree_page.h"
#include "isam/file/dia_layout.h"
#include "isam/log/log_entries.h"
#include "isam/table_check.h"

namespace {

using fuzz_support::ByteReader;
using fuzz_support::CheckOutcome;
using fuzz_support::IndexModel;
using isam::Code;
using isam::Status;

constexpr int kMostOperations = 64;
constexpr int kStations = 2;

struct Layout {
  std::int32_t recordLength;
  std::vector<isam::KeyDefinition> keys;
  int entries;  // stored before the script starts, so that the first pages are nearly full
};

// The door's file catalogue, a one-key table whose root page is full, and the tests' table.
const Layout kLayouts[] = {
    {154, {{9, 0}, {4, 1}, {2, 1}, {8, 1}}, 40},
    {21, {{2, 0}}, 62},
    {40, {{8, 0}, {2, 1}, {10, 1}}, 61},
    {21, {{1, 1}}, 0},
};

std::string TableName() { return fuzz_support::ScratchDirectory() + "/S"; }
std::string FileOf(const char* extension) { return TableName() + extension; }

isam::KeyString KeyFrom(std::uint8_t lengthByte, std::uint8_t seed, int keyLength) {
  static const char kAlphabet[] = {'\0', 'A', 'B', 'M', 'Z', '\xff'};
  // Mostly keys that fit, now and then one too long.
  const int length = lengthByte >= 0xF0 ? keyLength + 1 : lengthByte % (keyLength + 1);
  std::string bytes;
  std::uint32_t state = seed;
  for (int i = 0; i < length; ++i) {
    state = state * 1103515245u + 12345u;
    bytes.push_back(kAlphabet[(state >> 16) % sizeof kAlphabet]);
  }
  return isam::KeyString(bytes);
}

std::string RecordFor(std::int32_t recordLength, std::uint32_t serial) {
  std::string record(static_cast<std::size_t>(recordLength), '.');
  const std::string text = "record " + std::to_string(serial);
  record.replace(0, std::min(text.size(), record.size()), text.substr(0, record.size()));
  return record;
}

// The files of each layout with its first entries, made once and written afresh for each input.
struct PristineTable {
  std::string data, index;
};

PristineTable MakePristine(const Layout& layout) {
  isam::Engine engine;
  FUZZ_CHECK(engine.InitIsam(0, isam::KeepFreeForPageCount(engine, 8), 0) > 0);
  isam::KeyDefinitions keys{};
  std::copy(layout.keys.begin(), layout.keys.end(), keys.begin());
  FUZZ_CHECK(engine
                 .CreateTable(TableName(), layout.recordLength,
                              static_cast<std::uint16_t>(layout.keys.size()), keys)
                 .ok());
  isam::TableHandle table = nullptr;
  FUZZ_CHECK(engine.OpenTable(table, TableName(), {}).ok());
  for (int i = 1; i <= layout.entries; ++i) {
    std::int32_t number = 0;
    const std::string record = RecordFor(layout.recordLength, static_cast<std::uint32_t>(i));
    FUZZ_CHECK(engine.AddRecord(table, number, record.data()).ok());
    for (std::size_t k = 0; k < layout.keys.size(); ++k) {
      // Keys spread over the alphabet so that later ones fall between them.
      std::string key;
      for (int j = 0; j < layout.keys[k].keyLength; ++j) {
        key.push_back(static_cast<char>('A' + (i * 7 + j * 3 + static_cast<int>(k)) % 26));
      }
      static_cast<void>(
          engine.AddKey(table, static_cast<std::uint16_t>(k + 1), number, isam::KeyString(key)));
    }
  }
  FUZZ_CHECK(engine.CloseTable(table).ok());
  FUZZ_CHECK(engine.ExitIsam().ok());
  PristineTable pristine;
  host::File file;
  for (auto [extension, bytes] : {std::pair{".DAT", &pristine.data}, {".IX", &pristine.index}}) {
    std::uint64_t size = 0;
    FUZZ_CHECK(host::File::Open(FileOf(extension), host::Access::kReadOnly, &file) ==
               host::DosError::kOk);
    FUZZ_CHECK(file.Size(&size) == host::DosError::kOk);
    bytes->resize(size);
    std::size_t got = 0;
    FUZZ_CHECK(file.ReadAt(0, bytes->data(), bytes->size(), &got) == host::DosError::kOk);
    FUZZ_CHECK(file.Close() == host::DosError::kOk);
  }
  return pristine;
}

const PristineTable& Pristine(int layout) {
  static std::map<int, PristineTable> made;
  if (!made.contains(layout)) made[layout] = MakePristine(kLayouts[layout]);
  return made[layout];
}

// Raw access to the table's files, as a third party has it.
class RawFiles {
 public:
  std::string Read(const char* extension, std::uint64_t position, std::size_t length) {
    host::File file;
    std::string bytes(length, '\0');
    std::size_t got = 0;
    if (host::File::Open(FileOf(extension), host::Access::kReadOnly, &file) !=
            host::DosError::kOk ||
        file.ReadAt(position, bytes.data(), length, &got) != host::DosError::kOk) {
      return std::string();
    }
    bytes.resize(got);
    return bytes;
  }
  void Write(const char* extension, std::uint64_t position, std::string_view bytes) {
    host::File file;
    std::size_t put = 0;
    if (host::File::Open(FileOf(extension), host::Access::kReadWrite, &file) ==
        host::DosError::kOk) {
      static_cast<void>(file.WriteAt(position, bytes.data(), bytes.size(), &put));
    }
  }
};

// The table as both stations must see it while no third party wrote garbage.
struct SharedModel {
  explicit SharedModel(const Layout& layout) {
    for (const isam::KeyDefinition& key : layout.keys) {
      indexes.emplace_back(key.keyLength, key.allowDuplicates != 0);
    }
  }
  std::vector<IndexModel> indexes;
  std::map<std::int32_t, std::string> records;
};

class Station {
 public:
  Station(std::uint16_t number, bool saveMode) : saveMode_(saveMode) {
    engine_.SetStationNumber(number);
    FUZZ_CHECK(
        engine_.InitIsam(isam::kNetTypeDosSharing, isam::KeepFreeForPageCount(engine_, 8), 0) == 8);
    engine_.SetStationNumber(number);
    // The script never lets one station wait for the other (it unlocks the holder first), and
    // a refused lock need not cost time.
    isam::EngineInternals::State(engine_).network.lockRetryDelayMilliseconds = 0;
  }

  isam::Engine& Engine() { return engine_; }
  isam::TableHandle Table() const { return table_; }
  bool IsOpen() const { return !table_.IsNil(); }
  bool WriteLocked() const { return writeLocked_; }
  std::int32_t OpenedRecordLength() const { return recordLength_; }

  Status Open() {
    writeLocked_ = false;
    const Status opened =
        engine_.OpenTable(table_, TableName(), {.saveMode = saveMode_, .shared = true});
    if (opened.ok()) recordLength_ = engine_.RecordLength(table_);
    return Check(opened);
  }
  Status Close() {
    writeLocked_ = false;
    return Check(engine_.CloseTable(table_));
  }
  Status Lock() {
    const Status locked = Check(engine_.LockTable(table_));
    if (locked.ok()) writeLocked_ = true;
    return locked;
  }
  Status Unlock() {
    const Status unlocked = Check(engine_.UnlockTable(table_));
    if (unlocked.ok()) writeLocked_ = false;
    return unlocked;
  }
  Status Check(Status outcome) {
    static_cast<void>(CheckOutcome(engine_, outcome));
    // The record length the station opened with, whatever it read since.
    if (IsOpen()) FUZZ_CHECK(engine_.RecordLength(table_) == recordLength_);
    return outcome;
  }

 private:
  isam::Engine engine_;
  bool saveMode_;
  isam::TableHandle table_ = nullptr;
  bool writeLocked_ = false;
  std::int32_t recordLength_ = 0;
};

class Script {
 public:
  Script(const Layout& layout, bool saveMode, ByteReader& reader)
      : layout_(layout), reader_(reader), model_(layout) {
    for (int s = 0; s < kStations; ++s) {
      stations_[s] = std::make_unique<Station>(static_cast<std::uint16_t>(s + 1), saveMode);
    }
  }

  void LoadModel() {
    std::string error;
    for (std::size_t i = 0; i < layout_.keys.size(); ++i) {
      FUZZ_CHECK(isam::ListIndexEntries(
          TableName(), static_cast<int>(i) + 1,
          [&](const isam::KeyString& key, std::int32_t record) {
            FUZZ_CHECK(model_.indexes[i].Add(key, record) == Code::kOk);
          },
          &error));
    }
    for (int r = 1; r <= layout_.entries; ++r) {
      model_.records[r] = RecordFor(layout_.recordLength, static_cast<std::uint32_t>(r));
    }
  }

  void OpenAll() {
    for (auto& station : stations_) {
      const Status opened = station->Open();
      FUZZ_CHECK_SAYING(opened.ok(), "open: " + std::to_string(isam::CodeNumber(opened.code())));
    }
  }

  void Run(std::uint8_t code, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    if (code >= 0xF0) return Notify(code & 1, a, b);
    if (code >= 0xE0) return LeaveLog(a, b, c);
    if (code >= 0xD0) return WriteBytes(a, b, c);
    Station& station = *stations_[code & 1];
    // Opening takes the gate, which the other station's write lock holds.
    MakeWayFor(code & 1);
    if (!station.IsOpen()) {
      const Status opened = station.Open();
      if (Holds()) {
        FUZZ_CHECK_SAYING(opened.ok(),
                          "open again: " + std::to_string(isam::CodeNumber(opened.code())));
      }
      if (!opened.ok()) return;
    }
    switch ((code >> 1) % 11) {
      case 0:
        Expect(station.Lock(), Code::kOk, "LockTable");
        break;
      case 1:
        Expect(station.Unlock(), Code::kOk, "UnlockTable");
        break;
      case 2:
        AddRecord(station, a);
        break;
      case 3:
        AddKey(station, a, b, c);
        break;
      case 4:
        GetRecord(station, a);
        break;
      case 5:
        FindKey(station, a, b, c);
        break;
      case 6:
        SearchKey(station, a, b, c);
        break;
      case 7:
        AddEntry(station, a, b, c);
        break;
      case 8:
        Expect(station.Close(), Code::kOk, "CloseTable");
        break;
      case 9:
        DeleteKey(station, a, b, c);
        break;
      case 10:
        RemoveEntry(station, a);
        break;
    }
  }

  // Closes both stations; the table is then sound and holds the model, if the model still holds.
  void Finish() {
    bool closed = true;
    for (auto& station : stations_) {
      if (station->IsOpen()) closed = station->Close().ok() && closed;
    }
    if (!Holds()) return;
    FUZZ_CHECK(closed);
    // A log that no station has met yet is replayed by the next one to open the table.
    {
      Station next(3, false);
      const Status opened = next.Open();
      FUZZ_CHECK_SAYING(opened.ok(), "open: " + std::to_string(isam::CodeNumber(opened.code())));
      FUZZ_CHECK(next.Close().ok());
    }
    const isam::TableCheck check = isam::CheckTable(TableName());
    FUZZ_CHECK_SAYING(check.Sound(), check.problems.front());
    std::string error;
    for (std::size_t i = 0; i < layout_.keys.size(); ++i) {
      std::vector<IndexModel::Entry> listed;
      FUZZ_CHECK(isam::ListIndexEntries(
          TableName(), static_cast<int>(i) + 1,
          [&](const isam::KeyString& key, std::int32_t record) {
            listed.emplace_back(key, record);
          },
          &error));
      std::size_t at = 0;
      model_.indexes[i].ForEach([&](const isam::KeyString& key, std::int32_t record) {
        FUZZ_CHECK(at < listed.size() && listed[at].first == key && listed[at].second == record);
        ++at;
      });
      FUZZ_CHECK(at == listed.size());
    }
    for (const auto& [number, bytes] : model_.records) {
      FUZZ_CHECK(raw_.Read(".DAT", static_cast<std::uint64_t>(number) * layout_.recordLength,
                           bytes.size()) == bytes);
    }
  }

 private:
  bool Holds() const { return !garbage_; }
  void Expect(Status outcome, Code expected, const char* operation) {
    if (!Holds()) return;
    FUZZ_CHECK_SAYING(outcome.code() == expected,
                      std::string(operation) + ": " +
                          std::to_string(isam::CodeNumber(outcome.code())) + ", the model says " +
                          std::to_string(isam::CodeNumber(expected)));
  }
  // A write needs the station's write lock: without it the guard refuses it before anything else.
  bool ExpectWrite(Station& station, Status outcome, Code expected, const char* operation) {
    if (!station.WriteLocked()) {
      Expect(outcome, Code::kNotWriteLocked, operation);
      return false;
    }
    Expect(outcome, expected, operation);
    return Holds() && outcome.ok();
  }
  // The other station lets go of its write lock before this one works, as a node does when its
  // operation ends; nobody ever waits for a lock.
  void MakeWayFor(int which) {
    Station& other = *stations_[1 - which];
    if (other.IsOpen() && other.WriteLocked()) {
      const Status unlocked = other.Unlock();
      Expect(unlocked, Code::kOk, "UnlockTable");
      // A station that cannot let go stands in the way for good.
      if (!unlocked.ok()) static_cast<void>(other.Close());
    }
  }

  std::uint16_t KeyNumber(std::uint8_t a) const {
    const int keys = static_cast<int>(layout_.keys.size());
    if (a >= 0xF8) return static_cast<std::uint16_t>(a & 0x07);  // maybe none of the table's
    return static_cast<std::uint16_t>(1 + a % keys);
  }
  bool KnownIndex(std::uint16_t keyNumber) const {
    return keyNumber >= 1 && keyNumber <= layout_.keys.size();
  }
  int KeyLengthOf(std::uint16_t keyNumber) const {
    return KnownIndex(keyNumber) ? layout_.keys[keyNumber - 1].keyLength : 8;
  }
  // A record in use (the model has one).
  std::int32_t LiveRecord(std::uint8_t choice) const {
    auto at = model_.records.begin();
    std::advance(at, choice % model_.records.size());
    return at->first;
  }

  void AddRecord(Station& station, std::uint8_t a) {
    const std::string record = RecordFor(layout_.recordLength, 1000u + ++serial_ + a);
    std::int32_t number = 0;
    const Status added =
        station.Check(station.Engine().AddRecord(station.Table(), number, record.data()));
    if (ExpectWrite(station, added, Code::kOk, "AddRecord")) model_.records[number] = record;
  }

  void AddKey(Station& station, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    // Entries name records in use; a table without one gets none.
    if (model_.records.empty()) return;
    const std::uint16_t keyNumber = KeyNumber(a);
    const isam::KeyString key = KeyFrom(b, c, KeyLengthOf(keyNumber));
    const std::int32_t record = LiveRecord(c);
    const Status added =
        station.Check(station.Engine().AddKey(station.Table(), keyNumber, record, key));
    Code expected = Code::kOk;
    if (!KnownIndex(keyNumber)) {
      expected = Code::kBadKeyNumber;
    } else if (key.size() > KeyLengthOf(keyNumber)) {
      expected = Code::kKeyTooLong;
    } else if (station.WriteLocked() && Holds()) {
      expected = model_.indexes[keyNumber - 1].Add(key, record);
    }
    static_cast<void>(ExpectWrite(station, added, expected, "AddKey"));
  }

  // A record and all its keys under the write lock, as the door's programs store an entry.
  void AddEntry(Station& station, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    if (!station.WriteLocked()) Expect(station.Lock(), Code::kOk, "LockTable");
    AddRecord(station, a);
    const std::int32_t number = model_.records.empty() ? 1 : model_.records.rbegin()->first;
    for (std::size_t k = 1; k <= layout_.keys.size(); ++k) {
      const isam::KeyString key =
          KeyFrom(b, static_cast<std::uint8_t>(c + k), layout_.keys[k - 1].keyLength);
      if (key.size() > layout_.keys[k - 1].keyLength) continue;
      const Status added = station.Check(
          station.Engine().AddKey(station.Table(), static_cast<std::uint16_t>(k), number, key));
      const Code expected = Holds() ? model_.indexes[k - 1].Add(key, number) : Code::kOk;
      static_cast<void>(ExpectWrite(station, added, expected, "AddKey"));
    }
    Expect(station.Unlock(), Code::kOk, "UnlockTable");
  }

  // Mostly an entry the index holds; else any key of a record in use.
  void DeleteKey(Station& station, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const std::uint16_t keyNumber = KeyNumber(a);
    isam::KeyString key = KeyFrom(b, c, KeyLengthOf(keyNumber));
    std::int32_t record = model_.records.empty() ? 1 : LiveRecord(c);
    if ((b & 3) != 0 && KnownIndex(keyNumber)) {
      if (const auto entry = model_.indexes[keyNumber - 1].EntryAt(c)) {
        key = entry->first;
        record = entry->second;
      }
    }
    DeleteEntry(station, keyNumber, record, key);
  }

  void DeleteEntry(Station& station, std::uint16_t keyNumber, std::int32_t record,
                   const isam::KeyString& key) {
    const Status deleted =
        station.Check(station.Engine().DeleteKey(station.Table(), keyNumber, record, key));
    Code expected = Code::kOk;
    if (!KnownIndex(keyNumber)) {
      expected = Code::kBadKeyNumber;
    } else if (key.size() > KeyLengthOf(keyNumber)) {
      expected = Code::kKeyTooLong;
    } else if (station.WriteLocked() && Holds()) {
      expected = model_.indexes[keyNumber - 1].Remove(key, record);
    }
    static_cast<void>(ExpectWrite(station, deleted, expected, "DeleteKey"));
  }

  // A record and all its keys under the write lock, as a sysop's tool removes an entry.
  void RemoveEntry(Station& station, std::uint8_t a) {
    if (model_.records.empty()) return;
    if (!station.WriteLocked()) Expect(station.Lock(), Code::kOk, "LockTable");
    const std::int32_t number = LiveRecord(a);
    for (std::size_t k = 1; k <= layout_.keys.size(); ++k) {
      for (const auto& [key, record] : model_.indexes[k - 1].EntriesOf(number)) {
        DeleteEntry(station, static_cast<std::uint16_t>(k), record, key);
      }
    }
    const Status deleted = station.Check(station.Engine().DeleteRecord(station.Table(), number));
    if (ExpectWrite(station, deleted, Code::kOk, "DeleteRecord")) model_.records.erase(number);
    Expect(station.Unlock(), Code::kOk, "UnlockTable");
  }

  void GetRecord(Station& station, std::uint8_t a) {
    const std::int32_t number =
        a >= 0xF0 || model_.records.empty() ? static_cast<std::int32_t>(a) * 1000 : LiveRecord(a);
    // Exactly the record length the station opened with: a longer read overruns it.
    std::vector<char> buffer(static_cast<std::size_t>(station.OpenedRecordLength()));
    const Status read =
        station.Check(station.Engine().GetRecord(station.Table(), number, buffer.data(), false));
    if (!Holds()) return;
    const auto stored = model_.records.find(number);
    if (stored == model_.records.end()) return;
    Expect(read, Code::kOk, "GetRecord");
    if (read.ok()) FUZZ_CHECK(std::string(buffer.data(), buffer.size()) == stored->second);
  }

  void FindKey(Station& station, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const std::uint16_t keyNumber = KeyNumber(a);
    const isam::KeyString key = KeyFrom(b, c, KeyLengthOf(keyNumber));
    std::int32_t record = -1;
    const Status found =
        station.Check(station.Engine().FindKey(station.Table(), keyNumber, record, key));
    if (!KnownIndex(keyNumber)) return Expect(found, Code::kBadKeyNumber, "FindKey");
    if (!Holds()) return;
    const std::optional<std::int32_t> expected = model_.indexes[keyNumber - 1].Find(key);
    Expect(found, expected ? Code::kOk : Code::kKeyNotFound, "FindKey");
    if (found.ok() && expected) FUZZ_CHECK(record == *expected);
  }

  void SearchKey(Station& station, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const std::uint16_t keyNumber = KeyNumber(a);
    const isam::KeyString asked = KeyFrom(b, c, KeyLengthOf(keyNumber));
    isam::KeyString key = asked;
    std::int32_t record = -1;
    const Status found =
        station.Check(station.Engine().SearchKey(station.Table(), keyNumber, record, key));
    if (!KnownIndex(keyNumber)) return Expect(found, Code::kBadKeyNumber, "SearchKey");
    if (!Holds()) return;
    const auto expected = model_.indexes[keyNumber - 1].Search(asked);
    Expect(found, expected ? Code::kOk : Code::kNoKeyAtOrAfter, "SearchKey");
    if (found.ok() && expected) FUZZ_CHECK(key == expected->first && record == expected->second);
  }

  // A third party writes 4 bytes into the data header, the index headers' row or the DIA file.
  void WriteBytes(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    static const char* const kFiles[] = {".DAT", ".IX", ".DIA"};
    const std::string bytes(reader_.Bytes(4));
    const std::uint64_t position = a % 3 == 0 ? b % 24 : (b | (c << 8)) % 4096;
    if (raw_.Read(kFiles[a % 3], position, bytes.size()) != bytes) garbage_ = true;
    raw_.Write(kFiles[a % 3], position, bytes);
  }

  // What a writer leaves in a station's slot when it lets go of the write lock: a station told of
  // a change that did not happen re-reads headers that are as they were.
  void Notify(int which, std::uint8_t a, std::uint8_t b) {
    const std::uint16_t slotSize = isam::dia::SlotSize(static_cast<int>(layout_.keys.size()));
    const std::uint64_t slot =
        isam::dia::SlotOffset(static_cast<std::uint16_t>(which + 1), slotSize);
    // A writer ORs its bits into the slot; clearing another's would hide a change from it.
    std::string bits = raw_.Read(".DIA", slot, slotSize);
    bits.resize(slotSize, '\0');
    bits[0] = static_cast<char>(bits[0] | a);
    if (slotSize > 1) bits[1] = static_cast<char>(bits[1] | b);
    // Only a station area has slots: bits written into a change log damage it.
    const std::string marker =
        raw_.Read(".DIA", isam::dia::kMarker.offset, isam::dia::kMarker.width);
    if (marker.size() != isam::dia::kMarker.width ||
        !isam::dia::MarksStationArea(host::ConstByteSpan(
            reinterpret_cast<const std::uint8_t*>(marker.data()), marker.size()))) {
      garbage_ = true;
    }
    raw_.Write(".DIA", slot, bits);
  }

  // The change log of a save-mode writer that stopped half-way (while nobody holds the write
  // lock): the images of headers and pages as the files hold them now, so that replaying them
  // changes nothing, unless the input then changes one of their bytes.
  void LeaveLog(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    for (auto& station : stations_) {
      if (station->IsOpen() && station->WriteLocked()) {
        Expect(station->Unlock(), Code::kOk, "UnlockTable");
      }
    }
    std::string log(1, '\0');
    const int keys = static_cast<int>(layout_.keys.size());
    std::uint32_t rowSize = 0;
    for (const isam::KeyDefinition& key : layout_.keys) {
      rowSize += static_cast<std::uint32_t>(isam::page::PageSize(key.keyLength));
    }
    for (int entry = 0; entry <= (a & 3); ++entry) {
      const int header = (b + entry) % (keys + 1);
      std::uint32_t base = 0;
      for (int i = 1; i < header; ++i) {
        base += static_cast<std::uint32_t>(isam::page::PageSize(layout_.keys[i - 1].keyLength));
      }
      const std::string bytes = header == 0 ? raw_.Read(".DAT", 0, isam::data_header::kSize)
                                            : raw_.Read(".IX", base, isam::index_header::kSize);
      const host::ConstByteSpan headerBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size());
      std::vector<std::uint8_t> image;
      if ((c & 1) != 0 && header > 0 && bytes.size() == isam::index_header::kSize) {
        // The index's root page as it stands.
        const std::int32_t root = host::GetLong(headerBytes, isam::index_header::kRoot);
        const int keyLength = layout_.keys[header - 1].keyLength;
        const std::string page =
            raw_.Read(".IX", static_cast<std::uint64_t>(root) * rowSize + base,
                      static_cast<std::size_t>(isam::page::PageSize(keyLength)));
        const host::ConstByteSpan pageBytes(reinterpret_cast<const std::uint8_t*>(page.data()),
                                            page.size());
        if (root < 1 || page.size() < isam::page::kItemsOffset) continue;
        const int count = host::GetWord(pageBytes, isam::page::kCount);
        if (count < 1 || count > isam::page::kMaxItems) continue;
        image = isam::change_log::EncodePageImage(
            header, root, pageBytes.first(isam::page::StoredLength(count, keyLength)), keyLength);
      } else if (bytes.size() ==
                 (header == 0 ? isam::data_header::kSize : isam::index_header::kSize)) {
        image = isam::change_log::EncodeHeaderImage(header, headerBytes, isam::change_log::kNoLink);
      }
      log.append(image.begin(), image.end());
    }
    // Now and then one byte of the log is not what the files hold.
    const std::uint8_t change = reader_.Byte();
    if (change != 0 && log.size() > 1) {
      log[1 + c % (log.size() - 1)] ^= static_cast<char>(change);
      garbage_ = true;
    }
    // The writer's LockTable cut the DIA file to its gate byte before the log was appended.
    fuzz_support::WriteScratchFile("S.DIA", log);
  }

  const Layout& layout_;
  ByteReader& reader_;
  SharedModel model_;
  RawFiles raw_;
  std::array<std::unique_ptr<Station>, kStations> stations_;
  std::uint32_t serial_ = 0;
  bool garbage_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  ByteReader reader(input, size);
  const std::uint8_t choice = reader.Byte();
  const int layout = choice & 3;
  const bool saveMode = (choice & 4) != 0;
  const PristineTable& pristine = Pristine(layout);
  fuzz_support::WriteScratchFile("S.DAT", pristine.data);
  fuzz_support::WriteScratchFile("S.IX", pristine.index);
  static_cast<void>(host::DeleteFile(FileOf(".DIA")));

  Script script(kLayouts[layout], saveMode, reader);
  script.LoadModel();
  script.OpenAll();
  for (int i = 0; i < kMostOperations && !reader.AtEnd(); ++i) {
    const std::uint8_t code = reader.Byte();
    const std::uint8_t a = reader.Byte();
    const std::uint8_t b = reader.Byte();
    const std::uint8_t c = reader.Byte();
    script.Run(code, a, b, c);
  }
  script.Finish();
  return 0;
}
