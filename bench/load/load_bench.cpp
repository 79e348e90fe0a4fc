// Imports a generated list of 100,000 entries with keywords and a 500-word BADKEYS.LST, end to
// end, with the built vdload, and the same rows with the sqlite3 command-line tool, each into a
// fresh table. Reports wall time per import and the peak resident memory of each program.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/load/child_process.h"
#include "bench/load/list_generator.h"

namespace bench_load {
namespace {

constexpr std::size_t kEntries = 100000;

void Generate(const std::string& directory) { GenerateBoard(directory, kEntries); }

struct BoardFiles {
  std::string directory;
  std::string sqlScript;
  bool ready = false;
};

const BoardFiles& Board() {
  static BoardFiles board = [] {
    BoardFiles files;
    files.directory = (std::filesystem::temp_directory_path() / "vd_bench_load").string();
    std::filesystem::remove_all(files.directory);
    files.ready = RunInChild(Generate, files.directory);
    files.sqlScript = files.directory + "/IMPORT.SQL";
    return files;
  }();
  return board;
}

void RemoveTables(const BoardFiles& board) {
  for (const char* name : {"/VD/FILEDAT.DAT", "/VD/FILEDAT.IX", "/VD/FILEDAT.DIA", "/bench.db"}) {
    std::filesystem::remove(board.directory + name);
  }
}

void Report(benchmark::State& state, const ChildResult& result) {
  if (result.exitCode != 0) state.SkipWithError("the import failed");
  state.SetIterationTime(result.seconds);
  state.counters["max_rss_kb"] = static_cast<double>(result.maxResidentKilobytes);
}

// The argument is the page stack in bytes: 30000 is what the programs take by default, 2048000
// matches the page cache the sqlite3 tool takes by default.
void BM_VdloadImport(benchmark::State& state) {
  const BoardFiles& board = Board();
  if (!board.ready) {
    state.SkipWithError("the board could not be generated");
    return;
  }
  const std::string pageStack = "VD_PAGE_STACK_BYTES=" + std::to_string(state.range(0));
  for (auto _ : state) {
    RemoveTables(board);
    ChildResult result = RunChild(board.directory,
                                  {std::string(VD_BIN_DIR) + "/vdload", "LIST.TXT", "0", "1", "14",
                                   "24", "33", "2", "N", "Y"},
                                  {pageStack}, "");
    Report(state, result);
  }
  state.counters["entries"] = static_cast<double>(kEntries);
}

// The preview of the same list against the table that holds it all: every name looked up
// without locks, every entry printed (to /dev/null).
void BM_VdloadDryRun(benchmark::State& state) {
  const BoardFiles& board = Board();
  if (!board.ready) {
    state.SkipWithError("the board could not be generated");
    return;
  }
  const std::vector<std::string> import = {
      std::string(VD_BIN_DIR) + "/vdload", "LIST.TXT", "0", "1", "14", "24", "33", "2", "N", "Y"};
  if (!std::filesystem::exists(board.directory + "/VD/FILEDAT.DAT") &&
      RunChild(board.directory, import, {}, "").exitCode != 0) {
    state.SkipWithError("the import failed");
    return;
  }
  std::vector<std::string> preview = import;
  preview.insert(preview.begin() + 1, "--dry-run");
  for (auto _ : state) Report(state, RunChild(board.directory, preview, {}, ""));
  state.counters["entries"] = static_cast<double>(kEntries);
}

void BM_Sqlite3Import(benchmark::State& state) {
  const BoardFiles& board = Board();
  if (!board.ready) {
    state.SkipWithError("the board could not be generated");
    return;
  }
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
    state.SkipWithError("sqlite3 command-line tool not installed");
    return;
  }
  for (auto _ : state) {
    RemoveTables(board);
    ChildResult result = RunChild(board.directory, {"sqlite3", "bench.db"}, {}, board.sqlScript);
    Report(state, result);
  }
  state.counters["entries"] = static_cast<double>(kEntries);
}

BENCHMARK(BM_VdloadImport)
    ->Arg(30000)
    ->Arg(2048000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_VdloadDryRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sqlite3Import)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace bench_load

BENCHMARK_MAIN();
