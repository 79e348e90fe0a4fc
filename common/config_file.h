// Loading VD.CFG at the start of VDPOST and VDLOAD: only the current directory is looked at, the
// first 330 bytes are the record, and the file stays open (read-only, shared) until shut-down.
#pragma once

#include "common/config_record.h"
#include "common/outcome.h"
#include "host/file.h"

namespace common {

inline constexpr char kConfigFileName[] = "VD.CFG";

// Reads VD.CFG into *record and leaves it open in *file. A missing file is a fatal error ("Could
// Not Find VD.CFG"); one shorter than the record is an I/O failure.
Outcome LoadConfig(ConfigRecord* record, host::File* file);

}  // namespace common
