// Variable-length records: AllocVarBuffer, FreeVarBuffer and AddVarRecord.
#include "isam/core/var_record.h"

#include <cstring>

#include "isam/core/engine_state.h"

namespace isam {

bool Engine::AllocVarBuffer(std::uint16_t size) {
  EngineState& state = *state_;
  FreeVarBuffer();
  if (!state.heap.Take(size)) return false;
  state.varBuffer.assign(size, 0);
  state.varBufferAllocated = true;
  return true;
}

void Engine::FreeVarBuffer() {
  EngineState& state = *state_;
  if (!state.varBufferAllocated) return;
  state.heap.Give(static_cast<std::int64_t>(state.varBuffer.size()));
  state.varBuffer.clear();
  state.varBufferAllocated = false;
}

Status Engine::AddVarRecord(TableHandle handle, std::int32_t& recordNumber, const void* buffer,
                            std::uint16_t length) {
  EngineState& state = *state_;
  state.ResetStatus();
  const Table* table = state.initialised ? state.openTables.Find(handle) : nullptr;
  if (table == nullptr) return AddRecord(handle, recordNumber, buffer);  // the handle's fault
  const int recordLength = table->RecordLength();
  if (!state.varBufferAllocated || state.varBuffer.size() < static_cast<std::size_t>(recordLength)) {
    state.Fail(Code::kNoVarBuffer);
    return state.Outcome();
  }
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  std::uint8_t* work = state.varBuffer.data();
  const int headCapacity = var_record::HeadCapacity(recordLength);
  const int sectionCapacity = var_record::SectionCapacity(recordLength);
  std::int32_t chain = 0;
  if (length > headCapacity) {
    const int rest = length - headCapacity;
    const int sections = rest / sectionCapacity + (rest % sectionCapacity != 0 ? 1 : 0);
    // Last section first, so that each record can name the one after it.
    for (int k = sections - 1; k >= 0; --k) {
      const int start = k * sectionCapacity;
      const int sectionLength = k == sections - 1 ? rest - start : sectionCapacity;
      std::memset(work, 0, static_cast<std::size_t>(recordLength));
      work[0] = var_record::kContinuationMarker;
      std::memcpy(work + 1, bytes + headCapacity + start, static_cast<std::size_t>(sectionLength));
      PutWord(work + recordLength - var_record::kCountFromEnd,
              static_cast<std::uint16_t>(sectionLength));
      PutLong(work + recordLength - var_record::kLinkFromEnd, chain);
      std::int32_t stored = 0;
      if (const Status added = AddRecord(handle, stored, work); !added.ok()) return added;
      chain = stored;
    }
  }
  const int headLength = length < headCapacity ? length : headCapacity;
  std::memset(work, 0, static_cast<std::size_t>(recordLength));
  std::memcpy(work, bytes, static_cast<std::size_t>(headLength));
  PutWord(work + recordLength - var_record::kCountFromEnd, static_cast<std::uint16_t>(headLength));
  PutLong(work + recordLength - var_record::kLinkFromEnd, chain);
  return AddRecord(handle, recordNumber, work);
}

}  // namespace isam
