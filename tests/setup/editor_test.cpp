/*
 * Runs the whole setup editor on scripted keys and checks what it leaves behind: the record, the
 * files in a temporary directory, the notices and the screen. Each test prepares its files and
 * queues its keys before it calls RunEditor, which returns when the exit is chosen, a file has
 * been saved or the keys run out. Scripts usually end in fe, where f opens the File menu and e
 * leaves the program. EditorState then shows how the run ended and what the last pick list gave.
 */
#include "setup/editor.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "screen/cells.h"
#include "setup/menu_layout.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/outcome_text.h"

namespace setup {
namespace {

using common::ConfigRecord;
using screen::keys::kEnter;
using screen::keys::kEscape;

using Editor = EditorTest;

TEST_F(Editor, StartsWithTheDefaultsAndPaintsTheScreen) {
  auto* keys = UseSnapshotKeys();
  keys->Add(kEscape).Type("fe");
  EditorState state;
  EXPECT_EQ(testing_support::OutcomeText(RunEditor(&state)), "done 0");
  EXPECT_EQ(state.record.RawBytes(), ConfigRecord::Defaults().RawBytes());
  EXPECT_TRUE(state.done);
  // Without a VD.CFG the defaults are taken silently.
  EXPECT_TRUE(notices.empty());
  EXPECT_FALSE(screen::BlinkEnabled());

  ASSERT_FALSE(keys->snapshots.empty());
  // The editor clears the screen on its way out, so what it painted can be checked only in the
  // snapshots taken during the run.
  const Snapshot& first = keys->snapshots.front();
  EXPECT_EQ(first.Text(25, 1, 11), "[F1] = Help");
  EXPECT_EQ(first.At(25, 1).attribute, 0x0F);
  EXPECT_EQ(first.Text(25, 14, 37), "VD Configuration Program");
  EXPECT_EQ(first.At(25, 14).attribute, 0x0E);
  EXPECT_EQ(first.Text(25, 40, 45), "v 1.02");
  EXPECT_EQ(first.At(25, 40).attribute, 0x0F);
  EXPECT_EQ(first.At(24, 80).character, 0xB0);
  EXPECT_EQ(first.At(24, 80).attribute, 0x07);
  EXPECT_EQ(first.At(1, 1).character, 0xD5);
  EXPECT_EQ(first.Text(2, 6, 12), " Paths ");
  EXPECT_EQ(first.Text(2, 66, 71), " File ");
  // Esc at the bar leaves the bar up and the program running.
  EXPECT_EQ(keys->snapshots[1].Text(2, 6, 12), " Paths ");
  // At the end the screen is cleared.
  EXPECT_EQ(screen::RowText(2, 1, 12), std::string(12, ' '));
}

TEST_F(Editor, StartsFromVdCfgWhenItIsThere) {
  ConfigRecord record;
  // The other fields stay zero. The default for this one is 10, so 42 can come only from the file.
  record.SetWord(common::kUserSecurity, 42);
  dir.Write("VD.CFG", std::string(record.RawBytes().begin(), record.RawBytes().end()));
  Keys()->Type("fe");
  EditorState state;
  EXPECT_EQ(testing_support::OutcomeText(RunEditor(&state)), "done 0");
  EXPECT_EQ(state.record.UserSecurity(), 42u);
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices[0], (RecordedNotice{"VD.CFG Read Succsessfully ", 500}));
}

TEST_F(Editor, ShortVdCfgIsReported) {
  dir.Write("VD.CFG", std::string(100, '\0'));
  // A file of the wrong size does not stop the editor: it still comes up and takes these keys.
  Keys()->Type("fe");
  EditorState state;
  EXPECT_EQ(testing_support::OutcomeText(RunEditor(&state)), "done 0");
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices[0].message, "VD.CFG Is Not a VD Configuration File");
}

TEST_F(Editor, SaveWithAnEmptyNameKeepsRunningAndASavedFileEndsTheRun) {
  // File, Save, empty name: back at the menu. File, Save, a name: saved, the run ends.
  Keys()->Type("fs").Add(kEnter).Type("fs").Type("out.cfg").Add(kEnter).Type("fe");
  EditorState state;
  EXPECT_EQ(testing_support::OutcomeText(RunEditor(&state)), "done 0");
  // The file holds one raw record and nothing else, the same form that the start and Load read.
  EXPECT_EQ(dir.Read("out.cfg").size(), common::kConfigRecordSize);
  // The keys after the save were never read.
  EXPECT_EQ(screen::CurrentKeySource().Ended(), false);
}

TEST_F(Editor, EndOfInputEndsTheRun) {
  EditorState state;
  EXPECT_EQ(testing_support::OutcomeText(RunEditor(&state)), "done 0");
  // The outcome text is the same as after a chosen exit; only done tells the two apart.
  EXPECT_FALSE(state.done);
}

