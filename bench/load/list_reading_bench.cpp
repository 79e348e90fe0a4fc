// Reading a 100,000-line file list as the import does: the choice of its reading (one pass over
// the whole list), then every line read, as code page 437 and as UTF-8 with an accented letter
// on each line, which the UTF-8 reading converts.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "load/list_reader.h"

namespace bench_load {
namespace {

constexpr std::size_t kLines = 100000;

std::string WriteList(const std::string& name, const std::string& accent) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream out(path, std::ios::binary);
  for (std::size_t n = 0; n < kLines; ++n) {
    out << "F" << n % 10000000 << ".ZIP      12,345 01/15/93 Caf" << accent << " utility number "
        << n << " for the board\r\n";
  }
  return path;
}

void BM_ReadList(benchmark::State& state) {
  static const std::string codePage = WriteList("vd_bench_list_cp437.txt", "\x82");
  static const std::string utf8 = WriteList("vd_bench_list_utf8.txt", "\xC3\xA9");
  const std::string& name = state.range(0) == 0 ? codePage : utf8;
  std::string line;
  for (auto _ : state) {
    load::ListEncoding encoding = load::ListEncoding::kDetect;
    if (load::ChooseListEncoding(name, load::ListEncoding::kDetect, &encoding).Failed()) {
      state.SkipWithError("the list cannot be read");
      return;
    }
    load::ListReader reader;
    if (load::ListReader::Open(name, encoding, &reader) != host::IoError::kOk) {
      state.SkipWithError("the list cannot be opened");
      return;
    }
    std::size_t bytes = 0;
    while (!reader.AtEnd()) {
      if (reader.ReadLine(&line) != host::IoError::kOk) state.SkipWithError("read failed");
      bytes += line.size();
    }
    benchmark::DoNotOptimize(bytes);
    static_cast<void>(reader.Close());
  }
  state.SetLabel(state.range(0) == 0 ? "code page 437" : "UTF-8");
  state.counters["lines"] = static_cast<double>(kLines);
}

BENCHMARK(BM_ReadList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_load
