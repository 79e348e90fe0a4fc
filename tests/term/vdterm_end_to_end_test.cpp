// Runs the built vdterm on fixtures in a fresh directory and compares its output byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

using testing_support::ProgramRun;

// Each test gets a temporary directory that stands for drive C:, with the program running one
// level down in "work". Write and Read reach the work directory; tests that need the drive's root
// go through dir_ itself.
class VdtermTest : public ::testing::Test {
 protected:
  // The directory has to exist before any run, as it becomes the program's working directory even
  // in tests that write no file.
  void SetUp() override { std::filesystem::create_directories(work()); }

  std::string work() const { return dir_.File("work"); }
  void Write(const std::string& name, const std::string& bytes) {
    dir_.Write("work/" + name, bytes);
  }
  std::string Read(const std::string& name) const { return dir_.Read("work/" + name); }

  // Runs vdterm in the work directory with drive C: mapped to the temporary directory.
  ProgramRun Vdterm(const std::vector<std::string>& arguments) {
    testing_support::RunOptions options("vdterm", arguments);
    options.directory = work();
    // Only C: is mapped, so a name on another letter, such as Q:, leads nowhere.
    options.environment = {{"VD_DRIVE_C", dir_.path()}};
    return testing_support::RunProgram(options);
  }

  TempDir dir_;
};

TEST_F(VdtermTest, FewerThanTwoArgumentsShowTheUsage) {
  const std::string usage = "VDTERM.EXE 1.02\nVDTERM [Script File Cfg Name] [QMODEM or PCPLUS]\n";
  for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"X.CFG"}}) {
    const ProgramRun run = Vdterm(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, usage);
  }
}

TEST_F(VdtermTest, MissingConfigurationFile) {
  // A directory that bears the configuration's name counts as not found, just like a missing file
  // or an unmapped drive.
  std::filesystem::create_directory(work() + "/DIR.CFG");
  for (const char* name : {"NONE.CFG", "DIR.CFG", "Q:\\NODRIVE.CFG"}) {
    const ProgramRun run = Vdterm({name, "QMODEM"});
    EXPECT_EQ(run.exitCode, 2) << name;
    EXPECT_EQ(run.out, "Config File not found \n") << name;
  }
}

// The names in the configuration differ in case from those on the disk, so this also checks that
// lookup ignores case. The old get.scr has to be replaced under its own spelling, and the
// epilogue's bare LF has to come out as CR LF.
TEST_F(VdtermTest, QmodemScriptFromPrologueListAndEpilogue) {
  Write("TERM.CFG", "SCRIPTS\\GET.SCR\r\nLIST.TXT\r\nGET\r\n");
  Write("Scripts/get1", "; prologue\r\nWaitfor \"ready\"\r\n");
  Write("Scripts/GET2", "; epilogue\n");
  Write("LIST.TXT",
        "FILE.ZIP    12345  A file with a description\r\n"
        "  AB.TXT\r\n"
        "LONGERTHAN12.ZIP\r\n");
  Write("Scripts/get.scr", "an old script that is replaced");
  const ProgramRun run = Vdterm({"term.cfg", "qmodem"});
  EXPECT_EQ(run.exitCode, 0);
  // The progress line shows the first twelve columns untrimmed: "FILE.ZIP" keeps its four blanks
  // before " To Script", and "  AB.TXT" keeps its two leading ones. The script gets the trimmed
  // name.
  EXPECT_EQ(run.out,
            "Writting FILE.ZIP     To Script\n"
            "Writting   AB.TXT To Script\n"
            "Writting LONGERTHAN12 To Script\n");
  EXPECT_EQ(Read("Scripts/get.scr"),
            "; prologue\r\nWaitfor \"ready\"\r\n"
            "Send      \"FILE.ZIP^M\"\r\nDelay 100\r\n"
            "Send      \"AB.TXT^M\"\r\nDelay 100\r\n"
            "Send      \"LONGERTHAN12^M\"\r\nDelay 100\r\n"
            "; epilogue\r\n");
}

