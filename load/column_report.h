// vdload --columns LIST: the first lines of the list under a column ruler, the columns proposed
// for it, the lines the import would read otherwise than they look, and the command line to use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.h"
#include "load/column_guess.h"
#include "load/command_line.h"

namespace load {

// "----+----1----+----2" for the given number of columns.
std::string ColumnRuler(std::size_t columns);

// The word as a POSIX shell takes it back: unchanged when it holds only safe characters, else in
// single quotes.
std::string ShellWord(std::string_view word);

// The report's lines after the list's own: the proposal, the findings and the command line.
std::vector<std::string> ProposalLines(const ColumnGuess& guess, const Request& request);

// Done with exit code 0 with a proposal, 1 when the columns cannot be told; a list that cannot be
// read is an I/O failure.
common::Outcome RunColumns(const Request& request);

}  // namespace load
