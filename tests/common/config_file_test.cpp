/*
 * Checks that LoadConfig finds VD.CFG in the current directory and fills a record and an open file
 * from it. The fixture enters a temporary directory before each test body runs, since LoadConfig
 * is given no path. OutcomeText turns the outcome into one string, so its kind, code and message
 * are compared together.
 */
#include "common/config_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "tests/support/outcome_text.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"

namespace common {
namespace {

using testing_support::OutcomeText;
using testing_support::ScopedEnvironment;
using testing_support::TempDir;

std::string RecordBytes(const ConfigRecord& record) {
  return std::string(reinterpret_cast<const char*>(record.RawBytes().data()), kConfigRecordSize);
}

class LoadConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Enter(); }
  TempDir dir_;
};

TEST_F(LoadConfigTest, ReadsTheFirst330BytesAndKeepsTheFileOpen) {
  ConfigRecord written = ConfigRecord::Defaults();
  // A path other than the default one, so a record that merely held the defaults would fail the
  // comparison.
  written.SetString(kFileDatabase, "D:\\VD\\FILES");
  dir_.Write("VD.CFG", RecordBytes(written) + "trailing bytes are ignored");
  ConfigRecord record;
  host::File file;
  ASSERT_EQ(OutcomeText(LoadConfig(&record, &file)), "done 0");
  EXPECT_EQ(record.RawBytes(), written.RawBytes());
  EXPECT_EQ(record.FileDatabase(), "D:\\VD\\FILES");
  EXPECT_TRUE(file.IsOpen());
}

TEST_F(LoadConfigTest, NameMatchesWhateverCaseTheFileHas) {
  dir_.Write("vd.cfg", std::string(kConfigRecordSize, '\0'));
  ConfigRecord record = ConfigRecord::Defaults();
  host::File file;
  ASSERT_EQ(OutcomeText(LoadConfig(&record, &file)), "done 0");
  EXPECT_EQ(record.UserSecurity(), 0);
  EXPECT_EQ(record.BulletinAscii(), "");
}

TEST_F(LoadConfigTest, MissingFileIsFatal) {
  // A directory of that name, and a VD.CFG on the PATH, do not count.
  std::filesystem::create_directory(dir_.File("VD.CFG"));
  // This file has the full record size, so a search along the PATH would end in "done 0" instead.
  dir_.Write("elsewhere/VD.CFG", std::string(kConfigRecordSize, '\0'));
  ScopedEnvironment path("PATH", dir_.File("elsewhere"));
  ConfigRecord record;
  host::File file;
  EXPECT_EQ(OutcomeText(LoadConfig(&record, &file)), "fatal 2: Could Not Find VD.CFG");
}

TEST_F(LoadConfigTest, ShortFileIsADiskReadError) {
  // One byte less than a record: the file is found, so the outcome is read error 100 and not the
  // fatal 2 of a missing file.
  dir_.Write("VD.CFG", std::string(329, '\0'));
  ConfigRecord record;
  host::File file;
  EXPECT_EQ(OutcomeText(LoadConfig(&record, &file)), "runtime 100: READ VD.CFG");
}

}  // namespace
}  // namespace common
