// Creating a missing table: several processes that find it missing at the same moment all end up
// on one complete table, whatever an earlier crash left in its place; scratch files never stay.
#include "isam/table_creation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "host/env.h"
#include "isam/error_codes.h"
#include "isam/table_check.h"
#include "tests/isam_net/station.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_status.h"
#include "tests/support/temp_dir.h"

namespace isam::testing {
namespace {

using testing_support::ChildProcess;
using testing_support::Pipe;

TableCreation Create(Engine& engine, const std::string& name,
                     std::int32_t recordLength = kRecordLength) {
  return CreateTableUnlessPresent(engine, name, recordLength, kKeyCount, TestTableKeys());
}

std::set<std::string> FilesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The index file of an empty table of another definition: an orphan to the table under test.
std::string ForeignIndex(const testing_support::TempDir& dir) {
  Engine engine;
  EXPECT_GT(engine.InitIsam(0, PageStackKeepFree(engine), 0), 0);
  KeyDefinitions keys{};
  keys[0] = {20, 1};
  EXPECT_OK(engine.CreateTable(dir.File("FOREIGN"), 60, 1, keys));
  EXPECT_OK(engine.ExitIsam());
  const std::string bytes = dir.Read("FOREIGN.IX");
  std::filesystem::remove(dir.File("FOREIGN.DAT"));
  std::filesystem::remove(dir.File("FOREIGN.IX"));
  return bytes;
}

// One node: waits for the start, creates the table unless present, opens it and adds its record.
// Exits with 1 when this node's data file became the table, 0 when another's did.
int CreateOpenAndAdd(const std::string& name, std::uint16_t station, Pipe& start) {
  StationEngine node(station);
  start.Receive();
  const TableCreation creation = Create(node.engine, name);
  if (!creation.status.ok()) {
    std::fprintf(stderr, "station %u: creation failed with %d\n", station,
                 CodeNumber(creation.status.code()));
    return 10;
  }
  if (!node.Open(name) || !node.AddEntry(static_cast<std::uint8_t>(station), 1) || !node.Close()) {
    std::fprintf(stderr, "station %u: %s\n", station, node.Failure().c_str());
    return 20;
  }
  return creation.createdHere ? 1 : 0;
}

// Many rounds of three nodes starting on a board whose table is missing; every other round an
// orphan index and a stale DIA file (a change log, by its size) stand where the table belongs.
TEST(TableCreation, NodesCreatingAtOnceShareOneTable) {
  constexpr int kRounds = 60;
  constexpr int kNodes = 3;
  for (int round = 0; round < kRounds; ++round) {
    testing_support::TempDir dir;
    const std::string name = dir.File("RACE");
    if (round % 2 == 1) {
      dir.Write("RACE.IX", ForeignIndex(dir));
      dir.Write("RACE.DIA", std::string(100, '\x01'));
    }
    Pipe start;
    std::vector<ChildProcess> nodes;
    for (int n = 1; n <= kNodes; ++n) {
      nodes.emplace_back(
          [&, n] { return CreateOpenAndAdd(name, static_cast<std::uint16_t>(n), start); });
    }
    for (int n = 0; n < kNodes; ++n) start.Send();
    int creators = 0;
    for (ChildProcess& node : nodes) {
      const int result = node.Wait();
      ASSERT_TRUE(result == 0 || result == 1) << "round " << round << ": exit " << result;
      creators += result;
    }
    EXPECT_EQ(creators, 1) << "round " << round;
    const TableCheck check = CheckTable(name);
    EXPECT_TRUE(check.Sound()) << "round " << round << ": " << check.problems.front();
    std::vector<std::int32_t> records;
    std::string error;
    ASSERT_TRUE(ListLiveRecords(name, &records, &error)) << error;
    EXPECT_EQ(records.size(), static_cast<std::size_t>(kNodes)) << "round " << round;
    EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"RACE.DAT", "RACE.IX", "RACE.DIA"}))
        << "round " << round;
  }
}

// Another node overtakes this one right after it found no data file: it creates the table and
// adds its record before this node reads the index. The entries are then that table's, not
// the leftovers of a lost data file.
class TableCreatedAfterTheLook : public host::EnvWrapper {
 public:
  TableCreatedAfterTheLook(const testing_support::TempDir& model,
                           const testing_support::TempDir& dir)
      : EnvWrapper(host::CurrentEnv()), model_(model), dir_(dir) {}

  host::PathInfo Inspect(const std::string& path) override {
    const host::PathInfo info = EnvWrapper::Inspect(path);
    if (!done_ && std::filesystem::path(path).filename() == "T.DAT") {
      done_ = true;
      for (const char* file : {"T.IX", "T.DIA", "T.DAT"}) dir_.Write(file, model_.Read(file));
    }
    return info;
  }

 private:
  const testing_support::TempDir& model_;
  const testing_support::TempDir& dir_;
  bool done_ = false;
};

