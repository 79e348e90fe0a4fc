// Takes 10,000 entries out of a 100,000-entry catalogue by one pattern (every tenth name, spread
// over the whole table) with the built vdfiles, and puts the same 10,000 entries back with the
// built vdload, which adds them one by one with their keys; both at the programs' defaults, each
// from the same starting files. Reports wall time per run and peak resident memory, and at the
// end the vdfiles/vdload time ratio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/load/child_process.h"
#include "bench/load/list_generator.h"
#include "isam/table_check.h"

namespace bench_vdfiles {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kEntries = 100000;
// The generator names entries F0000000.ZIP upwards: the names ending in 0 are every tenth.
constexpr char kPattern[] = "F??????0.ZIP";
const char* const kTableFiles[] = {"FILEDAT.DAT", "FILEDAT.IX"};

struct Board {
  std::string directory;
  std::string full;     // the tables with all entries
  std::string without;  // the tables without the tenth entries
  bool ready = false;
};

void Generate(const std::string& directory) {
  static_cast<void>(bench_load::GenerateBoard(directory, kEntries));
}

void CopyTables(const std::string& from, const std::string& to) {
  fs::create_directories(to);
  for (const char* name : kTableFiles) {
    fs::copy_file(from + "/" + name, to + "/" + name, fs::copy_options::overwrite_existing);
  }
  fs::remove(to + "/FILEDAT.DIA");
}

std::vector<std::string> Vdload(const std::string& list) {
  return {std::string(VD_BIN_DIR) + "/vdload", list, "0", "1", "14", "24", "33", "2", "N", "Y"};
}

std::vector<std::string> Remove() {
  return {std::string(VD_BIN_DIR) + "/vdfiles", "remove", "--catalogue", kPattern};
}

// The list of the entries to add back: the area headings, and every tenth entry line.
void WriteTenthList(const std::string& directory) {
  std::ifstream in(directory + "/LIST.TXT", std::ios::binary);
  std::ofstream out(directory + "/TENTH.TXT", std::ios::binary | std::ios::trunc);
  for (std::string line; std::getline(in, line);) {
    const bool entry = line.size() > 12 && line[0] == 'F' && line.compare(8, 4, ".ZIP") == 0;
    if (!entry || line[7] == '0') out << line << "\n";
  }
}

// The entries the catalogue in the board's directory holds.
std::int64_t LiveEntries(const Board& board) {
  isam::HeaderSummary headers;
  std::string error;
  if (!isam::ReadTableHeaders(board.directory + "/VD/FILEDAT", &headers, &error)) return -1;
  return headers.recordsInUse - headers.freeCount;
}

const Board& TheBoard() {
  static Board board;
  if (!board.directory.empty()) return board;
  board.directory = (fs::temp_directory_path() / "vd_bench_vdfiles").string();
  board.full = board.directory + "/FULL";
  board.without = board.directory + "/WITHOUT";
  fs::remove_all(board.directory);
  if (!bench_load::RunInChild(Generate, board.directory)) return board;
  WriteTenthList(board.directory);
  // The catalogue of all entries, then the same less the tenth ones, both kept aside.
  if (bench_load::RunChild(board.directory, Vdload("LIST.TXT"), {}, "").exitCode != 0) return board;
  CopyTables(board.directory + "/VD", board.full);
  if (bench_load::RunChild(board.directory, Remove(), {}, "").exitCode != 0) return board;
  CopyTables(board.directory + "/VD", board.without);
  // Both programs do the whole job: the tenth entries go, and come back.
  const std::int64_t without = LiveEntries(board);
  if (bench_load::RunChild(board.directory, Vdload("TENTH.TXT"), {}, "").exitCode != 0)
    return board;
  board.ready = without == static_cast<std::int64_t>(kEntries - kEntries / 10) &&
                LiveEntries(board) == static_cast<std::int64_t>(kEntries);
  return board;
}

void Report(benchmark::State& state, const bench_load::ChildResult& result) {
  if (result.exitCode != 0) state.SkipWithError("the run failed");
  state.SetIterationTime(result.seconds);
  state.counters["max_rss_kb"] = static_cast<double>(result.maxResidentKilobytes);
}

void BM_VdfilesRemoveByPattern(benchmark::State& state) {
  const Board& board = TheBoard();
  if (!board.ready) {
    state.SkipWithError("the board could not be made");
    return;
  }
  for (auto _ : state) {
    CopyTables(board.full, board.directory + "/VD");
    fs::remove(board.directory + "/VDFILES.UND");
    Report(state, bench_load::RunChild(board.directory, Remove(), {}, ""));
  }
  state.counters["entries"] = kEntries / 10;
}

void BM_VdloadAddOneByOne(benchmark::State& state) {
  const Board& board = TheBoard();
  if (!board.ready) {
    state.SkipWithError("the board could not be made");
    return;
  }
  for (auto _ : state) {
    CopyTables(board.without, board.directory + "/VD");
    Report(state, bench_load::RunChild(board.directory, Vdload("TENTH.TXT"), {}, ""));
  }
  state.counters["entries"] = kEntries / 10;
}

BENCHMARK(BM_VdfilesRemoveByPattern)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VdloadAddOneByOne)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.run_name.function_name;
      if (name == "BM_VdfilesRemoveByPattern") remove_ = run.GetAdjustedRealTime();
      if (name == "BM_VdloadAddOneByOne") add_ = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    if (remove_ <= 0 || add_ <= 0) return;
    std::printf(
        "\n10,000 of 100,000 entries: vdfiles remove %.1f ms, vdload adding them %.1f ms, "
        "ratio %.2f (target at most 3)\n",
        remove_, add_, remove_ / add_);
  }

 private:
  double remove_ = 0;
  double add_ = 0;
};

}  // namespace
}  // namespace bench_vdfiles

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench_vdfiles::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  std::filesystem::remove_all((std::filesystem::temp_directory_path() / "vd_bench_vdfiles"));
  return 0;
}
