/*
 * Checks how the Wildcat configuration is found and read: MAKEWILD.DAT first, then the node
 * number, then that node's record in NODEINFO.DAT. The steps build on each other through one
 * WildcatConfig, because the default node and the directory of the node file both come from the
 * loaded MAKEWILD.DAT. Each test writes small made-up files into a temporary directory and sets
 * the environment variables it depends on. Results are compared as text that gives the kind of
 * outcome, its code and its message.
 */
#include "common/wildcat_config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "tests/support/outcome_text.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"

namespace common {
namespace {

using testing_support::OutcomeText;
using testing_support::ScopedEnvironment;
using testing_support::TempDir;

// Builds a zero-filled record and sets only the fields these tests read. A directory is stored as
// a length byte followed by its characters. Each replace swaps equal lengths, so the record keeps
// its size; the names must fit their fields, as nothing here cuts them.
std::string Makewild(const std::string& fileDatabaseDirectory, const std::string& nodeInfoDirectory,
                     std::uint8_t defaultNode) {
  std::string bytes(kMakewildRecordSize, '\0');
  bytes[kMakewildFileDatabaseDirectory] = static_cast<char>(fileDatabaseDirectory.size());
  bytes.replace(kMakewildFileDatabaseDirectory + 1, fileDatabaseDirectory.size(),
                fileDatabaseDirectory);
  bytes[kMakewildNodeInfoDirectory] = static_cast<char>(nodeInfoDirectory.size());
  bytes.replace(kMakewildNodeInfoDirectory + 1, nodeInfoDirectory.size(), nodeInfoDirectory);
  bytes[kMakewildNetworkType] = 2;
  bytes[kMakewildFileDatabaseMode] = 2;
  bytes[kMakewildDefaultNodeNumber] = static_cast<char>(defaultNode);
  return bytes;
}

// Node info records whose every byte is the record's number.
std::string NodeInfo(int records) {
  std::string bytes;
  // A read from a wrong offset thus shows up as another record's number.
  for (int i = 0; i < records; ++i) bytes.append(kNodeInfoRecordSize, static_cast<char>(i));
  return bytes;
}

class WildcatConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Enter(); }
  TempDir dir_;
};

TEST_F(WildcatConfigTest, CurrentDirectoryComesBeforeThePath) {
  dir_.Write("MAKEWILD.DAT", Makewild("C:\\WC30\\FILES\\", "C:\\WC30\\", 4));
  dir_.Write("onpath/MAKEWILD.DAT", Makewild("WRONG\\", "WRONG\\", 9));
  ScopedEnvironment path("PATH", dir_.File("onpath"));
  WildcatConfig config;
  ASSERT_EQ(OutcomeText(LoadMakewild(&config)), "done 0");
  EXPECT_EQ(config.makewild.FileDatabaseDirectory(), "C:\\WC30\\FILES\\");
  EXPECT_EQ(config.makewild.NodeInfoDirectory(), "C:\\WC30\\");
  EXPECT_EQ(config.makewild.NetworkType(), 2);
  EXPECT_EQ(config.makewild.FileDatabaseMode(), kFileDatabaseSaveMode);
  EXPECT_EQ(config.makewild.DefaultNodeNumber(), 4);
  EXPECT_TRUE(config.makewildFile.IsOpen());
}

TEST_F(WildcatConfigTest, FoundOnThePathWhenNotHere) {
  dir_.Write("onpath/makewild.dat", Makewild("P\\", "P\\", 7));
  // The list is split at semicolons as in DOS, and a directory that does not exist is passed over.
  // The file name is in lower case here, so the search must also ignore case.
  ScopedEnvironment path("PATH", "/nonexistent;" + dir_.File("onpath"));
  WildcatConfig config;
  ASSERT_EQ(OutcomeText(LoadMakewild(&config)), "done 0");
  EXPECT_EQ(config.makewild.DefaultNodeNumber(), 7);
}

TEST_F(WildcatConfigTest, MakewildNowhereIsFatal) {
  ScopedEnvironment path("PATH", dir_.File("empty"));
  WildcatConfig config;
  EXPECT_EQ(OutcomeText(LoadMakewild(&config)), "fatal 2: Could Not Find MAKEWILD.DAT");
}

