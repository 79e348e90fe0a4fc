// The cost of vdpost's journal per line of DOWNLOAD.DAT. BM_JournalSteps times the journal's own
// work for one line (claim, read, the entries of a re-credit or of a posting, release) on the
// disk of the temporary directory; BM_VdpostRun times whole runs of the built vdpost over a list
// of re-credits or postings on a shared board, a first run and a run over the same list again,
// and reports the time per line.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/real48.h"
#include "common/vd_user_record.h"
#include "common/wildcat_config.h"
#include "common/wildcat_file_record.h"
#include "isam/engine.h"
#include "isam/keys.h"
#include "post/journal.h"
#include "post/program.h"
#include "post/wildcat_database.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "vdpostbench.XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~Scratch() { fs::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void PutString(std::string* bytes, std::size_t offset, const std::string& text) {
  (*bytes)[offset] = static_cast<char>(text.size());
  bytes->replace(offset + 1, text.size(), text);
}

std::string DownloadLine(const std::string& fileName, const std::string& userName) {
  std::string line = fileName;
  line.resize(21, ' ');
  return line + userName + "\r\n";
}

// A shared board (network type 2) with one account and either `lines` missing files or `lines`
// received ones in DOWNLOAD.DAT.
bool MakeBoard(const fs::path& board, int lines, bool received) {
  std::string makewild(common::kMakewildRecordSize, '\0');
  PutString(&makewild, common::kMakewildFileDatabaseDirectory, "FILES\\");
  PutString(&makewild, common::kMakewildNodeInfoDirectory, "NODE\\");
  makewild[common::kMakewildNetworkType] = 2;
  makewild[common::kMakewildDefaultNodeNumber] = 1;
  WriteFile(board / "MAKEWILD.DAT", makewild);
  WriteFile(board / "NODE" / "NODEINFO.DAT", std::string(2 * common::kNodeInfoRecordSize, '\0'));
  common::ConfigRecord config;
  config.SetString(common::kBulletinAscii, "BULL.BBS");
  config.SetString(common::kBulletinAnsi, "BULL.SCR");
  config.SetRealBytes(common::kCostPerKilobyte, {0x79, 0x71, 0x3D, 0x0A, 0xD7, 0x23});
  config.SetString(common::kUserDatabase, "VD\\USERDAT");
  config.SetString(common::kFileDatabase, "VD\\FILEDAT");
  WriteFile(board / "VD.CFG", std::string(config.RawBytes().begin(), config.RawBytes().end()));
  WriteFile(board / "BULL.BBS", "");
  WriteFile(board / "BULL.SCR", "");
  fs::create_directories(board / "AREA");
  fs::create_directories(board / "FILES");
  fs::create_directories(board / "VD");
  std::string list;
  for (int i = 0; i < lines; ++i) {
    const std::string name = "F" + std::to_string(100000 + i) + ".ZIP";
    if (received) WriteFile(board / "AREA" / name, std::string(2048, 'x'));
    list += DownloadLine(name, "JOHN SMITH");
  }
  WriteFile(board / "DOWNLOAD.DAT", list);

  const fs::path previous = fs::current_path();
  fs::current_path(board);
  isam::Engine engine;
  bool made = engine.InitIsam(0, isam::PageStackKeepFree(engine), 0) > 0;
  const common::TableDefinition users = common::user::UserTableDefinition();
  made = made &&
         engine.CreateTable("VD\\USERDAT", users.recordLength, users.keyCount, users.keys).ok();
  isam::TableHandle handle = nullptr;
  made = made && engine.OpenTable(handle, "VD\\USERDAT", {}).ok();
  common::user::UserRecord account;
  account.SetUserName("SMITH JOHN");
  account.SetFileCount(60000);
  common::EncodeReal48(1.0, account.Balance().data());
  common::EncodeReal48(100.0, account.AmountCharged().data());
  std::int32_t recordNumber = 0;
  made = made && engine.AddRecord(handle, recordNumber, account.bytes().data()).ok();
  made =
      made &&
      engine.AddKey(handle, 1, recordNumber, isam::PackKey("SMITH JOHN", common::user::kKeyLength))
          .ok();
  made = made && engine.CloseTable(handle).ok();
  made = engine.ExitIsam().ok() && made;
  fs::current_path(previous);
  return made;
}

