/*
 * Keeps the command-line words as raw text and interprets them only when asked, so that a bad area
 * number does not stop parsing and can still be quoted in a warning.
 */
#include "post/arguments.h"

#include "host/text.h"

namespace post {

// The text "70000" (0x11170) comes out as 4464 (0x1170), and "-1" as 65535.
std::optional<std::uint16_t> Arguments::AreaNumber() const {
  std::string_view text = areaNumberText;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const std::optional<std::int32_t> value = host::ParseWholeNumber(text);
  if (!value) return std::nullopt;
  // A 16-bit variable keeps the low 16 bits of the converted number.
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value) & 0xFFFF);
}

std::string Arguments::AreaWarning() const {
  std::string_view text = areaNumberText;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const std::optional<std::int32_t> value = host::ParseWholeNumber(text);
  if (value && *value >= 1 && *value <= 0xFFFF) return {};
  // Text that is no number at all gives nullopt here and is reported as area 0.
  const std::optional<std::uint16_t> used = AreaNumber();
  return "vdpost: the area " + areaNumberText +
         " is not a whole number from 1 to 65535: the files are posted into area " +
         std::to_string(used.value_or(0));
}

bool Arguments::PasswordsWanted() const { return host::UpperCase(passwordChoice) == "Y"; }

std::optional<Arguments> ParseArguments(const std::vector<std::string>& arguments) {
  if (arguments.size() < 3) return std::nullopt;
  return Arguments{arguments[0], arguments[1], arguments[2]};
}

}  // namespace post
