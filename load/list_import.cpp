#include "load/list_import.h"

#include <string>

#include "common/keywords.h"
#include "host/stop.h"
#include "load/list_reader.h"

namespace load {
namespace {

// Only the low 16 bits of the option count, taken as a signed number; 0 and below skip nothing.
int LinesToSkip(std::int32_t option) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(option & 0xFFFF));
}

std::string PaddedName(const std::string& name) {
  std::string padded = name;
  if (padded.size() < common::kVdFileNameCapacity) padded.resize(common::kVdFileNameCapacity, ' ');
  return padded;
}

}  // namespace

common::Outcome ImportList(const RunSettings& settings, StartMonth startMonth,
                           common::BadKeyList* badKeys, FileCatalogue* catalogue,
                           ProgressDisplay* progress, ImportCounts* counts) {
  *counts = ImportCounts{};
  std::uint16_t area = settings.startingArea;
  const std::string& name = settings.listFileName;
  const std::string readPlace = "READ " + name;

  ListEncoding encoding = ListEncoding::kDetect;
  if (common::Outcome chosen = ChooseListEncoding(name, settings.listEncoding, &encoding);
      chosen.Failed()) {
    return chosen;
  }
  ListReader reader;
  if (common::Outcome opened =
          common::IoOutcome(ListReader::Open(name, encoding, &reader), "OPEN " + name);
      opened.Failed()) {
    return opened;
  }

  // Each skipped header line is one line of the file, an empty one included.
  std::string line;
  for (int skip = LinesToSkip(settings.linesToSkip); skip > 0 && !reader.AtEnd(); --skip) {
    if (common::Outcome read = common::IoOutcome(reader.ReadLine(&line), readPlace);
        read.Failed()) {
      return read;
    }
    ++counts->otherLines;
  }
  // The loop reads one line even from an empty list; that one is no line of the list.
  const bool emptyList = reader.AtEnd();

  const FieldColumns columns{settings.nameColumn, settings.sizeColumn, settings.dateColumn,
                             settings.descriptionColumn};
  std::string continuation;
  do {
    // Between two entries: the last one is stored with all its keys, and with a stop requested
    // the entries held under the write lock go to the files before it is taken.
    if (host::StopRequested()) {
      if (common::Outcome released = catalogue->Release(); released.Failed()) return released;
    }
    if (common::Outcome stop = common::StopIfRequested(); stop.Failed()) return stop;
    if (common::Outcome read = common::IoOutcome(reader.ReadLine(&line), readPlace);
        read.Failed()) {
      return read;
    }
    if (IsAreaHeading(line)) ++area;
    if (!IsEntryLine(line, columns.date)) {
      if (!emptyList) ++counts->otherLines;
      continue;
    }
    if (settings.twoLineDescriptions) {
      if (common::Outcome read = common::IoOutcome(reader.ReadLine(&continuation), readPlace);
          read.Failed()) {
        return read;
      }
    }
    common::VdFileRecord record = BuildEntryRecord(
        line, settings.twoLineDescriptions ? &continuation : nullptr, columns, area, startMonth);
    if (settings.keywordsWanted) {
      if (common::Outcome built = common::BuildKeywords(&record, badKeys); built.Failed())
        return built;
    }
    bool contained = false;
    if (common::Outcome looked = catalogue->Contains(record.fileName, &contained);
        looked.Failed()) {
      return looked;
    }
    if (contained) {
      ++counts->entries;
      ++counts->alreadyStored;
      progress->Show(PaddedName(record.fileName) + " Already In Vd DataBase");
      progress->EntryDone(record, false);
    } else {
      bool stored = false;
      if (common::Outcome added = catalogue->Add(record, &stored); added.Failed()) return added;
      ++counts->entries;
      ++(stored ? counts->added : counts->alreadyStored);
      progress->Show("Adding Record " + std::to_string(counts->entries) + " To Vd File Area # " +
                     std::to_string(area));
      progress->EntryDone(record, stored);
    }
  } while (!reader.AtEnd());
  if (common::Outcome released = catalogue->Release(); released.Failed()) return released;
  // The end test above cannot report a failed read; one more read makes a failure that looked
  // like the end of the list end the run as an I/O failure instead of passing for success.
  if (common::Outcome read = common::IoOutcome(reader.ReadLine(&line), readPlace); read.Failed()) {
    return read;
  }

  if (common::Outcome closed = common::IoOutcome(reader.Close(), "CLOSE " + name);
      closed.Failed()) {
    return closed;
  }
  counts->finalArea = area;
  return {};
}

}  // namespace load
