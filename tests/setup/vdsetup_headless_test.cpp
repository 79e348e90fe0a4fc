// vdsetup as built, run without a screen: settings shown, got and set through VD.CFG byte for
// byte, refusals that leave the file as it was, export and import as the menu does them, and
// files that cannot be read or written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/config_record.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace setup {
namespace {

using common::ConfigRecord;
using testing_support::ProgramRun;
using testing_support::TempDir;

// VD_BIN_DIR is defined by the build, so the tests run the program just built and not one found
// through PATH.
const std::string kProgram = std::string(VD_BIN_DIR) + "/vdsetup";

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs vdsetup in the directory with no terminal anywhere, not even a terminal type.
ProgramRun Vdsetup(const TempDir& dir, std::vector<std::string> arguments,
                   Environment environment = {}, bool outputOnFullDisk = false) {
  testing_support::RunOptions options(kProgram, std::move(arguments));
  options.directory = dir.path();
  options.outputOnFullDisk = outputOnFullDisk;
  options.environment = std::move(environment);
  // An entry without a value removes the variable; TERM is dropped so that any use of a terminal
  // would have nothing to work with.
  options.environment.push_back({"TERM", std::nullopt});
  options.environment.push_back({"PATH", "/usr/bin:/bin"});
  return testing_support::RunProgram(options);
}

std::string Bytes(const ConfigRecord& record) {
  return std::string(record.RawBytes().begin(), record.RawBytes().end());
}

// The end follows every line, the last one included, as in the program's output and its exported
// files.
std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

std::vector<std::string> FilesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so the names are sorted to let tests compare whole lists; a
  // scratch file left behind shows up as an extra name.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(VdsetupHeadless, SettingsGoThroughVdCfgByteForByte) {
  TempDir dir;
  // A second --set goes on with the same list, keys are taken in any case, BULLANSI= stores an
  // empty string, and USYSOP is given twice to show which value wins.
  ProgramRun run =
      Vdsetup(dir, {"--set", "usecurity=20", "USYSOP=9999", "bullasci=c:\\wc30\\bull\\news.bbs",
                    "BULLANSI=", "--set", "STARTBAL=1.5", "AMTCREDIT=.25", "COSTPERK=0.0125",
                    "VDUSERDB=d:\\vd\\users", "VDFILEDB=D:\\VD\\FILES", "BADKEYPATH=d:\\vd",
                    "LISTPATH=/tmp/vd", "USERTSCTS=n", "USYSOP=500"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // A missing file is only reported: --set goes on from the defaults and exits with 0, whereas
  // --show, --get and --export fail without one.
  EXPECT_EQ(run.err, "vdsetup: VD.CFG not found; starting from the defaults\n");
  EXPECT_EQ(run.out, "");

  // The expected file is built with the record's own setters, with paths already in upper case, so
  // the comparison covers the program's conversion of case and of amounts as well as the layout.
  ConfigRecord expected = ConfigRecord::Defaults();
  expected.SetWord(common::kUserSecurity, 20);
  expected.SetWord(common::kSysopSecurity, 500);  // the last value given
  expected.SetString(common::kBulletinAscii, "C:\\WC30\\BULL\\NEWS.BBS");
  expected.SetString(common::kBulletinAnsi, "");
  expected.SetReal(common::kStartingBalance, 1.5);
  expected.SetReal(common::kAmountCredit, 0.25);
  expected.SetReal(common::kCostPerKilobyte, 0.0125);
  expected.SetString(common::kUserDatabase, "D:\\VD\\USERS");
  expected.SetString(common::kFileDatabase, "D:\\VD\\FILES");
  expected.SetString(common::kBadKeyPath, "D:\\VD");
  expected.SetString(common::kListPath, "/TMP/VD");
  expected.SetString(common::kUseRtsCts, "N");
  EXPECT_EQ(dir.Read("VD.CFG"), Bytes(expected));
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"VD.CFG"});  // no scratch file left

