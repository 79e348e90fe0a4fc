#include "host/fault.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/dos_path.h"
#include "host/power_cut.h"

namespace host::fault {
namespace {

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

struct State {
  bool configured = false;
  Mode mode = Mode::kNone;
  std::int64_t threshold = 0;
  std::string fileName;
  int signalNumber = 0;
  std::int64_t writes = 0;
};

State& Current() {
  static State state;
  return state;
}

// INT, TERM, HUP, QUIT or PIPE, with or without the SIG in front; 0 for anything else.
int SignalNamed(std::string name) {
  if (name.rfind("SIG", 0) == 0) name = name.substr(3);
  if (name == "INT") return SIGINT;
  if (name == "TERM") return SIGTERM;
  if (name == "HUP") return SIGHUP;
  if (name == "QUIT") return SIGQUIT;
  if (name == "PIPE") return SIGPIPE;
  return 0;
}

void ConfigureFromEnvironment(State& state) {
  state.configured = true;
  const char* value = std::getenv("VD_FAULT");
  if (value == nullptr) return;
  const std::string text = value;
  const auto colon = text.find(':');
  if (colon == std::string::npos) return;
  const std::string kind = text.substr(0, colon);
  std::string argument = text.substr(colon + 1);
  if (kind == "no-forced-writes") {
    state.mode = Mode::kNoForcedWrites;
    return;
  }
  if (kind == "fail-writes-to") {
    state.mode = Mode::kFailTo;
    state.fileName = argument;
    return;
  }
  if (kind == "signal-after-writes") {
    const auto second = argument.find(':');
    if (second == std::string::npos) return;
    state.signalNumber = SignalNamed(argument.substr(second + 1));
    if (state.signalNumber == 0) return;
    argument.resize(second);
  }
  power_cut::Loss loss = power_cut::Loss::kAll;
  std::uint32_t seed = 0;
  if (kind == "power-cut-some-after-writes") {
    const auto second = argument.find(':');
    if (second == std::string::npos) return;
    const std::string seedText = argument.substr(second + 1);
    char* seedEnd = nullptr;
    seed = static_cast<std::uint32_t>(std::strtoul(seedText.c_str(), &seedEnd, 10));
    if (seedText.empty() || *seedEnd != '\0') return;
    loss = power_cut::Loss::kRandomSubset;
    argument.resize(second);
  }
  char* end = nullptr;
  const long long count = std::strtoll(argument.c_str(), &end, 10);
  if (end == argument.c_str() || *end != '\0' || count < 0) return;
  if (kind == "kill-after-writes") {
    state.mode = Mode::kKillAfter;
  } else if (kind == "fail-after-writes") {
    state.mode = Mode::kFailAfter;
  } else if (kind == "fail-once-after-writes") {
    state.mode = Mode::kFailOnceAfter;
  } else if (kind == "signal-after-writes") {
    state.mode = Mode::kSignalAfter;
  } else if (kind == "power-cut-after-writes" || kind == "power-cut-some-after-writes") {
    state.mode = Mode::kPowerCutAfter;
    power_cut::Begin(loss, seed);
  } else {
    return;
  }
  state.threshold = count;
}

// A cut leaves what the disk holds; the process ends as a killed one would.
[[noreturn]] void CutPowerNow() {
  power_cut::Cut();
  kill(getpid(), SIGKILL);
  _exit(137);
}

[[noreturn]] void KillNow() {
  kill(getpid(), SIGKILL);
  _exit(137);
}

std::string_view LastComponent(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

Verdict BeforeWrite(std::string_view hostPath) {
  State& state = Current();
  if (!state.configured) ConfigureFromEnvironment(state);
  if (state.mode == Mode::kKillAfter && state.writes >= state.threshold) KillNow();
  if (state.mode == Mode::kPowerCutAfter && state.writes >= state.threshold) CutPowerNow();
  ++state.writes;
  switch (state.mode) {
    case Mode::kFailAfter:
      return state.writes > state.threshold ? Verdict::kFail : Verdict::kProceed;
    case Mode::kFailOnceAfter:
      return state.writes == state.threshold + 1 ? Verdict::kFail : Verdict::kProceed;
    case Mode::kFailTo:
      return NamesEqualIgnoringCase(LastComponent(hostPath), state.fileName) ? Verdict::kFail
                                                                             : Verdict::kProceed;
    default:
      return Verdict::kProceed;
  }
}

void AfterWrite() {
  State& state = Current();
  if (state.mode == Mode::kKillAfter && state.writes >= state.threshold) KillNow();
  if (state.mode == Mode::kPowerCutAfter && state.writes >= state.threshold) CutPowerNow();
  if (state.mode == Mode::kSignalAfter && state.writes >= state.threshold) {
    state.mode = Mode::kNone;  // once; the count goes on
    raise(state.signalNumber);
  }
}

void FailAfterWrites(std::int64_t count) {
  Reset();
  Current().mode = Mode::kFailAfter;
  Current().threshold = count;
}

void FailOnceAfterWrites(std::int64_t count) {
  Reset();
  Current().mode = Mode::kFailOnceAfter;
  Current().threshold = count;
}

void KillAfterWrites(std::int64_t count) {
  Reset();
  Current().mode = Mode::kKillAfter;
  Current().threshold = count;
}

void SignalAfterWrites(std::int64_t count, int signalNumber) {
  Reset();
  Current().mode = Mode::kSignalAfter;
  Current().threshold = count;
  Current().signalNumber = signalNumber;
}

void PowerCutAfterWrites(std::int64_t count, bool someReachTheDisk, std::uint32_t seed) {
  Reset();
  Current().mode = Mode::kPowerCutAfter;
  Current().threshold = count;
  power_cut::Begin(someReachTheDisk ? power_cut::Loss::kRandomSubset : power_cut::Loss::kAll, seed);
}

void FailWritesTo(std::string_view fileName) {
  Reset();
  Current().mode = Mode::kFailTo;
  Current().fileName = std::string(fileName);
}

void Reset() {
  State& state = Current();
  state = State{};
  power_cut::Stop();
  state.configured = true;  // an in-process setting wins over VD_FAULT
}

bool MakeForcedWrites() {
  State& state = Current();
  if (!state.configured) ConfigureFromEnvironment(state);
  return state.mode != Mode::kNoForcedWrites && state.mode != Mode::kPowerCutAfter;
}

std::int64_t WritesCounted() { return Current().writes; }

}  // namespace host::fault
