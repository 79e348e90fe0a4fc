/*
 * Turns one file-list line into a send command and a pause by cutting it to its name columns,
 * trimming, refusing unsafe characters and then choosing the dialect's wording.
 */
#include "term/script_lines.h"

#include "host/text.h"

namespace term {
namespace {

constexpr std::size_t kNameColumns = 12;

// Without the cast, bytes from 128 up would be negative where char is signed and be trimmed as
// blanks.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 32 || byte == 127;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<Dialect> DialectFromArgument(std::string_view argument) {
  const std::string upper = host::UpperCase(argument);
  if (upper == "QMODEM") return Dialect::kQmodem;
  if (upper == "PCPLUS") return Dialect::kPcplus;
  return std::nullopt;
}

// A shorter line comes back whole; the view points into the caller's text.
std::string_view NameColumns(std::string_view listLine) { return listLine.substr(0, kNameColumns); }

std::string ShownColumns(std::string_view listLine) {
  std::string shown(NameColumns(listLine));
  for (char& c : shown) {
    if (IsControl(c) && c != '\t') c = '?';
  }
  return shown;
}

std::optional<std::pair<std::string, std::string>> ScriptLinesFor(Dialect dialect,
                                                                  std::string_view listLine) {
  // Cut first, then trimmed: two blanks before LONGNAME.ZIP leave LONGNAME.Z.
  const std::string name(Trimmed(NameColumns(listLine)));
  for (const char c : name) {
    // Inner blanks pass, and so does an empty name, which sends just ^M; a trailing byte 127
    // survives trimming and is refused here.
    if (c == '"' || IsControl(c)) return std::nullopt;
  }
  switch (dialect) {
    case Dialect::kQmodem:
      return std::pair<std::string, std::string>{"Send      \"" + name + "^M\"", "Delay 100"};
    case Dialect::kPcplus:
      return std::pair<std::string, std::string>{"Transmit  \"" + name + "^M\"", "Pause 1"};
  }
  return std::nullopt;
}

}  // namespace term
