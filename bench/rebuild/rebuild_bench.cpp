// The rebuild of a door file database of 100,000 entries with keywords, as a killed vdload leaves
// it: every record written, the data file marked dirty, the index missing what the page stack
// still held. Each iteration rebuilds a fresh copy of the damaged files, through the same call
// as `vdisam rebuild` (scratch files, backups, journal and placement included, every file
// flushed); the copying is not timed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/known_tables.h"
#include "common/vd_file_record.h"
#include "isam/engine.h"
#include "isam/table_rebuild.h"
#include "tools/vdisam/rebuild_keys.h"

namespace {

constexpr int kEntries = 100000;
const char* const kWords[] = {"ARCHIVE",  "UTILITY", "GAME",    "EDITOR",   "GRAPHICS", "SOUND",
                              "COMPILER", "VIEWER",  "NETWORK", "DATABASE", "BASIC",    "PASCAL"};

std::filesystem::path Directory() {
  return std::filesystem::temp_directory_path() / "vd_bench_rebuild";
}

// The damaged table, made once: the records of a full import, the index of half of them, and
// the dirty flag a killed run leaves.
bool MakeDamagedTable(const std::string& table) {
  const common::TableDefinition definition = common::VdFileTableDefinition();
  isam::Engine engine;
  static_cast<void>(engine.InitIsam(0, isam::KeepFreeForPageCount(engine, 512), 0));
  if (!engine.CreateTable(table, definition.recordLength, definition.keyCount, definition.keys)
           .ok()) {
    return false;
  }
  isam::TableHandle handle;
  if (!engine.OpenTable(handle, table, {}).ok()) return false;
  for (int i = 0; i < kEntries; ++i) {
    common::VdFileRecord record;
    record.fileName = "F" + std::to_string(i) + ".ZIP";
    record.fileSize = 1000 + i;
    record.fileDate = static_cast<std::uint16_t>(30000 + i % 3000);
    record.secondDate = record.fileDate;
    record.areaNumber = static_cast<std::uint16_t>(i / 1000);
    record.description = "A description of file number " + std::to_string(i);
    for (int k = 0; k < 3; ++k)
      record.keywords[static_cast<std::size_t>(k)] = kWords[(i + 5 * k) % 12];
    const common::VdFileRecordBytes bytes = common::EncodeVdFileRecord(record);
    std::int32_t number = 0;
    if (!engine.AddRecord(handle, number, bytes.data()).ok()) return false;
    if (i % 2 != 0) continue;
    for (const common::VdFileEntryKey& key : common::VdFileRecordKeys(record)) {
      if (!engine.AddKey(handle, static_cast<std::uint16_t>(key.index), number, key.key).ok()) {
        return false;
      }
    }
  }
  if (!engine.CloseTable(handle).ok()) return false;
  std::filesystem::path data = table + ".DAT";
  std::fstream file(data, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(20);
  file.put(1);
  return static_cast<bool>(file);
}

void BM_RebuildDoorFileDatabase(benchmark::State& state) {
  const std::filesystem::path directory = Directory();
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory / "damaged");
  const std::string damaged = (directory / "damaged" / "FILEDAT").string();
  const std::string table = (directory / "FILEDAT").string();
  if (!MakeDamagedTable(damaged)) {
    state.SkipWithError("the damaged table could not be made");
    return;
  }
  const auto keys = vdisam::KeysOfKnownTable(common::KnownTable::kDoorFiles);
  const common::TableDefinition definition = common::VdFileTableDefinition();
  isam::RebuildRequest request;
  request.tableName = table;
  request.recordLength = definition.recordLength;
  request.keys.assign(definition.keys.begin(), definition.keys.begin() + definition.keyCount);
  request.recordKeys = keys.get();
  std::int64_t entries = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* extension : {".DAT", ".IX"}) {
      std::filesystem::copy_file(damaged + extension, table + extension,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    state.ResumeTiming();
    const isam::RebuildResult result = isam::RebuildTable(request);
    if (result.outcome != isam::RebuildOutcome::kRebuilt) {
      state.SkipWithError(("the rebuild failed: " + result.failure).c_str());
      break;
    }
    entries = 0;
    for (const std::int64_t written : result.keysWritten) entries += written;
  }
  state.counters["records"] = kEntries;
  state.counters["entries"] = static_cast<double>(entries);
  std::filesystem::remove_all(directory);
}
BENCHMARK(BM_RebuildDoorFileDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
