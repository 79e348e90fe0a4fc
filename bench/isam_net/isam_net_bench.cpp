// What sharing costs: a FindKey and an AddRecord + AddKey on a table opened with network type 2
// against the same without a network, and the throughput of several processes adding records
// with keys to one table under the write lock.
#include <benchmark/benchmark.h>

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/isam_net/station.h"
#include "tests/support/child_process.h"

namespace isam::testing {
namespace {

using testing_support::ChildProcess;
using testing_support::Pipe;

// Measures engine calls on shared and unshared tables, each held in a scratch directory that goes
// away with its Scratch object. The first two benchmarks time calls made in this process, with the
// network type taken from the benchmark argument. The other two start one child process per
// station, all opening the same table by name under their own station numbers, counted from 1. In
// the last one the children wait on a pipe for the start and leave their results in shared memory,
// which the parent reads after waiting for them all.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vdbench.XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so after a success pattern holds the real
    // directory name.
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~Scratch() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

constexpr int kPreloaded = 2000;

// range(0): 2 for network type 2 opened with Net, 0 for no network.
void OpenStation(benchmark::State& state, StationEngine& station, const std::string& name) {
  // Must agree with the network type given to the StationEngine constructor; the callers take both
  // from range(0).
  const bool net = state.range(0) == 2;
  if (!station.Open(name, false, net)) state.SkipWithError("open failed");
}

void BM_FindKey(benchmark::State& state) {
  Scratch scratch;
  const std::string name = scratch.File("BENCH");
  if (!CreateTestTable(name).ok()) state.SkipWithError("create failed");
  {
    // The block ends the loader's life before the measured station, which uses the same number 1,
    // opens the table.
    StationEngine loader(1);
    bool loaded = loader.Open(name);
    for (int i = 1; i <= kPreloaded && loaded; ++i) loaded = loader.AddEntry(1, i);
    if (!loaded) state.SkipWithError("preload failed");
  }
  StationEngine station(1, static_cast<std::uint8_t>(state.range(0)));
  OpenStation(state, station, name);
  std::int32_t serial = 0;
  for (auto _ : state) {
    // Cycles through 1 to 2000: 1999 gives 2000, and 2000 gives 1 again. Every search is therefore
    // for a preloaded key.
    serial = serial % kPreloaded + 1;
    std::int32_t number = 0;
    const Status found = station.engine.FindKey(station.table, 1, number, Key1(1, serial));
    benchmark::DoNotOptimize(number);
    if (!found.ok()) state.SkipWithError("find failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindKey)->Arg(0)->Arg(2);

void BM_AddRecordAndKey(benchmark::State& state) {
  Scratch scratch;
  const std::string name = scratch.File("BENCH");
  if (!CreateTestTable(name).ok()) state.SkipWithError("create failed");
  StationEngine station(1, static_cast<std::uint8_t>(state.range(0)));
  OpenStation(state, station, name);
  std::int32_t serial = 0;
  for (auto _ : state) {
    // Never repeats within a run, so each key is new, and the table grows as the run goes on.
    ++serial;
    std::int32_t number = 0;
    const std::string record = RecordFor(1, serial);
    // The lock calls are made without a network too, so both variants run the same sequence.
    // AddRecord must come before AddKey because it supplies the number.
    if (!station.engine.LockTable(station.table).ok() ||
        !station.engine.AddRecord(station.table, number, record.data()).ok() ||
        !station.engine.AddKey(station.table, 1, number, Key1(1, serial)).ok() ||
        !station.engine.UnlockTable(station.table).ok()) {
      state.SkipWithError("add failed");
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddRecordAndKey)->Arg(0)->Arg(2);

// range(0) processes share range(1) records (each with three keys), every record under its own
// LockTable / UnlockTable, retrying refusals.
void BM_StressWriters(benchmark::State& state) {
  const int processes = static_cast<int>(state.range(0));
  const int total = static_cast<int>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    Scratch scratch;
    const std::string name = scratch.File("STRESS");
    if (!CreateTestTable(name).ok()) state.SkipWithError("create failed");
    state.ResumeTiming();
    // Timing is already running, so starting the processes and opening the table in each count
    // towards the result.
    std::vector<ChildProcess> writers;
    for (int p = 1; p <= processes; ++p) {
      writers.emplace_back([&, p] {
        StationEngine station(static_cast<std::uint16_t>(p));
        if (!station.Open(name)) {
          std::fprintf(stderr, "station %d: open: %s\n", p, station.Failure().c_str());
          return 1;
        }
        // The registered process counts divide 16,000 exactly: 8 processes add 2,000 each. With 3,
        // each would add 5,333 and one record of the total would be left out.
        for (int i = 1; i <= total / processes; ++i) {
          if (!station.AddEntry(static_cast<std::uint8_t>(p), i)) {
            std::fprintf(stderr, "station %d: entry %d: %s\n", p, i, station.Failure().c_str());
            return 2;
          }
        }
        return 0;
      });
    }
    for (auto& writer : writers) {
      if (writer.Wait() != 0) state.SkipWithError("writer failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(BM_StressWriters)
    ->ArgsProduct({{1, 2, 4, 8}, {16000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// What one process of BM_SharedWriters reports through shared memory.
struct WriterReport {
  // Each process writes only its own element and the parent reads after Wait, so the fields need
  // no locking.
  std::int64_t entries = 0;
  std::int64_t longestWaitNanoseconds = 0;  // the longest LockTable
  std::int64_t pageDrops = 0;
  int failed = 0;
};

std::int64_t NowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// range(0) processes add entries (a record with three keys, each under its own LockTable /
// UnlockTable) to one table for the same second: the sum of their entries against one process
// alone, how evenly they shared the table (the fewest and the most entries of a process against
// the mean) and the longest any of them waited for the write lock.
void BM_SharedWriters(benchmark::State& state) {
  const int processes = static_cast<int>(state.range(0));
  constexpr std::int64_t kRunNanoseconds = 1'000'000'000;
  // Mapped as shared before the children start; in ordinary memory their writes would not reach
  // the parent.
  auto* reports =
      static_cast<WriterReport*>(::mmap(nullptr, sizeof(WriterReport) * processes,
                                        PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (reports == MAP_FAILED) {
    state.SkipWithError("no shared memory");
    return;
  }
  double entriesPerSecond = 0;
  double fewest = 0;
  double most = 0;
  double longestWait = 0;
  for (auto _ : state) {
    Scratch scratch;
    const std::string name = scratch.File("SHARED");
    if (!CreateTestTable(name).ok()) state.SkipWithError("create failed");
    for (int p = 0; p < processes; ++p) reports[p] = WriterReport{};
    Pipe start;
    std::vector<ChildProcess> writers;
    for (int p = 1; p <= processes; ++p) {
      writers.emplace_back([&, p] {
        WriterReport& report = reports[p - 1];
        StationEngine station(static_cast<std::uint16_t>(p));
        // The assigned value is also the exit code: 1 for opening, 2 for locking, 3 for storing or
        // unlocking.
        if (!station.Open(name)) return report.failed = 1;
        // Comes after Open, so opening the table doesn't use up any of the measured second.
        start.Receive();
        const std::int64_t end = NowNanoseconds() + kRunNanoseconds;
        // The clock is checked between entries only, so an entry begun just before the end is
        // still finished and counted.
        for (std::int32_t serial = 1; NowNanoseconds() < end; ++serial) {
          const std::int64_t asked = NowNanoseconds();
          if (!station.Retry([&] { return station.engine.LockTable(station.table); })) {
            return report.failed = 2;
          }
          // Measured around Retry, so refused attempts and the time between them are part of the
          // wait.
          report.longestWaitNanoseconds =
              std::max(report.longestWaitNanoseconds, NowNanoseconds() - asked);
          const std::string record = RecordFor(static_cast<std::uint8_t>(p), serial);
          std::int32_t number = 0;
          if (!station.engine.AddRecord(station.table, number, record.data()).ok() ||
              !station.engine
                   .AddKey(station.table, 1, number, Key1(static_cast<std::uint8_t>(p), serial))
                   .ok() ||
              !station.engine.AddKey(station.table, 2, number, Key2(static_cast<std::uint8_t>(p)))
                   .ok() ||
              !station.engine.AddKey(station.table, 3, number, Key3(serial)).ok() ||
              !station.Retry([&] { return station.engine.UnlockTable(station.table); })) {
            return report.failed = 3;
          }
          ++report.entries;
        }
        report.pageDrops = static_cast<std::int64_t>(station.engine.Statistics().pageDrops);
        return 0;
      });
    }
    for (int p = 0; p < processes; ++p) start.Send();
    for (auto& writer : writers) {
      if (writer.Wait() != 0) state.SkipWithError("writer failed");
    }
    std::int64_t total = 0;
    // Starts from a real report, since a start of 0 would always remain the minimum.
    std::int64_t low = reports[0].entries;
    std::int64_t high = 0;
    std::int64_t wait = 0;
    for (int p = 0; p < processes; ++p) {
      total += reports[p].entries;
      low = std::min(low, reports[p].entries);
      high = std::max(high, reports[p].entries);
      wait = std::max(wait, reports[p].longestWaitNanoseconds);
    }
    const double mean = static_cast<double>(total) / processes;
    // Divides by the nominal second, not by the time the processes really took.
    entriesPerSecond = static_cast<double>(total) * 1e9 / kRunNanoseconds;
    // With 8 processes and 8,000 entries the mean is 1,000, so a lowest count of 900 gives 0.9. If
    // nothing was stored the result is 0, which avoids dividing by zero.
    fewest = mean > 0 ? static_cast<double>(low) / mean : 0;
    most = mean > 0 ? static_cast<double>(high) / mean : 0;
    longestWait = static_cast<double>(wait) / 1e6;
  }
  ::munmap(reports, sizeof(WriterReport) * processes);
  state.counters["entries_per_s"] = entriesPerSecond;
  state.counters["fewest_of_mean"] = fewest;
  state.counters["most_of_mean"] = most;
  state.counters["longest_wait_ms"] = longestWait;
}
BENCHMARK(BM_SharedWriters)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace isam::testing

BENCHMARK_MAIN();
