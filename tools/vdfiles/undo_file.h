// Reading and appending VDFILES.UND (its entries: undo_format.h). A run writes all of its
// entries in one append and forces them to the disk before it changes the first record, so that
// a run killed at any later point leaves every old record in the file.
#pragma once

#include <string>
#include <vector>

#include "tools/vdfiles/problem.h"
#include "tools/vdfiles/undo_format.h"

namespace vdfiles {

// The undo file of the door's directory.
std::string UndoFilePath(const std::string& doorDirectory);

// Every whole entry of the file in order (none when it does not exist).
[[nodiscard]] MaybeProblem ReadUndoFile(const std::string& path, std::vector<UndoEntry>* entries);

// A stamp for a new run: the local date and time, 20270104-202335, with -2, -3 and so on after
// it when a run in the file has it already.
std::string NewStamp(const std::vector<UndoEntry>& existing);

// Appends the entries in one write and forces them to the disk (the file created when missing).
[[nodiscard]] MaybeProblem AppendUndoEntries(const std::string& path,
                                             const std::vector<UndoEntry>& entries);

}  // namespace vdfiles
