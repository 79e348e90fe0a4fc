// Stations importing into a catalogue-sized VD file table (four indexes, 100,000 entries
// already stored) through VDLOAD's store step: eight stations on network type 2, each with its
// share of 100,000 more entries, against one station without a network storing them all. Reports
// the entries per second of all of them together and how far apart they finished.
#include <benchmark/benchmark.h>

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/keywords.h"
#include "common/vd_file_record.h"
#include "isam/engine.h"
#include "load/file_database.h"
#include "screen/display.h"
#include "tests/support/child_process.h"

namespace bench_catalogue {
namespace {

using testing_support::ChildProcess;
using testing_support::Pipe;

constexpr int kHeldEntries = 100000;
constexpr int kNewEntries = 100000;

std::int64_t NowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Entry `serial` of station `station`: a name of its own, an area of 500 entries, a date and a
// description of words from a vocabulary of 3,000, as a file list gives them.
common::VdFileRecord Entry(int station, int serial) {
  static const std::vector<std::string> vocabulary = [] {
    std::mt19937 random(20270104);
    std::vector<std::string> words;
    while (words.size() < 3000) {
      std::string word;
      for (std::size_t i = 3 + random() % 9; i > 0; --i)
        word += static_cast<char>('A' + random() % 26);
      words.push_back(word);
    }
    return words;
  }();
  std::mt19937 random(static_cast<unsigned>(station * 1000003 + serial));
  common::VdFileRecord record;
  char name[16];
  std::snprintf(name, sizeof name, "S%dF%06d.ZIP", station, serial);
  record.fileName = name;
  record.fileSize = static_cast<std::int32_t>(random() % 5000000);
  record.areaNumber = static_cast<std::uint16_t>(1 + serial / 500);
  record.fileDate = static_cast<std::uint16_t>(29000 + random() % 7300);
  record.secondDate = record.fileDate;
  while (record.description.size() < 40) {
    if (!record.description.empty()) record.description += ' ';
    record.description += vocabulary[random() % vocabulary.size()];
  }
  static_cast<void>(common::BuildKeywords(&record, nullptr));
  return record;
}

// One station's engine with the table open; false when either failed.
bool OpenStation(isam::Engine& engine, int station, bool net, const std::string& name,
                 isam::TableHandle* table) {
  // The program's retry delays wait for real only with a view started (headless here).
  if (!screen::StartDisplay().Started()) return false;
  engine.SetStationNumber(static_cast<std::uint16_t>(station));
  if (engine.InitIsam(net ? 2 : 0, isam::PageStackKeepFree(engine), 0) == 0) return false;
  engine.SetStationNumber(static_cast<std::uint16_t>(station));
  const common::Outcome opened = load::OpenFileDatabase(&engine, name, net, table);
  if (opened.Failed()) std::fprintf(stderr, "station %d: %s\n", station, opened.Message().c_str());
  return !opened.Failed();
}

// Stores entries [first, first + count) of the station as VDLOAD stores a list's entries.
bool Store(load::VdFileDatabase& database, int station, int first, int count) {
  for (int serial = first; serial < first + count; ++serial) {
    const common::VdFileRecord record = Entry(station, serial);
    bool contained = false;
    bool stored = false;
    common::Outcome outcome = database.Contains(record.fileName, &contained);
    if (!outcome.Failed() && !contained) outcome = database.Add(record, &stored);
    if (outcome.Failed() || !stored) {
      std::fprintf(stderr, "station %d, entry %d: %s\n", station, serial,
                   outcome.Failed() ? outcome.Message().c_str() : "not stored");
      return false;
    }
  }
  return !database.Release().Failed();
}

// The catalogue with its first 100,000 entries, made once and copied for every run.
const std::string& HeldCatalogue() {
  static const std::string directory = [] {
    const std::string made =
        (std::filesystem::temp_directory_path() / "vd_bench_catalogue_held").string();
    std::filesystem::remove_all(made);
    std::filesystem::create_directories(made);
    ChildProcess loader([&] {
      isam::Engine engine;
      isam::TableHandle table = nullptr;
      if (!OpenStation(engine, 1, false, made + "/FILEDAT", &table)) return 1;
      load::VdFileDatabase database(&engine, table);
      if (!Store(database, 0, 0, kHeldEntries)) return 2;
      return engine.CloseTable(table).ok() && engine.ExitIsam().ok() ? 0 : 3;
    });
    return loader.Wait() == 0 ? made : std::string();
  }();
  // Removed when the benchmark ends.
  static const struct Remover {
    ~Remover() { std::filesystem::remove_all(directory); }
  } remover;
  return directory;
}

// What one station reports through shared memory.
struct StationReport {
  std::int64_t finishedAt = 0;
  int failed = 0;
};

// range(0) stations (network type 2 when more than one, none for one) store 100,000 entries
// between them into the held catalogue.
void BM_CatalogueStations(benchmark::State& state) {
  const int stations = static_cast<int>(state.range(0));
  const bool net = stations > 1;
  if (HeldCatalogue().empty()) {
    state.SkipWithError("the catalogue could not be made");
    return;
  }
  auto* reports = static_cast<StationReport*>(::mmap(nullptr, sizeof(StationReport) * stations,
                                                     PROT_READ | PROT_WRITE,
                                                     MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (reports == MAP_FAILED) {
    state.SkipWithError("no shared memory");
    return;
  }
  const std::string directory =
      (std::filesystem::temp_directory_path() / "vd_bench_catalogue_run").string();
  double spread = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(directory);
    std::filesystem::copy(HeldCatalogue(), directory);
    for (int p = 0; p < stations; ++p) reports[p] = StationReport{};
    Pipe start;
    std::vector<ChildProcess> children;
    for (int p = 1; p <= stations; ++p) {
      children.emplace_back([&, p] {
        StationReport& report = reports[p - 1];
        isam::Engine engine;
        isam::TableHandle table = nullptr;
        if (!OpenStation(engine, p, net, directory + "/FILEDAT", &table)) return report.failed = 1;
        load::VdFileDatabase database(&engine, table);
        start.Receive();
        if (!Store(database, p, 0, kNewEntries / stations)) return report.failed = 2;
        report.finishedAt = NowNanoseconds();
        return engine.CloseTable(table).ok() ? 0 : (report.failed = 3);
      });
    }
    state.ResumeTiming();
    const std::int64_t began = NowNanoseconds();
    for (int p = 0; p < stations; ++p) start.Send();
    bool failed = false;
    for (auto& child : children) failed |= child.Wait() != 0;
    if (failed) {
      for (int p = 0; p < stations; ++p) {
        if (reports[p].failed != 0)
          std::fprintf(stderr, "station %d: step %d\n", p + 1, reports[p].failed);
      }
      state.SkipWithError("a station failed");
      break;
    }
    std::int64_t first = reports[0].finishedAt;
    std::int64_t last = 0;
    for (int p = 0; p < stations; ++p) {
      first = std::min(first, reports[p].finishedAt);
      last = std::max(last, reports[p].finishedAt);
    }
    spread =
        first > began ? static_cast<double>(last - began) / static_cast<double>(first - began) : 0;
  }
  ::munmap(reports, sizeof(StationReport) * stations);
  std::filesystem::remove_all(directory);
  state.SetItemsProcessed(state.iterations() * kNewEntries);
  state.counters["last_over_first_finish"] = spread;
}
BENCHMARK(BM_CatalogueStations)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace bench_catalogue
