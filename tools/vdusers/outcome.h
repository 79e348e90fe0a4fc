// How a vdusers command ends, as every program hands it up to main (common/outcome.h): done,
// refused (usage, no such account, a value refused: exit 1) or failed (the board or its table
// could not be read or changed: exit 2), with its lines for standard error.
#pragma once

#include <string>
#include <utility>

#include "common/outcome.h"

namespace vdusers {

using common::Outcome;

inline Outcome Refused(std::string message) { return Outcome::Usage(std::move(message)); }
inline Outcome Failed(std::string message) { return Outcome::FatalError(std::move(message)); }
inline bool WasRefused(const Outcome& outcome) { return outcome.kind() == Outcome::Kind::kUsage; }

}  // namespace vdusers
