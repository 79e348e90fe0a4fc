/*
 * Lets the sharing protocol and the change log work on a table of the engine through the
 * SharedTable interface. The functions that enter either of them build a short-lived TableLink
 * around the pager state and the table; it holds nothing but the two references, so whatever a
 * call changes lands in the table block, its descriptors and the page stack. Restored headers are
 * checked against the files before the descriptors take them, and are then written back. Opening a
 * table attaches its network block, which the later lock calls find through the link.
 */
#include "isam/net/network_table.h"

#include <algorithm>
#include <new>

#include "isam/log/change_log.h"
#include "isam/net/network_protocol.h"
#include "isam/pager/header_check.h"
#include "isam/pager/pager.h"
#include "isam/pager/table.h"
#include "isam/pager/table_headers.h"

namespace isam {
namespace {

// The engine's table block as the protocol and the change log see it.
class TableLink final : public SharedTable {
 public:
  TableLink(Pager& state, Table& table) : state_(state), table_(table) {}

  const NetworkLayer& Network() const override { return state_.network; }
  NetworkBlock* Block() override { return table_.network.get(); }
  int KeyCount() const override { return table_.keyCount; }
  int KeyLength(int index) const override { return table_.KeyLength(index); }
  std::int32_t RecordLength() const override { return table_.RecordLength(); }
  std::uint32_t RowSize() const override { return table_.geometry.RowSize(); }
  std::uint32_t IndexBase(int index) const override { return table_.geometry.Base(index); }
  bool ReadOnly() const override { return table_.readOnly; }
  bool SaveMode() const override { return table_.saveMode; }
  // Both conditions count: a table opened with Net is still treated as unshared while the network
  // layer is inactive.
  bool SharedOnNetwork() const override {
    return table_.network != nullptr && state_.network.Active();
  }
  bool Dirty() const override { return table_.dirty; }
  void ClearDirty() override { table_.dirty = false; }
  host::File& DiaFile() override { return table_.diaFile.file; }
  host::File& DataFile() override { return table_.dataFile.file; }
  host::File& IndexFile() override { return table_.indexFile.file; }
  // WriteBack turns headerModified into headerWritten once an index header is in the file. Looking
  // at both flags keeps the header reported as changed after such a store, until
  // ClearHeaderWrittenFlags ends the period.
  bool HeaderChanged(int header) const override {
    const IndexDescriptor& d = table_.descriptors[header];
    return d.headerModified || d.headerWritten;
  }
  void ClearHeaderWrittenFlags() override {
    for (auto& d : table_.descriptors) d.headerWritten = false;
  }
  void ClearDataHeaderModified() override { table_.Data().headerModified = false; }

  Code RereadHeader(int header) override { return isam::RereadHeader(state_, table_, header); }
  // The row count serves all indexes of the table together, so it may rise here but not fall: with
  // 40 rows allocated, an index using 25 pages leaves 40, one using 43 makes it 43.
  void RaiseRowsAllocated(int index) override {
    table_.rowsAllocated = std::max(table_.rowsAllocated, table_.descriptors[index].used);
  }
  void DropIndexPages(int index) override { state_.pages.Drop(table_, index); }
  void DropAllPages() override { state_.pages.Drop(table_); }

  // An image passes the check a header read at open passes, against the files as they are now:
  // one that does not fit this table or its files cannot be ours, and nothing of it is taken.
  Code RestoreHeader(int header, host::ConstByteSpan image) override {
    IndexDescriptor& d = table_.descriptors[header];
    if (header == 0) {
      const DataHeader data = DecodeDataHeader(image);
      const Code checked = CheckDataHeader(state_, table_, data);
      if (checked != Code::kOk) return checked;
      // The remembered free records belong to the chain that the image is about to replace.
      table_.freeRecords.Forget();
      d.freeHead = data.freeHead;
      d.freeCount = data.freeCount;
      d.used = data.used;
      return WriteDataHeader(state_, table_);
    }
    const IndexHeader index = DecodeIndexHeader(image);
    const Code checked = CheckIndexHeader(state_, table_, header, index);
    if (checked != Code::kOk) return checked;
    SetFromIndexHeader(&d, index);
    // The rows its pages lie in exist: a page allocated later goes past them, never over them.
    RaiseRowsAllocated(header);
    return WriteIndexHeader(state_, table_, header);
  }

