// The engine and SQLite side by side on the same generated data: 100,000 records of 154 bytes
// with a 9-byte packed name key in random order and three more keys as in the VD file database
// (a 4-byte long key, a 2-byte integer key and an 8-byte packed keyword, all with duplicates).
// (a) adding every record with its keys, (b) 100,000 exact finds of present names in random
// order, (c) an ordered walk through the name index. The engine runs as the programs run it:
// their default page stack (the finds and the walk also with sixteen page buffers, so that pages
// come from the file and each is checked as it is read), and the walk as successive next-key
// searches, which is the engine's only way through an index. SQLite gets its best honest setup for
// the same job: the same columns and indexes, prepared statements reused, one transaction, no
// journal, no syncing and the file locked once for the whole run, the finds in one read
// transaction, the walk as one stepping SELECT ... ORDER BY, with its default page cache (2000 KiB)
// and with a large one (64 MiB). At the end the engine/SQLite time ratios and the engine's file
// reads and writes per operation are printed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "isam/engine.h"
#include "isam/keys.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kRecordLength = 154;

struct Row {
  std::string record;  // 154 bytes
  isam::KeyString name;
  isam::KeyString date;
  isam::KeyString area;
  isam::KeyString keyword;
};

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = [] {
    std::mt19937 random(2026);
    std::set<std::string> names;
    std::vector<Row> made;
    made.reserve(kRecords);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
    static const char* kExtensions[] = {"ZIP", "ARJ", "LZH", "TXT", "EXE", "GIF"};
    std::vector<std::string> words;
    for (int w = 0; w < 2000; ++w) {
      std::string word;
      const int length = 3 + static_cast<int>(random() % 8);
      for (int i = 0; i < length; ++i) word.push_back(kLetters[random() % 26]);
      words.push_back(word);
    }
    while (static_cast<int>(made.size()) < kRecords) {
      std::string name;
      const int length = 1 + static_cast<int>(random() % 8);
      for (int i = 0; i < length; ++i) name.push_back(kLetters[random() % 38]);
      name += ".";
      name += kExtensions[random() % 6];
      if (!names.insert(name).second) continue;
      Row row;
      row.record.assign(kRecordLength, '\0');
      row.record[0] = static_cast<char>(name.size());
      std::memcpy(row.record.data() + 1, name.data(), name.size());
      for (int i = 20; i < kRecordLength; ++i) row.record[i] = static_cast<char>(random());
      row.name = isam::PackKey(name, 9);
      row.date = isam::LongKey(static_cast<std::int32_t>(30000 + random() % 5000));
      row.area = isam::IntKey(static_cast<std::uint16_t>(1 + random() % 40));
      row.keyword = isam::PackKey(words[random() % words.size()], 8);
      made.push_back(row);
    }
    return made;
  }();
  return rows;
}

// The next key after `key` in a 9-byte index: the key plus one, as a 72-bit number.
isam::KeyString Successor(const isam::KeyString& key, bool* wrapped) {
  std::string bytes = key.str();
  bytes.resize(9, '\0');
  for (int i = 8; i >= 0; --i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c != 0xFF) {
      bytes[i] = static_cast<char>(c + 1);
      *wrapped = false;
      return isam::KeyString(bytes);
    }
    bytes[i] = 0;
  }
  *wrapped = true;
  return isam::KeyString(bytes);
}

// Engine side.
class IsamTable {
 public:
  // pageStackBytes 0: the programs' default page stack.
  explicit IsamTable(std::int64_t pageStackBytes) {
    isam::KeyDefinitions keys{};
    keys[0] = {9, 0};
    keys[1] = {4, 1};
    keys[2] = {2, 1};
    keys[3] = {8, 1};
    // A table that cannot be made leaves the handle nil: AddAll then reports the failure.
    const std::int32_t keepFree =
        pageStackBytes == 0
            ? isam::PageStackKeepFree(engine_)
            : isam::KeepFreeForPageCount(engine_, static_cast<int>(pageStackBytes / 2472));
    if (engine_.InitIsam(0, keepFree, 0) == 0) return;
    if (!engine_.CreateTable(directory_.File("VDFILES"), kRecordLength, 4, keys).ok()) return;
    static_cast<void>(engine_.OpenTable(table_, directory_.File("VDFILES"), {}));
  }
  ~IsamTable() {
    // What the benchmark measured is done; the scratch directory goes with the files.
    static_cast<void>(engine_.CloseTable(table_));
    static_cast<void>(engine_.ExitIsam());
  }
  bool AddAll() {
    for (const Row& row : Rows()) {
      std::int32_t record = 0;
      if (!engine_.AddRecord(table_, record, row.record.data()).ok() ||
          !engine_.AddKey(table_, 1, record, row.name).ok() ||
          !engine_.AddKey(table_, 2, record, row.date).ok() ||
          !engine_.AddKey(table_, 3, record, row.area).ok() ||
          !engine_.AddKey(table_, 4, record, row.keyword).ok()) {
        return false;
      }
    }
    return true;
  }
  // The sum of the record numbers found (a missing key adds nothing).
  std::int64_t FindAll(const std::vector<int>& order) {
    std::int64_t sum = 0;
    for (int i : order) {
      std::int32_t record = 0;
      if (engine_.FindKey(table_, 1, record, Rows()[i].name).ok()) sum += record;
    }
    return sum;
  }
  std::int64_t Scan() {
    std::int64_t count = 0;
    isam::KeyString key;
    for (;;) {
      std::int32_t record = 0;
      if (!engine_.SearchKey(table_, 1, record, key).ok()) break;
      ++count;
      bool wrapped = false;
      key = Successor(key, &wrapped);
      if (wrapped) break;
    }
    return count;
  }
  std::uint64_t Reads() const { return engine_.Statistics().fileReads; }
  std::uint64_t Writes() const { return engine_.Statistics().fileWrites; }

