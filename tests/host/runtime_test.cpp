/*
 * Pins how a program meets its host: finding files along a search path, dying with a numbered
 * runtime error, and noticing output that was lost. Tests that end the process or replace its
 * standard output do so in a child, and the parent judges the exit code and the captured text. The
 * file search test instead changes PATH and the working directory of the test process itself, so
 * it has to undo this before it ends.
 */
#include "host/runtime.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

// A colon after a lone letter belongs to a drive, any other colon splits: in C:\BIN:/opt/x; the
// first stays and the second separates. Empty entries are dropped, so ;; at the end adds nothing
// and an empty path gives an empty list.
TEST(SplitSearchPathTest, SplitsAtSemicolonsAndColonsButKeepsDriveLetters) {
  using V = std::vector<std::string>;
  EXPECT_EQ(host::SplitSearchPath("/usr/bin:/bin"), (V{"/usr/bin", "/bin"}));
  EXPECT_EQ(host::SplitSearchPath("C:\\BIN;D:\\UTIL;;"), (V{"C:\\BIN", "D:\\UTIL"}));
  EXPECT_EQ(host::SplitSearchPath("C:\\BIN:/opt/x;"), (V{"C:\\BIN", "/opt/x"}));
  EXPECT_EQ(host::SplitSearchPath(""), V{});
}

TEST(SearchFileTest, CurrentDirectoryBeforePathAndDirectoriesDoNotCount) {
  TempDir dir;
  dir.Write("here/MAKEWILD.DAT", "here");
  // Makes p1/MAKEWILD.DAT a directory, so the search has to pass over p1 and go on to p2, where
  // the name differs in case.
  dir.Write("p1/MAKEWILD.DAT/inner", "a directory of that name");
  dir.Write("p2/makewild.dat", "p2");
  const char* oldPath = getenv("PATH");
  // Copied because the setenv below may invalidate the pointer getenv returned.
  const std::string saved = oldPath ? oldPath : "";
  setenv("PATH", (dir.File("p1") + ":" + dir.File("p2")).c_str(), 1);
  std::filesystem::current_path(dir.File("here"));
  auto hit = host::SearchFile("MAKEWILD.DAT");
  EXPECT_TRUE(hit.found);
  EXPECT_EQ(hit.name, "MAKEWILD.DAT");
  std::filesystem::current_path(dir.path());
  hit = host::SearchFile("MAKEWILD.DAT");
  EXPECT_TRUE(hit.found);
  // A hit along PATH comes back with its directory and the spelling on disk; a hit in the current
  // directory or a miss keeps the name as asked.
  EXPECT_EQ(hit.name, dir.File("p2/makewild.dat"));
  hit = host::SearchFile("NOWHERE.DAT");
  EXPECT_FALSE(hit.found);
  EXPECT_EQ(hit.name, "NOWHERE.DAT");
  setenv("PATH", saved.c_str(), 1);
  std::filesystem::current_path("/");
}

TEST(ExecutableDirectoryTest, HoldsTheTestProgram) {
  // Ties the test to the binary's name: building it as anything but host_tests fails here.
  EXPECT_TRUE(std::filesystem::exists(host::ExecutableDirectory() + "/host_tests"));
}

void CloseTablesHandler() { host::WriteStandardOutputLine("handler ran"); }

TEST(RuntimeErrorTest, ReportsRunsHandlersAndExitsWithTheNumber) {
  // EXPECT_EXIT runs its block in a child, so neither the exit handler nor the exit touches this
  // process. The empty pattern accepts whatever is on standard error; the texts are checked in
  // MessageText.
  EXPECT_EXIT(
      {
        host::RegisterExitHandler(CloseTablesHandler);
        host::RuntimeError(host::IoError::kFileNotFound, "OPEN VD.CFG");
      },
      ::testing::ExitedWithCode(2), "");
  testing::internal::CaptureStdout();
  EXPECT_EXIT(
      {
        host::RegisterExitHandler(CloseTablesHandler);
        host::CheckIo(host::IoError::kDiskWrite, "WRITE VD.LOG");
      },
      ::testing::ExitedWithCode(101), "");
  testing::internal::GetCapturedStdout();
}

TEST(RuntimeErrorTest, MessageText) {
  const testing_support::ProgramRun child = testing_support::RunInChild([] {
    host::RegisterExitHandler(CloseTablesHandler);
    host::RuntimeError(host::IoError::kFileNotOpen, "READ LIST.TXT");
  });
  EXPECT_EQ(child.exitCode, 103);
  // The handler's line stands first, so handlers run before the error line is written. Standard
  // error gets its own message, with the file name taken from the operation text.
  EXPECT_EQ(child.out, "handler ran\nRuntime error 103 at READ LIST.TXT.\n");
  EXPECT_EQ(child.err, "file not open: LIST.TXT\n");
}

enum class Output { kFullDisk, kClosedPipe, kFile };

// In a child: standard output made the one asked for.
void RedirectStandardOutput(Output output, const std::string& fileName) {
  int descriptor = -1;
  if (output == Output::kFullDisk) descriptor = open("/dev/full", O_WRONLY);
  if (output == Output::kFile) descriptor = open(fileName.c_str(), O_WRONLY | O_CREAT, 0600);
  if (output == Output::kClosedPipe) {
    int unread[2];
    if (pipe(unread) != 0) _exit(96);
    // With no read end left, each write to the pipe fails with EPIPE; ignoring SIGPIPE below keeps
    // that failure from killing the child before it can report.
    close(unread[0]);
    descriptor = unread[1];
    signal(SIGPIPE, SIG_IGN);
  }
  dup2(descriptor, STDOUT_FILENO);
}

// Standard output that loses text on a full disk is a loss the listing programs report; a reader
// that went away is not (it stopped reading on purpose), nor is a file that took everything.
TEST(StandardOutputLossTest, AFullDiskIsALossAClosedPipeIsNot) {
  TempDir dir;
  const auto lossWith = [&dir](Output output) {
    return testing_support::RunInChild([&] {
      RedirectStandardOutput(output, dir.File("out"));
      // More than one buffer's worth, so that the loss comes while writing, and a last line
      // that only the final flush sends.
      for (int line = 0; line < 2000; ++line) host::WriteStandardOutputLine("a line of a listing");
      host::WriteStandardOutput("the last line\n");
      // The child's result becomes its exit code, which is how the loss number reaches the parent.
      return host::IoErrorNumber(host::StandardOutputLoss());
    });
  };
  EXPECT_EQ(lossWith(Output::kFullDisk).exitCode, host::IoErrorNumber(host::IoError::kDiskWrite));
  EXPECT_EQ(lossWith(Output::kClosedPipe).exitCode, 0);
  EXPECT_EQ(lossWith(Output::kFile).exitCode, 0);
  // 19 characters and a newline make 20 bytes for each of 2000 lines, plus 14 for the last line:
  // 40014 bytes, so a missed final flush would show.
  EXPECT_EQ(dir.Read("out").size(), 2000 * 20 + 14u);
}

}  // namespace
