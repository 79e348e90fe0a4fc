/*
 * Tests how TakeLeadingOptions takes known options off the front of a command line and returns
 * either an exit code, with which the program is to end, or the options and the remaining
 * arguments. The tests call it in this process with a usage of their own and capture what it
 * prints; the last one starts the built programs instead and checks their exit codes, their texts
 * and that their working directory stays empty. An unset exitCode means that the program goes on,
 * while 0 is a set value and ends it after --help or --version.
 */
#include "common/leading_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/build_info.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace common {
namespace {

constexpr std::string_view kSynopsis[] = {"vdtest LIST AREA", "vdtest --probe"};
// The second string names the option's value in messages and help. Where it is empty the option
// stands alone; otherwise the next argument is taken as the value.
constexpr LeadingOption kOptions[] = {
    {"--dry-run", "", "read the list, change nothing"},
    {"--config", "FILE", "read FILE instead of VD.CFG"},
};
constexpr std::string_view kNotes[] = {"What the options need to say", "beyond one line."};
constexpr ProgramUsage kUsage{"vdtest", kSynopsis, "Tests the leading options.", kOptions, kNotes};

// One command line with the result expected for it. In rows with an exit code the two lists are
// left empty and are not compared.
struct Case {
  std::vector<std::string> arguments;
  std::optional<int> exitCode;
  std::vector<std::string> optionsTaken;  // "NAME" or "NAME=VALUE"
  std::vector<std::string> rest;
};

TEST(LeadingOptionsTest, AnUnknownOptionInFrontNamesTheKnownOnes) {
  ::testing::internal::CaptureStderr();
  const LeadingOptionsResult result = TakeLeadingOptions(kUsage, {"--verbose", "1", "DIR", "Y"});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "vdtest: unknown option --verbose; the known options: --dry-run, --config FILE, "
            "--help, --version\n");
  // The message lists --help and --version too, although kOptions does not hold them: they are
  // known for any usage given here.
  EXPECT_EQ(result.exitCode, kUsageExitCode);
}

TEST(LeadingOptionsTest, OnlyKnownOptionsInFrontAreTaken) {
  // Taking stops at the first argument that is no option. In "--config X.CFG --dry-run L",
  // --config uses up X.CFG, --dry-run uses up nothing, and L ends the options and stays as the
  // only argument. A --dry-run behind such an argument is therefore left in the rest.
  const Case cases[] = {
      {{}, std::nullopt, {}, {}},
      {{"FILES.LST", "1"}, std::nullopt, {}, {"FILES.LST", "1"}},
      // Not in front, or a single dash: part of the DOS command line, as before ("-5" is an
      // area); an unknown option in front is refused rather than taken for an argument.
      {{"FILES.LST", "--help"}, std::nullopt, {}, {"FILES.LST", "--help"}},
      {{"-h"}, std::nullopt, {}, {"-h"}},
      {{"-5", "AREA"}, std::nullopt, {}, {"-5", "AREA"}},
      {{"--", "X"}, std::nullopt, {}, {"--", "X"}},
      {{"--verbose", "FILES.LST"}, kUsageExitCode, {}, {}},
      {{"--dry-run", "--verbose"}, kUsageExitCode, {}, {}},
      {{"--dry-run", "FILES.LST", "--dry-run"},
       std::nullopt,
       {"--dry-run"},
       {"FILES.LST", "--dry-run"}},
      {{"--config", "X.CFG", "--dry-run", "L"},
       std::nullopt,
       {"--config=X.CFG", "--dry-run"},
       {"L"}},
      // A value is taken as it is, even when it looks like an option.
      {{"--config", "--help"}, std::nullopt, {"--config=--help"}, {}},
      {{"--version"}, 0, {}, {}},
      {{"--help", "FILES.LST", "1"}, 0, {}, {}},
      {{"--dry-run", "--version"}, 0, {}, {}},
      {{"--config"}, kUsageExitCode, {}, {}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " [" + argument + "]";
    // The brackets keep the borders between arguments visible in a failure message.
    SCOPED_TRACE("arguments:" + shown);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const LeadingOptionsResult result = TakeLeadingOptions(kUsage, c.arguments);
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result.exitCode, c.exitCode);
    // Asks whether a code is set, not whether it is non-zero, so the rows that end with 0 stop
    // here as well.
    if (result.exitCode) continue;
    std::vector<std::string> taken;
    for (const GivenOption& option : result.commandLine.options) {
      // An option without a value is written as its bare name, to match the form used in
      // optionsTaken.
      taken.push_back(option.value.empty() ? option.name : option.name + "=" + option.value);
    }
    EXPECT_EQ(taken, c.optionsTaken);
    EXPECT_EQ(result.commandLine.arguments, c.rest);
  }
}