  const std::vector<std::string> lines = {
      "USECURITY      20",
      "USYSOP         500",
      "BULLASCI       C:\\WC30\\BULL\\NEWS.BBS",
      "BULLANSI       ",
      "STARTBAL       1.50",
      "AMTCREDIT      0.25",
      "COSTPERK       0.0125",
      "VDUSERDB       D:\\VD\\USERS",
      "VDFILEDB       D:\\VD\\FILES",
      "BADKEYPATH     D:\\VD",
      "LISTPATH       /TMP/VD",
      "USERTSCTS      N",
  };
  run = Vdsetup(dir, {"--show"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, Joined(lines, "\n"));
  EXPECT_EQ(run.err, "");
  for (const std::string& line : lines) {
    // The key ends at the first blank and the value starts after the 15 characters of the padded
    // key. For BULLANSI the value is empty and --get prints just a line end.
    run = Vdsetup(dir, {"--get", line.substr(0, line.find(' '))});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, line.substr(15) + "\n");
  }

  // Setting what is there again changes no byte.
  run = Vdsetup(dir, {"--set", "USYSOP=500", "bullasci=c:\\wc30\\bull\\news.bbs"});
  EXPECT_EQ(run.exitCode, 0);
  // No note this time, since VD.CFG now exists.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.Read("VD.CFG"), Bytes(expected));
}

// A power cut after any write of a --set, losing every change not yet forced to the disk (or a
// random part of them): VD.CFG is the old file or the new one, and the --set done again gives
// the new one.
TEST(VdsetupHeadless, APowerCutLeavesTheOldConfigurationOrTheNew) {
  TempDir dir;
  ASSERT_EQ(Vdsetup(dir, {"--set", "USYSOP=77"}).exitCode, 0);
  const std::string old = dir.Read("VD.CFG");
  const std::vector<std::string> set = {"--set", "USYSOP=500", "BULLASCI=C:\\WC30\\NEWS.BBS"};
  ASSERT_EQ(Vdsetup(dir, set).exitCode, 0);
  const std::string changed = dir.Read("VD.CFG");
  ASSERT_NE(changed, old);
  for (const std::string& fault :
       {std::string("power-cut-after-writes:"), std::string("power-cut-some-after-writes:")}) {
    const std::string seed = fault.find("-some-") != std::string::npos ? ":5" : "";
    int cuts = 0;
    for (int writes = 1; writes < 100; ++writes) {
      const std::string what = fault + std::to_string(writes);
      dir.Write("VD.CFG", old);
      const ProgramRun cut =
          Vdsetup(dir, set, {{"VD_FAULT", fault + std::to_string(writes) + seed}});
      if (cut.signal == 0) {
        EXPECT_EQ(cut.exitCode, 0) << what << cut.err;
        break;
      }
      ++cuts;
      const std::string left = dir.Read("VD.CFG");
      EXPECT_TRUE(left == old || left == changed) << what;
      ASSERT_EQ(Vdsetup(dir, set).exitCode, 0) << what;
      EXPECT_EQ(dir.Read("VD.CFG"), changed) << what;
      EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"VD.CFG"}) << what;
    }
    EXPECT_GE(cuts, 2) << fault;
  }
}

