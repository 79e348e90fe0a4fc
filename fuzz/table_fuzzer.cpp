// Any bytes as a table's data, index and DIA files (a change log too), checked by the table check
// and then opened and worked through the engine by a script of operations. What must hold:
//   - every operation ends with one of the engine's codes, OpOk() and OpError() agreeing;
//   - a table the check finds sound opens (unless opened read-only), and every operation on it
//     gives the answer of a model of its indexes and records; what it stored is there after the
//     close, and the table is still sound;
//   - any table that opened and closed opens again: nothing the engine wrote leaves a header
//     that cannot describe its files.
//
// Input: a frame of 7 bytes, then the files, then the script.
//   byte 0      how to open: bit 0 read-only, bit 1 no locking, bit 2 save mode, bit 3 shared,
//               bit 4 network type 2 (station 1) instead of none, bits 5 to 7 page buffers - 8
//   bytes 1..6  the lengths of the data, index and DIA files (16 bits each; a DIA file of
//               length 0 is no DIA file)
//   then        the three files' bytes, then operations of 4 bytes: code, a, b, c (below)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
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
#include "host/file.h"
#include "isam/engine.h"
#include "isam/table_check.h"

namespace {

using fuzz_support::ByteReader;
using fuzz_support::CheckOutcome;
using fuzz_support::IndexModel;
using isam::Code;
using isam::Status;

constexpr int kMostOperations = 96;

struct Files {
  std::string data, index, dia;
  bool hasDia = false;
};

void WriteFiles(const Files& files) {
  fuzz_support::WriteScratchFile("T.DAT", files.data);
  fuzz_support::WriteScratchFile("T.IX", files.index);
  if (files.hasDia) {
    fuzz_support::WriteScratchFile("T.DIA", files.dia);
  } else {
    static_cast<void>(host::DeleteFile(fuzz_support::ScratchDirectory() + "/T.DIA"));
  }
}

// Keys from a small alphabet, so that they meet each other in the tree and sort at its ends.
isam::KeyString KeyFrom(std::uint8_t lengthByte, std::uint8_t seed) {
  static const char kAlphabet[] = {'\0', 'A', 'B', 'M', 'Z', '\x7f', '\x80', '\xff'};
  const int length = lengthByte % 32;
  std::string bytes;
  std::uint32_t state = seed;
  for (int i = 0; i < length; ++i) {
    state = state * 1103515245u + 12345u;
    bytes.push_back(kAlphabet[(state >> 16) % sizeof kAlphabet]);
  }
  return isam::KeyString(bytes);
}

// What the table held when it was found sound, and what the script made of it: the answers the
// engine owes. Holds only while every step kept the table sound (no key for a record that is not
// in use, no record written over a free one).
class TableModel {
 public:
  bool Load(const std::string& name, const Files& files) {
    std::string error;
    isam::HeaderSummary summary;
    if (!isam::ReadTableHeaders(name, &summary, &error)) return false;
    recordLength_ = summary.recordLength;
    std::vector<std::int32_t> live;
    if (!isam::ListLiveRecords(name, &live, &error)) return false;
    for (std::int32_t record : live) {
      live_.insert(record);
      const std::size_t at = static_cast<std::size_t>(record) * recordLength_;
      records_[record] = files.data.substr(at, recordLength_);
    }
    for (std::size_t i = 0; i < summary.indexes.size(); ++i) {
      indexes_.emplace_back(summary.indexes[i].keyLength, summary.indexes[i].duplicates);
      IndexModel& model = indexes_.back();
      bool listed = true;
      if (!isam::ListIndexEntries(
              name, static_cast<int>(i) + 1,
              [&](const isam::KeyString& key, std::int32_t record) {
                listed = listed && model.Add(key, record) == Code::kOk;
              },
              &error) ||
          !listed) {
        return false;
      }
    }
    return true;
  }

  std::int32_t RecordLength() const { return recordLength_; }
  int KeyCount() const { return static_cast<int>(indexes_.size()); }
  IndexModel& Index(int keyNumber) { return indexes_[keyNumber - 1]; }
  bool IsLive(std::int32_t record) const { return live_.contains(record); }
  // A record in use, chosen by the byte; 0 when there is none.
  std::int32_t LiveRecord(std::uint8_t choice) const {
    if (live_.empty()) return 0;
    auto at = live_.begin();
    std::advance(at, choice % live_.size());
    return *at;
  }
  void Stored(std::int32_t record, const std::string& bytes) {
    live_.insert(record);
    records_[record] = bytes;
  }
  void Freed(std::int32_t record) {
    live_.erase(record);
    records_.erase(record);
  }
  const std::string* Record(std::int32_t record) const {
    const auto found = records_.find(record);
    return found == records_.end() ? nullptr : &found->second;
  }
  const std::map<std::int32_t, std::string>& Records() const { return records_; }

