#include "host/whole_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

// The new content replaces the file in one step, and the file keeps what the sysop gave it: its
// permission bits and (where the caller may set it: as root) its owner and group, as a save in
// place did. A file that was not there is created.
TEST(WholeFileTest, AReplacedFileKeepsItsPermissionsAndOwner) {
  TempDir dir;
  const std::string name = dir.File("VD.CFG");
  dir.Write("VD.CFG", "old");
  ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(name.c_str(), 1000, 1000), 0);
  }
  const struct stat before = StatOf(name);

  ASSERT_EQ(host::WriteWholeFile(name, "new content"), host::IoError::kOk);
  EXPECT_EQ(dir.Read("VD.CFG"), "new content");
  const struct stat after = StatOf(name);
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file, renamed into place
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_FALSE(std::filesystem::exists(name + host::kScratchSuffix));

  ASSERT_EQ(host::WriteWholeFile(dir.File("NEW.HLP"), "x"), host::IoError::kOk);
  EXPECT_EQ(dir.Read("NEW.HLP"), "x");
}

// A name that is a symbolic link (a configuration kept elsewhere, say by configuration
// management) stays one: the file it leads to is replaced, as a save in place wrote through it.
TEST(WholeFileTest, ALinkStaysALinkAndItsFileIsReplaced) {
  TempDir dir;
  dir.Write("kept/VD.CFG", "old");
  std::filesystem::create_symlink(dir.File("kept/VD.CFG"), dir.File("VD.CFG"));
  ASSERT_EQ(host::WriteWholeFile(dir.File("VD.CFG"), "new"), host::IoError::kOk);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("VD.CFG")));
  EXPECT_EQ(dir.Read("kept/VD.CFG"), "new");
  EXPECT_FALSE(std::filesystem::exists(dir.File("VD.CFG.new")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("kept/VD.CFG.new")));
}

}  // namespace

// A file the writer may not write (a VD.CFG the sysop made read-only) is refused as a write in
// place would refuse it, although the directory would let a scratch file be renamed over it.
// As root the write is made by an unprivileged user, for whom the same holds.
TEST(WholeFileTest, AFileTheWriterMayNotWriteIsRefusedAndKept) {
  TempDir dir;
  const std::string name = dir.File("VD.CFG");
  dir.Write("VD.CFG", "old");
  ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);

  host::IoError result = host::IoError::kOk;
  if (::geteuid() != 0) {
    result = host::WriteWholeFile(name, "new");
  } else {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      constexpr uid_t kNobody = 65534;
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(100);
      ::_exit(static_cast<int>(host::WriteWholeFile(name, "new")));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "cannot become an unprivileged user";
    result = static_cast<host::IoError>(WEXITSTATUS(status));
  }
  EXPECT_EQ(result, host::IoError::kAccessDenied);
  EXPECT_EQ(dir.Read("VD.CFG"), "old");
  EXPECT_FALSE(std::filesystem::exists(name + host::kScratchSuffix));
}

// Whatever a name of the scratch file holds beforehand (what a killed save left, or a link that
// someone planted to have the save write elsewhere) is replaced, never written through.
TEST(WholeFileTest, AScratchNameThatIsTakenIsNeverWrittenThrough) {
  TempDir dir;
  dir.Write("VD.CFG", "old");
  dir.Write("elsewhere", "keep");
  std::filesystem::create_symlink(dir.File("elsewhere"), dir.File("VD.CFG.new"));
  ASSERT_EQ(host::WriteWholeFile(dir.File("VD.CFG"), "new"), host::IoError::kOk);
  EXPECT_EQ(dir.Read("elsewhere"), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(dir.File("VD.CFG")));
  EXPECT_EQ(dir.Read("VD.CFG"), "new");

  dir.Write("VD.CFG.new", "left by a killed save, longer than the new content");
  ASSERT_EQ(host::WriteWholeFile(dir.File("VD.CFG"), "newer"), host::IoError::kOk);
  EXPECT_EQ(dir.Read("VD.CFG"), "newer");
  EXPECT_FALSE(std::filesystem::exists(dir.File("VD.CFG.new")));
}
