// The interface through which the change log and the sharing protocol reach an open table's
// files, descriptors and cached pages, so that they know nothing of the engine's other insides.
// The engine's table block implements it (net/network_table.cpp); tests use small fakes.
#pragma once

#include <cstdint>

#include "host/byte_fields.h"
#include "host/file.h"
#include "isam/error_codes.h"
#include "isam/file/network_layer.h"

namespace isam {

constexpr int kMostHeaders = 11;  // the data header and up to ten index headers

struct NetworkBlock;  // net/network_block.h

// What the protocol and the change log need from an open table. The engine's table block
// implements it; tests use small fakes.
class SharedTable {
 public:
  virtual ~SharedTable() = default;

  virtual const NetworkLayer& Network() const = 0;
  // Nil for a table opened without Net.
  virtual NetworkBlock* Block() = 0;

  virtual int KeyCount() const = 0;
  virtual int KeyLength(int index) const = 0;
  virtual std::int32_t RecordLength() const = 0;
  virtual std::uint32_t RowSize() const = 0;
  virtual std::uint32_t IndexBase(int index) const = 0;
  virtual bool ReadOnly() const = 0;
  virtual bool SaveMode() const = 0;
  // Opened with Net while a network is active: flushes are left to the network's server.
  virtual bool SharedOnNetwork() const = 0;
  virtual bool Dirty() const = 0;
  virtual void ClearDirty() = 0;

  virtual host::File& DiaFile() = 0;
  virtual host::File& DataFile() = 0;
  virtual host::File& IndexFile() = 0;

  // Header-modified or header-written flag of descriptor i (0 = data file).
  virtual bool HeaderChanged(int header) const = 0;
  virtual void ClearHeaderWrittenFlags() = 0;
  virtual void ClearDataHeaderModified() = 0;

  // Reads header i from its file into descriptor i.
  virtual Code RereadHeader(int header) = 0;
  // Rows allocated := the larger of itself and index i's pages used.
  virtual void RaiseRowsAllocated(int index) = 0;
  virtual void DropIndexPages(int index) = 0;
  virtual void DropAllPages() = 0;
  // Sets descriptor i from the header of a change log's header image (data header or index
  // header, log_entries.h) and writes that header to its file.
  virtual Code RestoreHeader(int header, host::ConstByteSpan image) = 0;
  // UnlockTable's write-back: dirty pages and modified index headers, then the data header
  // (when modified or written during the write lock) or else the single byte 0 at offset 20.
  virtual Code WriteBackChanges() = 0;
  // After a replay outside a network: the data header (in save mode only when modified).
  virtual Code WriteDataHeaderAfterReplay() = 0;
};

}  // namespace isam