 private:
  testing_support::TempDir directory_;
  isam::Engine engine_;
  isam::TableHandle table_ = nullptr;
};

// SQLite side.
class SqliteTable {
 public:
  explicit SqliteTable(std::int64_t cacheKibibytes) {
    sqlite3_open(directory_.File("vdfiles.db").c_str(), &db_);
    Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;");
    // A negative cache size is in KiB.
    Exec(("PRAGMA cache_size=-" + std::to_string(cacheKibibytes) + ";").c_str());
    Exec(
        "CREATE TABLE files(id INTEGER PRIMARY KEY, name BLOB, date BLOB, area BLOB, "
        "keyword BLOB, record BLOB);"
        "CREATE UNIQUE INDEX files_name ON files(name);"
        "CREATE INDEX files_date ON files(date);"
        "CREATE INDEX files_area ON files(area);"
        "CREATE INDEX files_keyword ON files(keyword);");
    sqlite3_prepare_v2(db_,
                       "INSERT INTO files(name, date, area, keyword, record) VALUES(?,?,?,?,?)", -1,
                       &insert_, nullptr);
    sqlite3_prepare_v2(db_, "SELECT id FROM files WHERE name = ?", -1, &find_, nullptr);
    sqlite3_prepare_v2(db_, "SELECT id, name FROM files ORDER BY name", -1, &scan_, nullptr);
  }
  ~SqliteTable() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(find_);
    sqlite3_finalize(scan_);
    sqlite3_close(db_);
  }
  bool AddAll() {
    Exec("BEGIN");
    for (const Row& row : Rows()) {
      Bind(insert_, 1, row.name);
      Bind(insert_, 2, row.date);
      Bind(insert_, 3, row.area);
      Bind(insert_, 4, row.keyword);
      sqlite3_bind_blob(insert_, 5, row.record.data(), kRecordLength, SQLITE_STATIC);
      if (sqlite3_step(insert_) != SQLITE_DONE) return false;
      sqlite3_reset(insert_);
    }
    Exec("COMMIT");
    return true;
  }
  // In one read transaction, as a program doing many lookups would: otherwise every statement
  // takes and drops the file lock and checks the file for changes by others.
  std::int64_t FindAll(const std::vector<int>& order) {
    std::int64_t sum = 0;
    Exec("BEGIN");
    for (int i : order) {
      sqlite3_bind_blob(find_, 1, Rows()[i].name.data(), Rows()[i].name.size(), SQLITE_STATIC);
      if (sqlite3_step(find_) == SQLITE_ROW) sum += sqlite3_column_int64(find_, 0);
      sqlite3_reset(find_);
    }
    Exec("COMMIT");
    return sum;
  }
  // Every row in name order, each name taken out as the engine's walk hands each key back.
  std::int64_t Scan() {
    std::int64_t count = 0;
    std::int64_t bytes = 0;
    while (sqlite3_step(scan_) == SQLITE_ROW) {
      ++count;
      bytes += sqlite3_column_int64(scan_, 0) + sqlite3_column_bytes(scan_, 1);
    }
    sqlite3_reset(scan_);
    benchmark::DoNotOptimize(bytes);
    return count;
  }

 private:
  void Exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  static void Bind(sqlite3_stmt* statement, int column, const isam::KeyString& key) {
    sqlite3_bind_blob(statement, column, key.data(), key.size(), SQLITE_TRANSIENT);
  }
  testing_support::TempDir directory_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* find_ = nullptr;
  sqlite3_stmt* scan_ = nullptr;
};

std::vector<int> FindOrder() {
  std::vector<int> order(kRecords);
  for (int i = 0; i < kRecords; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(99));
  return order;
}

constexpr std::int64_t kProgramsDefault = 0;  // the engine's argument
// Sixteen page buffers (in bytes): the finds and the walk read pages from the file, each checked
// as it is read, where the default page stack holds the whole index.
constexpr std::int64_t kSmallPageStack = 16 * 2472;
constexpr std::int64_t kSqliteDefaultCache = 2000;     // KiB, SQLite's default
constexpr std::int64_t kSqliteLargeCache = 64 * 1024;  // KiB

