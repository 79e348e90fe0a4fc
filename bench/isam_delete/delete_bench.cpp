// Deleting entries beside adding them, on a table of the VD file database's shape (records of
// 154 bytes, a unique 9-byte name key and three keys with duplicates): 100,000 entries are added
// in random name order, then (a) 10,000 more are added one by one, each record with its four
// keys, and (b) 10,000 of the first are removed one by one, each with its four keys and its
// record, in random order, with the programs' default page stack. The file transfers per entry
// are printed as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "isam/engine.h"
#include "isam/keys.h"
#include "tests/support/temp_dir.h"

namespace {

// Times adding and removing 10,000 entries on a freshly filled engine table. Both benchmarks draw
// on one generated list of entries kept for the whole process. Filled stores the first part of it
// untimed and keeps the record number given to each entry, because a removal must name the record
// as well as its keys. Each iteration builds its own table, so the changes of one run don't reach
// the next. A failed step drops the table, and the null pointer then ends the loop and skips the
// benchmark.
constexpr int kTable = 100000;
constexpr int kChanged = 10000;
constexpr int kRecordLength = 154;

struct Entry {
  std::string record;
  isam::KeyString keys[4];
};

std::vector<Entry> MakeEntries(int count) {
  std::mt19937 random(2027);
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
  std::set<std::string> names;
  std::vector<Entry> entries;
  while (static_cast<int>(entries.size()) < count) {
    std::string name;
    const int length = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < length; ++i) name.push_back(kLetters[random() % 38]);
    name += ".ZIP";
    // Key 1 is defined without duplicates, so a repeated name is thrown away and the loop runs
    // until count distinct names exist.
    if (!names.insert(name).second) continue;
    Entry entry;
    entry.record.assign(kRecordLength, '\0');
    // A length byte comes first, then the characters: "AB.ZIP" gives 6 and six letters. The
    // longest name has 12 characters, so bytes 13 onwards stay zero.
    entry.record[0] = static_cast<char>(name.size());
    std::copy(name.begin(), name.end(), entry.record.begin() + 1);
    entry.keys[0] = isam::PackKey(name, 9);
    entry.keys[1] = isam::LongKey(static_cast<std::int32_t>(30000 + random() % 5000));
    entry.keys[2] = isam::IntKey(static_cast<std::uint16_t>(1 + random() % 40));
    // Short names bring the dot along: "Q.ZIP" gives "Q.Z".
    entry.keys[3] = isam::PackKey(name.substr(0, 3), 8);
    entries.push_back(entry);
  }
  return entries;
}

class Table {
 public:
  Table() {
    isam::KeyDefinitions keys{};
    keys[0] = {9, 0};
    keys[1] = {4, 1};
    keys[2] = {2, 1};
    keys[3] = {8, 1};
    if (engine_.InitIsam(0, isam::PageStackKeepFree(engine_), 0) == 0) return;
    if (!engine_.CreateTable(directory_.File("VDFILES"), kRecordLength, 4, keys).ok()) return;
    static_cast<void>(engine_.OpenTable(table_, directory_.File("VDFILES"), {}));
  }
  ~Table() {
    static_cast<void>(engine_.CloseTable(table_));
    static_cast<void>(engine_.ExitIsam());
  }
  // The record goes first because AddRecord fills in the number that all four keys then carry. A
  // failure leaves the earlier steps in place, so callers discard the table.
  bool Add(const Entry& entry, std::int32_t* number) {
    if (!engine_.AddRecord(table_, *number, entry.record.data()).ok()) return false;
    for (int k = 0; k < 4; ++k) {
      if (!engine_.AddKey(table_, static_cast<std::uint16_t>(k + 1), *number, entry.keys[k]).ok()) {
        return false;
      }
    }
    return true;
  }
  // The number goes with every key because three of the indexes allow duplicates, where the key
  // value alone doesn't single out an entry.
  bool Remove(const Entry& entry, std::int32_t number) {
    for (int k = 0; k < 4; ++k) {
      if (!engine_.DeleteKey(table_, static_cast<std::uint16_t>(k + 1), number, entry.keys[k])
               .ok()) {
        return false;
      }
    }
    return engine_.DeleteRecord(table_, number).ok();
  }
  std::uint64_t Transfers() const {
    const isam::EngineStatistics statistics = engine_.Statistics();
    return statistics.fileReads + statistics.fileWrites;
  }

 private:
  // Declared before the engine so that it is destroyed after it.
  testing_support::TempDir directory_;
  isam::Engine engine_;
  isam::TableHandle table_ = nullptr;
};

const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = MakeEntries(kTable + kChanged);
  return entries;
}

// A table of the first kTable entries; their record numbers.
std::unique_ptr<Table> Filled(std::vector<std::int32_t>* numbers) {
  auto table = std::make_unique<Table>();
  numbers->assign(kTable, 0);
  for (int i = 0; i < kTable; ++i) {
    // Keeps numbers[i] paired with Entries()[i], which RemoveTenThousand relies on.
    if (!table->Add(Entries()[i], &(*numbers)[i])) return nullptr;
  }
  return table;
}

void AddTenThousand(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::int32_t> numbers;
    auto table = Filled(&numbers);
    // The filling has already moved the counters, so only the difference from here belongs to the
    // timed loop.
    const std::uint64_t before = table ? table->Transfers() : 0;
    state.ResumeTiming();
    for (int i = kTable; table && i < kTable + kChanged; ++i) {
      std::int32_t number = 0;
      if (!table->Add(Entries()[i], &number)) table.reset();
    }
    state.PauseTiming();
    if (!table) {
      state.SkipWithError("add failed");
      break;
    }
    state.counters["transfers/entry"] = static_cast<double>(table->Transfers() - before) / kChanged;
    table.reset();
    state.ResumeTiming();
  }
}

void RemoveTenThousand(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::int32_t> numbers;
    auto table = Filled(&numbers);
    std::vector<int> order(kTable);
    for (int i = 0; i < kTable; ++i) order[i] = i;
    // Shuffling all positions and taking the first kChanged picks distinct entries from the whole
    // table, so none is removed twice.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    const std::uint64_t before = table ? table->Transfers() : 0;
    state.ResumeTiming();
    for (int i = 0; table && i < kChanged; ++i) {
      if (!table->Remove(Entries()[order[i]], numbers[order[i]])) table.reset();
    }
    state.PauseTiming();
    if (!table) {
      state.SkipWithError("remove failed");
      break;
    }
    state.counters["transfers/entry"] = static_cast<double>(table->Transfers() - before) / kChanged;
    table.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(AddTenThousand)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(RemoveTenThousand)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
