/*
 * Fills a new index by running a private engine on a scratch table. Create starts the engine and
 * makes the files; AddEntries then opens the table, adds the entries index by index and closes it;
 * the destructor shuts the engine down. The geometry is held by reference, so it must outlive the
 * object.
 */
#include "isam/rebuild/index_build.h"

#include <utility>

namespace isam::rebuild {

ScratchTable::ScratchTable(std::string tableName, const TableGeometry& geometry, int pageBuffers)
    : name_(std::move(tableName)), geometry_(geometry), pageBuffers_(pageBuffers) {}

ScratchTable::~ScratchTable() {
  if (engine_.Initialised()) static_cast<void>(engine_.ExitIsam());
}

Status ScratchTable::Create() {
  if (!engine_.Initialised()) {
    const std::int32_t keepFree = KeepFreeForPageCount(engine_, pageBuffers_);
    static_cast<void>(engine_.InitIsam(0, keepFree, 0));
    // InitIsam's own result is dropped; success is read from the engine's operation state instead.
    if (!engine_.OpOk()) return Status(engine_.OpError());
  }
  KeyDefinitions keys{};
  // Indexes count from 1 and array slots from 0; slots past the last index stay value-initialised.
  for (int i = 1; i <= geometry_.KeyCount(); ++i)
    keys[static_cast<std::size_t>(i - 1)] = geometry_.keys[static_cast<std::size_t>(i - 1)];
  return engine_.CreateTable(name_, geometry_.RecordLength(),
                             static_cast<std::uint16_t>(geometry_.KeyCount()), keys);
}

Status ScratchTable::AddEntries(EntriesByIndex* entries, std::vector<std::int64_t>* written,
                                std::vector<std::int64_t>* passedOver) {
  const int keyCount = geometry_.KeyCount();
  written->assign(static_cast<std::size_t>(keyCount), 0);
  passedOver->assign(static_cast<std::size_t>(keyCount), 0);
  TableHandle table;
  if (Status opened = engine_.OpenTable(table, name_, OpenOptions{}); !opened.ok()) return opened;
  Status result;
  for (int i = 1; i <= keyCount && result.ok(); ++i) {
    std::vector<IndexEntry>& list = (*entries)[static_cast<std::size_t>(i - 1)];
    SortEntries(&list, geometry_.Duplicates(i));
    for (const IndexEntry& entry : list) {
      const Status added =
          engine_.AddKey(table, static_cast<std::uint16_t>(i), entry.record, entry.key);
      // A duplicate is counted and the loop goes on. Any other error ends this loop, and through
      // result.ok() the outer one too.
      if (added.code() == Code::kDuplicateEntry) {
        ++(*passedOver)[static_cast<std::size_t>(i - 1)];
      } else if (!added.ok()) {
        result = added;
        break;
      } else {
        ++(*written)[static_cast<std::size_t>(i - 1)];
      }
    }
    // The entries are in the tree (or the page stack) now; their memory can go.
    std::vector<IndexEntry>().swap(list);
  }
  // The table is closed after a failed add as well, and the add's error is then the one returned.
  // A close that fails after good adds still fails the call.
  const Status closed = engine_.CloseTable(table);
  return result.ok() ? closed : result;
}

}  // namespace isam::rebuild
