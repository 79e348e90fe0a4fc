/*
 * Looks up received files in the area directory and tells a missing file from a directory that
 * cannot answer. FindInArea returns nothing only for an unusable name or after
 * RequireAreaDirectory has confirmed the directory.
 */
#include "post/area_directory.h"

#include "common/reporting.h"
#include "host/directory.h"
#include "host/dos_error.h"
#include "host/file.h"
#include "post/download_list.h"

namespace post {

void RequireAreaDirectory(const std::string& areaDirectory) {
  const host::DosError state = host::CheckReadableDirectory(areaDirectory);
  if (state == host::DosError::kOk) return;
  common::FatalError((state == host::DosError::kPathNotFound ? "Could Not Find Area Directory "
                                                             : "Could Not Read Area Directory ") +
                     areaDirectory);
}

std::optional<std::int32_t> FindInArea(const std::string& areaDirectory,
                                       const std::string& fileName) {
  // Checked before the name is joined to the directory, so the path built below cannot lead out of
  // the area.
  if (!IsPlainFileName(fileName)) return std::nullopt;
  const std::string name = areaDirectory + "\\" + fileName;
  std::uint64_t size = 0;
  const host::DosError found = host::FileSizeOf(name, &size);
  if (found == host::DosError::kOk) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
  }
  // A directory of that name has no file size but is still an entry, so it counts as there with
  // size 0.
  if (host::DirectoryExists(name)) return 0;
  if (found != host::DosError::kFileNotFound && found != host::DosError::kPathNotFound) {
    common::FatalError("Could Not Read Area Directory " + areaDirectory);
  }
  // Not there, as long as the directory is still there to say so.
  RequireAreaDirectory(areaDirectory);
  return std::nullopt;
}

}  // namespace post