TEST_F(VdtermTest, PcplusScriptThroughADriveLetter) {
  // C:\WORK is the work directory itself, reached through the drive mapping and in another case,
  // so the files written below are the ones these names find.
  Write("TERM.CFG", "C:\\WORK\\OUT\\SEND.CMD\nC:\\WORK\\LIST.TXT\nPC\n");
  Write("OUT/PC1", "begin\n");
  Write("OUT/PC2", "end\n");
  Write("LIST.TXT", "ONE.ARJ\nTWO.ARJ\n");
  const ProgramRun run = Vdterm({"TERM.CFG", "PcPlus"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("OUT/SEND.CMD"),
            "begin\r\n"
            "Transmit  \"ONE.ARJ^M\"\r\nPause 1\r\n"
            "Transmit  \"TWO.ARJ^M\"\r\nPause 1\r\n"
            "end\r\n");
}

// An unknown terminal is a warning and no failure: the list is still read and its progress shown,
// but no send lines are written and the exit code stays 0.
TEST_F(VdtermTest, OtherTerminalGivesPrologueAndEpilogueOnly) {
  Write("TERM.CFG", "S\\GET.SCR\nLIST.TXT\nGET\n");
  Write("S/GET1", "p\n");
  Write("S/GET2", "e\n");
  Write("LIST.TXT", "A.ZIP\nB.ZIP\n");
  const ProgramRun run = Vdterm({"TERM.CFG", "TELIX"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "Writting A.ZIP To Script\nWritting B.ZIP To Script\n");
  EXPECT_EQ(run.err,
            "vdterm: unknown terminal TELIX: the script gets only its opening and closing parts "
            "(the terminals: QMODEM, PCPLUS)\n");
  EXPECT_EQ(Read("S/GET.SCR"), "p\r\ne\r\n");
}

// A list written on Linux in UTF-8 is read as vdload reads one: each character is one code page
// 437 byte of the script, and the twelve columns count characters. Any other list is taken byte
// for byte.
TEST_F(VdtermTest, AUtf8ListBecomesCodePage437) {
  Write("TERM.CFG", "S\\GET.SCR\nLIST.TXT\nGET\n");
  Write("S/GET1", "p\n");
  Write("S/GET2", "e\n");
  // The second name is R, é, S, U, M, é and ABCDEF: twelve characters but fourteen bytes. Counting
  // bytes would cut it after ABCD. The literal is split so that the A is not read as part of the
  // \xA9 escape. The empty line between the names still gives a send command with an empty name.
  Write("LIST.TXT",
        "CAF\xC3\x89.ZIP    12345\n\nR\xC3\xA9SUM\xC3\xA9"
        "ABCDEF.TXT\n");
  ProgramRun run = Vdterm({"TERM.CFG", "QMODEM"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "Writting CAF\xC3\x89.ZIP     To Script\nWritting  To Script\n"
            "Writting R\xC3\xA9SUM\xC3\xA9"
            "ABCDEF To Script\n");
  // In code page 437 É is the byte 90 and é is 82, while the progress lines above stay in UTF-8.
  EXPECT_EQ(Read("S/GET.SCR"),
            "p\r\nSend      \"CAF\x90.ZIP^M\"\r\nDelay 100\r\n"
            "Send      \"^M\"\r\nDelay 100\r\n"
            "Send      \"R\x82SUM\x82"
            "ABCDEF^M\"\r\nDelay 100\r\ne\r\n");
  // A lone 90 byte cannot start a UTF-8 character, so the list is not UTF-8 and the byte reaches
  // the script unchanged.
  Write("LIST.TXT", "CAF\x90.ZIP\n");  // code page 437 already
  run = Vdterm({"TERM.CFG", "QMODEM"});
  EXPECT_EQ(Read("S/GET.SCR"), "p\r\nSend      \"CAF\x90.ZIP^M\"\r\nDelay 100\r\ne\r\n");
}

// A list line whose name would write commands into the script is left out of it, with a
// warning; the progress line shows its control characters as "?" rather than send them to the
// console.
TEST_F(VdtermTest, ANameWithAQuoteOrAControlCharacterIsLeftOut) {
  Write("TERM.CFG", "S\\GET.SCR\nLIST.TXT\nGET\n");
  Write("S/GET1", "p\n");
  Write("S/GET2", "e\n");
  // The good name stands between two refused ones, to show that a refusal drops just its own line
  // and that the warnings count lines of the list from 1.
  Write("LIST.TXT", "A\"^M\"Run X\nGOOD.ZIP\nB\x1B[2J.ZIP\n");
  const ProgramRun run = Vdterm({"TERM.CFG", "QMODEM"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "Writting A\"^M\"Run X To Script\nWritting GOOD.ZIP To Script\n"
            "Writting B?[2J.ZIP To Script\n");
  EXPECT_EQ(run.err,
            "vdterm: line 1 of LIST.TXT left out of the script: its name holds a quote or a "
            "control character\n"
            "vdterm: line 3 of LIST.TXT left out of the script: its name holds a quote or a "
            "control character\n");
  EXPECT_EQ(Read("S/GET.SCR"), "p\r\nSend      \"GOOD.ZIP^M\"\r\nDelay 100\r\ne\r\n");
}

TEST_F(VdtermTest, EmptyFilesEachGiveOneEmptyLine) {
  Write("TERM.CFG", "S\\GET.SCR\nLIST.TXT\nGET\n");
  Write("S/GET1", "");
  // A lone Ctrl-Z ends a DOS text at once, so this file reads the same as an empty one.
  Write("S/GET2", "\x1A");
  Write("LIST.TXT", "");
  const ProgramRun run = Vdterm({"TERM.CFG", "QMODEM"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "Writting  To Script\n");
  // The first CR LF is the prologue's empty line and the last the epilogue's; the list's empty
  // line gives the send command between them.
  EXPECT_EQ(Read("S/GET.SCR"), "\r\nSend      \"^M\"\r\nDelay 100\r\n\r\n");
}

TEST_F(VdtermTest, ScriptWithoutDirectoryTakesPartsFromTheDriveRoot) {
  // The work directory lies on drive C:, whose root is the temporary directory.
  Write("TERM.CFG", "GET.SCR\nLIST.TXT\nGET\n");
  // With no directory in the script's name the parts are looked for as \GET1 and \GET2, so they
  // are written beside the work directory and not in it.
  dir_.Write("GET1", "root prologue\n");
  dir_.Write("GET2", "root epilogue\n");
  Write("LIST.TXT", "X.ZIP\n");
  EXPECT_EQ(Vdterm({"TERM.CFG", "QMODEM"}).exitCode, 0);
  EXPECT_EQ(Read("GET.SCR"),
            "root prologue\r\nSend      \"X.ZIP^M\"\r\nDelay 100\r\nroot epilogue\r\n");

  // C:\NAME gives a doubled backslash after the drive, which names the same root files.
  Write("TERM.CFG", "C:\\GET.SCR\nLIST.TXT\nGET\n");
  EXPECT_EQ(Vdterm({"TERM.CFG", "QMODEM"}).exitCode, 0);
  // The second run writes its script into the drive's root, the first wrote into the work
  // directory; equal texts show that both found the same parts.
  EXPECT_EQ(dir_.Read("GET.SCR"), Read("GET.SCR"));
}

// The script is created, and so emptied, before the prologue is opened: the "old" text is gone
// although nothing new was written. The exit code is the number in the error message.
TEST_F(VdtermTest, MissingPrologueIsAnIoFailureAfterTheScriptIsCreated) {
  Write("TERM.CFG", "S\\GET.SCR\nLIST.TXT\nGET\n");
  Write("S/GET.SCR", "old");
  Write("LIST.TXT", "A.ZIP\n");
  const ProgramRun run = Vdterm({"TERM.CFG", "QMODEM"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "Runtime error 2 at OPEN S\\GET1.\n");
  EXPECT_EQ(Read("S/GET.SCR"), "");
}

TEST_F(VdtermTest, MissingListIsAnIoFailure) {
  Write("TERM.CFG", "S\\GET.SCR\nNOLIST.TXT\nGET\n");
  Write("S/GET1", "p\n");
  Write("S/GET2", "e\n");
  const ProgramRun run = Vdterm({"TERM.CFG", "QMODEM"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "Runtime error 2 at OPEN NOLIST.TXT.\n");
  // The list is opened after the script has been created, so a script is left behind.
  EXPECT_TRUE(std::filesystem::exists(work() + "/S/GET.SCR"));
}

TEST_F(VdtermTest, MissingEpilogueLeavesTheScriptWrittenSoFar) {
  Write("TERM.CFG", "S\\GET.SCR\nLIST.TXT\nGET\n");
  Write("S/GET1", "p\n");
  Write("LIST.TXT", "A.ZIP\n");
  const ProgramRun run = Vdterm({"TERM.CFG", "QMODEM"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "Writting A.ZIP To Script\nRuntime error 2 at OPEN S\\GET2.\n");
  // What was written before the failure must reach the disk: the prologue and the list's lines are
  // there, and just the closing part is lacking.
  EXPECT_EQ(Read("S/GET.SCR"), "p\r\nSend      \"A.ZIP^M\"\r\nDelay 100\r\n");
}

// No list or parts exist here either, yet the error names the script, which shows that creating it
// comes first. The missing directory is not made.
TEST_F(VdtermTest, ScriptInAMissingDirectoryCannotBeCreated) {
  Write("TERM.CFG", "NODIR\\GET.SCR\nLIST.TXT\nGET\n");
  const ProgramRun run = Vdterm({"TERM.CFG", "QMODEM"});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "Runtime error 3 at CREATE NODIR\\GET.SCR.\n");
}

}  // namespace

namespace {

// The whole run is one unit of work: a stop requested while the script is being written (here
// right after its first write) is taken once the script is complete.
TEST_F(VdtermTest, AStopDuringTheRunIsTakenOnceTheScriptIsComplete) {
  Write("TERM.CFG", "GET.SCR\r\nLIST.TXT\r\nGET\r\n");
  Write("LIST.TXT", "ONE.ZIP\r\nTWO.ZIP\r\n");
  // The script's name has no directory, so its parts belong in the drive's root.
  dir_.Write("GET1", "; prologue\r\n");
  dir_.Write("GET2", "; epilogue\r\n");
  testing_support::RunOptions options("vdterm", {"TERM.CFG", "QMODEM"});
  options.directory = work();
  options.environment = {{"VD_DRIVE_C", dir_.path()},
                         {"VD_FAULT", std::string("signal-after-writes:1:INT")}};
  const ProgramRun run = testing_support::RunProgram(options);
  // 128 plus the signal's number, 2 for SIGINT, as a shell reports it.
  EXPECT_EQ(run.Status(), 128 + 2);
  EXPECT_EQ(run.err, "vdterm: stopped by SIGINT; the script was written in full first\n");
  // Both list lines and the epilogue come after the first write, so their presence shows that the
  // stop was held back.
  EXPECT_EQ(Read("GET.SCR"),
            "; prologue\r\nSend      \"ONE.ZIP^M\"\r\nDelay 100\r\nSend      \"TWO.ZIP^M\"\r\n"
            "Delay 100\r\n; epilogue\r\n");
}

}  // namespace
