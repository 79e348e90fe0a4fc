/*
 * Splits a line of the received-files list into its fixed columns and judges whether a file name
 * may be looked up.
 */
#include "post/download_list.h"

#include "common/text_trim.h"

namespace post {

namespace {

// firstColumn counts from 1. A short line gives what it has: of 30 characters, the user name gets
// columns 22 to 30.
std::string_view Columns(std::string_view line, std::size_t firstColumn, std::size_t width) {
  if (firstColumn - 1 >= line.size()) return {};
  return line.substr(firstColumn - 1, width);
}

}  // namespace

DownloadEntry ParseDownloadLine(std::string_view line) {
  const std::string_view read = line.substr(0, kDownloadLineWidth);
  DownloadEntry entry;
  entry.fileName =
      common::TrimTrailingControls(Columns(read, kDownloadFileNameColumn, kDownloadFileNameWidth));
  entry.userName =
      common::TrimTrailingControls(Columns(read, kDownloadUserNameColumn, kDownloadUserNameWidth));
  return entry;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    if (c == '\\' || c == '/' || c == ':') return false;
    // Without the cast, characters above 127 could be negative and pass for control characters.
    if (static_cast<unsigned char>(c) < 32) return false;
  }
  return true;
}

}  // namespace post
