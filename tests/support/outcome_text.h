// A program outcome as one line, so that a test compares the whole of it at once and a failure
// shows all of it: "done 0", "fatal 2: MESSAGE", "fatal 2: MESSAGE | REPAIR HINT",
// "runtime 100: READ VD.CFG", "usage 1: LINE", "stopped 143: LINE", "reported 2: LINE".
#pragma once

#include <string>

#include "common/outcome.h"

namespace testing_support {

inline std::string OutcomeText(const common::Outcome& outcome) {
  std::string kind;
  switch (outcome.kind()) {
    case common::Outcome::Kind::kDone:
      kind = "done";
      break;
    case common::Outcome::Kind::kFatalError:
      kind = "fatal";
      break;
    case common::Outcome::Kind::kUsage:
      kind = "usage";
      break;
    case common::Outcome::Kind::kRuntimeError:
      kind = "runtime";
      break;
    case common::Outcome::Kind::kStopped:
      kind = "stopped";
      break;
    case common::Outcome::Kind::kReported:
      kind = "reported";
      break;
  }
  std::string text = kind + " " + std::to_string(outcome.ExitCode());
  if (!outcome.Message().empty()) text += ": " + outcome.Message();
  if (!outcome.RepairHint().empty()) text += " | " + outcome.RepairHint();
  return text;
}

}  // namespace testing_support
