#include "load/list_import.h"

#include <string>

#include "common/keywords.h"
#include "host/runtime.h"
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

ImportCounts ImportList(const RunSettings& settings, StartMonth startMonth,
                        common::BadKeyList* badKeys, FileCatalogue* catalogue,
                        ProgressDisplay* progress) {
  ImportCounts counts;
  std::uint16_t area = settings.startingArea;
  const std::string& name = settings.listFileName;
  const std::string readPlace = "READ " + name;

  const ListEncoding encoding = ChooseListEncoding(name, settings.listEncoding);
  ListReader reader;
  host::CheckIo(ListReader::Open(name, encoding, &reader), "OPEN " + name);

  // Each skipped header line is one line of the file, an empty one included.
  std::string line;
  for (int skip = LinesToSkip(settings.linesToSkip); skip > 0 && !reader.AtEnd(); --skip) {
    host::CheckIo(reader.ReadLine(&line), readPlace);
    ++counts.otherLines;
  }
  // The loop reads one line even from an empty list; that one is no line of the list.
  const bool emptyList = reader.AtEnd();

  const FieldColumns columns{settings.nameColumn, settings.sizeColumn, settings.dateColumn,
                             settings.descriptionColumn};
  std::string continuation;
  do {
    // Between two entries: the last one is stored with all its keys.
    host::StopHereIfRequested();
    host::CheckIo(reader.ReadLine(&line), readPlace);
    if (IsAreaHeading(line)) ++area;
    if (!IsEntryLine(line, columns.date)) {
      if (!emptyList) ++counts.otherLines;
      continue;
    }
    if (settings.twoLineDescriptions) {
      host::CheckIo(reader.ReadLine(&continuation), readPlace);
    }
    common::VdFileRecord record = BuildEntryRecord(
        line, settings.twoLineDescriptions ? &continuation : nullptr, columns, area, startMonth);
    if (settings.keywordsWanted) common::BuildKeywords(&record, badKeys);
    if (catalogue->Contains(record.fileName)) {
      ++counts.entries;
      ++counts.alreadyStored;
      progress->Show(PaddedName(record.fileName) + " Already In Vd DataBase");
      progress->EntryDone(record, false);
    } else {
      const bool stored = catalogue->Add(record);
      ++counts.entries;
      ++(stored ? counts.added : counts.alreadyStored);
      progress->Show("Adding Record " + std::to_string(counts.entries) + " To Vd File Area # " +
                     std::to_string(area));
      progress->EntryDone(record, stored);
    }
  } while (!reader.AtEnd());
  // The end test above cannot report a failed read; one more read makes a failure that looked
  // like the end of the list end the run as an I/O failure instead of passing for success.
  host::CheckIo(reader.ReadLine(&line), readPlace);

  host::CheckIo(reader.Close(), "CLOSE " + name);
  counts.finalArea = area;
  return counts;
}

}  // namespace load
