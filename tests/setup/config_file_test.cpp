/*
 * Covers loading and saving the binary configuration file, which is the record's raw bytes and
 * nothing else. Loading clears the caller's record first and then tells three outcomes apart:
 * read, not found, and not a configuration. Saving goes through a scratch file that replaces the
 * target at the end, and injected write faults show that the old file survives a failure at any of
 * these steps.
 */
#include "setup/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>

#include "host/fault.h"
#include "tests/support/temp_dir.h"

namespace setup {
namespace {

using common::ConfigRecord;
using testing_support::TempDir;

TEST(ConfigFile, SaveWritesExactlyTheRecordAndLoadReadsItBack) {
  TempDir dir;
  ConfigRecord record = ConfigRecord::Defaults();
  record.SetWord(common::kUserSecurity, 77);
  ASSERT_EQ(WriteConfigFile(dir.File("NEW.CFG"), record), host::IoError::kOk);
  const std::string bytes = dir.Read("NEW.CFG");
  ASSERT_EQ(bytes.size(), common::kConfigRecordSize);
  EXPECT_EQ(bytes, std::string(record.RawBytes().begin(), record.RawBytes().end()));

  ConfigRecord loaded;
  EXPECT_EQ(ReadConfigFile(dir.File("NEW.CFG"), &loaded), LoadOutcome::kRead);
  EXPECT_EQ(loaded.RawBytes(), record.RawBytes());
}

TEST(ConfigFile, SaveReplacesALongerFile) {
  TempDir dir;
  dir.Write("VD.CFG", std::string(1000, 'x'));
  ASSERT_EQ(WriteConfigFile(dir.File("VD.CFG"), ConfigRecord()), host::IoError::kOk);
  // Nothing of the 1000 old bytes may remain behind the record, so the file must shrink to the
  // record's size.
  EXPECT_EQ(dir.Read("VD.CFG"), std::string(common::kConfigRecordSize, '\0'));
}

TEST(ConfigFile, MissingFileOrDirectoryIsNotFoundAndLeavesTheRecordZero) {
  TempDir dir;
  // Writing a file below SUB creates the directory, which then serves as a name that exists but
  // cannot be read as a file.
  dir.Write("SUB/x", "");
  for (const std::string name : {"NONE.CFG", "SUB"}) {
    ConfigRecord record = ConfigRecord::Defaults();
    EXPECT_EQ(ReadConfigFile(dir.File(name), &record), LoadOutcome::kNotFound) << name;
    // The defaults are gone although nothing was read. A caller that wants them after a failed
    // load must set them again.
    EXPECT_EQ(record.RawBytes(), ConfigRecord().RawBytes());
  }
}

TEST(ConfigFile, ShortFileKeepsTheBytesReadAndZerosAfterThem) {
  TempDir dir;
  // One byte less than a full record. The outcome is a refusal, yet the 329 bytes stay in the
  // record and the last one is zero.
  dir.Write("SHORT.CFG", std::string(329, '\x41'));
  ConfigRecord record = ConfigRecord::Defaults();
  EXPECT_EQ(ReadConfigFile(dir.File("SHORT.CFG"), &record), LoadOutcome::kNotConfiguration);
  EXPECT_EQ(record.RawBytes()[0], 0x41);
  EXPECT_EQ(record.RawBytes()[328], 0x41);
  EXPECT_EQ(record.RawBytes()[329], 0);
}

TEST(ConfigFile, LongerFileUsesItsFirst330Bytes) {
  TempDir dir;
  const ConfigRecord defaults = ConfigRecord::Defaults();
  // Extra bytes at the end are ignored and do not make the file invalid.
  dir.Write("LONG.CFG",
            std::string(defaults.RawBytes().begin(), defaults.RawBytes().end()) + "trailing");
  ConfigRecord record;
  EXPECT_EQ(ReadConfigFile(dir.File("LONG.CFG"), &record), LoadOutcome::kRead);
  EXPECT_EQ(record.RawBytes(), defaults.RawBytes());
}

TEST(ConfigFile, FullDiskIsReportedAsAnError) {
  TempDir dir;
  host::fault::FailWritesTo("FULL.CFG");
  EXPECT_NE(WriteConfigFile(dir.File("FULL.CFG"), ConfigRecord::Defaults()), host::IoError::kOk);
  // The fault setting does not belong to this test and would reach later ones. EXPECT rather than
  // ASSERT above makes sure that this line runs after a mismatch too.
  host::fault::Reset();
}

TEST(ConfigFile, AFailedSaveKeepsTheConfigurationThatWasThere) {
  TempDir dir;
  dir.Write("VD.CFG", std::string(330, 'x'));
  // Every write that can fail, in turn: the scratch file's creation, its bytes, the replacement.
  for (int writesBeforeFailure = 0; writesBeforeFailure < 3; ++writesBeforeFailure) {
    // The count is of writes that still succeed: 0 fails the creation, 1 the bytes, 2 the
    // replacement.
    host::fault::FailAfterWrites(writesBeforeFailure);
    EXPECT_NE(WriteConfigFile(dir.File("VD.CFG"), ConfigRecord::Defaults()), host::IoError::kOk)
        << writesBeforeFailure;
    host::fault::Reset();
    EXPECT_EQ(dir.Read("VD.CFG"), std::string(330, 'x')) << writesBeforeFailure;
  }
  // A scratch file left by a failure (the injected fault refuses its removal too) is no obstacle.
  ASSERT_EQ(WriteConfigFile(dir.File("VD.CFG"), ConfigRecord::Defaults()), host::IoError::kOk);
  // The scratch file takes the target's name plus ".new" and must be gone after a successful save.
  EXPECT_FALSE(std::filesystem::exists(dir.File("VD.CFG.new")));
  const ConfigRecord defaults = ConfigRecord::Defaults();
  EXPECT_EQ(dir.Read("VD.CFG"),
            std::string(defaults.RawBytes().begin(), defaults.RawBytes().end()));
}

TEST(ConfigFile, SaveIntoAMissingDirectoryReportsPathNotFound) {
  TempDir dir;
  EXPECT_EQ(WriteConfigFile(dir.File("NODIR/VD.CFG"), ConfigRecord()),
            host::IoError::kPathNotFound);
}

}  // namespace
}  // namespace setup