TEST(VdsetupHeadless, SetChangesOnlyTheBytesOfItsFields) {
  TempDir dir;
  // Bytes after a string's length are not significant, and what follows the record is not
  // read: the first stay as they were, the rest goes, as with the screen's save.
  std::string original = Bytes(ConfigRecord::Defaults());
  // This byte lies in a field that --set does not touch and must survive; the next one lies in the
  // user database path, which is rewritten and padded with zeros, so it must vanish.
  original[common::kBadKeyPath.offset + 20] = 'x';
  original[common::kUserDatabase.offset + 40] = 'y';
  dir.Write("VD.CFG", original + "trailing");
  std::filesystem::permissions(dir.File("VD.CFG"), std::filesystem::perms(0600));
  const ProgramRun run = Vdsetup(dir, {"--set", "USYSOP=258", "VDUSERDB=c:\\vd\\u"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Saved through a scratch file and a rename, it keeps the permissions it had.
  EXPECT_EQ(std::filesystem::status(dir.File("VD.CFG")).permissions(),
            std::filesystem::perms(0600));

  std::string expected = original;
  // Words are stored low byte first: 258 = 1 * 256 + 2.
  expected[common::kSysopSecurity.offset] = 2;
  expected[common::kSysopSecurity.offset + 1] = 1;
  const std::string path = "C:\\VD\\U";
  // A string field holds a length byte, the text and zeros up to its width: here 7, the seven
  // characters of C:\VD\U, then width - 8 zeros, which wipe the y at offset 40.
  expected.replace(common::kUserDatabase.offset, common::kUserDatabase.width,
                   std::string(1, static_cast<char>(path.size())) + path +
                       std::string(common::kUserDatabase.width - 1 - path.size(), '\0'));
  EXPECT_EQ(dir.Read("VD.CFG"), expected);
}

TEST(VdsetupHeadless, RefusalsChangeNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case cases[] = {
      {{"--set", "USECURITY=20", "USYSOP=10000", "STARTBAL=12.5", "USERTSCTS=x"},
       "vdsetup: USYSOP takes a whole number from 0 to 9999, not \"10000\"\n"
       "vdsetup: STARTBAL takes an amount from 0.00 to 9.99 with at most 2 decimals, not "
       "\"12.5\"\n"
       "vdsetup: USERTSCTS takes Y or N, not \"x\"\n"},
      {{"--set", "LISTPATH=" + std::string(51, 'A')},
       "vdsetup: LISTPATH takes a path of at most 50 characters, without control characters, "
       "not \"" +
           std::string(51, 'A') + "\"\n"},
      {{"--set", "USYSOP=1", "NODE=2", "USYSOP"},
       "vdsetup: unknown setting \"NODE\"; the settings are USECURITY, USYSOP, BULLASCI, "
       "BULLANSI, STARTBAL, AMTCREDIT, COSTPERK, VDUSERDB, VDFILEDB, BADKEYPATH, LISTPATH, "
       "USERTSCTS\n"
       "vdsetup: --set takes KEY=VALUE, not \"USYSOP\"\n"},
      {{"--get", "NODE"},
       "vdsetup: unknown setting \"NODE\"; the settings are USECURITY, USYSOP, "
       "BULLASCI, BULLANSI, STARTBAL, AMTCREDIT, COSTPERK, VDUSERDB, VDFILEDB, "
       "BADKEYPATH, LISTPATH, USERTSCTS\n"},
      {{"--show", "--set", "USYSOP=1"},
       "vdsetup: --show and --set do not go together: give one of --show, --get, --set, "
       "--export and --import\n"},
      {{"--sett", "USYSOP=1"},
       "vdsetup: unknown option --sett; the known options: --config FILE, --show, --get KEY, "
       "--set KEY=VALUE, --export FILE, --import FILE, --help, --version\n"},
      {{"--import"}, "vdsetup: --import needs FILE\n"},
  };
  for (const bool present : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.err + (present ? "with VD.CFG" : "without VD.CFG"));
      TempDir dir;
      if (present) dir.Write("VD.CFG", Bytes(ConfigRecord::Defaults()));
      const ProgramRun run = Vdsetup(dir, c.arguments);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(FilesIn(dir),
                present ? std::vector<std::string>{"VD.CFG"} : std::vector<std::string>{});
      if (present) {
        EXPECT_EQ(dir.Read("VD.CFG"), Bytes(ConfigRecord::Defaults()));
      }
    }
  }
}

