// The ISAM table engine: tables of fixed-length records with up to ten B-tree indexes over short
// keys, shared with the board's DOS programs byte for byte. One Engine object is one station's
// engine state; every operation leaves OpOk()/OpError() set and never throws.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "isam/key_string.h"

namespace isam {

struct Table;
struct EngineState;

// The table block behind a handle is owned by the engine; nullptr is the nil handle.
using TableHandle = Table*;

inline constexpr int kMaxKeys = 10;

struct KeyDefinition {
  std::uint8_t keyLength = 0;        // 1..30
  std::uint8_t allowDuplicates = 0;  // 1 = duplicate keys allowed
};
using KeyDefinitions = std::array<KeyDefinition, kMaxKeys>;

// ErrorClass results.
inline constexpr std::uint16_t kClassNone = 0;
inline constexpr std::uint16_t kClassNotFound = 1;
inline constexpr std::uint16_t kClassRetryLater = 2;
inline constexpr std::uint16_t kClassUndone = 3;
inline constexpr std::uint16_t kClassOther = 4;

class Engine {
 public:
  Engine();
  // Program exit: open tables are closed.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  bool OpOk() const;
  std::int16_t OpError() const;
  std::uint16_t ErrorClass() const;

  // Set before InitIsam for network type 2, and again after it.
  void SetStationNumber(std::uint16_t station);
  std::uint16_t StationNumber() const;
  std::uint8_t NetType() const;
  bool Initialised() const;

  // Low word: page buffers obtained; high word: always 0 (no expanded memory).
  std::int32_t InitIsam(std::uint8_t netType, std::int32_t keepFree, std::uint16_t emsPages);
  void ExitIsam();
  void CloseAllTables();

  // The modelled DOS heap that the page stack is taken from. Programs pass
  // KeepFree = LargestFreeBlock() - (bytes for the page stack); see PageStackKeepFree().
  std::int64_t FreeHeap() const;
  std::int64_t LargestFreeBlock() const;
  // Only while not initialised; the heap starts at kDefaultHeapBytes.
  void SetHeapSize(std::int64_t bytes);
  static constexpr std::int64_t kDefaultHeapBytes = 300000;

  void CreateTable(std::string_view name, std::int32_t recordLength, std::uint16_t keyCount,
                   const KeyDefinitions& keys);
  void OpenTable(TableHandle& handle, std::string_view name, bool readOnly, bool noLocking,
                 bool saveMode, bool net);
  void CloseTable(TableHandle& handle);

  // The record length L of an open table, 0 for a handle that is not one. The record calls
  // move L bytes through the caller's buffer, and L comes from the data file's header: a caller
  // with a buffer of fixed size checks it after opening.
  std::int32_t RecordLength(TableHandle handle) const;

  void AddRecord(TableHandle handle, std::int32_t& recordNumber, const void* buffer);
  void GetRecord(TableHandle handle, std::int32_t recordNumber, void* buffer, bool noReadLock);
  void PutRecord(TableHandle handle, std::int32_t recordNumber, const void* buffer,
                 bool noLockCheck);

  void AddKey(TableHandle handle, std::uint16_t keyNumber, std::int32_t recordNumber,
              const KeyString& key);
  void FindKey(TableHandle handle, std::uint16_t keyNumber, std::int32_t& recordNumber,
               const KeyString& key);
  // Replaces key with the key found.
  void SearchKey(TableHandle handle, std::uint16_t keyNumber, std::int32_t& recordNumber,
                 KeyString& key);

  void LockTable(TableHandle handle);
  void UnlockTable(TableHandle handle);

  // Variable-length records: a head record plus a chain of continuation records.
  bool AllocVarBuffer(std::uint16_t size);
  void FreeVarBuffer();
  void AddVarRecord(TableHandle handle, std::int32_t& recordNumber, const void* buffer,
                    std::uint16_t length);

  // The engine's own modules work on the state directly.
  EngineState& State() { return *state_; }
  const EngineState& State() const { return *state_; }

 private:
  std::unique_ptr<EngineState> state_;
};

// KeepFree for InitIsam so that about 30000 bytes (or the bytes set in the environment
// variable VD_PAGE_STACK_BYTES) go to the page stack; enlarges the modelled heap when needed.
std::int32_t PageStackKeepFree(Engine& engine);
// KeepFree for InitIsam so that exactly `pages` page buffers fit (tools and tests).
std::int32_t KeepFreeForPageCount(Engine& engine, int pages);

}  // namespace isam