TEST(LeadingOptionsTest, ValueIsTheLastGiven) {
  const LeadingOptionsResult result =
      TakeLeadingOptions(kUsage, {"--config", "A.CFG", "--config", "B.CFG", "LIST"});
  ASSERT_FALSE(result.exitCode);
  EXPECT_TRUE(result.commandLine.Has("--config"));
  EXPECT_FALSE(result.commandLine.Has("--dry-run"));
  EXPECT_EQ(result.commandLine.Value("--config"), "B.CFG");
  EXPECT_EQ(result.commandLine.Value("--dry-run"), std::nullopt);
}

TEST(LeadingOptionsTest, VersionHelpAndMissingValueTexts) {
  ::testing::internal::CaptureStdout();
  (void)TakeLeadingOptions(kUsage, {"--version", "--help"});
  // Options are answered in the order given: --version ends the run, so the --help behind it
  // prints nothing.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "vdtest (Vandrel companion suite) " + std::string(SuiteVersion()) + "\n");

  ::testing::internal::CaptureStdout();
  (void)TakeLeadingOptions(kUsage, {"--help"});
  // The descriptions line up two blanks behind the longest form, "--config FILE" with 13
  // characters; "--help" has 6 and is therefore followed by 9 blanks.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Usage: vdtest LIST AREA\n"
            "       vdtest --probe\n"
            "       vdtest --help | --version\n"
            "Tests the leading options.\n"
            "\n"
            "Options, taken only in front of the command line:\n"
            "  --dry-run      read the list, change nothing\n"
            "  --config FILE  read FILE instead of VD.CFG\n"
            "  --help         show this help and exit\n"
            "  --version      show the version and exit\n"
            "\n"
            "What the options need to say\n"
            "beyond one line.\n"
            "\n"
            "See the manual page vdtest(1).\n");

  ::testing::internal::CaptureStderr();
  (void)TakeLeadingOptions(kUsage, {"--config"});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "vdtest: --config needs FILE\n");
}

// Every program and tool as built: --version and --help end the run with 0 before anything else
// happens (no file is touched, no screen is taken).
TEST(LeadingOptionsTest, EveryProgramAnswersVersionAndHelp) {
  testing_support::TempDir dir;
  for (const std::string program :
       {"vdload", "vdpost", "vdsetup", "vdterm", "vdisam", "vdfiles", "vdusers", "vdhelpc"}) {
    SCOPED_TRACE(program);
    auto run = [&](const std::string& option) {
      testing_support::RunOptions options(program, {option});
      // The programs run in the empty directory, so a file that one of them creates under a
      // relative name is found by the check at the end.
      options.directory = dir.path();
      return testing_support::RunProgram(options);
    };
    const auto version = run("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, VersionLine(program) + "\n");
    // A reader that went away ends nothing, from the program's first line on.
    testing_support::RunOptions unread(program, {"--help"});
    unread.directory = dir.path();
    unread.outputClosed = true;
    EXPECT_EQ(testing_support::RunProgram(unread).Status(), 0);
    const auto help = run("--help");
    EXPECT_EQ(help.exitCode, 0);
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(help.out.rfind("Usage: " + program, 0), 0u) << help.out;
    // The option column is as wide as the program's longest option.
    bool versionListed = false;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
      // The help fits an 80-column terminal without the terminal's own wrapping.
      EXPECT_LE(line.size(), 79u) << line;
      // The number of blanks between name and description differs by program, so both ends of the
      // line are matched separately. Where --version is itself the longest form, the two patterns
      // share the same two blanks.
      versionListed = versionListed || (line.starts_with("  --version  ") &&
                                        line.ends_with("  show the version and exit"));
    }
    EXPECT_TRUE(versionListed) << help.out;
  }
  // The runs' output is captured elsewhere; nothing may appear in the directory.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    // Records the failure without leaving the loop, so all stray names are reported at once.
    ADD_FAILURE() << entry.path().filename().string();
  }
}

}  // namespace
}  // namespace common
