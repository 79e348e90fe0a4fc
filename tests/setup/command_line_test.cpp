/*
 * Feeds argument lists through the two steps that turn them into a request: TakeLeadingOptions
 * splits them according to the usage table, then ReadRequest returns either a request or the text
 * of a mistake. The table of cases gives the expected outcome for each list, and an empty mistake
 * marks a command line that is accepted. The help lines, built from the same usage table, are
 * checked for the rules of the settings and for their width.
 */
#include "setup/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace setup {
namespace {

// When mistake is set, the loop does not look at the other expected values, so kEditor in such a
// row is a mere filler.
struct Case {
  std::vector<std::string> arguments;
  Action action;                      // when the command line is taken
  std::string mistake;                // else the message
  std::string configName = "VD.CFG";  // as taken
  std::vector<std::string> settings = {};
};

TEST(VdsetupCommandLine, RequestsAndMistakes) {
  const std::string oneAction = "give one of --show, --get, --set, --export and --import";
  // A repeated --set adds to the settings, while a repeated --get or --config is refused. An
  // option may follow --set A=1, but --config is refused after a further bare setting such as B=2.
  // If the first argument is no option, as in VD.CFG --show, the editor is chosen and the rest is
  // not read.
  const Case cases[] = {
      // Without options: the editor, which ignores its arguments as it always did.
      {{}, Action::kEditor, ""},
      {{"VD.CFG", "--show"}, Action::kEditor, ""},
      {{"--show"}, Action::kShow, ""},
      {{"--config", "c:\\vd\\other.cfg", "--get", "usysop"}, Action::kGet, "", "c:\\vd\\other.cfg"},
      {{"--set", "A=1", "B=2"}, Action::kSet, "", "VD.CFG", {"A=1", "B=2"}},
      {{"--set", "A=1", "--config", "X.CFG", "--set", "B=2", "C"},
       Action::kSet,
       "",
       "X.CFG",
       {"A=1", "B=2", "C"}},
      {{"--import", "VD.TXT", "--config", "X.CFG"}, Action::kImport, "", "X.CFG"},
      {{"--export", "VD.TXT"}, Action::kExport, ""},
      // Mistakes.
      {{"--set", "A=1", "B=2", "--bogus"}, Action::kEditor, "unknown option --bogus"},
      {{"--show", "extra"}, Action::kEditor, "unexpected argument extra"},
      {{"--set", "A=1", "B=2", "--set", "C=3"}, Action::kSet, "", "VD.CFG", {"A=1", "B=2", "C=3"}},
      {{"--set", "A=1", "B=2", "--config", "X"},
       Action::kEditor,
       "--config must come before the settings of --set"},
      {{"--show", "--set", "A=1"},
       Action::kEditor,
       "--show and --set do not go together: " + oneAction},
      {{"--get", "A", "--export", "F"},
       Action::kEditor,
       "--get and --export do not go together: " + oneAction},
      {{"--get", "A", "--get", "B"}, Action::kEditor, "--get is given twice"},
      {{"--config", "A", "--config", "B", "--show"}, Action::kEditor, "--config is given twice"},
      {{"--config", "X.CFG"},
       Action::kEditor,
       "--config goes with an option that needs no screen: " + oneAction},
      {{"--config", "", "--show"}, Action::kEditor, "--config needs a file name"},
      {{"--import", ""}, Action::kEditor, "--import needs a file name"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The brackets make an empty argument visible in the trace.
    for (const std::string& argument : c.arguments) shown += " [" + argument + "]";
    SCOPED_TRACE("arguments:" + shown);
    const common::LeadingOptionsResult taken = common::TakeLeadingOptions(Usage(), c.arguments);
    ASSERT_FALSE(taken.exitCode);
    const RequestOrMistake read = ReadRequest(taken.commandLine);
    EXPECT_EQ(read.mistake, c.mistake);
    if (!c.mistake.empty()) {
      EXPECT_FALSE(read.request);
      // There is no request to look into after a mistake.
      continue;
    }
    ASSERT_TRUE(read.request);
    EXPECT_EQ(read.request->action, c.action);
    EXPECT_EQ(read.request->configName, c.configName);
    EXPECT_EQ(read.request->settings, c.settings);
  }
}

TEST(VdsetupCommandLine, HelpListsTheSettingsWithTheirRules) {
  const std::vector<std::string> lines = common::HelpLines(Usage());
  auto has = [&lines](const std::string& line) {
    // Whole lines are compared, so the blanks that align the columns count too.
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("  --set KEY=VALUE  change settings and save; more KEY=VALUE may follow"));
  EXPECT_TRUE(has("  USECURITY      a whole number from 0 to 9999"));
  EXPECT_TRUE(has("  USERTSCTS      Y or N"));
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
}  // namespace setup
