// `vdisam list NAME [--index N] [--csv | --json]`: the live records of a table as fields, in
// record-number order or in the order of index N, as an aligned table, CSV or JSON in UTF-8.
#pragma once

#include <span>
#include <string>

#include "common/outcome.h"

namespace vdisam {

// arguments: what follows "list" on the command line. Done with exit code 0 listed, 1 usage,
// 2 a table that cannot be read (with the engine's code and the commands that check and repair
// it); or the stop that ended a wait for another node's lock.
common::Outcome RunList(std::span<const std::string> arguments);

}  // namespace vdisam
