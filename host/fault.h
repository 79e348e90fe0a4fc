// Fault injection for tests: fail or kill the process at a chosen file write, as a wrapper
// around the process's environment (host/env.h). Each program's main installs it when VD_FAULT
// is set; in-process tests arm it directly.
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
//   VD_FAULT=no-forced-writes:1    forced writes (syncs of files and directories) return at once
//                                  without being made: for the runs of a test that no power cut
//                                  follows, whose results cannot depend on them (a power cut's
//                                  model makes none either: it keeps its own account of them)
// Writes count where they change a file: the creation of a file (not an open for appending),
// writes of bytes and of zeros, truncations, deletions and renames; console output does not.
// The wrapper sees every call on every file, syncs included, which is what the power cut's
// record of the changes not yet on the disk is kept from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/env.h"
#include "host/power_cut.h"

namespace host::fault {

class FaultInjectionEnv final : public EnvWrapper {
 public:
  enum class Mode {
    kNone,
    kFailAfter,
    kFailOnceAfter,
    kKillAfter,
    kSignalAfter,
    kFailTo,
    kPowerCutAfter,
    kNoForcedWrites
  };

  explicit FaultInjectionEnv(Env& target) : EnvWrapper(target) {}

  // Each call replaces the previous setting; Disarm also zeroes the count.
  void Arm(Mode mode, std::int64_t threshold, std::string fileName = {}, int signalNumber = 0);
  void ArmPowerCut(std::int64_t threshold, power_cut::Loss loss, std::uint32_t seed);
  void Disarm();
  // Arms from a VD_FAULT value; false (and nothing armed) when it names no fault.
  bool ArmFrom(std::string_view setting);
  std::int64_t WritesCounted() const { return writes_; }

  DosError CreateFile(const std::string& path, CreateMode mode, FileHandle* out) override;
  DosError WriteAt(const FileHandle& file, std::uint64_t position, const void* buffer,
                   std::size_t length, std::size_t* transferred) override;
  DosError WriteZeros(const FileHandle& file, std::uint64_t position, std::uint64_t length,
                      std::uint64_t* transferred) override;
  DosError Truncate(const FileHandle& file, std::uint64_t size) override;
  DosError SyncData(const FileHandle& file) override;
  DosError SyncDirectory(const std::string& directory) override;
  DosError DeleteFile(const std::string& path) override;
  DosError ReplaceFile(const std::string& from, const std::string& to) override;
  DosError RenameNoReplace(const std::string& from, const std::string& to) override;

 private:
  // Before every write to the file at hostPath: true when it is to fail. May not return (kill).
  bool FailsBefore(std::string_view hostPath);
  // After a write that went through, so that kill and signal modes act right after the K-th.
  void After();

  Mode mode_ = Mode::kNone;
  std::int64_t threshold_ = 0;
  std::string fileName_;
  int signalNumber_ = 0;
  std::int64_t writes_ = 0;
};

// For each program's main: when VD_FAULT names a fault, the process's wrapper is installed
// around the current environment and armed from it.
void InstallFromEnvironment();

// In-process arming of the process's wrapper, installed around the current environment when it
// is not the current one; each call replaces the previous setting. Reset disarms it and zeroes
// the count, which goes on counting.
void FailAfterWrites(std::int64_t count);
void FailOnceAfterWrites(std::int64_t count);
void KillAfterWrites(std::int64_t count);
void SignalAfterWrites(std::int64_t count, int signalNumber);
void PowerCutAfterWrites(std::int64_t count, bool someReachTheDisk = false, std::uint32_t seed = 0);
void FailWritesTo(std::string_view fileName);
void Reset();

// Number of writes counted so far.
std::int64_t WritesCounted();

}  // namespace host::fault
