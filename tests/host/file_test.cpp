#include "host/file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "host/dos_error.h"
#include "host/stop.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

TEST(FileTest, WriteReadTruncateAndSize) {
  TempDir dir;
  host::File file;
  ASSERT_EQ(host::File::Create(dir.File("a.dat"), &file), host::DosError::kOk);
  std::size_t moved = 0;
  ASSERT_EQ(file.WriteAt(4, "abcd", 4, &moved), host::DosError::kOk);
  EXPECT_EQ(moved, 4u);
  std::uint64_t size = 0;
  ASSERT_EQ(file.Size(&size), host::DosError::kOk);
  EXPECT_EQ(size, 8u);
  char buffer[16] = {};
  ASSERT_EQ(file.ReadAt(2, buffer, 16, &moved), host::DosError::kOk);
  EXPECT_EQ(moved, 6u);  // short at the end of the file, and no error
  EXPECT_EQ(std::memcmp(buffer, "\0\0abcd", 6), 0);
  ASSERT_EQ(file.Truncate(5), host::DosError::kOk);
  ASSERT_EQ(file.Size(&size), host::DosError::kOk);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(file.Flush(), host::DosError::kOk);
  EXPECT_EQ(file.Close(), host::DosError::kOk);
  EXPECT_EQ(file.Close(), host::DosError::kInvalidHandle);
}

TEST(FileTest, ErrorConditions) {
  TempDir dir;
  dir.Write("sub/x", "");
  host::File file;
  EXPECT_EQ(host::File::Open(dir.File("missing.dat"), host::Access::kReadOnly, &file),
            host::DosError::kFileNotFound);
  EXPECT_EQ(host::File::Open(dir.File("nodir/missing.dat"), host::Access::kReadOnly, &file),
            host::DosError::kPathNotFound);
  EXPECT_EQ(host::File::Create(dir.File("nodir/new.dat"), &file), host::DosError::kPathNotFound);
  EXPECT_EQ(host::File::Open(dir.File("sub"), host::Access::kReadOnly, &file),
            host::DosError::kAccessDenied);
  EXPECT_EQ(host::DeleteFile(dir.File("missing.dat")), host::DosError::kFileNotFound);
  EXPECT_FALSE(host::FileExists(dir.File("sub")));
  EXPECT_TRUE(host::DirectoryExists(dir.File("sub")));
  EXPECT_TRUE(host::FileExists(dir.File("sub/x")));
  std::uint64_t size = 0;
  EXPECT_EQ(host::FileSizeOf(dir.File("sub"), &size), host::DosError::kFileNotFound);
}

TEST(FileTest, ReadOnlyOpenRefusesWrites) {
  TempDir dir;
  dir.Write("r.dat", "data");
  host::File file;
  ASSERT_EQ(host::File::Open(dir.File("r.dat"), host::Access::kReadOnly, &file),
            host::DosError::kOk);
  std::size_t moved = 0;
  EXPECT_EQ(file.WriteAt(0, "x", 1, &moved), host::DosError::kAccessDenied);
  EXPECT_EQ(dir.Read("r.dat"), "data");
}

TEST(FileTest, RegionLocksConflictBetweenOpensOfOneProcess) {
  TempDir dir;
  dir.Write("l.dat", std::string(100, '\0'));
  host::File first, second;
  ASSERT_EQ(host::File::Open(dir.File("l.dat"), host::Access::kReadWrite, &first),
            host::DosError::kOk);
  ASSERT_EQ(host::File::Open(dir.File("l.dat"), host::Access::kReadOnly, &second),
            host::DosError::kOk);
  ASSERT_EQ(first.LockRegion(10, 5), host::DosError::kOk);
  EXPECT_EQ(second.LockRegion(12, 1), host::DosError::kLockViolation);
  EXPECT_EQ(second.LockRegion(15, 1), host::DosError::kOk);  // just past the held region
  ASSERT_EQ(first.UnlockRegion(10, 5), host::DosError::kOk);
  EXPECT_EQ(second.LockRegion(10, 5), host::DosError::kOk);
  // A lock dies with its file.
  ASSERT_EQ(second.Close(), host::DosError::kOk);
  EXPECT_EQ(first.LockRegion(10, 6), host::DosError::kOk);
  // Regions beyond the end of the file lock too, as DOS allowed.
  EXPECT_EQ(first.LockRegion(0x7FFFFFF0u, 4), host::DosError::kOk);
}