 private:
  std::int32_t recordLength_ = 0;
  std::set<std::int32_t> live_;
  std::map<std::int32_t, std::string> records_;
  std::vector<IndexModel> indexes_;
};

// One run of the script on the open table.
class Script {
 public:
  Script(isam::Engine& engine, isam::TableHandle& table, const isam::OpenOptions& options,
         const std::string& name, TableModel* model)
      : engine_(engine), table_(table), options_(options), name_(name), model_(model) {}

  // False once the model no longer holds (the script broke the table on purpose).
  bool ModelHolds() const { return model_ != nullptr; }
  bool Open() const { return !table_.IsNil(); }

  void Run(std::uint8_t code, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    if (!Open()) return;
    switch (code % 12) {
      case 0:
        AddRecord(a);
        break;
      case 1:
        GetRecord(a, b, c);
        break;
      case 2:
        PutRecord(a, b, c);
        break;
      case 3:
        AddKey(a, b, c);
        break;
      case 4:
        FindKey(a, b, c);
        break;
      case 5:
        SearchKey(a, b, c);
        break;
      case 6:
        LockTable();
        break;
      case 7:
        UnlockTable();
        break;
      case 8:
        AddVarRecord(a, b);
        break;
      case 9:
        Reopen();
        break;
      case 10:
        DeleteKey(a, b, c);
        break;
      case 11:
        DeleteRecord(a, b);
        break;
    }
  }

  // Closes the table; true when it closed.
  bool Close() {
    if (!Open()) return true;
    return Check(engine_.CloseTable(table_)).ok();
  }

 private:
  Status Check(Status outcome) { return CheckOutcome(engine_, outcome); }
  // An answer the model owes.
  void Expect(Status outcome, Code expected, const char* operation) {
    if (model_ == nullptr) return;
    FUZZ_CHECK_SAYING(outcome.code() == expected,
                      std::string(operation) + ": " +
                          std::to_string(isam::CodeNumber(outcome.code())) + ", the model says " +
                          std::to_string(isam::CodeNumber(expected)));
  }
  // The answer a write owes: a table opened read-only takes none (the model's own refusal may
  // come first), a shared one only under its write lock (the guard comes before anything else).
  // True when the write may have happened as the model says.
  bool ExpectWrite(Status outcome, Code expected, bool guarded, const char* operation) {
    if (model_ == nullptr) return false;
    if (guarded && options_.shared && !writeLocked_) {
      Expect(outcome, Code::kNotWriteLocked, operation);
      return false;
    }
    if (options_.readOnly || options_.noLocking) {
      FUZZ_CHECK_SAYING(!outcome.ok(), std::string(operation) + " on a read-only table");
      return false;
    }
    Expect(outcome, expected, operation);
    return true;
  }
  void Broke() { model_ = nullptr; }

  std::int32_t RecordLength() const { return engine_.RecordLength(table_); }
  std::string Fill(std::uint8_t fill) const {
    return std::string(static_cast<std::size_t>(RecordLength()), static_cast<char>(fill));
  }
  // A record number: one in use (when the model holds), one past them, 0, or any at all.
  std::int32_t Number(std::uint8_t a, std::uint8_t b) const {
    switch (b >> 6) {
      case 0:
        if (model_ != nullptr && model_->LiveRecord(a) != 0) return model_->LiveRecord(a);
        [[fallthrough]];
      case 1:
        return a % (engine_.HighestRecordNumber(table_) + 2);
      case 2:
        return engine_.HighestRecordNumber(table_) + 1 + a % 4;
      default:
        return static_cast<std::int32_t>((a | (b << 8)) * 0x01010101u);
    }
  }
  std::uint16_t KeyNumber(std::uint8_t a) const {
    const int keys = model_ != nullptr ? model_->KeyCount() : 10;
    // Now and then one outside the table's keys.
    if (a >= 0xF0) return static_cast<std::uint16_t>(a & 0x0F);
    return static_cast<std::uint16_t>(keys == 0 ? 1 : 1 + a % keys);
  }
  bool KnownIndex(std::uint16_t keyNumber) const {
    return model_ != nullptr && keyNumber >= 1 && keyNumber <= model_->KeyCount();
  }

