// Adds a directory of 100,000 files with a FILES.BBS (name, size, date, description) to an empty
// catalogue with the built vdfiles (`add --catalogue`: each file looked at on the disk, keywords
// chosen with BADKEYS.LST, each entry under the table's write lock), and imports a list of the
// same entries into an empty catalogue with the built vdload, which adds them one by one. Reports
// wall time per run and peak resident memory, and at the end the vdfiles/vdload time ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/load/child_process.h"
#include "bench/load/list_generator.h"
#include "isam/table_check.h"

namespace bench_vdfiles_add {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kEntries = 100000;

struct Board {
  std::string directory;
  bool ready = false;
};

void Generate(const std::string& directory) {
  static_cast<void>(bench_load::GenerateBoard(directory, kEntries));
}

// The files the list names, each as large as its line says (holes, not data), and the list's
// entry lines as the directory's FILES.BBS (its area headings would read as continuation lines).
bool MakeFiles(const std::string& board) {
  const std::string files = board + "/FILES";
  fs::create_directories(files);
  std::ifstream in(board + "/LIST.TXT", std::ios::binary);
  std::ofstream out(files + "/FILES.BBS", std::ios::binary | std::ios::trunc);
  std::size_t made = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.size() < 33 || line[0] != 'F' || line.compare(8, 4, ".ZIP") != 0) continue;
    out << line << "\n";
    std::string size;
    for (const char c : line.substr(13, 9)) {
      if (c >= '0' && c <= '9') size += c;
    }
    const int descriptor =
        ::open((files + "/" + line.substr(0, 12)).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (descriptor < 0) return false;
    const bool sized = ::ftruncate(descriptor, std::stoll(size)) == 0;
    ::close(descriptor);
    if (!sized) return false;
    ++made;
  }
  return made == kEntries;
}

void RemoveCatalogue(const Board& board) {
  for (const char* name : {"FILEDAT.DAT", "FILEDAT.IX", "FILEDAT.DIA"}) {
    fs::remove(board.directory + "/VD/" + name);
  }
}

std::int64_t LiveEntries(const Board& board) {
  isam::HeaderSummary headers;
  std::string error;
  if (!isam::ReadTableHeaders(board.directory + "/VD/FILEDAT", &headers, &error)) return -1;
  return headers.recordsInUse - headers.freeCount;
}

std::vector<std::string> Vdload() {
  return {
      std::string(VD_BIN_DIR) + "/vdload", "LIST.TXT", "0", "1", "14", "24", "33", "2", "N", "Y"};
}

std::vector<std::string> Add() {
  return {std::string(VD_BIN_DIR) + "/vdfiles", "add", "--catalogue", "--area", "1", "FILES"};
}

const Board& TheBoard() {
  static Board board;
  if (!board.directory.empty()) return board;
  board.directory = (fs::temp_directory_path() / "vd_bench_vdfiles_add").string();
  fs::remove_all(board.directory);
  if (!bench_load::RunInChild(Generate, board.directory) || !MakeFiles(board.directory)) {
    return board;
  }
  // Both programs do the whole job: every entry is in the catalogue afterwards.
  fs::create_directories(board.directory + "/VD");
  RemoveCatalogue(board);
  if (bench_load::RunChild(board.directory, Add(), {}, "").exitCode != 0) return board;
  const bool added = LiveEntries(board) == static_cast<std::int64_t>(kEntries);
  RemoveCatalogue(board);
  if (bench_load::RunChild(board.directory, Vdload(), {}, "").exitCode != 0) return board;
  board.ready = added && LiveEntries(board) == static_cast<std::int64_t>(kEntries);
  return board;
}

void Report(benchmark::State& state, const bench_load::ChildResult& result) {
  if (result.exitCode != 0) state.SkipWithError("the run failed");
  state.SetIterationTime(result.seconds);
  state.counters["max_rss_kb"] = static_cast<double>(result.maxResidentKilobytes);
}

void BM_VdfilesAddCatalogue(benchmark::State& state) {
  const Board& board = TheBoard();
  if (!board.ready) {
    state.SkipWithError("the board could not be made");
    return;
  }
  for (auto _ : state) {
    RemoveCatalogue(board);
    Report(state, bench_load::RunChild(board.directory, Add(), {}, ""));
  }
  state.counters["entries"] = kEntries;
}

void BM_VdloadImport(benchmark::State& state) {
  const Board& board = TheBoard();
  if (!board.ready) {
    state.SkipWithError("the board could not be made");
    return;
  }
  for (auto _ : state) {
    RemoveCatalogue(board);
    Report(state, bench_load::RunChild(board.directory, Vdload(), {}, ""));
  }
  state.counters["entries"] = kEntries;
}

BENCHMARK(BM_VdfilesAddCatalogue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VdloadImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.run_name.function_name;
      if (name == "BM_VdfilesAddCatalogue") add_ = run.GetAdjustedRealTime();
      if (name == "BM_VdloadImport") load_ = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    if (add_ <= 0 || load_ <= 0) return;
    std::printf(
        "\n100,000 files: vdfiles add --catalogue %.1f ms, vdload importing their list %.1f ms, "
        "ratio %.2f (target at most 2)\n",
        add_, load_, add_ / load_);
  }

 private:
  double add_ = 0;
  double load_ = 0;
};

}  // namespace
}  // namespace bench_vdfiles_add

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench_vdfiles_add::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  std::filesystem::remove_all((std::filesystem::temp_directory_path() / "vd_bench_vdfiles_add"));
  return 0;
}
