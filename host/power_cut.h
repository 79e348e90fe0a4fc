// What a power cut leaves of a process's files, for the fault injection of tests: every change of
// a file since its last forced write (fdatasync) is lost, or in the second mode a random subset
// of them, chosen from a seed. The kernel's page cache survives a kill but not a power cut; this
// models the difference. Changes are tracked per host path: writes, zeros, truncations and the
// truncation of an existing file by its creation; a forced write of a file makes them durable.
// Creating, renaming and deleting a file count as durable at once (the file systems journal
// their directories), so a file renamed over another takes its pending changes with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host::power_cut {

enum class Loss { kAll, kRandomSubset };

// Starts tracking; each call forgets what was tracked before.
void Begin(Loss loss, std::uint32_t seed);
bool Tracking();
void Stop();

// Before a change of the file's bytes or size (the file may not exist yet: it is then empty).
void BeforeChange(std::string_view path);
// After a change went through. bytes nullptr: zeros.
void Written(std::string_view path, std::uint64_t position, const void* bytes,
             std::uint64_t length);
void Truncated(std::string_view path, std::uint64_t size);
// A forced write of the file: what it holds now survives a cut.
void Flushed(std::string_view path);
void Renamed(std::string_view from, std::string_view to);
void Deleted(std::string_view path);

// Puts every tracked file back as the cut leaves it. The caller then ends the process.
void Cut();

// Changes tracked and not yet forced to the disk (for tests).
std::int64_t PendingChanges();

}  // namespace host::power_cut
