// The command lines of vdusers: options anywhere after the command, `--` before a name that
// starts with "-", and what each command takes.
#include "tools/vdusers/command_line.h"

#include <gtest/gtest.h>

namespace vdusers {
namespace {

ParsedRequest Parse(std::vector<std::string> arguments) { return ParseRequest(arguments); }

// Every option here comes after the command word. The order does not matter, and both
// "--balance=2.5" and "--config" followed by its value are read as option and value.
TEST(CommandLine, OptionsStandAnywhereAfterTheCommand) {
  const ParsedRequest add =
      Parse({"add", "Ann Lee", "--balance=2.5", "--config", "C:\\VD\\VD.CFG", "--dry-run"});
  ASSERT_TRUE(add.request) << add.mistake;
  EXPECT_EQ(add.request->command, Command::kAdd);
  EXPECT_EQ(add.request->name, "Ann Lee");
  EXPECT_EQ(add.request->balance, "2.5");
  EXPECT_EQ(add.request->configName, "C:\\VD\\VD.CFG");
  EXPECT_TRUE(add.request->dryRun);

  // Past "--" nothing is read as an option, so "-Odd Name" becomes the name and "-1.5", which also
  // starts with a dash, becomes the amount.
  const ParsedRequest credit = Parse({"credit", "--", "-Odd Name", "-1.5"});
  ASSERT_TRUE(credit.request) << credit.mistake;
  EXPECT_EQ(credit.request->name, "-Odd Name");
  EXPECT_EQ(credit.request->amount, "-1.5");

  // The first "=" ends the field name and the rest is the value. "byteCount=a=b" therefore gives
  // "a=b", and "balance=" gives an empty value that still parses.
  const ParsedRequest set = Parse({"set", "Ann Lee", "fileCount=3", "balance=", "byteCount=a=b"});
  ASSERT_TRUE(set.request) << set.mistake;
  ASSERT_EQ(set.request->assignments.size(), 3u);
  EXPECT_EQ(set.request->assignments[1].field, "balance");
  EXPECT_EQ(set.request->assignments[1].value, "");
  EXPECT_EQ(set.request->assignments[2].value, "a=b");
}

// A failed parse leaves request empty and puts the reason in mistake. The table holds only a part
// of each message, so the words around it may change without breaking the test.
TEST(CommandLine, MistakesAreNamed) {
  const struct {
    std::vector<std::string> arguments;
    const char* mistake;
  } cases[] = {
      {{}, "give a command"},
      {{"--dry-run", "add", "X"}, "unknown option --dry-run"},
      {{"list", "--dry-run"}, "unknown option --dry-run for list"},
      {{"show", "X", "--balance", "1"}, "unknown option --balance for show"},
      {{"list", "--csv", "--json"}, "one of --csv and --json"},
      {{"show"}, "show takes one NAME"},
      {{"list", "X"}, "list takes no NAME"},
      {{"set", "X"}, "NAME and FIELD=VALUE"},
      {{"set", "X", "=1"}, "not FIELD=VALUE: =1"},
      {{"add", "X", "--balance"}, "--balance needs a value"},
      {{"--config=", "list"}, "--config needs a value"},
  };
  for (const auto& c : cases) {
    // The cases differ in where an option stands: --dry-run before the command is unknown, while
    // --config is recognised there and fails only for its empty value.
    const ParsedRequest parsed = Parse(c.arguments);
    EXPECT_FALSE(parsed.request.has_value());
    EXPECT_NE(parsed.mistake.find(c.mistake), std::string::npos) << parsed.mistake;
  }
}

}  // namespace
}  // namespace vdusers
