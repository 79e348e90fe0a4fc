/*
 * Decides whether a received file is present, missing or outside the area, and keeps "missing"
 * apart from "the directory cannot be read". FindInArea looks the name up and, when nothing is
 * found, asks RequireAreaDirectory before letting the kMissing result stand.
 */
#include "post/area_directory.h"

#include "host/directory.h"
#include "host/dos_error.h"
#include "post/download_list.h"

namespace post {

common::Outcome RequireAreaDirectory(const std::string& areaDirectory) {
  const host::DosError state = host::CheckReadableDirectory(areaDirectory);
  if (state == host::DosError::kOk) return {};
  return common::Outcome::FatalError((state == host::DosError::kPathNotFound
                                          ? "Could Not Find Area Directory "
                                          : "Could Not Read Area Directory ") +
                                     areaDirectory);
}

common::Outcome FindInArea(const std::string& areaDirectory, const std::string& fileName,
                           AreaFile* found) {
  *found = {};
  // Such a name is reported as kMissing with success, without the directory being checked at all.
  if (!IsPlainFileName(fileName)) return {};
  host::DirectoryFile file;
  const host::DosError lookedUp = host::LookUpFileIn(areaDirectory, fileName, &file);
  if (lookedUp == host::DosError::kOk) {
    switch (file.kind) {
      // The size keeps its low 32 bits, read as signed: 3,000,000,000 bytes become -1,294,967,296.
      case host::DirectoryFileKind::kPlainFile:
        *found = {AreaFile::State::kPresent,
                  static_cast<std::int32_t>(static_cast<std::uint32_t>(file.size))};
        return {};
      case host::DirectoryFileKind::kLinkOutOfDirectory:
        *found = {AreaFile::State::kLeavesArea, 0};
        return {};
      // The lookup itself succeeded, so the directory needs no second check and *found stays
      // kMissing.
      case host::DirectoryFileKind::kNotAFile:
        return {};
    }
  }
  // Both not-found codes go on to the directory check, because a lost directory can look like a
  // lost file.
  if (lookedUp != host::DosError::kOk && lookedUp != host::DosError::kFileNotFound &&
      lookedUp != host::DosError::kPathNotFound) {
    return common::Outcome::FatalError("Could Not Read Area Directory " + areaDirectory);
  }
  // Not there, as long as the directory is still there to say so.
  return RequireAreaDirectory(areaDirectory);
}

}  // namespace post
