// The file area's directory (argument 2), where the received files are looked for. A file counts
// as missing only when the directory itself can be read: a directory that is gone or refused
// (a drive without a mapping, a share that is not mounted) would make every file look missing
// and every user be re-credited, so it is a fatal error instead.
#pragma once

#include <cstdint>
#include <string>

#include "common/outcome.h"

namespace post {

// A fatal error ("Could Not Find Area Directory ", "Could Not Read Area Directory " and the
// directory) unless the directory exists and can be read.
common::Outcome RequireAreaDirectory(const std::string& areaDirectory);

// A received file as the area directory holds it.
struct AreaFile {
  enum class State {
    kMissing,     // nothing of that name, or no plain file (a directory, a device)
    kPresent,     // a plain file, also through a link that stays in the area
    kLeavesArea,  // a symbolic link to something outside the area: never taken in
  };
  State state = State::kMissing;
  std::int32_t size = 0;
};

// Looks the file up in the area directory. Hidden files count; a name that is not a plain file
// name is never looked up. A lookup that cannot tell is the fatal error above.
common::Outcome FindInArea(const std::string& areaDirectory, const std::string& fileName,
                           AreaFile* found);

}  // namespace post