  void LockTable() {
    const Status locked = Check(engine_.LockTable(table_));
    if (locked.ok() && options_.shared && !options_.noLocking) writeLocked_ = true;
    if (!options_.readOnly && !options_.noLocking) Expect(locked, Code::kOk, "LockTable");
  }

  void UnlockTable() {
    const Status unlocked = Check(engine_.UnlockTable(table_));
    if (unlocked.ok()) writeLocked_ = false;
    if (!options_.readOnly && !options_.noLocking) Expect(unlocked, Code::kOk, "UnlockTable");
  }

  void AddRecord(std::uint8_t fill) {
    const std::string record = Fill(fill);
    std::int32_t number = 0;
    const Status added = Check(engine_.AddRecord(table_, number, record.data()));
    if (ExpectWrite(added, Code::kOk, true, "AddRecord")) model_->Stored(number, record);
  }

  void AddVarRecord(std::uint8_t a, std::uint8_t fill) {
    const std::string bytes(static_cast<std::size_t>(a) * 8, static_cast<char>(fill));
    std::int32_t number = 0;
    const Status added = Check(engine_.AddVarRecord(table_, number, bytes.data(),
                                                    static_cast<std::uint16_t>(bytes.size())));
    // Its continuation records are not in the model, and the head record is not compared.
    if (ExpectWrite(added, Code::kOk, true, "AddVarRecord")) model_->Stored(number, std::string());
  }

  void GetRecord(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const std::int32_t number = Number(a, b);
    std::string buffer(static_cast<std::size_t>(RecordLength()), '\0');
    const Status read = Check(engine_.GetRecord(table_, number, buffer.data(), (c & 1) != 0));
    if (model_ == nullptr || number < 1) return;
    if (const std::string* stored = model_->Record(number); stored != nullptr) {
      Expect(read, Code::kOk, "GetRecord");
      if (read.ok() && !stored->empty()) FUZZ_CHECK(buffer == *stored);
    }
  }

  void PutRecord(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const std::int32_t number = Number(a, b);
    const std::string record = Fill(c);
    const bool noLockCheck = (b & 1) != 0;
    const Status put = Check(engine_.PutRecord(table_, number, record.data(), noLockCheck));
    if (model_ == nullptr) return;
    if (number < 1) {
      ExpectWrite(put, Code::kRecordZero, !noLockCheck, "PutRecord");
    } else if (model_->IsLive(number)) {
      if (ExpectWrite(put, Code::kOk, !noLockCheck, "PutRecord")) model_->Stored(number, record);
    } else if (put.ok() && number <= engine_.HighestRecordNumber(table_)) {
      Broke();  // over a free record: the free chain is gone
    }
  }

  void AddKey(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const std::uint16_t keyNumber = KeyNumber(a);
    std::int32_t record = model_ != nullptr ? model_->LiveRecord(c) : 0;
    const bool liveRecord = record != 0;
    if (!liveRecord) record = Number(c, b);
    const isam::KeyString key = KeyFrom(b, c);
    const Status added = Check(engine_.AddKey(table_, keyNumber, record, key));
    if (model_ == nullptr) return;
    if (options_.shared && !writeLocked_) {
      ExpectWrite(added, Code::kNotWriteLocked, true, "AddKey");
    } else if (!KnownIndex(keyNumber)) {
      Expect(added, Code::kBadKeyNumber, "AddKey");
    } else if (!liveRecord) {
      if (added.ok()) Broke();  // an entry for a record that is not in use
    } else if (key.size() > model_->Index(keyNumber).KeyLength()) {
      Expect(added, Code::kKeyTooLong, "AddKey");
    } else if (options_.readOnly || options_.noLocking) {
      FUZZ_CHECK(!added.ok());
    } else {
      Expect(added, model_->Index(keyNumber).Add(key, record), "AddKey");
    }
  }

  // Mostly an entry the index holds; else any key with any record.
  void DeleteKey(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const std::uint16_t keyNumber = KeyNumber(a);
    isam::KeyString key = KeyFrom(b, c);
    std::int32_t record = Number(c, b);
    if ((b & 3) != 0 && KnownIndex(keyNumber)) {
      if (const auto entry = model_->Index(keyNumber).EntryAt(c)) {
        key = entry->first;
        record = entry->second;
      }
    }
    DeleteEntry(keyNumber, record, key);
  }

