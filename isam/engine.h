// The ISAM table engine: tables of fixed-length records with up to ten B-tree indexes over short
// keys, shared with the board's DOS programs byte for byte. One Engine object is one station's
// engine state; every operation leaves OpOk()/OpError() set, returns the same outcome as a
// Status that the caller must look at, and never throws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>
#include <vector>

#include "isam/error_codes.h"
#include "isam/key_definition.h"
#include "isam/key_string.h"
#include "isam/status.h"

namespace isam {

struct EngineState;
struct EngineInternals;
class OpenTables;

// Names an open table of one engine. The engine checks every handle it is given: a handle kept
// after its table was closed names nothing (10445), never another table that came later. The
// default handle, also written nullptr, is the nil handle (10445 too).
class TableHandle {
 public:
  constexpr TableHandle() = default;
  constexpr TableHandle(std::nullptr_t) {}  // NOLINT: nullptr stands for the nil handle

  constexpr bool IsNil() const { return slot_ == 0; }

  friend constexpr bool operator==(const TableHandle&, const TableHandle&) = default;
  friend std::ostream& operator<<(std::ostream& out, const TableHandle& handle);

 private:
  friend class OpenTables;
  constexpr TableHandle(std::uint32_t slot, std::uint32_t generation)
      : slot_(slot), generation_(generation) {}

  std::uint32_t slot_ = 0;  // 1-based place in the engine's open-table list; 0 = nil
  std::uint32_t generation_ = 0;
};

// How OpenTable opens a table.
struct OpenOptions {
  bool readOnly = false;
  // No locks and no DIA writes; implies read-only.
  bool noLocking = false;
  // Every change is logged first in the DIA file, so that one that is interrupted is undone
  // (ignored on a read-only open).
  bool saveMode = false;
  // Shared with the other stations of the board's network through the table's DIA file.
  bool shared = false;
};

// Counters for tools, benchmarks and tests.
struct EngineStatistics {
  // Transfers through the file layer (a long transfer counts each of its pieces of at most
  // 65520 bytes; a truncation counts as a write).
  std::uint64_t fileReads = 0;
  std::uint64_t fileWrites = 0;
  int pageBuffers = 0;
  // Memory the page stack's resident pages and their nodes take now, and the most they took.
  std::int64_t pageMemory = 0;
  std::int64_t mostPageMemory = 0;
  int openTables = 0;
  // Over the open shared tables: headers re-read, and indexes whose cached pages were dropped,
  // because another station changed them.
  std::uint64_t headerRereads = 0;
  std::uint64_t pageDrops = 0;
};

class Engine {
 public:
  Engine();
  // Program exit: open tables are closed.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  bool OpOk() const;
  Code OpError() const;
  isam::ErrorClass ErrorClass() const;

  // Set before InitIsam for network type 2, and again after it.
  void SetStationNumber(std::uint16_t station);
  std::uint16_t StationNumber() const;
  std::uint8_t NetType() const;
  bool Initialised() const;

  // Low word: page buffers obtained (0 when the start failed: OpOk() says why); high word:
  // always 0 (no expanded memory).
  [[nodiscard]] std::int32_t InitIsam(std::uint8_t netType, std::int32_t keepFree,
                                      std::uint16_t emsPages);
  Status ExitIsam();
  Status CloseAllTables();

  // The modelled DOS heap that the page stack is taken from. Programs pass
  // KeepFree = LargestFreeBlock() - (bytes for the page stack); see PageStackKeepFree().
  std::int64_t FreeHeap() const;
  std::int64_t LargestFreeBlock() const;
  // Only while not initialised; the heap starts at kDefaultHeapBytes.
  void SetHeapSize(std::int64_t bytes);
  static constexpr std::int64_t kDefaultHeapBytes = 300000;
  // Only while not initialised: the page stack's pages (each in a buffer of its own size) and
  // their nodes take at most this much memory, besides the count of buffers that InitIsam gets
  // from the heap; never less than eight of the largest pages; 0 (the start) for no limit.
  void SetPageStackMemoryLimit(std::int64_t bytes);

  Status CreateTable(std::string_view name, std::int32_t recordLength, std::uint16_t keyCount,
                     const KeyDefinitions& keys);
  // On success handle names the table; on failure it is left as it was.
  Status OpenTable(TableHandle& handle, std::string_view name, const OpenOptions& options);
  // On success handle becomes the nil handle.
  Status CloseTable(TableHandle& handle);
  // Forces what the engine has written to the table's data and index files to the disk, so that
  // a power cut cannot take it back (pages and headers the engine still holds are not written);
  // a file it has not written to since it last forced it is left alone.
  Status FlushTable(TableHandle handle);

