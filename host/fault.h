// Fault injection for tests: fail or kill the process at a chosen file write.
// Armed from VD_FAULT (read once, at the first file write) or directly by in-process tests.
//   VD_FAULT=kill-after-writes:K   the process is killed (SIGKILL) right after its K-th write
//   VD_FAULT=fail-after-writes:K   every write after the K-th writes nothing (disk full)
//   VD_FAULT=fail-once-after-writes:K  only the write after the K-th writes nothing (a disk that
//                                  fills and frees again; the writes after it go through)
//   VD_FAULT=fail-writes-to:NAME   every write to a file whose last name component is NAME
//                                  (case-insensitive) writes nothing
//   VD_FAULT=signal-after-writes:K:SIGNAME  the process sends itself the signal (INT, TERM, HUP,
//                                  QUIT or PIPE, with or without SIG) once, right after its
//                                  K-th write, as a stop request would come at that moment
//   VD_FAULT=power-cut-after-writes:K  a power cut right after the K-th write: every change of a
//                                  file not yet made durable by a forced write of that file is
//                                  undone (power_cut.h), then the process is killed (SIGKILL)
//   VD_FAULT=power-cut-some-after-writes:K:SEED  the same, but a random subset of those changes
//                                  (chosen from SEED) reached the disk after all
//   VD_FAULT=no-forced-writes:1    forced writes (fdatasync, fsync) return at once without being
//                                  made: for runs of a test that no power cut follows, whose
//                                  results do not depend on them (a power cut's model forces none
//                                  either; it keeps its own account of what they would make
//                                  durable)
// Writes and truncations made through the host file services count; console output does not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host::fault {

enum class Verdict { kProceed, kFail };

// Called by the file services before every write or truncation of the file at hostPath.
// May not return (kill mode).
Verdict BeforeWrite(std::string_view hostPath);
// Called after a write that went through, so that kill mode stops right after the K-th.
void AfterWrite();

// In-process arming; each call replaces the previous setting. Reset disarms and zeroes the count.
void FailAfterWrites(std::int64_t count);
void FailOnceAfterWrites(std::int64_t count);
void KillAfterWrites(std::int64_t count);
void SignalAfterWrites(std::int64_t count, int signalNumber);
void PowerCutAfterWrites(std::int64_t count, bool someReachTheDisk = false, std::uint32_t seed = 0);
void FailWritesTo(std::string_view fileName);
void Reset();

// Whether a forced write is to be made for real (not in the two modes above).
bool MakeForcedWrites();

// Number of writes counted so far.
std::int64_t WritesCounted();

}  // namespace host::fault
