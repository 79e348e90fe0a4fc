// VDPOST's command line: file area number, the area's directory and the password choice,
// and the usage text shown when fewer than three arguments are given.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace post {

inline constexpr std::array<const char*, 2> kUsageLines = {
    "VDPOST.EXE 1.02",  // the program and its version
    "VDPOST [Wildcat File Area Number] [Path To WildCat Area] [Use Passwords (Y/N)?]",
};

struct Arguments {
  std::string areaNumberText;
  std::string areaDirectory;  // without a trailing backslash
  std::string passwordChoice;
  // --set-aside: a line that cannot be posted or re-credited for a reason of its own goes to
  // DOWNLOAD.BAD and the run goes on.
  bool setAside = false;

  // The area number as a 16-bit whole number (trailing blanks ignored); nullopt when the text
  // is not a number, so that the record keeps its area number.
  std::optional<std::uint16_t> AreaNumber() const;
  // For an area that is not a whole number from 1 to 65535 ("70000", "--verbose", "0"): the line
  // that names the area the files are posted into after all; empty for any other.
  std::string AreaWarning() const;
  bool PasswordsWanted() const;
};

// Fewer than three arguments gives nullopt (the caller shows the usage text); more are ignored.
std::optional<Arguments> ParseArguments(const std::vector<std::string>& arguments);

}  // namespace post