TEST(TableCreation, ATableCreatedJustAfterTheLookIsPresent) {
  testing_support::TempDir model;
  ASSERT_OK(CreateTestTable(model.File("T")));
  {
    StationEngine other(2);
    ASSERT_TRUE(other.Open(model.File("T")));
    ASSERT_TRUE(other.AddEntry(2, 1));
    ASSERT_TRUE(other.Close());
  }
  testing_support::TempDir dir;
  StationEngine node(1);
  TableCreation creation;
  {
    TableCreatedAfterTheLook overtaken(model, dir);
    const host::ScopedEnv scope(overtaken);
    creation = Create(node.engine, dir.File("T"));
  }
  EXPECT_OK(creation.status);
  EXPECT_FALSE(creation.createdHere);
  EXPECT_FALSE(creation.dataFileMissing);
  for (const char* file : {"T.IX", "T.DIA", "T.DAT"}) EXPECT_EQ(dir.Read(file), model.Read(file));
  EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"T.DAT", "T.IX", "T.DIA"}));
}

// What may stand in the index file's place while the data file is missing: the same empty index
// (a creation that stopped before its data file) is kept, anything else replaced; a DIA file
// without a table is removed.
TEST(TableCreation, LeftoversWithoutADataFileGiveWayToACompleteTable) {
  testing_support::TempDir model;
  ASSERT_OK(CreateTestTable(model.File("MODEL")));
  const std::string emptyIndex = model.Read("MODEL.IX");
  const struct {
    const char* what;
    std::string index;
    std::string dia;
  } cases[] = {
      {"the same empty index", emptyIndex, ""},
      {"an index of another table", ForeignIndex(model), ""},
      {"bytes that are no index", "not an index", std::string(100, '\x01')},
      {"a stale DIA file alone", "", std::string(3, '\0')},
  };
  for (const auto& c : cases) {
    testing_support::TempDir dir;
    if (!c.index.empty()) dir.Write("T.IX", c.index);
    if (!c.dia.empty()) dir.Write("T.DIA", c.dia);
    StationEngine node(1);
    const TableCreation creation = Create(node.engine, dir.File("T"));
    ASSERT_OK(creation.status) << c.what;
    EXPECT_TRUE(creation.createdHere) << c.what;
    EXPECT_EQ(dir.Read("T.IX"), emptyIndex) << c.what;
    EXPECT_EQ(dir.Read("T.DAT"), model.Read("MODEL.DAT")) << c.what;
    EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"T.DAT", "T.IX"})) << c.what;
    ASSERT_TRUE(node.Open(dir.File("T"))) << c.what << ": " << node.Failure();
    EXPECT_TRUE(node.AddEntry(1, 1)) << c.what;
    EXPECT_TRUE(node.Close()) << c.what;
    EXPECT_TRUE(CheckTable(dir.File("T")).Sound()) << c.what;
  }
}

// An index that holds entries was built beside a data file: without that file the table is lost
// or not mounted, not missing, and creating it anew would throw the entries away. The index
// and the DIA file stay as they are.
TEST(TableCreation, AnIndexThatHoldsEntriesIsNeverReplaced) {
  testing_support::TempDir dir;
  ASSERT_OK(CreateTestTable(dir.File("T")));
  {
    StationEngine node(1);
    ASSERT_TRUE(node.Open(dir.File("T")));
    ASSERT_TRUE(node.AddEntry(1, 1));
    ASSERT_TRUE(node.Close());
  }
  std::filesystem::remove(dir.File("T.DAT"));
  const std::string index = dir.Read("T.IX");
  const std::string dia = dir.Read("T.DIA");
  StationEngine node(1);
  const TableCreation creation = Create(node.engine, dir.File("T"));
  EXPECT_TRUE(creation.dataFileMissing);
  EXPECT_FALSE(creation.status.ok());
  EXPECT_FALSE(creation.createdHere);
  EXPECT_EQ(dir.Read("T.IX"), index);
  EXPECT_EQ(dir.Read("T.DIA"), dia);
  EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"T.IX", "T.DIA"}));
}

TEST(TableCreation, AStoredTableIsLeftAsItIs) {
  testing_support::TempDir dir;
  ASSERT_OK(CreateTestTable(dir.File("T")));
  {
    StationEngine node(1, 0);
    ASSERT_TRUE(node.Open(dir.File("T"), false, false));
    ASSERT_TRUE(node.AddEntry(1, 1));
  }
  std::filesystem::remove(dir.File("T.IX"));  // a damaged table is still not created afresh
  const std::string data = dir.Read("T.DAT");
  StationEngine node(1);
  const TableCreation creation = Create(node.engine, dir.File("T.DAT"));
  EXPECT_OK(creation.status);
  EXPECT_FALSE(creation.createdHere);
  EXPECT_EQ(dir.Read("T.DAT"), data);
  EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"T.DAT"}));
}

// A creation that fails reports the engine's code and leaves no file of its own behind.
TEST(TableCreation, FailuresLeaveNothingBehind) {
  testing_support::TempDir dir;
  StationEngine node(1);
  EXPECT_EQ(Create(node.engine, dir.File("NOWHERE/T")).status.code(), Code::kCreatePathNotFound);
  EXPECT_EQ(Create(node.engine, dir.File("T"), 10).status.code(), Code::kRecordTooShort);
  EXPECT_TRUE(FilesIn(dir.path()).empty());
}

}  // namespace
}  // namespace isam::testing
