// The file area's directory (argument 2), where the received files are looked for. A file counts
// as missing only when the directory itself can be read: a directory that is gone or refused
// (a drive without a mapping, a share that is not mounted) would make every file look missing
// and every user be re-credited, so it ends the run instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace post {

// Ends the run through FatalError ("Could Not Find Area Directory ", "Could Not Read Area
// Directory " and the directory) unless the directory exists and can be read.
void RequireAreaDirectory(const std::string& areaDirectory);

// The size of the file in the area directory, or nothing when it is not there. Hidden files and
// directory entries count; a name that is not a plain file name is never looked up. A lookup
// that cannot tell ends the run as above.
std::optional<std::int32_t> FindInArea(const std::string& areaDirectory,
                                       const std::string& fileName);

}  // namespace post
