#include "post/area_directory.h"

#include "common/reporting.h"
#include "host/directory.h"
#include "host/dos_error.h"
#include "post/download_list.h"

namespace post {

void RequireAreaDirectory(const std::string& areaDirectory) {
  const host::DosError state = host::CheckReadableDirectory(areaDirectory);
  if (state == host::DosError::kOk) return;
  common::FatalError((state == host::DosError::kPathNotFound ? "Could Not Find Area Directory "
                                                             : "Could Not Read Area Directory ") +
                     areaDirectory);
}

AreaFile FindInArea(const std::string& areaDirectory, const std::string& fileName) {
  if (!IsPlainFileName(fileName)) return {};
  host::DirectoryFile file;
  const host::DosError found = host::LookUpFileIn(areaDirectory, fileName, &file);
  if (found == host::DosError::kOk) {
    switch (file.kind) {
      case host::DirectoryFileKind::kPlainFile:
        return {AreaFile::State::kPresent,
                static_cast<std::int32_t>(static_cast<std::uint32_t>(file.size))};
      case host::DirectoryFileKind::kLinkOutOfDirectory:
        return {AreaFile::State::kLeavesArea, 0};
      case host::DirectoryFileKind::kNotAFile:
        return {};
    }
  }
  if (found != host::DosError::kOk && found != host::DosError::kFileNotFound &&
      found != host::DosError::kPathNotFound) {
    common::FatalError("Could Not Read Area Directory " + areaDirectory);
  }
  // Not there, as long as the directory is still there to say so.
  RequireAreaDirectory(areaDirectory);
  return {};
}

}  // namespace post