TEST_F(WildcatConfigTest, ShortMakewildIsADiskReadError) {
  // One byte short of a full record, the nearest length that must fail.
  dir_.Write("MAKEWILD.DAT", std::string(kMakewildRecordSize - 1, '\0'));
  WildcatConfig config;
  EXPECT_EQ(OutcomeText(LoadMakewild(&config)), "runtime 100: READ MAKEWILD.DAT");
}

TEST_F(WildcatConfigTest, NodeNumberFromTheEnvironmentOrTheDefault) {
  dir_.Write("MAKEWILD.DAT", Makewild("", "", 6));
  WildcatConfig loaded;
  ASSERT_EQ(OutcomeText(LoadMakewild(&loaded)), "done 0");
  struct Case {
    std::optional<std::string> environment;
    int node;
  };
  // Unset and empty both fall back to the 6 in MAKEWILD.DAT. Numbers wrap to a byte: 300 - 256 is
  // 44, and -1 is 255. A dollar sign means hexadecimal. Text that is not a number gives 1, not the
  // default.
  const Case cases[] = {
      {std::nullopt, 6}, {"", 6},   {"3", 3},  {"  12", 12}, {"300", 44},
      {"$0A", 10},       {"X3", 1}, {"3 ", 1}, {"-1", 255},  {"+2", 2},
  };
  for (const Case& c : cases) {
    ScopedEnvironment node("WCNODEID", c.environment);
    loaded.nodeNumber = 1;
    GetNodeNumber(&loaded);
    EXPECT_EQ(loaded.nodeNumber, c.node) << c.environment.value_or("(unset)");
  }
}

TEST_F(WildcatConfigTest, NodeInfoRecordOfTheNodeThroughADriveMapping) {
  dir_.Write("bbs/wc30/nodeinfo.dat", NodeInfo(4));
  ScopedEnvironment drive("VD_DRIVE_C", dir_.File("bbs"));
  WildcatConfig config;
  config.makewild = [this] {
    dir_.Write("MAKEWILD.DAT", Makewild("C:\\WC30\\", "C:\\WC30\\", 1));
    WildcatConfig loaded;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda must return
    // the record.
    EXPECT_EQ(OutcomeText(LoadMakewild(&loaded)), "done 0");
    return loaded.makewild;
  }();
  // Records count from 0, so node 3 is the fourth and last one in the file.
  config.nodeNumber = 3;
  ASSERT_EQ(OutcomeText(LoadNodeInfo(&config)), "done 0");
  EXPECT_TRUE(config.nodeInfoFile.IsOpen());
  EXPECT_EQ(config.nodeInfo.front(), 3);  // bytes 714 to 951
  EXPECT_EQ(config.nodeInfo.back(), 3);
}

TEST_F(WildcatConfigTest, NodeInfoFailures) {
  dir_.Write("MAKEWILD.DAT", Makewild("", "WC\\", 1));
  dir_.Write("NODEINFO.DAT", NodeInfo(10));  // not where MAKEWILD.DAT says: no search
  // Starts from a fresh configuration on every call, so no open file or node number carries over.
  // If MAKEWILD.DAT itself fails to load, that outcome is what the caller sees.
  auto load = [](int node) {
    WildcatConfig config;
    if (Outcome loaded = LoadMakewild(&config); loaded.Failed()) return OutcomeText(loaded);
    config.nodeNumber = static_cast<std::uint8_t>(node);
    return OutcomeText(LoadNodeInfo(&config));
  };
  EXPECT_EQ(load(1), "fatal 2: Could Not Find WC\\NODEINFO.DAT");

  // Three whole records serve nodes 0 to 2. Node 3 would start at byte 714, where only 100 bytes
  // are left.
  dir_.Write("WC/NODEINFO.DAT", NodeInfo(3) + std::string(100, '\0'));
  EXPECT_EQ(load(2), "done 0");
  EXPECT_EQ(load(3), "runtime 100: READ NODEINFO.DAT");  // a partial fourth record does not count
}

}  // namespace
}  // namespace common
