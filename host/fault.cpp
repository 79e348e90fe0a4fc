/*
 * Counts each change to a file on its way to the wrapped environment and, at a chosen count or
 * file name, refuses it, signals the process or ends it. A counted change passes FailsBefore, then
 * the wrapped call, then the report to power_cut, then After; a refusal or an error ends that path
 * early. Syncs are not counted, but some modes skip them. One wrapper serves the whole process,
 * and the free functions at the end arm it after Installed has put it into the chain of
 * environments.
 */
#include "host/fault.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>

#include "host/dos_path.h"

namespace host::fault {
namespace {

// INT, TERM, HUP, QUIT or PIPE, with or without the SIG in front; 0 for anything else.
int SignalNamed(std::string name) {
  if (name.rfind("SIG", 0) == 0) name = name.substr(3);
  if (name == "INT") return SIGINT;
  if (name == "TERM") return SIGTERM;
  if (name == "HUP") return SIGHUP;
  if (name == "QUIT") return SIGQUIT;
  if (name == "PIPE") return SIGPIPE;
  // No signal has the number 0, so ArmFrom can take it as a refusal.
  return 0;
}

[[noreturn]] void KillNow() {
  // SIGKILL cannot be caught, so no handler, destructor or stream flush runs. The _exit keeps the
  // promise not to return, with the status a shell shows for this signal (128 + 9).
  kill(getpid(), SIGKILL);
  _exit(137);
}

// A cut leaves what the disk holds; the process ends as a killed one would.
[[noreturn]] void CutPowerNow() {
  // The cut has to come first, since nothing runs after the kill.
  power_cut::Cut();
  KillNow();
}

// The result is a view into path: "/data/A.DAT" gives "A.DAT", and a name without a slash comes
// back whole.
std::string_view LastComponent(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The process's wrapper, around the POSIX environment until it is installed.
// Never destroyed, as the environments it wraps: files of static lifetime close through it.
FaultInjectionEnv& ProcessWrapper() {
  // Placement new into static storage registers no destructor at exit, which a plain static object
  // would do.
  alignas(FaultInjectionEnv) static unsigned char storage[sizeof(FaultInjectionEnv)];
  static FaultInjectionEnv* const wrapper = new (storage) FaultInjectionEnv(PosixEnv());
  return *wrapper;
}

// The process's wrapper, put around the current environment unless it is part of it already
// (under a wrapper that a test put on top).
FaultInjectionEnv& Installed() {
  FaultInjectionEnv& wrapper = ProcessWrapper();
  // Wrapping a chain that already holds the wrapper would close a loop, and each call would then
  // recurse without end.
  for (Env* env = &CurrentEnv(); env != nullptr; env = env->Wrapped()) {
    if (env == &wrapper) return wrapper;
  }
  // The target is set before the wrapper becomes current; the other way round, CurrentEnv() would
  // be the wrapper and it would target itself.
  wrapper.SetTarget(CurrentEnv());
  SetCurrentEnv(&wrapper);
  return wrapper;
}

}  // namespace

void FaultInjectionEnv::Arm(Mode mode, std::int64_t threshold, std::string fileName,
                            int signalNumber) {
  // Zeroes the count too, so a threshold counts from the moment of arming, not from the start of
  // the process.
  Disarm();
  mode_ = mode;
  threshold_ = threshold;
  fileName_ = std::move(fileName);
  signalNumber_ = signalNumber;
}

void FaultInjectionEnv::ArmPowerCut(std::int64_t threshold, power_cut::Loss loss,
                                    std::uint32_t seed) {
  // Arm goes first because its Disarm calls power_cut::Stop, which would end a record begun before
  // it.
  Arm(Mode::kPowerCutAfter, threshold);
  power_cut::Begin(loss, seed);
}

void FaultInjectionEnv::Disarm() {
  power_cut::Stop();
  mode_ = Mode::kNone;
  threshold_ = 0;
  fileName_.clear();
  signalNumber_ = 0;
  writes_ = 0;
}

// Each return of false comes before any call to Arm, so a refused setting leaves the previous one
// in force.
bool FaultInjectionEnv::ArmFrom(std::string_view setting) {
  const std::string text(setting);
  const auto colon = text.find(':');
  if (colon == std::string::npos) return false;
  const std::string kind = text.substr(0, colon);
  std::string argument = text.substr(colon + 1);
  if (kind == "fail-writes-to") {
    // The name is all that follows the first colon, further colons included.
    Arm(Mode::kFailTo, 0, argument);
    return true;
  }
  if (kind == "no-forced-writes") {
    Arm(Mode::kNoForcedWrites, 0);
    return true;
  }
  int signalNumber = 0;
  if (kind == "signal-after-writes") {
    // From "signal-after-writes:3:TERM" the argument is "3:TERM": TERM gives the signal, and the
    // resize leaves "3" for the count below.
    const auto second = argument.find(':');
    if (second == std::string::npos) return false;
    signalNumber = SignalNamed(argument.substr(second + 1));
    if (signalNumber == 0) return false;
    argument.resize(second);
  }
  power_cut::Loss loss = power_cut::Loss::kAll;
  std::uint32_t seed = 0;
  if (kind == "power-cut-some-after-writes") {
    const auto second = argument.find(':');
    if (second == std::string::npos) return false;
    const std::string seedText = argument.substr(second + 1);
    char* seedEnd = nullptr;
    seed = static_cast<std::uint32_t>(std::strtoul(seedText.c_str(), &seedEnd, 10));
    // An empty seed needs its own test: strtoul then stops at the terminator, just as it does
    // after a good number.
    if (seedText.empty() || *seedEnd != '\0') return false;
    loss = power_cut::Loss::kRandomSubset;
    argument.resize(second);
  }
  char* end = nullptr;
  const long long count = std::strtoll(argument.c_str(), &end, 10);
  // Refuses an empty count, trailing characters ("5x") and negatives. Zero is allowed and acts on
  // the very first write.
  if (end == argument.c_str() || *end != '\0' || count < 0) return false;
  Mode mode;
  if (kind == "kill-after-writes") {
    mode = Mode::kKillAfter;
  } else if (kind == "fail-after-writes") {
    mode = Mode::kFailAfter;
  } else if (kind == "fail-once-after-writes") {
    mode = Mode::kFailOnceAfter;
  } else if (kind == "signal-after-writes") {
    mode = Mode::kSignalAfter;
  } else if (kind == "power-cut-after-writes" || kind == "power-cut-some-after-writes") {
    ArmPowerCut(count, loss, seed);
    return true;
  } else {
    return false;
  }
  Arm(mode, count, {}, signalNumber);
  return true;
}

bool FaultInjectionEnv::FailsBefore(std::string_view hostPath) {
  // After handles the usual case. This check covers a threshold of 0, and a K-th write that
  // returned an error and so never reached After: the process then ends before the next write is
  // made.
  if (mode_ == Mode::kKillAfter && writes_ >= threshold_) KillNow();
  if (mode_ == Mode::kPowerCutAfter && writes_ >= threshold_) CutPowerNow();
  // Counted before the outcome is known, so refused and failed writes count as well.
  ++writes_;
  switch (mode_) {
    case Mode::kFailAfter:
      // With a threshold of 2, writes 1 and 2 pass and 3, 4 and so on fail; the once mode below
      // fails only write 3.
      return writes_ > threshold_;
    case Mode::kFailOnceAfter:
      return writes_ == threshold_ + 1;
    case Mode::kFailTo:
      return NamesEqualIgnoringCase(LastComponent(hostPath), fileName_);
    default:
      return false;
  }
}

void FaultInjectionEnv::After() {
  if (mode_ == Mode::kKillAfter && writes_ >= threshold_) KillNow();
  if (mode_ == Mode::kPowerCutAfter && writes_ >= threshold_) CutPowerNow();
  if (mode_ == Mode::kSignalAfter && writes_ >= threshold_) {
    // Cleared before raise, which runs a handler before it returns: a write made in the handler
    // would otherwise send the signal again.
    mode_ = Mode::kNone;  // once; the count goes on
    raise(signalNumber_);
  }
}

DosError FaultInjectionEnv::CreateFile(const std::string& path, CreateMode mode, FileHandle* out) {
  // An open for appending changes nothing yet.
  if (mode == CreateMode::kAppending) return EnvWrapper::CreateFile(path, mode, out);
  if (FailsBefore(path)) return DosError::kWriteFault;
  // Told while the file still has its old contents, which the call below may empty.
  power_cut::BeforeChange(path);
  const DosError error = EnvWrapper::CreateFile(path, mode, out);
  if (error != DosError::kOk) return error;
  // A kNew creation succeeds only where no file was, so it has no old contents to report as cut
  // off.
  if (mode == CreateMode::kEmptying) power_cut::Truncated(path, 0);
  After();
  return DosError::kOk;
}

DosError FaultInjectionEnv::WriteAt(const FileHandle& file, std::uint64_t position,
                                    const void* buffer, std::size_t length,
                                    std::size_t* transferred) {
  // A refused write behaves like a full disk: nothing written, no error.
  if (FailsBefore(file.hostPath)) return DosError::kOk;
  power_cut::BeforeChange(file.hostPath);
  const DosError error = EnvWrapper::WriteAt(file, position, buffer, length, transferred);
  if (power_cut::Tracking()) {
    // An appending descriptor writes at the end, whatever the position.
    std::uint64_t at = position;
    // The size is read after the write: 20 bytes appended to a file of 100 give 120, so they began
    // at 100. If the size cannot be had, the given position stands.
    if (std::uint64_t size = 0; file.appending && Target().SizeOf(file, &size) == DosError::kOk) {
      at = size - *transferred;
    }
    power_cut::Written(file.hostPath, at, buffer, *transferred);
  }
  if (error == DosError::kOk) After();
  return error;
}

DosError FaultInjectionEnv::WriteZeros(const FileHandle& file, std::uint64_t position,
                                       std::uint64_t length, std::uint64_t* transferred) {
  if (FailsBefore(file.hostPath)) return DosError::kOk;
  power_cut::BeforeChange(file.hostPath);
  const DosError error = EnvWrapper::WriteZeros(file, position, length, transferred);
  // The null buffer stands for zeros, as there are no bytes to point to.
  power_cut::Written(file.hostPath, position, nullptr, *transferred);
  if (error == DosError::kOk) After();
  return error;
}

DosError FaultInjectionEnv::Truncate(const FileHandle& file, std::uint64_t size) {
  if (FailsBefore(file.hostPath)) return DosError::kWriteFault;
  power_cut::BeforeChange(file.hostPath);
  const DosError error = EnvWrapper::Truncate(file, size);
  if (error != DosError::kOk) return error;
  power_cut::Truncated(file.hostPath, size);
  After();
  return DosError::kOk;
}

DosError FaultInjectionEnv::SyncData(const FileHandle& file) {
  // The power cut's account of the changes decides what a sync makes durable; the disk's own
  // sync would only make the sweeps slow.
  const bool made = mode_ != Mode::kNoForcedWrites && mode_ != Mode::kPowerCutAfter;
  const DosError error = made ? EnvWrapper::SyncData(file) : DosError::kOk;
  if (error == DosError::kOk) power_cut::Flushed(file.hostPath);
  return error;
}

DosError FaultInjectionEnv::SyncDirectory(const std::string& directory) {
  if (mode_ == Mode::kNoForcedWrites || mode_ == Mode::kPowerCutAfter) return DosError::kOk;
  return EnvWrapper::SyncDirectory(directory);
}

DosError FaultInjectionEnv::DeleteFile(const std::string& path) {
  if (FailsBefore(path)) return DosError::kWriteFault;
  const DosError error = EnvWrapper::DeleteFile(path);
  if (error != DosError::kOk) return error;
  power_cut::Deleted(path);
  After();
  return DosError::kOk;
}

DosError FaultInjectionEnv::ReplaceFile(const std::string& from, const std::string& to) {
  // The target's name is the one matched, so fail-writes-to also stops a finished temporary file
  // from replacing the named one.
  if (FailsBefore(to)) return DosError::kWriteFault;
  const DosError error = EnvWrapper::ReplaceFile(from, to);
  if (error != DosError::kOk) return error;
  power_cut::Renamed(from, to);
  After();
  return DosError::kOk;
}

DosError FaultInjectionEnv::RenameNoReplace(const std::string& from, const std::string& to) {
  if (FailsBefore(to)) return DosError::kWriteFault;
  // An existing target comes back as an error here, so no rename is recorded, though the attempt
  // has been counted.
  const DosError error = EnvWrapper::RenameNoReplace(from, to);
  if (error != DosError::kOk) return error;
  power_cut::Renamed(from, to);
  After();
  return DosError::kOk;
}

void InstallFromEnvironment() {
  const char* value = std::getenv("VD_FAULT");
  // Without the variable the wrapper stays out of the chain and no writes are counted.
  if (value == nullptr) return;
  // A setting that names no fault changes nothing.
  if (ProcessWrapper().ArmFrom(value)) static_cast<void>(Installed());
}

void FailAfterWrites(std::int64_t count) {
  Installed().Arm(FaultInjectionEnv::Mode::kFailAfter, count);
}

void FailOnceAfterWrites(std::int64_t count) {
  Installed().Arm(FaultInjectionEnv::Mode::kFailOnceAfter, count);
}

void KillAfterWrites(std::int64_t count) {
  Installed().Arm(FaultInjectionEnv::Mode::kKillAfter, count);
}

void SignalAfterWrites(std::int64_t count, int signalNumber) {
  Installed().Arm(FaultInjectionEnv::Mode::kSignalAfter, count, {}, signalNumber);
}

void PowerCutAfterWrites(std::int64_t count, bool someReachTheDisk, std::uint32_t seed) {
  Installed().ArmPowerCut(
      count, someReachTheDisk ? power_cut::Loss::kRandomSubset : power_cut::Loss::kAll, seed);
}

void FailWritesTo(std::string_view fileName) {
  Installed().Arm(FaultInjectionEnv::Mode::kFailTo, 0, std::string(fileName));
}

// The wrapper stays in the chain, or is put there now, so later writes count from zero.
void Reset() { Installed().Disarm(); }

// Asks the wrapper without installing it, so reading the count leaves the current environment
// unchanged.
std::int64_t WritesCounted() { return ProcessWrapper().WritesCounted(); }

}  // namespace host::fault
