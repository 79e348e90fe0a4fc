/*
 * Splits a name at its first dot, tests both halves, and gives the first reason for refusal, or an
 * empty string when none applies.
 */
#include "tools/vdfiles/dos_name.h"

namespace vdfiles {
namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;

// Bytes above 127 match neither the ranges nor the list, so accented names are refused.
bool IsDosNameCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

}  // namespace

std::string WhyNotDosName(std::string_view name) {
  if (name.empty()) return "an empty name";
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  // "A.B.C" splits into "A" and "B.C", and the second dot shows up here.
  if (extension.find('.') != std::string_view::npos) return "more than one dot";
  if (base.empty()) return "nothing before the dot";
  if (dot != std::string_view::npos && extension.empty()) return "nothing after the dot";
  for (const char c : name) {
    if (c == '.') continue;
    if (c == ' ') return "a blank";
    if (!IsDosNameCharacter(c)) return "a character DOS refuses";
  }
  // README.TEXT gets this far and fails on its four-character extension.
  if (base.size() > kBaseLength || extension.size() > kExtensionLength) {
    return "longer than 8.3";
  }
  return {};
}

}  // namespace vdfiles
