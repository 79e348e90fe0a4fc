// Putting a rebuilt table in place of the old one, crash-safe.
//
// The new files are complete and flushed under scratch names before anything of the table
// changes, and the old files are copied to their backups and flushed. Then the data file's dirty
// flag is set (the engine refuses a dirty table) and the table's DIA file marked (a station that
// holds the table open meets a log it cannot replay), and only then is the journal written and
// flushed: from that moment the rebuild is committed, and a rebuild that finds the journal puts
// the scratch files in place again (which gives the same bytes) and finishes; nobody can have
// changed the old files in between. The scratch files are copied over the table's own files, so
// that the stations which hold the table open go on with the same files and see the change
// through their change bits. The scratch files go next; only then is the dirty flag cleared and
// the DIA file's mark undone (the stations told that every header changed), so that a program
// can never open a mix of the old files and the new, and the journal goes last. A rebuild that
// finds the journal without the scratch files copies nothing more, so that whatever a program
// wrote to the new table after it was opened again is kept.
//
// What a rebuild finds left by one that did not finish:
//   - scratch files without a journal: it stopped before it changed the table, which is whole
//     and old; the scratch files are removed and the rebuild starts afresh;
//   - a journal and both scratch files: it was putting them in place; that is done again;
//   - a journal without one of the scratch files: they were in place; the journal is removed,
//     and a table still refused (dirty, or its DIA file marked) is rebuilt as it now is, which
//     gives the same files again, the backups kept as they are;
//   - a journal that cannot be read through to its end: it was being written, so nothing was
//     put in place yet; it goes with the scratch files.
#pragma once

#include <cstdint>
#include <string>

#include "host/file.h"
#include "isam/error_codes.h"
#include "isam/rebuild_terms.h"

namespace isam::rebuild {

struct Journal {
  std::uint64_t dataSize = 0;
  std::uint64_t indexSize = 0;
  std::string note;
};

// Copies a file to its backup (replacing an older backup) and flushes it; a missing source
// removes the backup instead, so that a backup never pairs with files it does not belong to.
Code WriteBackup(const std::string& source, const std::string& backup);

Code WriteJournal(const RebuildFileNames& names, const Journal& journal);
// False when the journal is missing or cannot be read to its end.
bool ReadJournal(const RebuildFileNames& names, Journal* journal);

// Sets or clears the data file's dirty flag and flushes it: the engine refuses a dirty table.
Code SetDirtyFlag(host::File& data, bool dirty);

// The scratch files' content over the table's files, the data file's dirty flag left set; data
// is the table's data file, open read/write.
Code PutInPlace(const RebuildFileNames& names, const Journal& journal, host::File& data);
// True also when the flag cannot be read.
bool IsDirty(host::File& data);

// Removes the scratch files and then the journal, each removal flushed.
Code RemoveScratchFiles(const RebuildFileNames& names);
Code RemoveJournal(const RebuildFileNames& names);

enum class Leftovers { kNone, kScratchOnly, kPlacing, kPlaced, kMismatch };
// What an earlier rebuild left (see above); *journal is read for kPlacing and kPlaced.
Leftovers FindLeftovers(const RebuildFileNames& names, Journal* journal);

}  // namespace isam::rebuild
