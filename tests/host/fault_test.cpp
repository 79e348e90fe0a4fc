/*
 * Checks the switches in host::fault that make writes fail or kill the process at a chosen point.
 * Each test creates its file first, arms one fault, then writes through host::File or
 * host::TextWriter and looks at both the reported results and the bytes left on disk. The armed
 * fault is shared by the whole process, so the order of creating and arming decides which writes
 * are counted.
 */
#include "host/fault.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "host/dos_error.h"
#include "host/file.h"
#include "host/text_file.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

class FaultTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT leaves the test early, so an armed fault cannot reach the next test.
  void TearDown() override { host::fault::Reset(); }
  TempDir dir;
};

TEST_F(FaultTest, WritesAfterTheKthWriteNothing) {
  host::File file;
  ASSERT_EQ(host::File::Create(dir.File("f.dat"), &file), host::DosError::kOk);
  // Armed after the creation, which therefore stays out of the count: a, b, c and the truncation
  // make the four checked below.
  host::fault::FailAfterWrites(2);
  std::size_t moved = 0;
  EXPECT_EQ(file.WriteAt(0, "a", 1, &moved), host::DosError::kOk);
  EXPECT_EQ(moved, 1u);
  EXPECT_EQ(file.WriteAt(1, "b", 1, &moved), host::DosError::kOk);
  EXPECT_EQ(moved, 1u);
  EXPECT_EQ(file.WriteAt(2, "c", 1, &moved), host::DosError::kOk);
  EXPECT_EQ(moved, 0u);  // like a full disk
  // A truncation has no byte count in which to show a shortfall, so it returns an error where
  // WriteAt returns kOk with moved at 0.
  EXPECT_EQ(file.Truncate(0), host::DosError::kWriteFault);
  EXPECT_EQ(host::fault::WritesCounted(), 4);
  EXPECT_EQ(file.Close(), host::DosError::kOk);
  EXPECT_EQ(dir.Read("f.dat"), "ab");
}

TEST_F(FaultTest, OnlyTheWriteAfterTheKthFailsOnce) {
  host::File file;
  ASSERT_EQ(host::File::Create(dir.File("f.dat"), &file), host::DosError::kOk);
  host::fault::FailOnceAfterWrites(1);
  std::size_t moved = 0;
  EXPECT_EQ(file.WriteAt(0, "a", 1, &moved), host::DosError::kOk);
  EXPECT_EQ(moved, 1u);
  EXPECT_EQ(file.WriteAt(1, "b", 1, &moved), host::DosError::kOk);
  EXPECT_EQ(moved, 0u);
  // Offset 1 again, because the failed write left nothing there; "c" takes the place "b" would
  // have had.
  EXPECT_EQ(file.WriteAt(1, "c", 1, &moved), host::DosError::kOk);
  EXPECT_EQ(moved, 1u);
  EXPECT_EQ(file.Close(), host::DosError::kOk);
  EXPECT_EQ(dir.Read("f.dat"), "ac");
}

TEST_F(FaultTest, WritesToANamedFileFail) {
  host::fault::FailWritesTo("vd.log");
  host::TextWriter writer;
  ASSERT_EQ(host::TextWriter::Create(dir.File("other.txt"), &writer), host::IoError::kOk);
  EXPECT_EQ(writer.WriteLine("fine"), host::IoError::kOk);
  EXPECT_EQ(writer.Close(), host::IoError::kOk);
  host::File file;
  ASSERT_EQ(host::File::Create(dir.File("keep.dat"), &file), host::DosError::kOk);
  EXPECT_EQ(file.Close(), host::DosError::kOk);
  // Upper case here against "vd.log" above: the name is matched without regard to case.
  dir.Write("VD.LOG", "");
  ASSERT_EQ(host::TextWriter::Append(dir.File("VD.LOG"), &writer), host::IoError::kOk);
  // The lost line is still answered with kOk; the failure comes out only at Close, so a caller
  // that skips that result misses it.
  EXPECT_EQ(writer.WriteLine("lost"), host::IoError::kOk);
  EXPECT_EQ(writer.Close(), host::IoError::kDiskWrite);
}

TEST_F(FaultTest, KillStopsRightAfterTheKthWrite) {
  const std::string path = dir.File("k.dat");
  // The block runs in a child process. Reaching its std::exit(0) would fail the test, since only
  // death by SIGKILL is accepted.
  EXPECT_EXIT(
      {
        host::File file;
        // Write 1 (the creation truncates).
        EXPECT_EQ(host::File::Create(path, &file), host::DosError::kOk);
        host::fault::KillAfterWrites(2);
        std::size_t moved = 0;
        EXPECT_EQ(file.WriteAt(0, "1", 1, &moved), host::DosError::kOk);
        EXPECT_EQ(file.WriteAt(1, "2", 1, &moved), host::DosError::kOk);
        EXPECT_EQ(file.WriteAt(2, "3", 1, &moved), host::DosError::kOk);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_EQ(dir.Read("k.dat"), "12");
}

}  // namespace
