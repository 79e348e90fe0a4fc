#include "isam/rebuild/log_replay.h"

#include "isam/file/data_header.h"
#include "isam/file/file_layer.h"
#include "isam/file/index_header.h"
#include "isam/log/change_log.h"
#include "isam/net/network_block.h"

namespace isam::rebuild {
namespace {

// The table as the change log's replay sees it, made of the definition and the open files: no
// page cache, no network, headers written straight to their places.
class RepairLink final : public SharedTable {
 public:
  RepairLink(const TableGeometry& geometry, host::File& dia, host::File& data, host::File& index)
      : geometry_(geometry), dia_(dia), data_(data), index_(index) {}

  const NetworkLayer& Network() const override { return network_; }
  NetworkBlock* Block() override { return nullptr; }
  int KeyCount() const override { return geometry_.KeyCount(); }
  int KeyLength(int index) const override { return geometry_.KeyLength(index); }
  std::int32_t RecordLength() const override { return geometry_.RecordLength(); }
  std::uint32_t RowSize() const override { return geometry_.RowSize(); }
  std::uint32_t IndexBase(int index) const override { return geometry_.Base(index); }
  bool ReadOnly() const override { return false; }
  bool SaveMode() const override { return true; }
  // Not shared: the replay flushes the files it wrote, as on a board without a network.
  bool SharedOnNetwork() const override { return false; }
  bool Dirty() const override { return false; }
  void ClearDirty() override {}
  host::File& DiaFile() override { return dia_; }
  host::File& DataFile() override { return data_; }
  host::File& IndexFile() override { return index_; }
  bool HeaderChanged(int) const override { return false; }
  void ClearHeaderWrittenFlags() override {}
  void ClearDataHeaderModified() override {}
  Code RereadHeader(int) override { return Code::kOk; }
  void RaiseRowsAllocated(int) override {}
  void DropIndexPages(int) override {}
  void DropAllPages() override {}

  // The image must fit the definition, as the engine's own replay insists.
  Code RestoreHeader(int header, host::ConstByteSpan image) override {
    if (header == 0) {
      const DataHeader data = DecodeDataHeader(image);
      if (data.recordLength != geometry_.RecordLength() || data.keyCount != geometry_.KeyCount()) {
        return Code::kReplayFailed;
      }
      const DataHeaderBytes bytes = EncodeDataHeader(data);
      return WriteExact(data_, 0, bytes.data(), bytes.size());
    }
    const IndexHeader index = DecodeIndexHeader(image);
    if (index.pageSize != page::PageSize(geometry_.KeyLength(header))) return Code::kReplayFailed;
    const IndexHeaderBytes bytes = EncodeIndexHeader(index);
    return WriteExact(index_, geometry_.Base(header), bytes.data(), bytes.size());
  }
  Code WriteBackChanges() override { return Code::kOk; }
  // Every header image was written as it was replayed.
  Code WriteDataHeaderAfterReplay() override { return Code::kOk; }

 private:
  const TableGeometry& geometry_;
  host::File& dia_;
  host::File& data_;
  host::File& index_;
  NetworkLayer network_;
};

}  // namespace

Code ReplayLeftLog(const TableGeometry& geometry, host::File& dia, host::File& data,
                   host::File& index) {
  RepairLink link(geometry, dia, data, index);
  return change_log::Replay(link);
}

}  // namespace isam::rebuild