TEST(VdsetupHeadless, ExportAndImportAsTheMenuDoesThem) {
  TempDir dir;
  // A configuration named by its DOS name on a mapped drive.
  const Environment drive = {{"VD_DRIVE_C", dir.path()}};
  std::filesystem::create_directories(dir.File("VD"));
  ProgramRun run = Vdsetup(dir, {"--config", "C:\\VD\\VD.CFG", "--set", "USYSOP=77"}, drive);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  run = Vdsetup(dir, {"--config", "C:\\VD\\VD.CFG", "--export", "C:\\VD\\vd.txt"}, drive);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  ConfigRecord record = ConfigRecord::Defaults();
  record.SetWord(common::kSysopSecurity, 77);
  EXPECT_EQ(dir.Read("VD/VD.CFG"), Bytes(record));
  // The export holds what --show prints, in CR LF lines.
  const std::string shown = Vdsetup(dir, {"--config", "VD/VD.CFG", "--show"}).out;
  std::string crlf;
  for (const char c : shown) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(dir.Read("VD/vd.txt"), crlf);

  // An import takes every setting from the file, the way the menu's import does: lines it
  // cannot use are skipped, a bad number is 0, and what the file lacks is 0 or empty.
  dir.Write("IN.TXT",
            "usecurity      70000\r\n"
            "USYSOP         abc\r\n"
            "  BULLASCI     c:\\bull.bbs  \r\n"
            "STARTBAL       2.5\r\n"
            "COSTPERK\r\n"
            "NODE           3\r\n"
            "LISTPATH       \t  d:\\temp\r\n"
            "\x1A"
            "USERTSCTS      N\r\n");
  run = Vdsetup(dir, {"--import", "IN.TXT"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Each line that set nothing and each setting left empty or 0 is named.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            Joined({"vdsetup: IN.TXT line 5 sets nothing (a key in columns 1 to 15, its value from "
                    "column 16): COSTPERK",
                    "vdsetup: IN.TXT line 6 sets nothing (a key in columns 1 to 15, its value from "
                    "column 16): NODE           3",
                    "vdsetup: IN.TXT does not set BULLANSI: it is left empty",
                    "vdsetup: IN.TXT does not set AMTCREDIT: it is left 0",
                    "vdsetup: IN.TXT does not set COSTPERK: it is left 0",
                    "vdsetup: IN.TXT does not set VDUSERDB: it is left empty",
                    "vdsetup: IN.TXT does not set VDFILEDB: it is left empty",
                    "vdsetup: IN.TXT does not set BADKEYPATH: it is left empty",
                    "vdsetup: IN.TXT does not set USERTSCTS: it is left empty"},
                   "\n"));
  run = Vdsetup(dir, {"--show"});
  EXPECT_EQ(run.out,
            Joined({"USECURITY      4464", "USYSOP         0", "BULLASCI       C:\\BULL.BBS",
                    "BULLANSI       ", "STARTBAL       2.50", "AMTCREDIT      0.00",
                    "COSTPERK       0.0000", "VDUSERDB       ", "VDFILEDB       ",
                    "BADKEYPATH     ", "LISTPATH       D:\\TEMP", "USERTSCTS      "},
                   "\n"));
  // The other configuration is not touched.
  EXPECT_EQ(dir.Read("VD/VD.CFG"), Bytes(record));

  // A file whose values are not at column 16 sets nothing: it is refused and VD.CFG is kept.
  const std::string before = dir.Read("VD.CFG");
  dir.Write("SHIFTED.TXT", "USECURITY  10\r\nUSYSOP     99\r\n");
  run = Vdsetup(dir, {"--import", "SHIFTED.TXT"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("vdsetup: SHIFTED.TXT sets no setting of VD.CFG; VD.CFG was not changed"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(dir.Read("VD.CFG"), before);

  // The export of an import of an export gives the same file back.
  run = Vdsetup(dir, {"--config", "VD/VD.CFG", "--export", "VD/vd.txt"});
  run = Vdsetup(dir, {"--config", "AGAIN.CFG", "--import", "VD/vd.txt"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(dir.Read("AGAIN.CFG"), Bytes(record));
}

TEST(VdsetupHeadless, FilesThatCannotBeReadOrWritten) {
  struct Case {
    std::vector<std::string> arguments;
    std::string vdCfg;  // "" for none
    std::string err;
    Environment environment = {};
    bool outputOnFullDisk = false;  // standard output on a full disk
  };
  const std::string defaults = Bytes(ConfigRecord::Defaults());
  // 329 bytes is one short of a record. --set into a missing directory gives two messages, since
  // the failed read is only a note and the failed write is the error. The fault on VD.CFG.NEW hits
  // the scratch file, before the rename, so the old VD.CFG stays whole.
  const Case cases[] = {
      {{"--show"}, "", "vdsetup: cannot read VD.CFG: file not found (error 2)\n"},
      {{"--get", "USYSOP"}, "", "vdsetup: cannot read VD.CFG: file not found (error 2)\n"},
      {{"--export", "OUT.TXT"}, "", "vdsetup: cannot read VD.CFG: file not found (error 2)\n"},
      {{"--set", "USYSOP=1"},
       defaults.substr(0, 329),
       "vdsetup: VD.CFG is not a VD configuration file: it is shorter than 330 bytes\n"},
      {{"--show"},
       defaults.substr(0, 329),
       "vdsetup: VD.CFG is not a VD configuration file: it is shorter than 330 bytes\n"},
      {{"--import", "MISSING.TXT"},
       defaults,
       "vdsetup: cannot read MISSING.TXT: file not found (error 2)\n"},
      {{"--export", "NO/OUT.TXT"},
       defaults,
       "vdsetup: cannot write NO/OUT.TXT: path not found (error 3)\n"},
      {{"--config", "NO/VD.CFG", "--set", "USYSOP=1"},
       "",
       "vdsetup: NO/VD.CFG not found; starting from the defaults\n"
       "vdsetup: cannot write NO/VD.CFG: path not found (error 3)\n"},
      {{"--set", "USYSOP=1"},
       defaults,
       "vdsetup: cannot write VD.CFG: write fault (error 29)\n",
       {{"VD_FAULT", "fail-writes-to:VD.CFG.NEW"}}},
      {{"--show"},
       defaults,
       "vdsetup: cannot write standard output: disk full (error 101)\n",
       {},
       true},
      {{"--get", "USYSOP"},
       defaults,
       "vdsetup: cannot write standard output: disk full (error 101)\n",
       {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    if (!c.vdCfg.empty()) dir.Write("VD.CFG", c.vdCfg);
    const ProgramRun run = Vdsetup(dir, c.arguments, c.environment, c.outputOnFullDisk);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    // These lists also show that a failed write leaves no scratch file and that a failed request
    // creates no VD.CFG.
    EXPECT_EQ(FilesIn(dir),
              c.vdCfg.empty() ? std::vector<std::string>{} : std::vector<std::string>{"VD.CFG"});
    if (!c.vdCfg.empty()) {
      EXPECT_EQ(dir.Read("VD.CFG"), c.vdCfg);
    }
  }
}

}  // namespace
}  // namespace setup

namespace setup {
namespace {

// A stop requested during a --set is taken once the file is saved; and with `vdsetup --show |
// head -1` the lines nobody reads any more are dropped, the run ends as it would have.
TEST(VdsetupHeadless, AReaderThatGoesAwayOrAStopCutsNoStepShort) {
  TempDir dir;
  const ProgramRun set =
      Vdsetup(dir, {"--set", "USECURITY=70"}, {{"VD_FAULT", "signal-after-writes:1:TERM"}});
  // A run stopped by a signal reports 128 plus its number, and SIGTERM is 15, so 143 is expected
  // even though the save was completed.
  EXPECT_EQ(set.Status(), 128 + 15);
  // The text is searched for and not compared whole, because the note about the missing VD.CFG
  // also goes to standard error.
  EXPECT_NE(set.err.find("vdsetup: stopped by SIGTERM; the request was carried out first\n"),
            std::string::npos)
      << set.err;
  const std::string saved = dir.Read("VD.CFG");
  // FromBytes is given unsigned bytes, so the string's characters are viewed as such without a
  // copy; saved has to outlive the span.
  EXPECT_EQ(ConfigRecord::FromBytes(
                std::span(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size()))
                .UserSecurity(),
            70);
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"VD.CFG"});

  testing_support::RunOptions show(kProgram, {"--show"});
  show.directory = dir.path();
  // A reader that has gone is no error and gives 0, while a full disk under --show gives 2.
  show.outputClosed = true;
  EXPECT_EQ(testing_support::RunProgram(show).Status(), 0);
}

}  // namespace
}  // namespace setup
