// A file time (nanoseconds since 1970, as FileIdentity holds it) as the local date and time of
// day, as DOS showed a file's date: what a program that catalogues files on the disk records.
#pragma once

#include <cstdint>
#include <optional>

#include "host/clock.h"

namespace host {

// The local time of a file time; nothing when the time cannot be shown as a local date.
std::optional<LocalTime> LocalTimeOfFileTime(std::int64_t nanoseconds);

}  // namespace host
