// A file written whole in one step: its new content goes to a scratch file beside it, which is
// flushed to the disk and then renamed over it, so that a run stopped, killed or failing half way
// (or a power cut) leaves either the old file or the new one, never a part of the new one. The
// new file takes the old one's permissions (and owner, where the process may give it); a name
// that is a symbolic link stays one, and the file it leads to is replaced. A file the writer may
// not write is refused (kAccessDenied) and kept, as a write in place would leave it.
#pragma once

#include <string_view>

#include "host/io_error.h"

namespace host {

// The scratch file's name beside the target: the target's name followed by this. Whatever has
// the name beforehand is removed first, and the scratch file is created only on a free name.
inline constexpr char kScratchSuffix[] = ".new";

// Replaces (or creates) the file name with exactly bytes. On a failure the file that was there
// is untouched and the scratch file is gone; a disk that fills up is kDiskWrite.
IoError WriteWholeFile(std::string_view name, std::string_view bytes);

}  // namespace host