void SetIoCounters(benchmark::State& state, const IsamTable& table, std::uint64_t reads,
                   std::uint64_t writes, std::int64_t operations) {
  state.counters["reads/op"] =
      static_cast<double>(table.Reads() - reads) / static_cast<double>(operations);
  state.counters["writes/op"] =
      static_cast<double>(table.Writes() - writes) / static_cast<double>(operations);
}

void IsamAdd(benchmark::State& state) {
  Rows();
  for (auto _ : state) {
    state.PauseTiming();
    auto table = std::make_unique<IsamTable>(state.range(0));
    state.ResumeTiming();
    if (!table->AddAll()) state.SkipWithError("add failed");
    state.PauseTiming();
    SetIoCounters(state, *table, 0, 0, kRecords);
    table.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void SqliteAdd(benchmark::State& state) {
  Rows();
  for (auto _ : state) {
    state.PauseTiming();
    auto table = std::make_unique<SqliteTable>(state.range(0));
    state.ResumeTiming();
    if (!table->AddAll()) state.SkipWithError("add failed");
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

template <typename Table>
Table& Filled(std::int64_t pageStack) {
  if constexpr (std::is_same_v<Table, IsamTable>) {
    static std::map<std::int64_t, std::unique_ptr<IsamTable>> tables;
    auto& table = tables[pageStack];
    if (!table) {
      table = std::make_unique<IsamTable>(pageStack);
      table->AddAll();
    }
    return *table;
  } else {
    static std::map<std::int64_t, std::unique_ptr<SqliteTable>> tables;
    auto& table = tables[pageStack];
    if (!table) {
      table = std::make_unique<SqliteTable>(pageStack);
      table->AddAll();
    }
    return *table;
  }
}

void IsamFind(benchmark::State& state) {
  IsamTable& table = Filled<IsamTable>(state.range(0));
  const std::vector<int> order = FindOrder();
  const std::uint64_t reads = table.Reads();
  const std::uint64_t writes = table.Writes();
  for (auto _ : state) benchmark::DoNotOptimize(table.FindAll(order));
  SetIoCounters(state, table, reads, writes, state.iterations() * kRecords);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void SqliteFind(benchmark::State& state) {
  SqliteTable& table = Filled<SqliteTable>(state.range(0));
  const std::vector<int> order = FindOrder();
  for (auto _ : state) benchmark::DoNotOptimize(table.FindAll(order));
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void IsamScan(benchmark::State& state) {
  IsamTable& table = Filled<IsamTable>(state.range(0));
  const std::uint64_t reads = table.Reads();
  const std::uint64_t writes = table.Writes();
  std::int64_t count = 0;
  for (auto _ : state) count = table.Scan();
  if (count != kRecords) state.SkipWithError("scan missed entries");
  SetIoCounters(state, table, reads, writes, state.iterations() * kRecords);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void SqliteScan(benchmark::State& state) {
  SqliteTable& table = Filled<SqliteTable>(state.range(0));
  std::int64_t count = 0;
  for (auto _ : state) count = table.Scan();
  if (count != kRecords) state.SkipWithError("scan missed entries");
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(IsamAdd)->Arg(kProgramsDefault)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteAdd)
    ->Arg(kSqliteDefaultCache)
    ->Arg(kSqliteLargeCache)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(IsamFind)
    ->Arg(kProgramsDefault)
    ->Arg(kSmallPageStack)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteFind)
    ->Arg(kSqliteDefaultCache)
    ->Arg(kSqliteLargeCache)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(IsamScan)
    ->Arg(kProgramsDefault)
    ->Arg(kSmallPageStack)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteScan)
    ->Arg(kSqliteDefaultCache)
    ->Arg(kSqliteLargeCache)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Collects each run's time per iteration so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      for (const auto& [name, counter] : run.counters) {
        if (name == "reads/op" || name == "writes/op")
          io_[run.benchmark_name()] += " " + name + "=" + std::to_string(counter.value);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf(
        "\nEngine (programs' default page stack) against SQLite (time per 100,000 "
        "operations; ratio = engine / SQLite, below 1 means the engine is faster)\n");
    for (const char* operation : {"Add", "Find", "Scan"}) {
      const std::string engine = "Isam" + std::string(operation) + "/" +
                                 std::to_string(kProgramsDefault) + "/iterations:3";
      const auto mine = times_.find(engine);
      if (mine == times_.end()) continue;
      const auto io = io_.find(engine);
      std::printf("  %-5s engine %8.1f ms;%s\n", operation, mine->second,
                  io == io_.end() ? "" : io->second.c_str());
      for (std::int64_t cache : {kSqliteDefaultCache, kSqliteLargeCache}) {
        const auto peer = times_.find("Sqlite" + std::string(operation) + "/" +
                                      std::to_string(cache) + "/iterations:3");
        if (peer == times_.end()) continue;
        std::printf("        SQLite cache %6lld KiB %8.1f ms, ratio %.2f\n",
                    static_cast<long long>(cache), peer->second, mine->second / peer->second);
      }
    }
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, std::string> io_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