// Fills the board's file database with `records` files listed before the run (other names than
// the run's), added as vdpost adds them, without a network so that it goes fast.
bool FillFileDatabase(const fs::path& board, int records) {
  if (records == 0) return true;
  const fs::path previous = fs::current_path();
  fs::current_path(board);
  isam::Engine engine;
  bool filled = engine.InitIsam(0, isam::PageStackKeepFree(engine), 0) > 0 &&
                engine.AllocVarBuffer(post::kRecordBufferSize);
  common::MakewildRecord makewild;
  std::ifstream("MAKEWILD.DAT", std::ios::binary)
      .read(reinterpret_cast<char*>(makewild.MutableBytes()), common::kMakewildRecordSize);
  makewild.MutableBytes()[common::kMakewildNetworkType] = 0;
  if (filled) {
    post::WildcatDatabase database(engine);
    filled = !database.Open(makewild).Failed();
    for (int i = 0; filled && i < records; ++i) {
      common::wildcat::FileRecord record;
      record.SetFileName("E" + std::to_string(100000 + i) + ".ZIP");
      record.SetDescription("A file listed before the run");
      record.SetAreaNumber(static_cast<std::uint16_t>(1 + i % 200));
      record.SetFileSize(2048);
      record.SetUploader("SYSOP");
      bool added = false;
      if (database.AddFileRecord(record, &added).Failed() || !added) filled = false;
    }
    if (database.Close().Failed()) filled = false;
  }
  filled = engine.ExitIsam().ok() && filled;
  fs::current_path(previous);
  return filled;
}

double RunVdpost(const fs::path& board, bool* ok) {
  testing_support::RunOptions options("vdpost", {"1", "AREA", "N"});
  options.directory = board.string();
  const auto start = std::chrono::steady_clock::now();
  const testing_support::ProgramRun run = testing_support::RunProgram(options);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  *ok = run.exitCode == 0;
  return took.count();
}

// range(0): lines; range(1): 1 for received files (postings), 0 for missing ones (re-credits);
// range(2): 1 for a second run over the same list (every line handled before); range(3): the
// records in the board's file database before the run.
void BM_VdpostRun(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const bool received = state.range(1) == 1;
  const bool again = state.range(2) == 1;
  const int listed = static_cast<int>(state.range(3));
  for (auto _ : state) {
    Scratch scratch;
    const fs::path board = scratch.Path();
    if (!MakeBoard(board, lines, received)) {
      state.SkipWithError("the board could not be made");
      return;
    }
    if (!FillFileDatabase(board, listed)) {
      state.SkipWithError("the file database could not be filled");
      return;
    }
    bool ok = true;
    // The board's tables are created by a first run over an empty list.
    fs::rename(board / "DOWNLOAD.DAT", board / "LIST");
    WriteFile(board / "DOWNLOAD.DAT", "");
    RunVdpost(board, &ok);
    fs::rename(board / "LIST", board / "DOWNLOAD.DAT");
    if (again) RunVdpost(board, &ok);
    const double seconds = RunVdpost(board, &ok);
    if (!ok) {
      state.SkipWithError("vdpost failed");
      return;
    }
    state.SetIterationTime(seconds);
    state.counters["ms_per_line"] = seconds * 1000 / lines;
  }
}
BENCHMARK(BM_VdpostRun)
    ->ArgNames({"lines", "received", "again", "listed"})
    ->Args({100, 0, 0, 0})
    ->Args({100, 1, 0, 0})
    ->Args({100, 0, 1, 0})
    ->Args({100, 1, 1, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
// 5,000 received files posted into a board file database of 100,000 records.
BENCHMARK(BM_VdpostRun)
    ->ArgNames({"lines", "received", "again", "listed"})
    ->Args({5000, 1, 0, 100000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// range(0): 1 for a posting's eight entries (two forced to the disk: before the record is added,
// and once for both bulletins' sizes before either is appended to), 0 for a re-credit's two (one
// forced).
void BM_JournalSteps(benchmark::State& state) {
  Scratch scratch;
  const fs::path previous = fs::current_path();
  fs::current_path(scratch.Path());
  post::Journal journal;
  if (!post::Journal::Open(post::kJournalName, {1, 2, 3}, &journal).ok()) {
    state.SkipWithError("no journal");
    fs::current_path(previous);
    return;
  }
  using post::journal::Step;
  const std::vector<std::pair<Step, bool>> steps =
      state.range(0) == 1 ? std::vector<std::pair<Step, bool>>{{Step::kPostingBegun, true},
                                                               {Step::kRecordAdded, false},
                                                               {Step::kPostingReported, false},
                                                               {Step::kAnnouncing, false},
                                                               {Step::kAnnouncing, true},
                                                               {Step::kAnnounced, false},
                                                               {Step::kAnnounced, false},
                                                               {Step::kFinished, false}}
                          : std::vector<std::pair<Step, bool>>{{Step::kRecreditIntended, true},
                                                               {Step::kFinished, false}};
  std::int32_t line = 0;
  bool ok = true;
  for (auto _ : state) {
    ++line;
    bool claimed = false;
    post::LineProgress progress;
    ok = ok && journal.Claim(line, &claimed).ok() && journal.Progress(line, 7, &progress).ok();
    for (const auto& [step, forced] : steps) {
      post::journal::Entry entry;
      entry.lineNumber = line;
      entry.lineChecksum = 7;
      entry.step = step;
      ok = ok && journal.Append(entry, forced).ok();
    }
    ok = ok && journal.Release(line).ok();
  }
  if (!ok) state.SkipWithError("a journal step failed");
  fs::current_path(previous);
}
BENCHMARK(BM_JournalSteps)->ArgName("posting")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
