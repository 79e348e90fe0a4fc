// The two script lines that make the terminal program type one file name to the remote system,
// in QMODEM's or PCPLUS's script language.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace term {

enum class Dialect { kQmodem, kPcplus };

// QMODEM or PCPLUS in any case; anything else names no dialect.
std::optional<Dialect> DialectFromArgument(std::string_view argument);

// Columns 1 to 12 of a file-list line: the file name's field.
std::string_view NameColumns(std::string_view listLine);

// Columns 1 to 12 as the progress line shows them: a control character other than TAB (one that
// would act on the console, such as ESC) as "?".
std::string ShownColumns(std::string_view listLine);

// The send command and the pause for one file-list line; the name is its columns 1 to 12 with
// control characters and blanks trimmed from both ends. "^M" is typed as caret and M. Nothing
// when the name still holds a double quote or a control character: between the command's quotes
// it would end the string and type commands of its own into the script.
std::optional<std::pair<std::string, std::string>> ScriptLinesFor(Dialect dialect,
                                                                  std::string_view listLine);

}  // namespace term
