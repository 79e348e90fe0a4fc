// The vdisam tool end to end: a script's result lines, check's verdict and dump's listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ProgramRun;

// Runs the vdisam program as a separate process in a temporary directory and compares its output,
// exit code and files with exact expectations. Most tests write a script file, run it through
// RunTool, and then start the tool again to check or dump the table that the script left. The last
// test builds its own run options, because it must also set the environment variable that sends a
// signal in the middle of the script.
ProgramRun RunTool(const testing_support::TempDir& directory,
                   const std::vector<std::string>& arguments) {
  testing_support::RunOptions options("vdisam", arguments);
  options.directory = directory.path();
  return testing_support::RunProgram(options);
}

TEST(Vdisam, ScriptPrintsOneResultPerOperation) {
  testing_support::TempDir directory;
  // In create, 24 is the record length and each pair is a key length and a duplicates flag. A lone
  // "-" stands for the empty key, in the commands as in the results.
  directory.Write("s.txt",
                  "# a table with one unique and one duplicates index\n"
                  "init 0 8\n"
                  "\n"
                  "create T 24 3:0 2:1\n"
                  "open T\n"
                  "addrec 414243\n"
                  "addkey 1 1 414243\n"
                  "addkey 1 1 414243\n"
                  "addkey 2 1 -\n"
                  "findkey 1 414243\n"
                  "searchkey 1 41\n"
                  "searchkey 2 -\n"
                  "getrec 1\n"
                  "putrec 0 00\n"
                  "bogus\n"
                  "close\n"
                  "exit\n");
  const ProgramRun run = RunTool(directory, {"script", "s.txt"});
  // The unknown word makes the exit code 1 but does not stop the script: close and exit still
  // print their results.
  EXPECT_EQ(run.exitCode, 1);  // the bogus line
  // The comment and the blank line print nothing, so 17 lines give 15 results. The repeated key in
  // the unique index is error 10230, record number 0 is error 10130, and getrec fills the three
  // bytes given up to 24 with 21 zero bytes, which are 42 digits.
  EXPECT_EQ(run.out,
            "ok 8\nok\nok\nok 1\nok\nerror 10230\nok\nok 1\nok 1 414243\nok 1 -\n"
            "ok 414243" +
                std::string(42, '0') + "\nerror 10130\nerror syntax\nok\nok\n");
  EXPECT_EQ(RunTool(directory, {"check", "T"}).exitCode, 0);
  const ProgramRun dump = RunTool(directory, {"dump", "T", "--index", "1"});
  EXPECT_EQ(dump.out, "414243 1\n");
  const ProgramRun headers = RunTool(directory, {"dump", "T"});
  EXPECT_NE(headers.out.find("data: record length 24, keys 2, in use 1"), std::string::npos);
  EXPECT_NE(headers.out.find("record 1: 414243"), std::string::npos);
}

TEST(Vdisam, EachCommandWordReachesItsOwnOperation) {
  testing_support::TempDir directory;
  // 30 bytes in records of 24: a continuation record (12 bytes) first, then the head (18).
  const std::string bytes = "4142434445464748494A4B4C4D4E4F505152535455565758595A5B5C5D5E";
  directory.Write("s.txt", "init 0 8\ncreate V 24 3:0\nopen V\nlock\naddvar " + bytes +
                               "\nunlock\ngetrec 2\nclose\nexit\n");
  const ProgramRun run = RunTool(directory, {"script", "s.txt"});
  EXPECT_EQ(run.exitCode, 0);
  // Record 2 is the head: 18 data bytes (36 digits), their count 18 as the little-endian word
  // 1200, then 01000000, the link to record 1. That is 18 + 2 + 4 = 24 bytes.
  EXPECT_EQ(run.out, "ok 8\nok\nok\nok\nok 2\nok\nok " + bytes.substr(0, 36) + "1200" +
                         "01000000\nok\nok\n");
  // A word count that no command takes is refused before the engine is called.
  directory.Write("bad.txt",
                  "init 0\nexit x\ncreate T\nopen\nclose x\nlock x\nunlock x\naddrec\n"
                  "addvar\ngetrec\nputrec 1\naddkey 1 1\nfindkey 1\nsearchkey 1\n"
                  "delrec\ndelrec x\ndelkey 1 1\ndelkey 1 x 41\n");
  const ProgramRun refused = RunTool(directory, {"script", "bad.txt"});
  EXPECT_EQ(refused.exitCode, 1);
  std::string expected;
  // One refusal for each of the 18 lines. "exit x" is the second, so a refused exit does not end
  // the script; "delrec x" has enough words but no number.
  for (int line = 0; line < 18; ++line) expected += "error syntax\n";
  EXPECT_EQ(refused.out, expected);
}

