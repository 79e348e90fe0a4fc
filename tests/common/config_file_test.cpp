/*
 * Tests LoadConfig on real files, in a temporary directory that SetUp enters before each test.
 * Where a load is expected to end the process, it runs in a child, and the parent checks the exit
 * code and what was left behind.
 */
#include "common/config_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace common {
namespace {

using testing_support::RunInChild;
using testing_support::TempDir;

std::string RecordBytes(const ConfigRecord& record) {
  // The size is given explicitly because the record contains zero bytes, which would end a C
  // string early.
  return std::string(reinterpret_cast<const char*>(record.RawBytes().data()), kConfigRecordSize);
}

class LoadConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Enter(); }
  TempDir dir_;
};

TEST_F(LoadConfigTest, ReadsTheFirst330BytesAndKeepsTheFileOpen) {
  ConfigRecord written = ConfigRecord::Defaults();
  // A path other than the default shows that the record came from the file.
  written.SetString(kFileDatabase, "D:\\VD\\FILES");
  dir_.Write("VD.CFG", RecordBytes(written) + "trailing bytes are ignored");
  ConfigRecord record;
  host::File file;
  LoadConfig(&record, &file);
  EXPECT_EQ(record.RawBytes(), written.RawBytes());
  EXPECT_EQ(record.FileDatabase(), "D:\\VD\\FILES");
  EXPECT_TRUE(file.IsOpen());
}

TEST_F(LoadConfigTest, NameMatchesWhateverCaseTheFileHas) {
  dir_.Write("vd.cfg", std::string(kConfigRecordSize, '\0'));
  // Starts from the defaults, where the user security is 10, so the zero and the empty string
  // below can only come from the file.
  ConfigRecord record = ConfigRecord::Defaults();
  host::File file;
  LoadConfig(&record, &file);
  EXPECT_EQ(record.UserSecurity(), 0);
  EXPECT_EQ(record.BulletinAscii(), "");
}

TEST_F(LoadConfigTest, MissingFileIsFatal) {
  // A directory of that name, and a VD.CFG on the PATH, do not count.
  std::filesystem::create_directory(dir_.File("VD.CFG"));
  dir_.Write("elsewhere/VD.CFG", std::string(kConfigRecordSize, '\0'));
  // The child also keeps the changed PATH away from the other tests.
  const auto child = RunInChild([this] {
    setenv("PATH", dir_.File("elsewhere").c_str(), 1);
    ConfigRecord record;
    host::File file;
    LoadConfig(&record, &file);
  });
  EXPECT_EQ(child.exitCode, 2);
  EXPECT_EQ(dir_.Read("VD.ERR"), "Could Not Find VD.CFG\r\n");
}

TEST_F(LoadConfigTest, ShortFileIsADiskReadError) {
  // One byte short of the 330 a record needs.
  dir_.Write("VD.CFG", std::string(329, '\0'));
  const auto child = RunInChild([] {
    ConfigRecord record;
    host::File file;
    LoadConfig(&record, &file);
  });
  EXPECT_EQ(child.exitCode, 100);
  EXPECT_EQ(child.out, "Runtime error 100 at READ VD.CFG.\n");
}

}  // namespace
}  // namespace common