  void DeleteEntry(std::uint16_t keyNumber, std::int32_t record, const isam::KeyString& key) {
    const Status deleted = Check(engine_.DeleteKey(table_, keyNumber, record, key));
    if (model_ == nullptr) return;
    if (options_.shared && !writeLocked_) {
      ExpectWrite(deleted, Code::kNotWriteLocked, true, "DeleteKey");
    } else if (!KnownIndex(keyNumber)) {
      Expect(deleted, Code::kBadKeyNumber, "DeleteKey");
    } else if (key.size() > model_->Index(keyNumber).KeyLength()) {
      Expect(deleted, Code::kKeyTooLong, "DeleteKey");
    } else if (options_.readOnly || options_.noLocking) {
      FUZZ_CHECK(!deleted.ok());
    } else {
      Expect(deleted, model_->Index(keyNumber).Remove(key, record), "DeleteKey");
    }
  }

  // A record in use goes with its entries, as a program removes one; a variable-length record
  // that the script added with its continuation records.
  void DeleteRecord(std::uint8_t a, std::uint8_t b) {
    const std::int32_t number = Number(a, b);
    const bool live = model_ != nullptr && model_->IsLive(number);
    const bool variable = live && model_->Record(number)->empty();
    if (live) {
      for (int i = 1; i <= model_->KeyCount(); ++i) {
        for (const auto& [key, record] : model_->Index(i).EntriesOf(number)) {
          DeleteEntry(static_cast<std::uint16_t>(i), record, key);
          if (model_ == nullptr) return;
        }
      }
    }
    const Status deleted = Check(variable ? engine_.DeleteVarRecord(table_, number)
                                          : engine_.DeleteRecord(table_, number));
    if (model_ == nullptr) return;
    if (live) {
      if (ExpectWrite(deleted, Code::kOk, true, "DeleteRecord")) model_->Freed(number);
    } else if (number < 1 || number > engine_.HighestRecordNumber(table_)) {
      ExpectWrite(deleted, Code::kRecordNotInUse, true, "DeleteRecord");
    } else if (deleted.ok()) {
      Broke();  // a continuation record of one the script added: that record's chain is cut
    }
  }

  void FindKey(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const std::uint16_t keyNumber = KeyNumber(a);
    const isam::KeyString key = KeyFrom(b, c);
    std::int32_t record = -1;
    const Status found = Check(engine_.FindKey(table_, keyNumber, record, key));
    if (model_ == nullptr) return;
    if (!KnownIndex(keyNumber)) return Expect(found, Code::kBadKeyNumber, "FindKey");
    const std::optional<std::int32_t> expected = model_->Index(keyNumber).Find(key);
    Expect(found, expected ? Code::kOk : Code::kKeyNotFound, "FindKey");
    if (found.ok() && expected) FUZZ_CHECK(record == *expected);
  }

  void SearchKey(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const std::uint16_t keyNumber = KeyNumber(a);
    const isam::KeyString asked = KeyFrom(b, c);
    isam::KeyString key = asked;
    std::int32_t record = -1;
    const Status found = Check(engine_.SearchKey(table_, keyNumber, record, key));
    if (model_ == nullptr) return;
    if (!KnownIndex(keyNumber)) return Expect(found, Code::kBadKeyNumber, "SearchKey");
    const auto expected = model_->Index(keyNumber).Search(asked);
    Expect(found, expected ? Code::kOk : Code::kNoKeyAtOrAfter, "SearchKey");
    if (found.ok() && expected) {
      FUZZ_CHECK(key == expected->first);
      FUZZ_CHECK(record == expected->second);
    }
  }

  // What was written is in the files: closing and opening again changes nothing the model knows.
  void Reopen() {
    const Status closed = Check(engine_.CloseTable(table_));
    if (!closed.ok()) {
      Broke();
      return;
    }
    writeLocked_ = false;
    const Status opened = Check(engine_.OpenTable(table_, name_, options_));
    FUZZ_CHECK_SAYING(opened.ok(),
                      "opening again: " + std::to_string(isam::CodeNumber(opened.code())));
  }

