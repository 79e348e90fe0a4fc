// Imports a generated list (100,000 entries, and 1,000,000 to show how the cost grows) with
// keywords, 200 area headings per 100,000 entries and a 500-word BADKEYS.LST, end to end, with the
// built vdload at the programs' defaults, and the same rows with the sqlite3 command-line tool
// (the same three indexes plus a keyword table with its index, one transaction, journal off),
// each into a fresh table. Reports wall time per import and the peak resident memory of each
// program, and at the end the vdload/sqlite3 time ratio for each list.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/load/child_process.h"
#include "bench/load/list_generator.h"
#include "common/wildcat_config.h"

namespace bench_load {
namespace {

constexpr std::int64_t kSmall = 100000;
constexpr std::int64_t kLarge = 1000000;
constexpr std::size_t kSharedEntries = kSmall;

struct BoardFiles {
  std::string directory;
  std::string sqlScript;
  bool ready = false;
};

std::size_t generatedEntries = 0;
void Generate(const std::string& directory) { GenerateBoard(directory, generatedEntries); }

std::map<std::size_t, BoardFiles>& Boards() {
  static std::map<std::size_t, BoardFiles> boards;
  return boards;
}

// One board per list size, made at its first use and kept for the run.
const BoardFiles& Board(std::size_t entries) {
  std::map<std::size_t, BoardFiles>& boards = Boards();
  auto found = boards.find(entries);
  if (found != boards.end()) return found->second;
  BoardFiles files;
  files.directory =
      (std::filesystem::temp_directory_path() / ("vd_bench_load_" + std::to_string(entries)))
          .string();
  std::filesystem::remove_all(files.directory);
  generatedEntries = entries;
  files.ready = RunInChild(Generate, files.directory);
  files.sqlScript = files.directory + "/IMPORT.SQL";
  return boards.emplace(entries, files).first->second;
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

std::vector<std::string> ImportCommand(const std::string& list = "LIST.TXT") {
  return {std::string(VD_BIN_DIR) + "/vdload", list, "0", "1", "14", "24", "33", "2", "N", "Y"};
}

// The board's network type (byte 380 of MAKEWILD.DAT): 0 none, 2 DOS sharing.
bool SetNetworkType(const BoardFiles& board, std::uint8_t type) {
  const std::string path = board.directory + "/" + common::kMakewildFileName;
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (file == nullptr) return false;
  const bool written = std::fseek(file, common::kMakewildNetworkType, SEEK_SET) == 0 &&
                       std::fputc(type, file) != EOF;
  return std::fclose(file) == 0 && written;
}

// range(0): the entries; range(1): the page stack in bytes, 0 for the programs' default (no
// environment variable), 30000 for the twelve buffers that the DOS heap gave.
void BM_VdloadImport(benchmark::State& state) {
  const BoardFiles& board = Board(static_cast<std::size_t>(state.range(0)));
  if (!board.ready) {
    state.SkipWithError("the board could not be generated");
    return;
  }
  std::vector<std::string> environment;
  if (state.range(1) != 0) {
    environment.push_back("VD_PAGE_STACK_BYTES=" + std::to_string(state.range(1)));
  }
  for (auto _ : state) {
    RemoveTables(board);
    Report(state, RunChild(board.directory, ImportCommand(), environment, ""));
  }
  state.counters["entries"] = static_cast<double>(state.range(0));
}

// The list imported record by record into a catalogue that already holds the earlier list's
// entries, range(0) the board's network type: 2 (one station sharing the table, every entry
// under its own hold of the write lock) against 0 (no network).
void BM_VdloadIntoHeldCatalogue(benchmark::State& state) {
  const BoardFiles& board = Board(kSharedEntries);
  if (!board.ready) {
    state.SkipWithError("the board could not be generated");
    return;
  }
  const auto type = static_cast<std::uint8_t>(state.range(0));
  const std::vector<std::string> node = {"WCNODEID=1"};  // a network needs a node number
  for (auto _ : state) {
    RemoveTables(board);
    if (!SetNetworkType(board, type) ||
        RunChild(board.directory, ImportCommand(kEarlierListName), node, "").exitCode != 0) {
      state.SkipWithError("the earlier list could not be imported");
      break;
    }
    Report(state, RunChild(board.directory, ImportCommand(), node, ""));
  }
  static_cast<void>(SetNetworkType(board, 0));
  state.counters["entries"] = static_cast<double>(kSharedEntries);
}

// The preview of the same list against the table that holds it all: every name looked up
// without locks, every entry printed (to /dev/null).
void BM_VdloadDryRun(benchmark::State& state) {
  const BoardFiles& board = Board(static_cast<std::size_t>(state.range(0)));
  if (!board.ready) {
    state.SkipWithError("the board could not be generated");
    return;
  }
  if (!std::filesystem::exists(board.directory + "/VD/FILEDAT.DAT") &&
      RunChild(board.directory, ImportCommand(), {}, "").exitCode != 0) {
    state.SkipWithError("the import failed");
    return;
  }
  std::vector<std::string> preview = ImportCommand();
  preview.insert(preview.begin() + 1, "--dry-run");
  for (auto _ : state) Report(state, RunChild(board.directory, preview, {}, ""));
  state.counters["entries"] = static_cast<double>(state.range(0));
}

void BM_Sqlite3Import(benchmark::State& state) {
  const BoardFiles& board = Board(static_cast<std::size_t>(state.range(0)));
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
    Report(state, RunChild(board.directory, {"sqlite3", "bench.db"}, {}, board.sqlScript));
  }
  state.counters["entries"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_VdloadImport)
    ->Args({kSmall, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Sqlite3Import)
    ->Arg(kSmall)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_VdloadImport)
    ->Args({kSmall, 30000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_VdloadIntoHeldCatalogue)
    ->Arg(0)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_VdloadDryRun)
    ->Arg(kSmall)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_VdloadImport)
    ->Args({kLarge, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Sqlite3Import)
    ->Arg(kLarge)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Collects each run's time so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.run_name.function_name;
      const std::string args = run.run_name.args;
      const auto entries = std::stoll(args.substr(0, args.find('/')));
      if (name == "BM_VdloadImport" && args == std::to_string(entries) + "/0") {
        vdload_[entries] = run.GetAdjustedRealTime();
      } else if (name == "BM_Sqlite3Import") {
        sqlite_[entries] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nvdload at its defaults against the sqlite3 tool (ratio = vdload / sqlite3)\n");
    for (const auto& [entries, mine] : vdload_) {
      const auto peer = sqlite_.find(entries);
      if (peer == sqlite_.end()) continue;
      std::printf("  %8lld entries: vdload %8.1f ms, sqlite3 %8.1f ms, ratio %.2f\n",
                  static_cast<long long>(entries), mine, peer->second, mine / peer->second);
    }
  }

 private:
  std::map<long long, double> vdload_;
  std::map<long long, double> sqlite_;
};

}  // namespace
}  // namespace bench_load

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench_load::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  // The lists and scripts of a million entries take hundreds of megabytes.
  for (const auto& [entries, board] : bench_load::Boards()) {
    std::filesystem::remove_all(board.directory);
  }
  benchmark::Shutdown();
  return 0;
}
