/*
 * Checks how one line of a file list becomes two lines of a terminal script. DirectoryPart and
 * ScriptPartName work out where a script's opening and closing parts lie, DialectFromArgument
 * picks the terminal's commands, and ScriptLinesFor turns the list line into a send command and a
 * pause. The functions are called directly on strings, so these tests need neither files nor a
 * running program.
 */
#include "term/script_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/directory_part.h"

namespace term {
namespace {

TEST(DirectoryPart, FollowsTheDriveAndSeparatorRules) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\SCRIPTS\\GET.SCR", "C:\\SCRIPTS"},
      {"C:GET.SCR", "C:"},
      {"C:\\GET.SCR", "C:\\"},
      {"\\GET.SCR", "\\"},
      {"GET.SCR", ""},
      {"", ""},
      {"SCRIPTS\\SUB\\GET.SCR", "SCRIPTS\\SUB"},
      {"/srv/bbs/GET.SCR", "/srv/bbs"},
      {"/GET.SCR", "/"},
  };
  for (const auto& [name, directory] : cases) EXPECT_EQ(DirectoryPart(name), directory) << name;
}

// One backslash goes between directory and name whatever the directory ends in: "C:\" gives a
// doubled one, and an empty directory gives the drive's root.
TEST(DirectoryPart, PrologueAndEpilogueNames) {
  EXPECT_EQ(ScriptPartName("C:\\SCRIPTS\\GET.SCR", "GET", '1'), "C:\\SCRIPTS\\GET1");
  EXPECT_EQ(ScriptPartName("C:\\GET.SCR", "GET", '2'), "C:\\\\GET2");
  EXPECT_EQ(ScriptPartName("GET.SCR", "BASE", '1'), "\\BASE1");
}

TEST(ScriptLines, BothDialectsPutElevenCharactersBeforeTheName) {
  using Lines = std::pair<std::string, std::string>;
  // The name is the first twelve columns, trimmed: "FILE.ZIP" and four blanks fill them, so the
  // size and description are dropped.
  EXPECT_EQ(ScriptLinesFor(Dialect::kQmodem, "FILE.ZIP    12345 A file"),
            (Lines{"Send      \"FILE.ZIP^M\"", "Delay 100"}));
  EXPECT_EQ(ScriptLinesFor(Dialect::kPcplus, "FILE.ZIP"),
            (Lines{"Transmit  \"FILE.ZIP^M\"", "Pause 1"}));
  EXPECT_EQ(ScriptLinesFor(Dialect::kQmodem, "  AB.TXT\t   x")->first, "Send      \"AB.TXT^M\"");
  EXPECT_EQ(ScriptLinesFor(Dialect::kQmodem, "")->first, "Send      \"^M\"");
  EXPECT_EQ(ScriptLinesFor(Dialect::kPcplus, "LONGERTHAN12.ZIP")->first,
            "Transmit  \"LONGERTHAN12^M\"");
}

// A name that still holds a quote or a control character once trimmed would end the command's
// string and type commands of its own: it gives no lines. Control characters at the ends are
// trimmed as blanks are; the progress line shows the others (TAB aside) as "?".
TEST(ScriptLines, ANameThatCouldWriteCommandsGivesNoLines) {
  // The name with a NUL needs its length given, since a plain literal would end at the NUL.
  for (const std::string& name : std::vector<std::string>{
           "A\"^M\"Run X", "\"", "A\x1B[2JB", std::string("A\0B", 3), "A\tB", "A\x7F"}) {
    EXPECT_EQ(ScriptLinesFor(Dialect::kQmodem, name), std::nullopt) << name;
    EXPECT_EQ(ScriptLinesFor(Dialect::kPcplus, name), std::nullopt) << name;
  }
  // The literal is split because A and B are hex digits and would be read as part of the \x1B
  // escape.
  EXPECT_EQ(ScriptLinesFor(Dialect::kQmodem,
                           "\x1B"
                           "AB.TXT\x07")
                ->first,
            "Send      \"AB.TXT^M\"");
  EXPECT_EQ(ShownColumns("A\x1B[2J\tB\x7F.ZIP  more"), "A?[2J\tB?.ZIP");
}

TEST(ScriptLines, DialectArgumentInAnyCase) {
  EXPECT_EQ(DialectFromArgument("qmodem"), Dialect::kQmodem);
  EXPECT_EQ(DialectFromArgument("QModem"), Dialect::kQmodem);
  EXPECT_EQ(DialectFromArgument("pcPLUS"), Dialect::kPcplus);
  EXPECT_EQ(DialectFromArgument("TELIX"), std::nullopt);
  // The argument is not trimmed: a trailing blank makes it unknown.
  EXPECT_EQ(DialectFromArgument("QMODEM "), std::nullopt);
}

}  // namespace
}  // namespace term