  // The record length L of an open table, 0 for a handle that is not one. The record calls
  // move L bytes through the caller's buffer, and L comes from the data file's header: a caller
  // with a buffer of fixed size checks it after opening.
  std::int32_t RecordLength(TableHandle handle) const;
  // The record number that the next AddRecord takes: the head of the free chain, else one past
  // the records in use; 0 for a handle that is not a table. On a shared table only the holder of
  // the write lock can be sure that no other station takes it first.
  std::int32_t NextRecordNumber(TableHandle handle) const;
  // The highest record number the data file has handed out (records on the free chain included);
  // a record number above it names no record, whatever bytes the file still holds there. 0 for a
  // handle that is not a table; on a shared table current only under the write lock.
  std::int32_t HighestRecordNumber(TableHandle handle) const;

  Status AddRecord(TableHandle handle, std::int32_t& recordNumber, const void* buffer);
  Status GetRecord(TableHandle handle, std::int32_t recordNumber, void* buffer, bool noReadLock);
  Status PutRecord(TableHandle handle, std::int32_t recordNumber, const void* buffer,
                   bool noLockCheck);
  // Puts a record in use on the data file's free chain, where AddRecord takes it again: its
  // first four bytes become the link to the old head. 10250 for a record that is not in use
  // (outside 1..HighestRecordNumber, or free already); nothing changes then. Its keys are the
  // caller's to delete.
  Status DeleteRecord(TableHandle handle, std::int32_t recordNumber);

  Status AddKey(TableHandle handle, std::uint16_t keyNumber, std::int32_t recordNumber,
                const KeyString& key);
  // Removes exactly the entry (key, recordNumber): 10220 when the index holds no such entry (in
  // an index without duplicates, none with that key and that record number); nothing changes
  // then.
  Status DeleteKey(TableHandle handle, std::uint16_t keyNumber, std::int32_t recordNumber,
                   const KeyString& key);
  Status FindKey(TableHandle handle, std::uint16_t keyNumber, std::int32_t& recordNumber,
                 const KeyString& key);
  // Replaces key with the key found.
  Status SearchKey(TableHandle handle, std::uint16_t keyNumber, std::int32_t& recordNumber,
                   KeyString& key);

  Status LockTable(TableHandle handle);
  Status UnlockTable(TableHandle handle);

  // Variable-length records: a head record plus a chain of continuation records.
  [[nodiscard]] bool AllocVarBuffer(std::uint16_t size);
  void FreeVarBuffer();
  Status AddVarRecord(TableHandle handle, std::int32_t& recordNumber, const void* buffer,
                      std::uint16_t length);
  // The whole logical record whose head record is recordNumber (no work buffer needed): 10250
  // for a number outside the records in use, 10174 for a broken chain of continuation records.
  Status GetVarRecord(TableHandle handle, std::int32_t recordNumber,
                      std::vector<std::uint8_t>& record, bool noReadLock);
  // Deletes the head record and every continuation record of a variable-length record in one
  // operation, as DeleteRecord does one record; 10250 when the head is not in use, 10174 for a
  // broken chain (nothing changes then).
  Status DeleteVarRecord(TableHandle handle, std::int32_t recordNumber);

  EngineStatistics Statistics() const;

 private:
  friend struct EngineInternals;
  std::unique_ptr<EngineState> state_;
};

// The programs' page stack: index pages in at most kDefaultPageStackBytes of memory (or the bytes
// set in the environment variable VD_PAGE_STACK_BYTES). Sets the engine's memory limit to it and
// returns the KeepFree for InitIsam that gives as many buffers as that memory can hold pages
// (enlarging the modelled heap as needed); below eight of the largest pages the count is the DOS
// heap's, so that too little memory fails InitIsam with 10000.
inline constexpr std::int64_t kDefaultPageStackBytes = 10 * 1024 * 1024;
std::int32_t PageStackKeepFree(Engine& engine);
// KeepFree for InitIsam so that exactly `pages` page buffers fit (tools and tests).
std::int32_t KeepFreeForPageCount(Engine& engine, int pages);

}  // namespace isam