  isam::Engine& engine_;
  isam::TableHandle& table_;
  isam::OpenOptions options_;
  const std::string& name_;
  TableModel* model_;
  bool writeLocked_ = false;
};

void CheckAgainstModel(const std::string& name, TableModel& model) {
  const isam::TableCheck check = isam::CheckTable(name);
  FUZZ_CHECK_SAYING(check.Sound(), check.problems.front());
  for (int i = 1; i <= model.KeyCount(); ++i) {
    std::vector<IndexModel::Entry> listed;
    std::string error;
    FUZZ_CHECK(isam::ListIndexEntries(
        name, i,
        [&](const isam::KeyString& key, std::int32_t record) { listed.emplace_back(key, record); },
        &error));
    std::size_t at = 0;
    model.Index(i).ForEach([&](const isam::KeyString& key, std::int32_t record) {
      FUZZ_CHECK(at < listed.size() && listed[at].first == key && listed[at].second == record);
      ++at;
    });
    FUZZ_CHECK(at == listed.size());
  }
  host::File data;
  FUZZ_CHECK(host::File::Open(name + ".DAT", host::Access::kReadOnly, &data) ==
             host::DosError::kOk);
  for (const auto& [number, bytes] : model.Records()) {
    if (bytes.empty()) continue;
    std::string stored(bytes.size(), '\0');
    std::size_t got = 0;
    FUZZ_CHECK(data.ReadAt(static_cast<std::uint64_t>(number) * model.RecordLength(), stored.data(),
                           stored.size(), &got) == host::DosError::kOk);
    FUZZ_CHECK(got == stored.size() && stored == bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  ByteReader reader(input, size);
  const std::uint8_t how = reader.Byte();
  const std::uint16_t dataLength = reader.Word();
  const std::uint16_t indexLength = reader.Word();
  const std::uint16_t diaLength = reader.Word();
  Files files;
  files.data = std::string(reader.Bytes(dataLength));
  files.index = std::string(reader.Bytes(indexLength));
  files.dia = std::string(reader.Bytes(diaLength));
  files.hasDia = diaLength > 0;
  const isam::OpenOptions options{.readOnly = (how & 1) != 0,
                                  .noLocking = (how & 2) != 0,
                                  .saveMode = (how & 4) != 0,
                                  .shared = (how & 8) != 0};
  const std::uint8_t netType = (how & 16) != 0 ? 2 : 0;
  const int pages = 8 + (how >> 5);

  WriteFiles(files);
  const std::string name = fuzz_support::ScratchDirectory() + "/T";
  // The table check reads anything; a table it finds sound is the model's starting point.
  const bool sound = isam::CheckTable(name).Sound();
  TableModel model;
  const bool modelled = sound && model.Load(name, files);
  if (sound) FUZZ_CHECK(modelled);

  isam::Engine engine;
  engine.SetStationNumber(1);
  FUZZ_CHECK(engine.InitIsam(netType, isam::KeepFreeForPageCount(engine, pages), 0) == pages);
  engine.SetStationNumber(1);
  FUZZ_CHECK(engine.AllocVarBuffer(static_cast<std::uint16_t>(
      std::min<std::int32_t>(std::max<std::int32_t>(model.RecordLength(), 512), 0xFFFF))));
  isam::TableHandle table = nullptr;
  const Status opened = CheckOutcome(engine, engine.OpenTable(table, name, options));
  if (sound && !options.readOnly && !options.noLocking) {
    FUZZ_CHECK_SAYING(opened.ok(),
                      "a sound table refused: " + std::to_string(isam::CodeNumber(opened.code())));
  }
  if (opened.ok()) {
    // A read-only open writes nothing, so the model's files stay as they were, sound or not.
    Script script(engine, table, options, name, modelled ? &model : nullptr);
    for (int i = 0; i < kMostOperations && !reader.AtEnd(); ++i) {
      const std::uint8_t code = reader.Byte();
      const std::uint8_t a = reader.Byte();
      const std::uint8_t b = reader.Byte();
      const std::uint8_t c = reader.Byte();
      script.Run(code, a, b, c);
    }
    const bool modelHolds = script.ModelHolds();
    if (script.Close()) {
      if (modelHolds) CheckAgainstModel(name, model);
      // Whatever the table held, what the engine wrote describes its files.
      const Status again = CheckOutcome(engine, engine.OpenTable(table, name, options));
      FUZZ_CHECK_SAYING(again.ok(),
                        "opening again: " + std::to_string(isam::CodeNumber(again.code())));
      static_cast<void>(CheckOutcome(engine, engine.CloseTable(table)));
    }
  }
  static_cast<void>(CheckOutcome(engine, engine.CloseAllTables()));
  engine.FreeVarBuffer();
  static_cast<void>(CheckOutcome(engine, engine.ExitIsam()));
  return 0;
}