TEST(Vdisam, ScriptDeletesEntriesAndRecords) {
  testing_support::TempDir directory;
  // The first delkey names the right key with record 2, while the entry holds record 1, so key and
  // record must both match. Record 2 is deleted twice and record 3 was never added.
  directory.Write("s.txt",
                  "init 0 8\ncreate T 24 3:0 2:1\nopen T\naddrec 41\naddrec 42\n"
                  "addkey 1 1 414243\naddkey 2 1 -\naddkey 2 2 -\n"
                  "delkey 1 2 414243\ndelkey 1 1 414243\ndelkey 1 1 414243\n"
                  "delkey 2 2 -\nfindkey 2 -\ndelkey 2 1 -\n"
                  "delrec 2\ndelrec 2\ndelrec 3\naddrec 43\nclose\nexit\n");
  const ProgramRun run = RunTool(directory, {"script", "s.txt"});
  // Errors from the engine are ordinary results: four of them appear here and the exit code is
  // still 0.
  EXPECT_EQ(run.exitCode, 0);
  // After "delkey 2 2 -" the empty key is still found with record 1, so only the named duplicate
  // went. The last addrec returns 2, the record freed before, instead of extending the file to 3.
  EXPECT_EQ(run.out,
            "ok 8\nok\nok\nok 1\nok 2\nok\nok\nok\n"
            "error 10220\nok\nerror 10220\nok\nok 1\nok\n"
            "ok\nerror 10250\nerror 10250\nok 2\nok\nok\n");
  EXPECT_EQ(RunTool(directory, {"check", "T"}).exitCode, 0);
}

TEST(Vdisam, CheckReportsProblemsAndFails) {
  testing_support::TempDir directory;
  directory.Write("s.txt", "init 0 8\ncreate T 24 3:0\nopen T\naddrec 41\naddkey 1 1 41\nclose\n");
  ASSERT_EQ(RunTool(directory, {"script", "s.txt"}).exitCode, 0);
  std::string data = directory.Read("T.DAT");
  // Offset 20 is the last of the data header's 21 bytes; the rest of the table stays as the script
  // left it.
  data[20] = 1;  // dirty flag
  directory.Write("T.DAT", data);
  const ProgramRun run = RunTool(directory, {"check", "T"});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.out.find("dirty flag"), std::string::npos);
  // Exit code 2 stands for a table that cannot be checked at all, 1 for a wrong command line.
  EXPECT_EQ(RunTool(directory, {"check", "NOSUCH"}).exitCode, 2);
  EXPECT_EQ(RunTool(directory, {}).exitCode, 1);
  EXPECT_EQ(RunTool(directory, {"dump", "T", "--index", "x"}).exitCode, 1);
}

