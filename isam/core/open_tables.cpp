/*
 * Keeps two vectors in step: slots_ holds the blocks and never shrinks, while order_ holds the
 * indexes of the occupied slots. A handle carries the slot index plus one, so 0 names no slot.
 * Remove and Clear raise a slot's generation as they empty it, and Find turns away a handle whose
 * generation differs.
 */
#include "isam/core/open_tables.h"

#include <algorithm>
#include <ostream>

namespace isam {

std::ostream& operator<<(std::ostream& out, const TableHandle& handle) {
  if (handle.IsNil()) return out << "nil table handle";
  return out << "table handle " << handle.slot_ << "." << handle.generation_;
}

TableHandle OpenTables::Add(std::unique_ptr<Table> table) {
  std::uint32_t slot = 0;
  while (slot < slots_.size() && slots_[slot].table != nullptr) ++slot;
  if (slot == slots_.size()) slots_.emplace_back();
  slots_[slot].table = std::move(table);
  order_.push_back(slot);
  return TableHandle(slot + 1, slots_[slot].generation);
}

Table* OpenTables::Find(TableHandle handle) const {
  if (handle.slot_ == 0 || handle.slot_ > slots_.size()) return nullptr;
  const Slot& slot = slots_[handle.slot_ - 1];
  return slot.generation == handle.generation_ ? slot.table.get() : nullptr;
}

std::unique_ptr<Table> OpenTables::Remove(TableHandle handle) {
  if (Find(handle) == nullptr) return nullptr;
  const std::uint32_t index = handle.slot_ - 1;
  Slot& slot = slots_[index];
  ++slot.generation;
  order_.erase(std::find(order_.begin(), order_.end(), index));
  // Moving the block out leaves the slot's pointer null, which is how Add recognises a free slot.
  return std::move(slot.table);
}

void OpenTables::Clear() {
  for (std::uint32_t slot : order_) {
    slots_[slot].table.reset();
    ++slots_[slot].generation;
  }
  order_.clear();
}

std::vector<TableHandle> OpenTables::InOrder() const {
  std::vector<TableHandle> handles;
  handles.reserve(order_.size());
  for (std::uint32_t slot : order_) {
    handles.push_back(TableHandle(slot + 1, slots_[slot].generation));
  }
  return handles;
}

}  // namespace isam
