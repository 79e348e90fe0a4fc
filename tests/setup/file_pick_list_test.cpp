#include "setup/file_pick_list.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/directory.h"
#include "host/text.h"
#include "screen/cells.h"
#include "tests/setup/setup_fixture.h"

namespace setup {
namespace {

using screen::keys::kEnter;
using screen::keys::kEscape;
using screen::keys::kRight;

using FilePickList = EditorTest;

std::vector<std::string> Shown(const std::vector<PickEntry>& entries) {
  std::vector<std::string> shown;
  for (const auto& entry : entries) shown.push_back(entry.Shown());
  return shown;
}

TEST_F(FilePickList, DirectoriesFirstThenFilesInLowerCaseWithoutHiddenNames) {
  dir.Write("Zeta/x", "");
  dir.Write("ALPHA/x", "");
  dir.Write(".hidden/x", "");
  dir.Write(".secret", "");
  dir.Write("VD.CFG", "");
  dir.Write("b_file", "");
  dir.Write("Backup.TXT", "");
  std::vector<PickEntry> entries;
  bool overflowed = true;
  ASSERT_EQ(ListPickEntries(dir.path(), &entries, &overflowed), host::DosError::kOk);
  EXPECT_FALSE(overflowed);
  // Byte order of the upper-case names: "B_FILE" sorts after "BACKUP.TXT" ('_' > 'A').
  const std::vector<std::string> expected = {"..\\",       "alpha\\", "zeta\\",
                                             "backup.txt", "b_file",  "vd.cfg"};
  EXPECT_EQ(Shown(entries), expected);
}

TEST_F(FilePickList, RootHasNoParentEntry) {
  std::vector<PickEntry> entries;
  bool overflowed = false;
  ASSERT_EQ(ListPickEntries("/", &entries, &overflowed), host::DosError::kOk);
  ASSERT_FALSE(entries.empty());
  EXPECT_NE(entries.front().name, "..");
}

TEST_F(FilePickList, AnEmptyDriveRootHasNothingToList) {
  // The working directory is the root of drive Q: no parent entry, no file, result 4.
  ::setenv("VD_DRIVE_Q", (dir.path() + "/").c_str(), 1);
  dir.Write(".hidden", "");
  Keys()->Add(kEscape);
  std::string chosen;
  EXPECT_EQ(RunFilePickList(&chosen), PickResult::kNoFiles);
  // With a subdirectory there is something to list, and still no way above the root.
  dir.Write("sub/x", "");
  std::vector<PickEntry> entries;
  bool overflowed = false;
  ASSERT_EQ(ListPickEntries(host::CurrentDirectory(), &entries, &overflowed), host::DosError::kOk);
  EXPECT_EQ(Shown(entries), std::vector<std::string>{"sub\\"});
  ::unsetenv("VD_DRIVE_Q");
}

TEST_F(FilePickList, TooManyEntriesKeepTheFirst250) {
  for (int i = 0; i < 260; ++i) dir.Write("F" + std::to_string(1000 + i), "");
  std::vector<PickEntry> entries;
  bool overflowed = false;
  ASSERT_EQ(ListPickEntries(dir.path(), &entries, &overflowed), host::DosError::kOk);
  EXPECT_TRUE(overflowed);
  ASSERT_EQ(entries.size(), kPickListCapacity);
  EXPECT_EQ(entries.back().name, "F1248");
}

TEST_F(FilePickList, HeaderShortensLongPaths) {
  EXPECT_EQ(PickListHeader("/srv/bbs"), " /srv/bbs/*.* ");
  const std::string longPath = "/home/sysop/boards/vandrel/configuration/old";
  const std::string header = PickListHeader(longPath);
  EXPECT_EQ(header, " /h...rds/vandrel/configuration/old/*.* ");
  EXPECT_EQ(header.size(), 40u);
}

TEST_F(FilePickList, TypeAheadFindsTheNextMatchAndWraps) {
  const std::vector<PickEntry> entries = {
      {"..", true}, {"vd", true}, {"a.txt", false}, {"VD.CFG", false}, {"vx", false}};
  EXPECT_EQ(TypeAheadIndex(entries, 0, 'v'), 1u);
  EXPECT_EQ(TypeAheadIndex(entries, 1, 'V'), 3u);
  EXPECT_EQ(TypeAheadIndex(entries, 4, 'v'), 1u);
  EXPECT_EQ(TypeAheadIndex(entries, 2, 'q'), 2u);
}

TEST_F(FilePickList, ResultsOfTheBrowserOutcomes) {
  using Kind = BrowserOutcome::Kind;
  const std::pair<BrowserOutcome, int> cases[] = {
      {{Kind::kChosen}, 0},
      {{Kind::kEscaped}, 2},
      {{Kind::kNoFiles}, 4},
      {{Kind::kListingFailed, host::DosError::kFileNotFound}, 1},
      {{Kind::kListingFailed, static_cast<host::DosError>(8)}, 3},
      {{Kind::kListingFailed, host::DosError::kPathNotFound}, 5},
      {{Kind::kListingFailed, host::DosError::kAccessDenied}, 9},
      {{Kind::kListingFailed, host::DosError::kDriveNotReady}, 9},
  };
  for (const auto& [outcome, result] : cases) {
    EXPECT_EQ(PickResultNumber(PickListResult(outcome)), result)
        << static_cast<int>(outcome.kind) << " " << host::DosErrorNumber(outcome.error);
  }
}

TEST_F(FilePickList, ChoosingAFileGivesItsFullPathInUpperCase) {
  dir.Write("sub/vd.cfg", "");
  dir.Write("other.cfg", "");
  // ".." sub\ other.cfg: Right to sub, Enter lists it, then ".." vd.cfg: Right, Enter.
  Keys()->Add({kRight, kEnter, kRight, kEnter});
  std::string chosen;
  EXPECT_EQ(RunFilePickList(&chosen), PickResult::kChosen);
  EXPECT_EQ(chosen, host::UpperCase(host::CurrentDirectory() + "/sub/vd.cfg"));
}

TEST_F(FilePickList, ShowsTheListingInTheWindow) {
  dir.Write("sub/x", "");
  dir.Write("vd.cfg", "");
  auto* keys = UseSnapshotKeys();
  keys->Type("v").Add(kEscape);
  std::string chosen = "unchanged";
  EXPECT_EQ(RunFilePickList(&chosen), PickResult::kEscaped);
  EXPECT_EQ(chosen, "unchanged");
  ASSERT_EQ(keys->snapshots.size(), 2u);
  const Snapshot& first = keys->snapshots[0];
  EXPECT_EQ(first.Text(5, 15, 29), " ..\\           ");
  EXPECT_EQ(first.Text(5, 30, 44), " sub\\          ");
  EXPECT_EQ(first.Text(5, 45, 59), " vd.cfg        ");
  EXPECT_EQ(first.At(5, 15).attribute, 0x3F);  // current: the selected alternate item
  EXPECT_EQ(first.At(5, 30).attribute, 0x1F);  // a directory: the alternate item colour
  EXPECT_EQ(first.At(5, 45).attribute, 0x1B);
  EXPECT_EQ(first.At(4, 14).character, 0xC9);
  EXPECT_EQ(first.At(5, 67).character, 0x18);
  EXPECT_EQ(first.At(20, 67).character, 0x19);
  EXPECT_EQ(first.At(21, 15).character, 0x1B);
  EXPECT_EQ(first.At(21, 66).character, 0x1A);
  EXPECT_EQ(first.At(6, 68).character, 0xDB);
  const std::string header = PickListHeader(host::CurrentDirectory());
  EXPECT_NE(first.Text(4, 14, 67).find(header), std::string::npos);
  EXPECT_EQ(first.At(6, 67).character, 0xB2);   // one row of names: the slider at the top
  EXPECT_EQ(first.At(21, 16).character, 0xB2);  // first column
  EXPECT_EQ(first.At(21, 65).character, 0xB0);
  // Typing v moved the highlight to vd.cfg, in the last column.
  EXPECT_EQ(keys->snapshots[1].At(5, 45).attribute, 0x3E);
  EXPECT_EQ(keys->snapshots[1].At(21, 65).character, 0xB2);
  // The window is removed again.
  EXPECT_EQ(screen::CellAt(4, 14).character, ' ');
}

TEST_F(FilePickList, ParentEntryAndTypeAheadAndMouse) {
  dir.Write("vd.cfg", "");
  dir.Write("a.cfg", "");
  // ".." a.cfg vd.cfg: typing v moves to vd.cfg.
  Keys()->Type("v").Add(kEnter);
  std::string chosen;
  EXPECT_EQ(RunFilePickList(&chosen), PickResult::kChosen);
  EXPECT_TRUE(chosen.ends_with("/VD.CFG")) << chosen;

  // A click on the second cell of the first row chooses a.cfg.
  Keys()->Click(5, 31);
  EXPECT_EQ(RunFilePickList(&chosen), PickResult::kChosen);
  EXPECT_TRUE(chosen.ends_with("/A.CFG")) << chosen;
}

TEST_F(FilePickList, LongListScrollsAndRingsWhenEntriesAreDropped) {
  for (int i = 0; i < 255; ++i) dir.Write("F" + std::to_string(1000 + i), "");
  auto* keys = UseSnapshotKeys();
  keys->Add(screen::keys::kEnd).Add(kEscape);
  const int bells = screen::BellCount();
  std::string chosen;
  EXPECT_EQ(RunFilePickList(&chosen), PickResult::kEscaped);
  EXPECT_EQ(screen::BellCount(), bells + 1);
  ASSERT_EQ(keys->snapshots.size(), 2u);
  // "..", then f1000 to f1248: 250 entries in rows of three, the last row holding f1248 alone,
  // scrolled to the bottom of the window with f1245 to f1247 above it.
  EXPECT_EQ(keys->snapshots[1].Text(20, 15, 44), " f1248                        ");
  EXPECT_EQ(keys->snapshots[1].Text(19, 15, 29), " f1245         ");
  EXPECT_EQ(keys->snapshots[1].At(20, 15).attribute, 0x3E);
  EXPECT_EQ(keys->snapshots[1].At(19, 67).character, 0xB2);
}

TEST_F(FilePickList, EscapeLeavesWithoutAChoice) {
  Keys()->Add(kEscape);
  std::string chosen;
  EXPECT_EQ(RunFilePickList(&chosen), PickResult::kEscaped);
}

}  // namespace
}  // namespace setup
