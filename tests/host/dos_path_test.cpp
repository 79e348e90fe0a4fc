#include "host/dos_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "host/dos_error.h"
#include "host/file.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VD_DRIVE_C", dir.path().c_str(), 1);
    unsetenv("VD_DRIVE_Q");
  }
  void TearDown() override { unsetenv("VD_DRIVE_C"); }
  std::string Resolve(const std::string& name) {
    std::string path;
    EXPECT_EQ(host::ResolveDosName(name, &path), host::DosError::kOk) << name;
    return path;
  }
  TempDir dir;
};

TEST_F(DosPathTest, DriveMapsToDirectoryAndBackslashesBecomeSlashes) {
  dir.Write("WC30/BULL/BULL1.BBS", "x");
  EXPECT_EQ(Resolve("C:\\WC30\\BULL\\BULL1.BBS"), dir.File("WC30/BULL/BULL1.BBS"));
  EXPECT_EQ(Resolve("c:\\wc30\\bull\\bull1.bbs"), dir.File("WC30/BULL/BULL1.BBS"));
}

TEST_F(DosPathTest, UnmappedDriveIsPathNotFound) {
  std::string path;
  EXPECT_EQ(host::ResolveDosName("Q:\\X.DAT", &path), host::DosError::kPathNotFound);
  EXPECT_FALSE(host::FileExists("Q:\\X.DAT"));
}

// The sysop learns which variable is missing, once for each drive, whatever is opened on it.
TEST_F(DosPathTest, AnUnmappedDriveIsNamedOnceWithItsVariable) {
  unsetenv("VD_DRIVE_R");
  const testing_support::ProgramRun child = testing_support::RunInChild([] {
    std::string path;
    for (const char* name : {"Q:\\VD\\USERDAT.DAT", "q:\\VD\\FILEDAT.DAT", "R:X", "C:\\A"}) {
      static_cast<void>(host::ResolveDosName(name, &path));
    }
    static_cast<void>(host::FileExists("Q:\\OTHER"));
  });
  const std::string program = program_invocation_short_name;
  EXPECT_EQ(child.err, program +
                           ": drive Q: is not mapped (Q:\\VD\\USERDAT.DAT): set VD_DRIVE_Q to the "
                           "directory that stands for it\n" +
                           program +
                           ": drive R: is not mapped (R:X): set VD_DRIVE_R to the directory that "
                           "stands for it\n");
}

TEST_F(DosPathTest, ExactCaseWinsThenFirstInByteOrder) {
  dir.Write("data/File.txt", "1");
  dir.Write("data/FILE.TXT", "2");
  dir.Write("data/file.txt", "3");
  EXPECT_EQ(Resolve("C:\\data\\file.txt"), dir.File("data/file.txt"));
  EXPECT_EQ(Resolve("C:\\DATA\\fILE.txt"), dir.File("data/FILE.TXT"));  // "FILE.TXT" < "File.txt"
}

TEST_F(DosPathTest, NewComponentsKeepTheirCase) {
  dir.Write("Existing/keep", "");
  EXPECT_EQ(Resolve("C:\\EXISTING\\NewDir\\New.Dat"), dir.File("Existing/NewDir/New.Dat"));
  host::File file;
  ASSERT_EQ(host::File::Create("C:\\existing\\Made.TXT", &file), host::DosError::kOk);
  EXPECT_EQ(file.Close(), host::DosError::kOk);
  EXPECT_EQ(dir.Read("Existing/Made.TXT"), "");
}

TEST_F(DosPathTest, RelativeAndRootedNames) {
  dir.Write("sub/a.txt", "");
  dir.Write("top.txt", "");
  dir.Enter();
  EXPECT_EQ(Resolve("SUB\\A.TXT"), "sub/a.txt");
  // A name starting with a backslash is taken from the root of the current drive.
  std::filesystem::current_path(dir.File("sub"));
  EXPECT_EQ(Resolve("\\TOP.TXT"), dir.File("top.txt"));
  // A drive without a path is relative to the working directory when that lies on the drive.
  EXPECT_EQ(Resolve("C:A.TXT"), dir.File("sub/a.txt"));
}

// As on DOS, ".." climbs no higher than the root of the drive it is on, however the name
// reaches it: from the drive's root, its current directory or the current drive.
TEST_F(DosPathTest, ParentStepsStayOnTheDrive) {
  dir.Write("sub/deeper/a.txt", "");
  dir.Write("top.txt", "");
  dir.Enter();
  std::filesystem::current_path(dir.File("sub/deeper"));
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"C:\\..\\..\\ESCAPED.BBS", dir.File("ESCAPED.BBS")},
      {"C:\\SUB\\..\\..\\TOP.TXT", dir.File("top.txt")},
      {"C:\\SUB\\DEEPER\\..\\DEEPER\\A.TXT", dir.File("sub/deeper/a.txt")},
      {"C:..\\..\\..\\..\\TOP.TXT", dir.File("top.txt")},
      {"..\\..\\..\\..\\TOP.TXT", dir.File("top.txt")},
      {"..\\A.TXT", dir.File("sub/A.TXT")},
      {"\\..\\TOP.TXT", dir.File("top.txt")},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolve(c.name), c.path) << c.name;
}

// The working directory is reported without symbolic links, so a drive mapped through a link
// must still be recognised as the drive that holds it.
TEST_F(DosPathTest, DriveMappedThroughALinkIsTheCurrentDrive) {
  dir.Write("real/top.txt", "");
  dir.Write("real/work/a.txt", "");
  std::filesystem::create_directory_symlink(dir.File("real"), dir.File("link"));
  setenv("VD_DRIVE_C", dir.File("link").c_str(), 1);
  dir.Enter();
  std::filesystem::current_path(dir.File("link/work"));
  EXPECT_TRUE(host::FileExists("\\TOP.TXT"));
  EXPECT_TRUE(host::FileExists("C:A.TXT"));
}

TEST_F(DosPathTest, HostAbsolutePathsAreUsedAsTheyAre) {
  dir.Write("plain.txt", "");
  EXPECT_EQ(Resolve(dir.File("plain.txt")), dir.File("plain.txt"));
}

TEST(NamesEqualIgnoringCase, UsesCodePageUpperCase) {
  EXPECT_TRUE(host::NamesEqualIgnoringCase("abc.dat", "ABC.DAT"));
  EXPECT_TRUE(host::NamesEqualIgnoringCase("\x81", "\x9A"));
  EXPECT_FALSE(host::NamesEqualIgnoringCase("abc", "abd"));
  EXPECT_FALSE(host::NamesEqualIgnoringCase("abc", "abcd"));
}

}  // namespace
