// A table stand-in for the sharing protocol and the change log: real DIA, data and index files in
// a temporary directory, descriptors reduced to flags, and a record of what the protocol asked of
// the table (headers re-read, pages dropped, headers restored). For tests of the engine's
// insides: it implements an internal interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/file.h"
#include "isam/file/network_layer.h"
#include "isam/net/network_block.h"

namespace isam::testing {

class FakeTable : public SharedTable {
 public:
  // Index i has key length keyLengths[i - 1]; record length 40.
  FakeTable(const std::string& directory, const std::string& baseName,
            const std::vector<int>& keyLengths, NetworkLayer network, bool withBlock);

  const NetworkLayer& Network() const override { return network_; }
  NetworkBlock* Block() override { return withBlock_ ? &block_ : nullptr; }
  int KeyCount() const override { return static_cast<int>(keyLengths_.size()); }
  int KeyLength(int index) const override { return keyLengths_[index - 1]; }
  std::int32_t RecordLength() const override { return 40; }
  std::uint32_t RowSize() const override;
  std::uint32_t IndexBase(int index) const override;
  bool ReadOnly() const override { return readOnly; }
  bool SaveMode() const override { return saveMode; }
  bool SharedOnNetwork() const override { return network_.Active(); }
  bool Dirty() const override { return dirty; }
  void ClearDirty() override { dirty = false; }
  host::File& DiaFile() override { return dia; }
  host::File& DataFile() override { return data; }
  host::File& IndexFile() override { return index; }
  bool HeaderChanged(int header) const override { return headerChanged[header]; }
  void ClearHeaderWrittenFlags() override { ++headerWrittenClears; }
  void ClearDataHeaderModified() override { dataHeaderModifiedCleared = true; }
  Code RereadHeader(int header) override;
  void RaiseRowsAllocated(int) override {}
  void DropIndexPages(int indexNumber) override { dropped.push_back(indexNumber); }
  void DropAllPages() override { ++allDropped; }
  Code RestoreHeader(int header, host::ConstByteSpan image) override;
  Code WriteBackChanges() override {
    ++writeBacks;
    return Code::kOk;
  }
  Code WriteDataHeaderAfterReplay() override { return Code::kOk; }

  std::vector<std::uint8_t> ReadBytes(host::File& file, std::uint64_t position, std::size_t length);
  void WriteBytes(host::File& file, std::uint64_t position, const std::vector<std::uint8_t>& b);
  std::uint64_t SizeOf(host::File& file);

  host::File dia, data, index;
  bool readOnly = false, saveMode = false, dirty = false;
  bool headerChanged[kMostHeaders] = {};
  bool dataHeaderModifiedCleared = false;
  int headerWrittenClears = 0, writeBacks = 0, allDropped = 0;
  std::vector<int> reread, dropped, restored;
  int failRereadOf = -1;

 private:
  NetworkLayer network_;
  bool withBlock_;
  NetworkBlock block_;
  std::vector<int> keyLengths_;
};

// A network layer of type 2 for one station, with a short retry delay so that refused locks
// give up quickly in tests (the count of attempts stays exact).
NetworkLayer Station(std::uint16_t number);

}  // namespace isam::testing
