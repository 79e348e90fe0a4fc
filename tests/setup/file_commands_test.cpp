/*
 * Drives saving, loading, exporting and importing of a configuration against files in a fresh
 * working directory. Save and export ask for the name in a dialog, so their tests queue the typed
 * name and Enter first; load and import get the name as an argument. Results are read from three
 * places: the files or the record, the recorded notices, and the total of delayed milliseconds,
 * which measures the pauses.
 */
#include "setup/file_commands.h"

#include <gtest/gtest.h>

#include "host/fault.h"
#include "screen/cells.h"
#include "setup/dialog.h"
#include "tests/setup/setup_fixture.h"

namespace setup {
namespace {

using common::ConfigRecord;
using screen::keys::kEnter;

using FileCommands = EditorTest;

TEST_F(FileCommands, SaveToALowerCaseNameReportsItInUpperCase) {
  const std::string before = screen::RowText(11);
  Keys()->Type("new.cfg").Add(kEnter);
  ConfigRecord record = ConfigRecord::Defaults();
  EXPECT_TRUE(SaveConfiguration(record));
  EXPECT_EQ(dir.Read("new.cfg").size(), common::kConfigRecordSize);
  EXPECT_EQ(screen::DelayedMilliseconds(), 1000u);
  // A successful save pauses for one second but records no notice.
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(screen::RowText(11), before);  // the dialog is gone
}

TEST_F(FileCommands, DialogAsksForTheFileName) {
  Keys()->Type("new.cfg").Add(kEnter);
  Dialog dialog;
  dialog.Open();
  EXPECT_EQ(screen::CellAt(9, 4).character, 0xDA);
  EXPECT_EQ(screen::CellAt(14, 61).character, 0xD9);
  EXPECT_EQ(screen::CellAt(10, 62).character, 0xDB);  // shadow
  EXPECT_EQ(dialog.AskFileName(), "new.cfg");
  EXPECT_EQ(screen::RowText(11, 5, 52), "      Enter Filename to Save Configuration To : ");
  // AskFileName returns with the dialog still on the screen, so the typed name can be read back
  // from it.
  EXPECT_EQ(screen::RowText(12, 5, 20), "      new.cfg   ");
  EXPECT_EQ(screen::CellAt(11, 5).attribute, 0x1B);
}

TEST_F(FileCommands, EmptyNameCancelsSaveAndExport) {
  // One Enter for each of the two dialogs.
  Keys()->Add(kEnter).Add(kEnter);
  EXPECT_FALSE(SaveConfiguration(ConfigRecord::Defaults()));
  ExportConfiguration(ConfigRecord::Defaults());
  EXPECT_EQ(screen::DelayedMilliseconds(), 0u);
  EXPECT_TRUE(notices.empty());
}

TEST_F(FileCommands, SaveFailureIsShownAndTheProgramGoesOn) {
  Keys()->Type("nodir/x.cfg").Add(kEnter);
  EXPECT_FALSE(SaveConfiguration(ConfigRecord::Defaults()));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].message, "Could Not Save to NODIR/X.CFG (Error 3)");
  EXPECT_EQ(notices[0].delayMilliseconds, 0);
}

TEST_F(FileCommands, ExportFailureOnAFullDiskIsShown) {
  host::fault::FailWritesTo("FULL.TXT");
  Keys()->Type("full.txt").Add(kEnter);
  ExportConfiguration(ConfigRecord::Defaults());
  // The fault must be lifted before the first ASSERT, which leaves the test on failure and would
  // carry the fault into later tests.
  host::fault::Reset();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].message.substr(0, 29), "Could Not Export to FULL.TXT ");
}

TEST_F(FileCommands, LoadReportsEachOutcome) {
  const ConfigRecord defaults = ConfigRecord::Defaults();
  dir.Write("GOOD.CFG", std::string(defaults.RawBytes().begin(), defaults.RawBytes().end()));
  // One byte less than the 330 of a full record, the nearest length that must be refused.
  dir.Write("short.cfg", std::string(329, 'A'));
  ConfigRecord record;
  LoadConfiguration("good.cfg", &record);
  EXPECT_EQ(record.RawBytes(), defaults.RawBytes());
  LoadConfiguration("short.cfg", &record);
  // The 329 bytes that were read stay in the record; the one the file lacks is 0.
  EXPECT_EQ(record.RawBytes()[329], 0);
  EXPECT_EQ(record.RawBytes()[328], 'A');
  LoadConfiguration("gone.cfg", &record);
  // A load of a missing file empties the record, unlike an import of one, which keeps it.
  EXPECT_EQ(record.RawBytes(), ConfigRecord().RawBytes());
  const std::vector<RecordedNotice> expected = {
      {"good.cfg Read Succsessfully ", 500},
      {"short.cfg Is Not a VD Configuration File", 0},
      {"File Not Found : GONE.CFG", 0},
  };
  EXPECT_EQ(notices, expected);
}

TEST_F(FileCommands, ExportThenImportThroughTheDialog) {
  ConfigRecord record = ConfigRecord::Defaults();
  record.SetString(common::kListPath, "c:\\tmp");
  Keys()->Type("conf.txt").Add(kEnter);
  ExportConfiguration(record);
  // The key is padded to 15 columns: 9 letters, 6 blanks, the value 10 and CR LF make 19
  // characters.
  EXPECT_EQ(dir.Read("conf.txt").substr(0, 19), "USECURITY      10\r\n");

  ConfigRecord imported;
  ImportConfiguration("CONF.TXT", &imported);
  EXPECT_EQ(imported.ListPath(), "C:\\TMP");
  EXPECT_EQ(imported.UserSecurity(), 10u);
  EXPECT_EQ(screen::DelayedMilliseconds(), 2000u);
  EXPECT_TRUE(notices.empty());
}

TEST_F(FileCommands, ImportOfAMissingFileKeepsTheRecord) {
  ConfigRecord record = ConfigRecord::Defaults();
  ImportConfiguration("none.txt", &record);
  EXPECT_EQ(record.RawBytes(), ConfigRecord::Defaults().RawBytes());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].message, "Could Not Import NONE.TXT (Error 2)");
}

}  // namespace
}  // namespace setup
