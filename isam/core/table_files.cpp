// Creating, opening and closing tables: the data file, the index file and the DIA file.
#include <algorithm>
#include <cstring>
#include <vector>

#include "isam/core/engine_state.h"
#include "isam/core/table_headers.h"
#include "isam/net/dia_open.h"
#include "isam/net/network_table.h"
#include "isam/table_names.h"

namespace isam {
namespace {

void CloseQuietly(EngineState& state, FileRecord& record) {
  if (record.IsOpen()) state.files.Close(record);
}

// The headers must describe files that can hold what they claim.
int CheckDataHeader(const IndexDescriptor& data, std::uint32_t fileSize) {
  if (data.unitSize < data_header::kMinRecordLength || data.used < 0 || data.freeCount < 0) {
    return code::kCorruptHeader;
  }
  const std::uint64_t needed =
      (static_cast<std::uint64_t>(data.used) + 1) * static_cast<std::uint64_t>(data.unitSize);
  return needed > fileSize ? code::kCorruptHeader : code::kOk;
}

int CheckIndexHeader(const IndexDescriptor& index) {
  if (index.used < 0 || index.freeCount < 0 || index.keyTotal < 0 || index.root < 0 ||
      index.root > index.used) {
    return code::kCorruptHeader;
  }
  return code::kOk;
}

int CheckHeadersAgainstFiles(EngineState& state, Table& table) {
  std::uint32_t dataSize = 0;
  int result = state.files.Size(table.dataFile, &dataSize);
  if (result == code::kOk) result = CheckDataHeader(table.Data(), dataSize);
  for (int i = 1; i <= table.keyCount && result == code::kOk; ++i) {
    result = CheckIndexHeader(table.descriptors[i]);
  }
  if (result == code::kOk && table.keyCount > 0) {
    std::uint32_t indexSize = 0;
    result = state.files.Size(table.indexFile, &indexSize);
    const std::uint64_t needed =
        (static_cast<std::uint64_t>(table.rowsAllocated) + 1) * table.rowSize;
    if (result == code::kOk && needed > indexSize) result = code::kCorruptHeader;
  }
  return result;
}

// Steps 1 to 9 of opening the data and index files into a new block.
int OpenDataAndIndex(EngineState& state, const TableFileNames& names, bool readOnly, bool shared,
                     std::unique_ptr<Table>* out) {
  auto table = std::make_unique<Table>();
  table->dataFile.name = names.data;
  table->indexFile.name = names.index;
  int result = state.files.Open(table->dataFile, readOnly, shared);
  if (result != code::kOk) return result;
  IndexDescriptor data;
  int keyCount = 0;
  bool dirtyFlag = false;
  result = ReadDataHeader(state, *table, &data, &keyCount, &dirtyFlag);
  if (result == code::kOk && keyCount > kMaxKeys) result = code::kHeaderTooManyKeys;
  if (result == code::kOk && keyCount > 0) {
    result = state.files.Open(table->indexFile, readOnly, shared);
    if (result != code::kOk && result != code::kTooManyOpenFiles &&
        result != code::kDriveNotReady) {
      result = code::kTableDirtyOrIndexOpen;
    }
  }
  if (result == code::kOk) {
    table->keyCount = static_cast<std::int8_t>(keyCount);
    table->rowSize = 0;
    table->rowsAllocated = 0;
    table->descriptors[0] = data;
    for (int i = 1; i <= keyCount && result == code::kOk; ++i) {
      table->descriptors[i].base = table->rowSize;
      result = ReadIndexHeader(state, *table, i);
      if (result != code::kOk) break;
      table->rowSize += static_cast<std::uint32_t>(table->descriptors[i].unitSize);
      table->rowsAllocated = std::max(table->rowsAllocated, table->descriptors[i].used);
    }
  }
  if (result == code::kOk && dirtyFlag) result = code::kTableDirtyOrIndexOpen;
  // Our own checks come last, so that every file the board's programs refuse gets their code.
  if (result == code::kOk) result = CheckHeadersAgainstFiles(state, *table);
  if (result != code::kOk) {
    CloseQuietly(state, table->indexFile);
    CloseQuietly(state, table->dataFile);
    return result;
  }
  table->dirty = false;
  *out = std::move(table);
  return code::kOk;
}

int CreateFiles(EngineState& state, std::string_view name, std::int32_t recordLength,
                std::uint16_t keyCount, const KeyDefinitions& keys) {
  const TableFileNames names = FileNamesOf(name);
  state.files.Delete(names.index);
  state.files.Delete(names.dia);
  state.files.Delete(names.data);

  Table table;
  table.dataFile.name = names.data;
  table.indexFile.name = names.index;
  table.keyCount = static_cast<std::int8_t>(keyCount);
  IndexDescriptor& data = table.Data();
  data.freeHead = kEndOfChain;
  data.freeCount = 0;
  data.used = 0;
  data.unitSize = recordLength;
  data.headerModified = true;
  int result = state.files.Create(table.dataFile);
  if (result != code::kOk) return result;
  result = state.files.WriteZeros(table.dataFile, 0, static_cast<std::uint32_t>(recordLength));
  if (result == code::kOk) result = WriteDataHeader(state, table);
  const int closed = state.files.Close(table.dataFile);
  if (result == code::kOk) result = closed;
  if (result != code::kOk || keyCount == 0) return result;

  result = state.files.Create(table.indexFile);
  if (result != code::kOk) return result;
  std::uint32_t rowSize = 0;
  for (int i = 1; i <= keyCount; ++i) {
    const KeyDefinition& key = keys[i - 1];
    if (key.keyLength < 1 || key.keyLength > kMaxKeyLength) {
      state.files.Close(table.indexFile);
      return code::kBadKeyLength;
    }
    IndexDescriptor& index = table.descriptors[i];
    index.freeHead = kEndOfChain;
    index.freeCount = 0;
    index.used = 0;
    index.unitSize = page::PageSize(key.keyLength);
    index.root = 0;
    index.allowDuplicates = key.allowDuplicates != 0;
    index.keyTotal = 0;
    index.keyLength = key.keyLength;
    index.base = rowSize;
    rowSize += static_cast<std::uint32_t>(index.unitSize);
  }
  result = state.files.WriteZeros(table.indexFile, 0, rowSize);
  for (int i = 1; i <= keyCount && result == code::kOk; ++i) {
    result = WriteIndexHeader(state, table, i);
  }
  const int indexClosed = state.files.Close(table.indexFile);
  return result != code::kOk ? result : indexClosed;
}

}  // namespace

void Engine::CreateTable(std::string_view name, std::int32_t recordLength, std::uint16_t keyCount,
                         const KeyDefinitions& keys) {
  EngineState& state = *state_;
  if (!EnterTable(state, kNoTable, kGuardNone)) return;
  int invalid = code::kOk;
  if (recordLength < data_header::kMinRecordLength) invalid = code::kRecordTooShort;
  if (keyCount > kMaxKeys) invalid = code::kTooManyKeys;
  if (invalid != code::kOk) {
    state.Fail(invalid);
    return;
  }
  state.SetResult(CreateFiles(state, name, recordLength, keyCount, keys));
}

void Engine::OpenTable(TableHandle& handle, std::string_view name, bool readOnly, bool noLocking,
                       bool saveMode, bool net) {
  EngineState& state = *state_;
  if (!EnterTable(state, kNoTable, kGuardNone)) return;
  if (noLocking) readOnly = true;
  if (readOnly) saveMode = false;
  const TableFileNames names = FileNamesOf(name);
  const bool shared = state.network.netType != 0 && net;
  const bool diaWanted = (net && !noLocking) || (!net && saveMode);

  FileRecord dia;
  dia.name = names.dia;
  bool diaCreated = false;
  bool diaPresent = false;
  const dia::OpenPlan plan = dia::PlanOpen(state.network, noLocking, saveMode, net);
  int result = dia::OpenFile(names.dia, plan, readOnly, &dia.file, &diaCreated, &diaPresent);
  bool gateLocked = false;
  if (result == code::kOk && plan.gateUse && dia.IsOpen()) {
    result = dia::LockGateAtOpen(state.network, dia.file);
    gateLocked = result == code::kOk;
  }
  std::unique_ptr<Table> table;
  if (result == code::kOk) result = OpenDataAndIndex(state, names, readOnly, shared, &table);
  if (result == code::kOk) {
    table->readOnly = readOnly;
    table->saveMode = saveMode;
    table->diaFile = std::move(dia);
    result = SettleDiaAtOpen(state, *table, plan, net, noLocking, diaCreated);
    dia = std::move(table->diaFile);
  }
  if (gateLocked) {
    const int released = dia::UnlockGateAtOpen(state.network, dia.file);
    if (result == code::kOk) result = released;
  }
  if (result != code::kOk && table != nullptr) {
    // No page of a table that never opened may stay in the page stack.
    state.pages.Drop(*table);
    table.reset();
  }
  if (result == code::kOk) {
    if (!diaWanted && dia.IsOpen()) {
      state.files.Close(dia);
      if (!readOnly) state.files.Delete(dia.name);
    }
    table->diaFile = std::move(dia);
    table->diaFile.name = names.dia;
    table->magic = kTableMagic;
    handle = table.get();
    state.openTables.push_back(std::move(table));
    return;
  }
  CloseQuietly(state, dia);
  if (shared && result == code::kDosFailure) result = code::kOpenGateFailed;
  state.Fail(result);
}

void Engine::CloseTable(TableHandle& handle) {
  EngineState& state = *state_;
  if (!EnterTable(state, handle, kGuardNone)) return;
  Table& table = *handle;
  if (table.network != nullptr && table.network->writeLocked &&
      NetworkUnlockTable(state, table) != code::kOk) {
    state.Fail(code::kCloseUnlockFailed);
    LeaveTable(state, handle);
    return;
  }
  if ((table.network == nullptr || state.network.netType == 0) && !table.saveMode && !table.readOnly) {
    int result = state.pages.WriteBack(state, table, false);
    if (result == code::kOk) result = WriteDataHeader(state, table);
    if (result != code::kOk) {
      state.Fail(result);
      LeaveTable(state, handle);
      return;
    }
  }
  // The DIA file is open only while it carries locks or a change log.
  bool closeFailed = false;
  table.network.reset();
  if (table.diaFile.IsOpen()) closeFailed |= state.files.Close(table.diaFile) != 0;
  state.pages.Drop(table);
  if (table.indexFile.IsOpen()) closeFailed |= state.files.Close(table.indexFile) != 0;
  if (table.dataFile.IsOpen()) closeFailed |= state.files.Close(table.dataFile) != 0;
  table.magic = 0;
  auto& tables = state.openTables;
  tables.erase(std::find_if(tables.begin(), tables.end(),
                            [&](const std::unique_ptr<Table>& t) { return t.get() == handle; }));
  handle = nullptr;
  if (closeFailed) state.Fail(code::kCloseFailed);
}

}  // namespace isam