// A waiting lock is refused no sooner than its time and at once on a stop request, and taken as
// soon as the holder lets go (the release may come before or during the wait: either way the
// lock is had, so the test takes no guess at timing).
TEST(FileTest, AWaitingLockEndsAtTheReleaseTheTimeOrAStop) {
  TempDir dir;
  dir.Write("l.dat", std::string(100, '\0'));
  host::File holder, waiter;
  ASSERT_EQ(host::File::Open(dir.File("l.dat"), host::Access::kReadWrite, &holder),
            host::DosError::kOk);
  ASSERT_EQ(host::File::Open(dir.File("l.dat"), host::Access::kReadWrite, &waiter),
            host::DosError::kOk);
  ASSERT_EQ(holder.LockRegion(10, 5), host::DosError::kOk);
  bool held = false;
  std::uint64_t heldAt = 0;
  ASSERT_EQ(waiter.FindRegionHolder(0, 100, &held, &heldAt), host::DosError::kOk);
  EXPECT_TRUE(held);
  EXPECT_EQ(heldAt, 10u);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(waiter.LockRegionWithin(12, 1, 30), host::DosError::kLockViolation);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));

  host::RequestStopForTesting(SIGTERM);
  EXPECT_EQ(waiter.LockRegionWithin(12, 1, 600000), host::DosError::kLockViolation);
  host::ResetStopForTesting();

  std::thread release([&] { EXPECT_EQ(holder.UnlockRegion(10, 5), host::DosError::kOk); });
  EXPECT_EQ(waiter.LockRegionWithin(10, 5, 600000), host::DosError::kOk);
  release.join();
  EXPECT_EQ(holder.LockRegion(14, 1), host::DosError::kLockViolation);  // the waiter has it
  ASSERT_EQ(holder.FindRegionHolder(0, 100, &held, &heldAt), host::DosError::kOk);
  EXPECT_TRUE(held);
  ASSERT_EQ(waiter.FindRegionHolder(0, 100, &held, &heldAt), host::DosError::kOk);
  EXPECT_FALSE(held);  // its own lock is no other's
}

}  // namespace

namespace {

// The rename that may not replace: it moves a file to a free name, refuses a taken one (even one
// that differs only in case, as DOS names do) and then leaves both files as they were.
TEST(FileTest, RenameNoReplaceNeverReplaces) {
  TempDir dir;
  dir.Write("new.tmp", "new");
  dir.Write("TAKEN.IX", "old");
  EXPECT_EQ(host::RenameNoReplace(dir.File("new.tmp"), dir.File("taken.ix")),
            host::DosError::kFileExists);
  EXPECT_EQ(dir.Read("TAKEN.IX"), "old");
  EXPECT_EQ(dir.Read("new.tmp"), "new");
  EXPECT_EQ(host::RenameNoReplace(dir.File("new.tmp"), dir.File("FREE.IX")), host::DosError::kOk);
  EXPECT_EQ(dir.Read("FREE.IX"), "new");
  EXPECT_FALSE(host::FileExists(dir.File("new.tmp")));
  EXPECT_EQ(host::RenameNoReplace(dir.File("new.tmp"), dir.File("OTHER.IX")),
            host::DosError::kFileNotFound);
}

// An open file keeps its identity when another file takes its name.
TEST(FileTest, AnOpenFileKnowsItselfAfterItsNameMoves) {
  TempDir dir;
  dir.Write("a", "first");
  dir.Write("b", "second");
  host::File file;
  ASSERT_EQ(host::File::Open(dir.File("a"), host::Access::kReadOnly, &file), host::DosError::kOk);
  const host::FileIdentity before = file.Identity();
  EXPECT_EQ(before.inode, host::IdentifyHostPath(dir.File("a")).inode);
  ASSERT_EQ(host::ReplaceFile(dir.File("b"), dir.File("a")), host::DosError::kOk);
  EXPECT_EQ(file.Identity().inode, before.inode);
  EXPECT_NE(host::IdentifyHostPath(dir.File("a")).inode, before.inode);
  EXPECT_FALSE(host::File().Identity().exists);
}

}  // namespace