TEST_F(Editor, HotLetterInTheFileMenuStartsLoadAtOnce) {
  ConfigRecord record;
  record.SetWord(common::kSysopSecurity, 7);
  dir.Write("other.cfg", std::string(record.RawBytes().begin(), record.RawBytes().end()));
  // ".." then other.cfg: a lower-case l opens the list without Enter, o finds the file.
  Keys()->Type("fl").Type("o").Add(kEnter).Type("fe");
  EditorState state;
  EXPECT_EQ(testing_support::OutcomeText(RunEditor(&state)), "done 0");
  EXPECT_EQ(state.record.SysopSecurity(), 7u);
  EXPECT_EQ(state.lastPick, PickResult::kChosen);
  // There is no VD.CFG here, so the start adds no notice and the only one comes from Load.
  ASSERT_EQ(notices.size(), 1u);
  // The notice shows the name in upper case although the file on disk is other.cfg. The directory
  // in front of it changes from run to run, so only the end is compared.
  EXPECT_TRUE(notices[0].message.ends_with("/OTHER.CFG Read Succsessfully ")) << notices[0].message;
}

TEST_F(Editor, LoadReadsTheFileChosenEvenWhenAnotherDiffersOnlyInCase) {
  // The two files can exist side by side only where the file system tells upper from lower case;
  // elsewhere the second write would replace the first.
  ConfigRecord upper;
  upper.SetWord(common::kSysopSecurity, 1);
  ConfigRecord lower;
  lower.SetWord(common::kSysopSecurity, 2);
  dir.Write("A.CFG", std::string(upper.RawBytes().begin(), upper.RawBytes().end()));
  dir.Write("a.cfg", std::string(lower.RawBytes().begin(), lower.RawBytes().end()));
  // ".." A.CFG a.cfg: the second a is a.cfg.
  Keys()->Type("fl").Type("aa").Add(kEnter).Type("fe");
  EditorState state;
  EXPECT_EQ(testing_support::OutcomeText(RunEditor(&state)), "done 0");
  // The name kept for display is in upper case for either file. Opening the file by that name
  // would read A.CFG and give 1.
  EXPECT_EQ(state.record.SysopSecurity(), 2u);
  EXPECT_TRUE(state.pickListName.ends_with("/A.CFG"));
}

TEST_F(Editor, ThePickListNameIsCutTo79CharactersButTheChosenFileIsRead) {
  ConfigRecord record;
  record.SetWord(common::kSysopSecurity, 9);
  // The name alone has 94 characters, so the 79 that are kept no longer name an existing file.
  // Load therefore needs the full name of the chosen entry, while the notice uses the cut one.
  const std::string longName = std::string(90, 'l') + ".cfg";
  dir.Write(longName, std::string(record.RawBytes().begin(), record.RawBytes().end()));
  Keys()->Type("fl").Type("l").Add(kEnter).Type("fe");
  EditorState state;
  EXPECT_EQ(testing_support::OutcomeText(RunEditor(&state)), "done 0");
  EXPECT_EQ(state.record.SysopSecurity(), 9u);
  EXPECT_EQ(state.pickListName.size(), 79u);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].message, state.pickListName + " Read Succsessfully ");
}

TEST_F(Editor, EscapeFromThePickListChangesNothing) {
  // The first i opens a menu and the second starts the import, so Esc arrives while the pick list
  // is up.
  Keys()->Type("ii").Add(kEscape).Type("fe");
  EditorState state;
  EXPECT_EQ(testing_support::OutcomeText(RunEditor(&state)), "done 0");
  EXPECT_EQ(state.lastPick, PickResult::kEscaped);
  EXPECT_EQ(state.record.RawBytes(), ConfigRecord::Defaults().RawBytes());
  EXPECT_TRUE(notices.empty());
}

// The environment variable belongs to the whole process, so it is removed right after the run and
// before the checks; otherwise later tests would list this drive too.
TEST_F(Editor, PickListErrorsAreShownWithTheirNumber) {
  ::setenv("VD_DRIVE_Q", dir.path().c_str(), 1);  // an empty drive root: nothing to list
  Keys()->Type("ii").Type("fe");
  EditorState state;
  EXPECT_EQ(testing_support::OutcomeText(RunEditor(&state)), "done 0");
  ::unsetenv("VD_DRIVE_Q");
  EXPECT_EQ(state.lastPick, PickResult::kNoFiles);
  // The whole list is compared, so a second notice would fail the test as well.
  EXPECT_EQ(notices, (std::vector<RecordedNotice>{{"Error 4", 0}}));
  EXPECT_EQ(state.record.RawBytes(), ConfigRecord::Defaults().RawBytes());
}

TEST_F(Editor, ExportThenImportThroughTheMenu) {
  // The defaults can come back byte for byte because their paths are already in upper case and
  // their amounts fit the decimals of the text form.
  Keys()->Type("ie").Type("conf.txt").Add(kEnter).Type("ii").Type("c").Add(kEnter).Type("fe");
  EditorState state;
  EXPECT_EQ(testing_support::OutcomeText(RunEditor(&state)), "done 0");
  // Import replaced the record from the file: the defaults come back unchanged.
  EXPECT_EQ(state.record.RawBytes(), ConfigRecord::Defaults().RawBytes());
  EXPECT_EQ(state.lastPick, PickResult::kChosen);
  // Export and import stay silent when they succeed, unlike Load, which reports the file it has
  // read.
  EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace setup
