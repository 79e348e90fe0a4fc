// Variable-length records: AllocVarBuffer, FreeVarBuffer and AddVarRecord.
#include "isam/core/var_record.h"

#include <algorithm>

#include "isam/core/engine_state.h"

namespace isam {

// Any earlier buffer is given back first, so its bytes count as free when the new size is taken.
// When the heap refuses, the old buffer is gone too and none is held.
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
  // The size must be read before the clear, which sets it to 0; it equals the amount taken at
  // allocation.
  state.heap.Give(static_cast<std::int64_t>(state.varBuffer.size()));
  state.varBuffer.clear();
  state.varBufferAllocated = false;
}

// Splits the data into a head part and sections, and stores each through AddRecord. The head goes
// last because it holds the number of the first section. With L = 100 the head takes 94 bytes and
// a section 93, so 300 bytes leave 206 for three sections of 93, 93 and 20.
Status Engine::AddVarRecord(TableHandle handle, std::int32_t& recordNumber, const void* buffer,
                            std::uint16_t length) {
  EngineState& state = *state_;
  state.ResetStatus();
  const Table* table = state.initialised ? state.openTables.Find(handle) : nullptr;
  if (table == nullptr) return AddRecord(handle, recordNumber, buffer);  // the handle's fault
  const int recordLength = table->RecordLength();
  if (!state.varBufferAllocated ||
      state.varBuffer.size() < static_cast<std::size_t>(recordLength)) {
    state.Fail(Code::kNoVarBuffer);
    return state.Outcome();
  }
  const host::ConstByteSpan bytes(static_cast<const std::uint8_t*>(buffer), length);
  // Only the first L bytes serve as work space, so a buffer larger than the record length is fine.
  const host::ByteSpan work(state.varBuffer.data(), static_cast<std::size_t>(recordLength));
  const int headCapacity = var_record::HeadCapacity(recordLength);
  const int sectionCapacity = var_record::SectionCapacity(recordLength);
  std::int32_t chain = 0;
  if (length > headCapacity) {
    const int rest = length - headCapacity;
    const int sections = rest / sectionCapacity + (rest % sectionCapacity != 0 ? 1 : 0);
    // Last section first, so that each record can name the one after it.
    for (int k = sections - 1; k >= 0; --k) {
      const int start = k * sectionCapacity;
      // Only the last section may be short: in the example k = 2 starts at 186 and takes 206 - 186
      // = 20 bytes.
      const int sectionLength = k == sections - 1 ? rest - start : sectionCapacity;
      var_record::EncodeContinuationRecord(
          work,
          bytes.subspan(static_cast<std::size_t>(headCapacity + start),
                        static_cast<std::size_t>(sectionLength)),
          chain);
      // Continuation numbers go to a local, so the caller's recordNumber is passed only to the
      // head's AddRecord.
      std::int32_t stored = 0;
      if (const Status added = AddRecord(handle, stored, work.data()); !added.ok()) return added;
      chain = stored;
    }
  }
  // Data that fits the head skips the loop, leaving chain at 0, the mark for no continuation.
  const int headLength = length < headCapacity ? length : headCapacity;
  var_record::EncodeHeadRecord(work, bytes.first(static_cast<std::size_t>(headLength)), chain);
  return AddRecord(handle, recordNumber, work.data());
}

namespace var_record {
namespace {

// The byte count and the link at the end of a record of either kind.
void EncodeTail(host::ByteSpan record, std::size_t count, std::int32_t link) {
  const std::size_t countAt = record.size() - kTailSize;
  host::PutWord(record, countAt, static_cast<std::uint16_t>(count));
  host::PutLong(record, countAt + kCountWidth, link);
}

}  // namespace

void EncodeHeadRecord(host::ByteSpan record, host::ConstByteSpan data, std::int32_t firstSection) {
  // The same work buffer serves record after record, so it is cleared to keep an earlier section's
  // bytes out of this one.
  std::fill(record.begin(), record.end(), std::uint8_t{0});
  std::copy(data.begin(), data.end(), record.begin());
  EncodeTail(record, data.size(), firstSection);
}

void EncodeContinuationRecord(host::ByteSpan record, host::ConstByteSpan section,
                              std::int32_t nextSection) {
  std::fill(record.begin(), record.end(), std::uint8_t{0});
  host::PutByte(record, kMarker, kContinuationMarker);
  // Data starts after the marker byte, which is why a section holds one byte less than a head. A
  // longer section would run into the tail.
  std::copy(section.begin(), section.end(), record.begin() + kMarkerWidth);
  EncodeTail(record, section.size(), nextSection);
}

}  // namespace var_record

}  // namespace isam
