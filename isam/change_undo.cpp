#include "isam/change_undo.h"

#include <algorithm>
#include <cstring>

#include "isam/engine_state.h"

namespace isam {

void InsertionUndo::Begin(const Table& table, int index) {
  active_ = true;
  index_ = index;
  descriptor_ = table.descriptors[index];
  saved_.clear();
  allocated_.clear();
}

void InsertionUndo::BeforeChange(const PageNode& node) {
  if (!active_) return;
  for (const SavedPage& page : saved_) {
    if (page.pageNumber == node.pageNumber) return;
  }
  if (std::find(allocated_.begin(), allocated_.end(), node.pageNumber) != allocated_.end()) {
    return;
  }
  const std::size_t size = static_cast<std::size_t>(descriptor_.unitSize);
  saved_.push_back(SavedPage{node.pageNumber,
                             std::vector<std::uint8_t>(node.bytes, node.bytes + size)});
}

int InsertionUndo::Undo(EngineState& state, Table& table) {
  if (!active_) return code::kOk;
  active_ = false;
  int firstFailure = code::kOk;
  // Earlier contents back into the buffers; dirty, so that whatever this insertion may already
  // have stored is overwritten again.
  for (const SavedPage& page : saved_) {
    PageNode* node = nullptr;
    const int result = state.pages.Get(state, table, index_, page.pageNumber, &node);
    if (result != code::kOk) {
      if (firstFailure == code::kOk) firstFailure = result;
      continue;
    }
    std::memcpy(node->bytes, page.bytes.data(), page.bytes.size());
    node->dirty = true;
  }
  // Pages this insertion allocated hold nothing anyone refers to.
  state.pages.ForEachNode([&](PageNode& node) {
    if (node.table == &table && node.index == index_ &&
        std::find(allocated_.begin(), allocated_.end(), node.pageNumber) != allocated_.end()) {
      node.dirty = false;
    }
  });
  IndexDescriptor& descriptor = table.descriptors[index_];
  const bool headerWritten = descriptor.headerWritten;
  descriptor = descriptor_;
  descriptor.headerWritten = headerWritten;
  descriptor.depth = 0;
  // Store what is right, then forget the index's pages, the allocated ones among them.
  const int written = state.pages.WriteBack(state, table, false);
  if (written != code::kOk && firstFailure == code::kOk) firstFailure = written;
  state.pages.Drop(table, index_);
  return firstFailure;
}

}  // namespace isam
