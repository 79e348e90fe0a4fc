// Keeps a failed AddKey from reaching the files of a table that is not in save mode: the pages
// the insertion changed get their earlier contents back, pages it allocated are forgotten and
// the index header returns to its state before the insertion. Changes of earlier, completed
// insertions that still wait in the page stack are kept and written.
#pragma once

#include <cstdint>
#include <vector>

#include "isam/formats.h"
#include "isam/table.h"

namespace isam {

struct EngineState;
struct PageNode;

class InsertionUndo {
 public:
  void Begin(const Table& table, int index);
  // Before the node's first change in this insertion.
  void BeforeChange(const PageNode& node);
  void Allocated(std::int32_t pageNumber) { allocated_.push_back(pageNumber); }
  bool Active() const { return active_; }
  // Puts everything back; returns the first failure met on the way (the insertion's own
  // failure is the one reported).
  int Undo(EngineState& state, Table& table);
  void End() { active_ = false; }

 private:
  struct SavedPage {
    std::int32_t pageNumber;
    std::vector<std::uint8_t> bytes;
  };
  bool active_ = false;
  int index_ = 0;
  IndexDescriptor descriptor_;
  std::vector<SavedPage> saved_;
  std::vector<std::int32_t> allocated_;
};

}  // namespace isam
