// One line of the door's list of received files, DOWNLOAD.DAT: the file name in columns 1 to 12
// and the name of the user who asked for it in columns 22 to 76.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace post {

inline constexpr const char* kDownloadListName = "DOWNLOAD.DAT";
inline constexpr std::size_t kDownloadLineWidth = 80;
inline constexpr std::size_t kDownloadFileNameColumn = 1;
inline constexpr std::size_t kDownloadFileNameWidth = 12;
inline constexpr std::size_t kDownloadUserNameColumn = 22;
inline constexpr std::size_t kDownloadUserNameWidth = 55;  // columns 22 to 76

struct DownloadEntry {
  std::string fileName;  // trailing blanks and control characters removed
  std::string userName;  // likewise; leading blanks are kept
  // A line that names neither a file nor a user carries nothing to post and is passed over.
  bool IsBlank() const { return fileName.empty() && userName.empty(); }
};

DownloadEntry ParseDownloadLine(std::string_view line);

// Whether a file name from the list may be looked up in the area directory. A name that could
// reach outside the directory (a path separator, a drive, a "." or ".." entry), an empty name
// and a name with control characters cannot name a file received into the area.
bool IsPlainFileName(std::string_view name);

}  // namespace post