// A host path of any length names a table for every command; a DOS name whose files the board's
// programs could not name is refused, never cut (cut, a 63-character name would have put the
// data, index and DIA file into one file).
TEST(Vdisam, HostPathsOfAnyLengthServeAndLongDosNamesAreRefused) {
  testing_support::TempDir directory;
  // The two directory names alone take 181 characters, well past the 64 that limit a DOS name.
  const std::string deep = directory.File(std::string(90, 'd') + "/" + std::string(90, 'e'));
  std::filesystem::create_directories(deep);
  const std::string table = deep + "/USERDAT";
  // The door's user record: link 0, then "SMITH JOHN" as a length-prefixed string.
  std::string account = "000000000A";
  for (const char c : std::string("SMITH JOHN")) {
    char hex[3];
    // The cast keeps a character from 0x80 up from being sign-extended, which would give more than
    // two digits.
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
    account += hex;
  }
  directory.Write("s.txt", "init 0 8\ncreate " + table + " 51 19:0\nopen " + table + "\naddrec " +
                               account + "\naddkey 1 1 41\nclose\nexit\n");
  const ProgramRun script = RunTool(directory, {"script", "s.txt"});
  EXPECT_EQ(script.out, "ok 8\nok\nok\nok 1\nok\nok\nok\n");
  // The second check looks at the files that rebuild has written.
  for (const std::vector<std::string>& command : {std::vector<std::string>{"check", table},
                                                  {"list", table},
                                                  {"rebuild", table},
                                                  {"check", table}}) {
    const ProgramRun run = RunTool(directory, command);
    EXPECT_EQ(run.exitCode, 0) << command[0] << run.out << run.err;
  }

  const std::string dos63(63, 'N');
  directory.Write("s.txt", "init 0 8\ncreate " + dos63 + " 51 19:0\nexit\n");
  // 63 characters and ".DAT" make 67. The create fails with 9900 and the script goes on to its
  // exit line.
  EXPECT_EQ(RunTool(directory, {"script", "s.txt"}).out, "ok 8\nerror 9900\nok\n");
  // The plain "." is the name that all three files would share if cut at 64 characters: 63 + 1.
  for (const char* extension : {".DAT", ".IX", ".DIA", "."}) {
    EXPECT_FALSE(std::filesystem::exists(directory.File(dos63 + extension))) << extension;
  }
  for (const char* command : {"check", "list", "rebuild"}) {
    const ProgramRun run = RunTool(directory, {command, dos63});
    EXPECT_EQ(run.exitCode, 2) << command;
    EXPECT_EQ(run.err,
              "vdisam: the DOS name " + dos63 + " gives file names longer than 64 characters\n")
        << command;
  }
}

}  // namespace

namespace {

// A script stopped after any of its writes: the line under way is finished, the open table
// closed (its header written, the dirty flag cleared), and the run ends with 128 + the signal.
TEST(Vdisam, AStoppedScriptClosesItsTableBetweenTwoLines) {
  bool completed = false;
  // Each round sends the signal one write later, until the script ends before the signal is due.
  // The bound of 200 stops a run that never completes, and the last expectation then fails.
  for (int writes = 1; !completed && writes < 200; ++writes) {
    SCOPED_TRACE("signal after write " + std::to_string(writes));
    // A new directory each round, so that create never meets the table of the round before.
    testing_support::TempDir directory;
    directory.Write("s.txt",
                    "init 0 8\ncreate T 24 3:0\nopen T\naddrec 41\naddkey 1 1 41\naddrec 42\n"
                    "addkey 1 2 42\nclose\nexit\n");
    testing_support::RunOptions options("vdisam", {"script", "s.txt"});
    options.directory = directory.path();
    options.environment = {{"VD_FAULT", "signal-after-writes:" + std::to_string(writes) + ":TERM"}};
    const ProgramRun run = testing_support::RunProgram(options);
    completed = run.Status() == 0;
    if (!completed) {
      // 15 is the number of SIGTERM.
      ASSERT_EQ(run.Status(), 128 + 15) << run.err;
      // Every line run printed its result; the stop line counts them.
      const auto results =
          static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n'));
      const std::string plural = results == 1 ? " script line; " : " script lines; ";
      EXPECT_EQ(run.err, "vdisam: stopped by SIGTERM after " + std::to_string(results) + plural +
                             "its tables are closed\n");
    }
    // Must hold even for a signal after the first write, so the line that creates T has to be
    // finished before the script stops.
    const ProgramRun check = RunTool(directory, {"check", "T"});
    EXPECT_EQ(check.out, "ok\n") << check.out;
  }
  EXPECT_TRUE(completed);
}

}  // namespace