  // The dirty byte is set to clean after the pages and index headers are stored; an error among
  // those returns first and leaves the byte alone. The pages stay cached, as WriteBack is told not
  // to release them.
  Code WriteBackChanges() override {
    Code result = state_.pages.WriteBack(state_, table_, false);
    if (result != Code::kOk) return result;
    IndexDescriptor& data = table_.Data();
    if (data.headerModified || data.headerWritten) return WriteDataHeader(state_, table_);
    return WriteDirtyByte(state_, table_, data_header::kClean);
  }

  Code WriteDataHeaderAfterReplay() override {
    // In save mode an unchanged data header is not written again; without save mode it is written
    // in either case.
    if (table_.saveMode && !table_.Data().headerModified) return Code::kOk;
    return WriteDataHeader(state_, table_);
  }

 private:
  Pager& state_;
  Table& table_;
};

}  // namespace

NetworkBlockPointer MakeNetworkBlock(bool noLocking) {
  // The pointer carries its own deleter, and a failed allocation gives a null pointer instead of
  // an exception, which SettleDiaAtOpen turns into kNoNetworkMemory.
  NetworkBlockPointer block(new (std::nothrow) NetworkBlock,
                            NetworkBlockDeleter{[](NetworkBlock* made) { delete made; }});
  if (block != nullptr) block->noLocking = noLocking;
  return block;
}

Code NetworkEnterRead(Pager& state, Table& table) {
  TableLink link(state, table);
  return net::EnterRead(link);
}

Code NetworkLeave(Pager& state, Table& table) {
  TableLink link(state, table);
  return net::LeaveOperation(link);
}

Code NetworkLockTable(Pager& state, Table& table) {
  TableLink link(state, table);
  return net::LockTable(link);
}

Code NetworkUnlockTable(Pager& state, Table& table) {
  TableLink link(state, table);
  return net::UnlockTable(link);
}

Code NetworkLockRecord(Pager& state, Table& table, std::int32_t recordNumber) {
  TableLink link(state, table);
  return net::LockRecordRegion(link, recordNumber);
}

Code NetworkUnlockRecord(Pager& state, Table& table, std::int32_t recordNumber) {
  TableLink link(state, table);
  return net::UnlockRecordRegion(link, recordNumber);
}

Code SettleDiaAtOpen(Pager& state, Table& table, const dia::OpenPlan& plan, bool net,
                     bool noLocking, bool diaCreated) {
  // Stands when the table has no DIA file, since TellState is then not asked.
  dia::State diaState = dia::State::kClean;
  if (table.diaFile.IsOpen()) {
    const Code result = dia::TellState(table.diaFile.file, diaCreated, table.keyCount,
                                       state.network, plan, table.readOnly, &diaState);
    if (result != Code::kOk) return result;
  }
  // The block must be in the table before Settle runs, because the link's Block and
  // SharedOnNetwork read it there. It is made even when no DIA file is open.
  if (net) {
    table.network = MakeNetworkBlock(noLocking);
    if (table.network == nullptr) return Code::kNoNetworkMemory;
  }
  if (!table.diaFile.IsOpen()) return Code::kOk;
  TableLink link(state, table);
  return dia::Settle(link, plan, net, diaState);
}

Code ResetChangeLog(Pager& state, Table& table) {
  TableLink link(state, table);
  return change_log::Reset(link);
}

Code ReplayChangeLog(Pager& state, Table& table) {
  TableLink link(state, table);
  return change_log::Replay(link);
}

}  // namespace isam
