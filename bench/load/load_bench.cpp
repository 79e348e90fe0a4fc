// Imports a generated list of 100,000 entries with keywords and a 500-word BADKEYS.LST, end to
// end, with the built vdload, and the same rows with the sqlite3 command-line tool, each into a
// fresh table. Reports wall time per import and the peak resident memory of each program.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/load/child_process.h"
#include "bench/load/list_generator.h"

namespace bench_load {
namespace {

constexpr std::size_t kEntries = 100000;

const GeneratedBoard& Board() {
  static GeneratedBoard board = [] {
    std::string directory = (std::filesystem::temp_directory_path() / "vd_bench_load").string();
    std::filesystem::remove_all(directory);
    return GenerateBoard(directory, kEntries);
  }();
  return board;
}

void RemoveTables(const GeneratedBoard& board) {
  for (const char* name : {"/VD/FILEDAT.DAT", "/VD/FILEDAT.IX", "/VD/FILEDAT.DIA", "/bench.db"}) {
    std::filesystem::remove(board.directory + name);
  }
}

void Report(benchmark::State& state, const ChildResult& result) {
  if (result.exitCode != 0) state.SkipWithError("the import failed");
  state.SetIterationTime(result.seconds);
  state.counters["max_rss_kb"] = static_cast<double>(result.maxResidentKilobytes);
}

void BM_VdloadImport(benchmark::State& state) {
  const GeneratedBoard& board = Board();
  for (auto _ : state) {
    RemoveTables(board);
    ChildResult result = RunChild(board.directory,
                                  {std::string(VD_BIN_DIR) + "/vdload", "LIST.TXT", "0", "1", "14",
                                   "24", "33", "2", "N", "Y"},
                                  {}, "");
    Report(state, result);
  }
  state.counters["entries"] = static_cast<double>(board.entries);
  state.counters["keywords"] = static_cast<double>(board.keywords);
}

void BM_Sqlite3Import(benchmark::State& state) {
  const GeneratedBoard& board = Board();
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
    state.SkipWithError("sqlite3 command-line tool not installed");
    return;
  }
  for (auto _ : state) {
    RemoveTables(board);
    ChildResult result = RunChild(board.directory, {"sqlite3", "bench.db"}, {}, board.sqlScript);
    Report(state, result);
  }
  state.counters["entries"] = static_cast<double>(board.entries);
  state.counters["keywords"] = static_cast<double>(board.keywords);
}

BENCHMARK(BM_VdloadImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sqlite3Import)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace bench_load

BENCHMARK_MAIN();
