// Creating, opening and closing tables: the data file, the index file and the DIA file.
#include <algorithm>
#include <cstring>
#include <vector>

#include "isam/core/engine_state.h"
#include "isam/net/dia_open.h"
#include "isam/net/network_table.h"
#include "isam/pager/header_check.h"
#include "isam/pager/table_headers.h"
#include "isam/table_names.h"

namespace isam {
namespace {

// A table whose opening failed gives its pages and files back. The failure to report is the one
// that stopped the opening, so the closes cannot add to it.
void ReleaseUnopenedTable(EngineState& state, Table& table) {
  state.pages.Drop(table);
  for (FileRecord* file : {&table.indexFile, &table.dataFile, &table.diaFile}) {
    if (file->IsOpen()) static_cast<void>(state.files.Close(*file));
  }
}

// Every header passes the check that a replayed or re-read header passes too.
Code CheckHeadersAgainstFiles(EngineState& state, Table& table, const DataHeader& data) {
  Code result = CheckDataHeader(state, table, data);
  for (int i = 1; i <= table.keyCount && result == Code::kOk; ++i) {
    result = CheckIndexHeader(state, table, i, IndexHeaderOf(table, i));
  }
  return result;
}

// Steps 1 to 9 of opening the data and index files into the block; on failure the caller closes
// what is open.
Code OpenDataAndIndex(EngineState& state, const TableFileNames& names, bool readOnly,
                      Table* table) {
  table->dataFile.name = names.data;
  table->indexFile.name = names.index;
  Code result = state.files.Open(table->dataFile, readOnly);
  if (result != Code::kOk) return result;
  DataHeader header;
  result = ReadDataHeader(state, *table, &header);
  const int keyCount = header.keyCount;
  const bool dirtyFlag = header.dirtyFlag != data_header::kClean;
  if (result == Code::kOk && keyCount > kMaxKeys) result = Code::kHeaderTooManyKeys;
  if (result == Code::kOk && keyCount > 0) {
    result = state.files.Open(table->indexFile, readOnly);
    if (result != Code::kOk && result != Code::kTooManyOpenFiles &&
        result != Code::kDriveNotReady) {
      result = Code::kTableDirtyOrIndexOpen;
    }
  }
  if (result == Code::kOk) {
    table->keyCount = static_cast<std::int8_t>(keyCount);
    table->geometry = TableGeometry(header.recordLength);
    table->rowsAllocated = 0;
    IndexDescriptor& data = table->descriptors[0];
    data = IndexDescriptor{};
    data.freeHead = header.freeHead;
    data.freeCount = header.freeCount;
    data.used = header.used;
    for (int i = 1; i <= keyCount && result == Code::kOk; ++i) {
      result = ReadNextIndexHeader(state, *table);
      if (result != Code::kOk) break;
      table->rowsAllocated = std::max(table->rowsAllocated, table->descriptors[i].used);
    }
  }
  if (result == Code::kOk && dirtyFlag) result = Code::kTableDirtyOrIndexOpen;
  // Our own checks come last, so that every file the board's programs refuse gets their code.
  if (result == Code::kOk) result = CheckHeadersAgainstFiles(state, *table, header);
  table->dirty = false;
  return result;
}

Code CreateFiles(EngineState& state, std::string_view name, std::int32_t recordLength,
                 std::uint16_t keyCount, const KeyDefinitions& keys) {
  const TableFileNames names = FileNamesOf(name);
  // Whatever was there goes; a file that was not there is as good as deleted.
  static_cast<void>(state.files.Delete(names.index));
  static_cast<void>(state.files.Delete(names.dia));
  static_cast<void>(state.files.Delete(names.data));

  Table table;
  table.dataFile.name = names.data;
  table.indexFile.name = names.index;
  table.keyCount = static_cast<std::int8_t>(keyCount);
  IndexDescriptor& data = table.Data();
  data.freeHead = kEndOfChain;
  data.freeCount = 0;
  data.used = 0;
  data.headerModified = true;
  table.geometry = TableGeometry(recordLength);
  Code result = state.files.Create(table.dataFile);
  if (result != Code::kOk) return result;
  result = state.files.WriteZeros(table.dataFile, 0, static_cast<std::uint32_t>(recordLength));
  if (result == Code::kOk) result = WriteDataHeader(state, table);
  const Code closed = state.files.Close(table.dataFile);
  if (result == Code::kOk) result = closed;
  if (result != Code::kOk || keyCount == 0) return result;

  result = state.files.Create(table.indexFile);
  if (result != Code::kOk) return result;
  for (int i = 1; i <= keyCount; ++i) {
    const KeyDefinition& key = keys[i - 1];
    if (key.keyLength < 1 || key.keyLength > kMaxKeyLength) {
      static_cast<void>(state.files.Close(table.indexFile));  // the key length is the fault
      return Code::kBadKeyLength;
    }
    IndexDescriptor& index = table.descriptors[i];
    index.freeHead = kEndOfChain;
    index.freeCount = 0;
    index.used = 0;
    index.root = 0;
    index.allowDuplicates = key.allowDuplicates != 0;
    index.keyTotal = 0;
    table.geometry.AddIndex(key.keyLength);
  }
  result = state.files.WriteZeros(table.indexFile, 0, table.geometry.RowSize());
  for (int i = 1; i <= keyCount && result == Code::kOk; ++i) {
    result = WriteIndexHeader(state, table, i);
  }
  const Code indexClosed = state.files.Close(table.indexFile);
  return result != Code::kOk ? result : indexClosed;
}

}  // namespace

Status Engine::CreateTable(std::string_view name, std::int32_t recordLength, std::uint16_t keyCount,
                           const KeyDefinitions& keys) {
  EngineState& state = *state_;
  if (!EnterEngine(state)) return state.Outcome();
  Code invalid = Code::kOk;
  if (recordLength < data_header::kMinRecordLength) invalid = Code::kRecordTooShort;
  if (keyCount > kMaxKeys) invalid = Code::kTooManyKeys;
  // A DOS name too long for the board's programs is refused as DOS refuses it, never cut.
  if (!TableNameFits(name)) invalid = Code::kCreatePathNotFound;
  if (invalid != Code::kOk) {
    state.Fail(invalid);
    return state.Outcome();
  }
  state.SetResult(CreateFiles(state, name, recordLength, keyCount, keys));
  return state.Outcome();
}

// The table block owns its three files from the moment each is opened: the DIA file is opened
// straight into it, the steps that follow use it there, and a failure anywhere closes them all
// in one place.
Status Engine::OpenTable(TableHandle& handle, std::string_view name, const OpenOptions& options) {
  EngineState& state = *state_;
  if (!EnterEngine(state)) return state.Outcome();
  const bool net = options.shared;
  const bool noLocking = options.noLocking;
  const bool readOnly = options.readOnly || noLocking;
  const bool saveMode = options.saveMode && !readOnly;
  if (!TableNameFits(name)) {
    state.Fail(Code::kFileNotFound);
    return state.Outcome();
  }
  const TableFileNames names = FileNamesOf(name);
  const dia::OpenPlan plan = dia::PlanOpen(state.network, noLocking, saveMode, net);

  auto table = std::make_unique<Table>();
  table->readOnly = readOnly;
  table->saveMode = saveMode;
  table->diaFile.name = names.dia;
  bool diaCreated = false;
  Code result = dia::OpenFile(names.dia, plan, readOnly, &table->diaFile.file, &diaCreated);
  bool gateLocked = false;
  if (result == Code::kOk && plan.gateUse && table->diaFile.IsOpen()) {
    result = dia::LockGateAtOpen(state.network, table->diaFile.file);
    gateLocked = result == Code::kOk;
  }
  if (result == Code::kOk) result = OpenDataAndIndex(state, names, readOnly, table.get());
  if (result == Code::kOk) {
    result = SettleDiaAtOpen(state, *table, plan, net, noLocking, diaCreated);
  }
  if (gateLocked) {
    const Code released = dia::UnlockGateAtOpen(state.network, table->diaFile.file);
    if (result == Code::kOk) result = released;
  }
  if (result != Code::kOk) {
    ReleaseUnopenedTable(state, *table);
    if (plan.shared && result == Code::kDosFailure) result = Code::kOpenGateFailed;
    state.Fail(result);
    return state.Outcome();
  }
  // The DIA file stays open only while it carries locks or a change log.
  if (!plan.wanted && table->diaFile.IsOpen()) {
    // It was open only to be looked at; a table that needs none is as well without it.
    static_cast<void>(state.files.Close(table->diaFile));
    if (!readOnly) static_cast<void>(state.files.Delete(names.dia));
  }
  table->magic = kTableMagic;
  handle = state.openTables.Add(std::move(table));
  return state.Outcome();
}

Status Engine::CloseTable(TableHandle& handle) {
  EngineState& state = *state_;
  TableOperation operation(state, handle, kGuardNone);
  if (!operation.Entered()) return operation.Refused();
  Table& table = operation.table();
  if (table.network != nullptr && table.network->writeLocked &&
      NetworkUnlockTable(state, table) != Code::kOk) {
    return operation.Finish(Code::kCloseUnlockFailed);
  }
  if ((table.network == nullptr || !state.network.Active()) && !table.saveMode && !table.readOnly) {
    Code result = state.pages.WriteBack(state, table, false);
    if (result == Code::kOk) result = WriteDataHeader(state, table);
    if (result != Code::kOk) return operation.Finish(result);
  }
  // The DIA file is open only while it carries locks or a change log.
  bool closeFailed = false;
  table.network.reset();
  if (table.diaFile.IsOpen()) closeFailed |= state.files.Close(table.diaFile) != Code::kOk;
  state.pages.Drop(table);
  if (table.indexFile.IsOpen()) closeFailed |= state.files.Close(table.indexFile) != Code::kOk;
  if (table.dataFile.IsOpen()) closeFailed |= state.files.Close(table.dataFile) != Code::kOk;
  table.magic = 0;
  state.openTables.Remove(handle);
  handle = nullptr;
  return operation.FinishClosed(closeFailed ? Code::kCloseFailed : Code::kOk);
}

Status Engine::FlushTable(TableHandle handle) {
  EngineState& state = *state_;
  TableOperation operation(state, handle, kGuardNone);
  if (!operation.Entered()) return operation.Refused();
  Table& table = operation.table();
  if (table.readOnly) return operation.Finish(Code::kOk);
  // A shared table's files may not be closed and opened again: their locks would go. A file
  // this engine has not written to since it last forced it costs no forced write.
  const bool shared = table.network != nullptr && state.network.Active();
  Code result = Code::kOk;
  for (FileRecord* file : {&table.dataFile, &table.indexFile}) {
    if (result == Code::kOk && file->IsOpen() && file->unforced) {
      result = state.files.Flush(*file, shared);
    }
  }
  return operation.Finish(result);
}

}  // namespace isam
