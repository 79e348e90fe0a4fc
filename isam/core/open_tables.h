// The open-table list: the engine's table blocks in the order they were opened, each in a slot
// that a handle names by its number and the slot's generation. Closing a table moves its slot
// to the next generation, so a handle kept after CloseTable names nothing, even when a later
// table takes the same slot.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "isam/engine.h"
#include "isam/pager/table.h"

namespace isam {

class OpenTables {
 public:
  OpenTables() = default;
  OpenTables(const OpenTables&) = delete;
  OpenTables& operator=(const OpenTables&) = delete;

  // Takes the block over and appends it to the list; the handle that names it.
  TableHandle Add(std::unique_ptr<Table> table);
  // The block the handle names, or nullptr for the nil handle and for a handle that names no
  // open table.
  Table* Find(TableHandle handle) const;
  // Takes the block out of the list; the slot's handles name nothing from now on.
  std::unique_ptr<Table> Remove(TableHandle handle);
  void Clear();

  // The handles of the open tables, in the order they were opened.
  std::vector<TableHandle> InOrder() const;
  int Count() const { return static_cast<int>(order_.size()); }

  template <typename Visit>
  void ForEach(Visit visit) const {
    for (std::uint32_t slot : order_) visit(*slots_[slot].table);
  }

 private:
  struct Slot {
    std::unique_ptr<Table> table;  // nullptr while free
    std::uint32_t generation = 0;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> order_;  // slot indexes, in the order the tables were opened
};

}  // namespace isam
