// Imports a generated list (100,000 entries, and 1,000,000 to show how the cost grows) with
// keywords, 200 area headings per 100,000 entries and a 500-word BADKEYS.LST, end to end, with the
// built vdload at the programs' defaults, and the same rows with the sqlite3 command-line tool
// (the same three indexes plus a keyword table with its index, one transaction, journal off),
// by INSERT statements and by its .import of CSV files, each into a fresh table; and a lower
// bound (the list parsed, files of the table's final sizes written in 1 MiB writes). Reports wall
// time per import and the peak resident memory of each program, and at the end vdload's time
// against each of the others for each list. The shared import (network type 2 against none)
// goes into a catalogue that already holds entries.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "bench/load/child_process.h"
#include "bench/load/list_generator.h"
#include "common/bad_key_list.h"
#include "common/wildcat_config.h"
#include "load/list_import.h"
#include "load/run_settings.h"

namespace bench_load {
namespace {

constexpr std::int64_t kSmall = 100000;
constexpr std::int64_t kLarge = 1000000;
constexpr std::size_t kSharedEntries = kSmall;

struct BoardFiles {
  std::string directory;
  std::string sqlScript;
  std::string csvScript;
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
  files.csvScript = files.directory + "/IMPORT_CSV.SQL";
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

// range(1): 0 for the generated INSERT statements, 1 for the tool's .import of CSV files, the
// fastest way it offers.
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
  const std::string& script = state.range(1) == 0 ? board.sqlScript : board.csvScript;
  for (auto _ : state) {
    RemoveTables(board);
    Report(state, RunChild(board.directory, {"sqlite3", "bench.db"}, {}, script));
  }
  state.SetLabel(state.range(1) == 0 ? "INSERT" : ".import");
  state.counters["entries"] = static_cast<double>(state.range(0));
}

// Takes every entry and stores nothing.
class NoCatalogue : public load::FileCatalogue {
 public:
  common::Outcome Contains(std::string_view, bool* contained) override {
    *contained = false;
    return {};
  }
  common::Outcome Add(const common::VdFileRecord&, bool* stored) override {
    *stored = true;
    return {};
  }
};

class NoProgress : public load::ProgressDisplay {
 public:
  void Show(std::string_view) override {}
};

// A new file of `size` bytes, written in 1 MiB writes.
bool WriteFileOfSize(const std::string& path, std::uint64_t size) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (descriptor < 0) return false;
  static const std::vector<char> chunk(1 << 20, 'x');
  bool written = true;
  for (std::uint64_t done = 0; done < size && written;) {
    const std::size_t length =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - done));
    const ssize_t wrote = ::write(descriptor, chunk.data(), length);
    written = wrote > 0;
    done += written ? static_cast<std::uint64_t>(wrote) : 0;
  }
  return ::close(descriptor) == 0 && written;
}

// A lower bound for any import of the list: the list parsed as vdload parses it (entries,
// dates, keywords tested against BADKEYS.LST), then files of the sizes of the table vdload
// made written in 1 MiB writes. In this process, so without a program's start either.
void BM_LowerBound(benchmark::State& state) {
  const BoardFiles& board = Board(static_cast<std::size_t>(state.range(0)));
  if (!board.ready) {
    state.SkipWithError("the board could not be generated");
    return;
  }
  const std::string data = board.directory + "/VD/FILEDAT.DAT";
  const std::string index = board.directory + "/VD/FILEDAT.IX";
  if (!std::filesystem::exists(data) || !std::filesystem::exists(index)) {
    RemoveTables(board);
    if (RunChild(board.directory, ImportCommand(), {}, "").exitCode != 0) {
      state.SkipWithError("the import failed");
      return;
    }
  }
  const std::uint64_t dataSize = std::filesystem::file_size(data);
  const std::uint64_t indexSize = std::filesystem::file_size(index);
  std::vector<std::string> arguments = ImportCommand();
  arguments.erase(arguments.begin());
  load::RunSettings settings = load::ParseOptions(arguments).settings;
  settings.listFileName = board.directory + "/LIST.TXT";
  for (auto _ : state) {
    const auto began = std::chrono::steady_clock::now();
    common::BadKeyList badKeys(board.directory);
    NoCatalogue catalogue;
    NoProgress progress;
    load::ImportCounts counts;
    if (load::ImportList(settings, load::StartMonth{2026, 12}, &badKeys, &catalogue, &progress,
                         &counts)
            .Failed() ||
        !WriteFileOfSize(board.directory + "/BOUND.DAT", dataSize) ||
        !WriteFileOfSize(board.directory + "/BOUND.IX", indexSize)) {
      state.SkipWithError("the lower bound failed");
      break;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
  }
  std::filesystem::remove(board.directory + "/BOUND.DAT");
  std::filesystem::remove(board.directory + "/BOUND.IX");
  state.counters["entries"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_VdloadImport)
    ->Args({kSmall, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Sqlite3Import)
    ->Args({kSmall, 0})
    ->Args({kSmall, 1})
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
BENCHMARK(BM_LowerBound)
    ->Arg(kSmall)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_LowerBound)
    ->Arg(kLarge)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Sqlite3Import)
    ->Args({kLarge, 0})
    ->Args({kLarge, 1})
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
      } else if (name == "BM_Sqlite3Import" && args == std::to_string(entries) + "/0") {
        sqliteInsert_[entries] = run.GetAdjustedRealTime();
      } else if (name == "BM_Sqlite3Import") {
        sqliteImport_[entries] = run.GetAdjustedRealTime();
      } else if (name == "BM_LowerBound") {
        lowerBound_[entries] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf(
        "\nvdload at its defaults against the sqlite3 tool and the lower bound "
        "(ratio = vdload / other)\n");
    for (const auto& [entries, mine] : vdload_) {
      std::printf("  %8lld entries: vdload %8.1f ms\n", static_cast<long long>(entries), mine);
      PrintRatio("sqlite3 INSERT", sqliteInsert_, entries, mine);
      PrintRatio("sqlite3 .import", sqliteImport_, entries, mine);
      PrintRatio("lower bound", lowerBound_, entries, mine);
    }
  }

 private:
  static void PrintRatio(const char* label, const std::map<long long, double>& others,
                         long long entries, double mine) {
    const auto other = others.find(entries);
    if (other == others.end()) return;
    std::printf("    %-16s %8.1f ms, ratio %.2f\n", label, other->second, mine / other->second);
  }

  std::map<long long, double> vdload_;
  std::map<long long, double> sqliteInsert_;
  std::map<long long, double> sqliteImport_;
  std::map<long long, double> lowerBound_;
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
