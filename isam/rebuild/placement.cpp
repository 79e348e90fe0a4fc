/*
 * Moves finished scratch files into the table's place in steps that can be recognised and repeated
 * after an interruption. The journal holds the sizes of both scratch files; PutInPlace copies them
 * over the table while its dirty flag is set, and FindLeftovers tells from the files present how
 * far an earlier run came. That reading depends on order: the journal is written once the scratch
 * files are complete and before placing starts, and it is removed after them. Files are flushed as
 * they are written, and directories when names appear or go.
 */
#include "isam/rebuild/placement.h"

#include <sstream>
#include <vector>

#include "isam/file/data_header.h"
#include "isam/file/file_layer.h"
#include "isam/rebuild/data_image.h"

namespace isam::rebuild {
namespace {

constexpr char kJournalFirstLine[] = "vdisam rebuild journal 1";
constexpr char kJournalLastLine[] = "end";

Code Dos(host::DosError error, FileOperation operation = FileOperation::kOther) {
  return CodeFromDos(error, operation);
}

// Flushing a file's bytes does not by itself make its name survive a crash, so the directory is
// flushed after a create or delete.
Code FlushDirectory(const std::string& name) { return Dos(host::FlushDirectoryOf(name)); }

Code RemoveIfThere(const std::string& name) {
  if (!host::FileExists(name)) return Code::kOk;
  const host::DosError removed = host::DeleteFile(name);
  // A file that vanished between the test and the delete is as good as removed.
  if (removed != host::DosError::kOk && removed != host::DosError::kFileNotFound) {
    return Dos(removed, FileOperation::kDelete);
  }
  return FlushDirectory(name);
}

// An existing file is opened with its old contents, not emptied; CopyFileBytes later overwrites it
// and cuts it to size.
Code OpenOrCreate(const std::string& name, host::File* file) {
  if (host::FileExists(name)) {
    return Dos(host::File::Open(name, host::Access::kReadWrite, file), FileOperation::kOpen);
  }
  const Code created = Dos(host::File::Create(name, file), FileOperation::kCreate);
  return created == Code::kOk ? FlushDirectory(name) : created;
}

Code SizeOf(const std::string& name, std::uint64_t* size) {
  return Dos(host::FileSizeOf(name, size), FileOperation::kOpen);
}

// Copies source over target and flushes it.
Code CopyOver(const std::string& source, std::uint64_t length, host::File& target) {
  host::File from;
  Code result = Dos(host::File::Open(source, host::Access::kReadOnly, &from), FileOperation::kOpen);
  if (result == Code::kOk) result = CopyFileBytes(from, target, 0, length);
  if (result == Code::kOk) result = FlushFile(target);
  return result;
}

}  // namespace

Code WriteBackup(const std::string& source, const std::string& backup) {
  // With no source, an older backup is removed, or it would pass for a copy of the present state.
  if (!host::FileExists(source)) return RemoveIfThere(backup);
  host::File from;
  host::File to;
  std::uint64_t size = 0;
  Code result = Dos(host::File::Open(source, host::Access::kReadOnly, &from), FileOperation::kOpen);
  if (result == Code::kOk) result = Dos(from.Size(&size));
  if (result == Code::kOk) result = Dos(host::File::Create(backup, &to), FileOperation::kCreate);
  if (result == Code::kOk) result = CopyFileBytes(from, to, 0, size);
  if (result == Code::kOk) result = FlushFile(to);
  if (to.IsOpen()) {
    // Closed by hand so that an error in closing is seen; an earlier error takes precedence over
    // it.
    const Code closed = Dos(to.Close(), FileOperation::kClose);
    if (result == Code::kOk) result = closed;
  }
  return result == Code::kOk ? FlushDirectory(backup) : result;
}

// Sizes 4096 and 20480 with an empty note give four lines: the heading, "data 4096", "index 20480"
// and "end". ReadJournal refuses anything shorter.
Code WriteJournal(const RebuildFileNames& names, const Journal& journal) {
  std::ostringstream text;
  text << kJournalFirstLine << "\n"
       << "data " << journal.dataSize << "\n"
       << "index " << journal.indexSize << "\n"
       << journal.note << (journal.note.empty() || journal.note.back() == '\n' ? "" : "\n")
       << kJournalLastLine << "\n";
  const std::string bytes = text.str();
  host::File file;
  Code result = Dos(host::File::Create(names.journal, &file), FileOperation::kCreate);
  if (result == Code::kOk) result = WriteExact(file, 0, bytes.data(), bytes.size());
  if (result == Code::kOk) result = FlushFile(file);
  if (file.IsOpen()) {
    const Code closed = Dos(file.Close(), FileOperation::kClose);
    if (result == Code::kOk) result = closed;
  }
  return result == Code::kOk ? FlushDirectory(names.journal) : result;
}

// False covers a missing, unreadable, oversized or malformed journal alike. The sizes in *journal
// may be partly set by then, so they count only after true.
bool ReadJournal(const RebuildFileNames& names, Journal* journal) {
  std::uint64_t size = 0;
  host::File file;
  if (SizeOf(names.journal, &size) != Code::kOk || size > (std::uint64_t{1} << 20) ||
      host::File::Open(names.journal, host::Access::kReadOnly, &file) != host::DosError::kOk) {
    return false;
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (ReadExact(file, 0, bytes.data(), bytes.size()) != Code::kOk) return false;
  std::istringstream lines(bytes);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  // The last line is written last: without it the journal was cut short.
  if (all.size() < 4 || all.front() != kJournalFirstLine || all.back() != kJournalLastLine ||
      bytes.back() != '\n') {
    // getline gives the same "end" with or without its newline, so the test of the last byte
    // catches a file short by just that byte. The line count is tested first, which keeps front()
    // and back() off empty containers.
    return false;
  }
  auto number = [](const std::string& text, const std::string& word, std::uint64_t* value) {
    if (text.rfind(word + " ", 0) != 0) return false;
    const std::string digits = text.substr(word.size() + 1);
    // Nineteen digits are at most 9999999999999999999, below 2^64, so stoull cannot overflow. A
    // sign or a blank is refused as a non-digit.
    if (digits.empty() || digits.size() > 19 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    *value = std::stoull(digits);
    return true;
  };
  if (!number(all[1], "data", &journal->dataSize) ||
      !number(all[2], "index", &journal->indexSize)) {
    return false;
  }
  journal->note.clear();
  // Only the very last line is the end mark, so a note may hold a line "end" itself. A note
  // written without a final newline comes back with one.
  for (std::size_t i = 3; i + 1 < all.size(); ++i) journal->note += all[i] + "\n";
  return true;
}

// The flag is flushed before returning, so what the caller writes next cannot reach the disk ahead
// of it.
Code SetDirtyFlag(host::File& data, bool dirty) {
  const std::uint8_t flag = dirty ? data_header::kDirty : data_header::kClean;
  Code result = WriteExact(data, data_header::kDirtyFlag.offset, &flag, 1);
  if (result == Code::kOk) result = FlushFile(data);
  return result;
}

// The scratch files are only read here, so after an interruption the whole placement can be run
// again from the start. Each failure after the flag was set returns with it still set.
Code PutInPlace(const RebuildFileNames& names, const Journal& journal, host::File& data) {
  // The table stays refused until the caller clears the dirty flag.
  Code result = SetDirtyFlag(data, true);
  if (result != Code::kOk) return result;

  host::File index;
  result = OpenOrCreate(names.index, &index);
  if (result == Code::kOk) result = CopyOver(names.scratchIndex, journal.indexSize, index);
  if (result != Code::kOk) return result;

  // The new data file: its header with the dirty flag still set, and everything after it.
  host::File scratch;
  result = Dos(host::File::Open(names.scratchData, host::Access::kReadOnly, &scratch),
               FileOperation::kOpen);
  DataHeaderBytes header{};
  if (result == Code::kOk) result = ReadExact(scratch, 0, header.data(), header.size());
  if (result != Code::kOk) return result;
  // The scratch header says clean; written as it is, it would clear the flag before the records
  // behind it are in place.
  header[data_header::kDirtyFlag.offset] = data_header::kDirty;
  result = WriteExact(data, 0, header.data(), header.size());
  // Starting after the header keeps the flagged one just written, and the copy cuts the file to
  // the journal's size.
  if (result == Code::kOk) result = CopyFileBytes(scratch, data, header.size(), journal.dataSize);
  if (result == Code::kOk) result = FlushFile(data);
  return result;
}

// A flag byte that cannot be read counts as dirty, as does a value other than kClean.
bool IsDirty(host::File& data) {
  std::uint8_t flag = data_header::kClean;
  return ReadExact(data, data_header::kDirtyFlag.offset, &flag, 1) != Code::kOk ||
         flag != data_header::kClean;
}

// Once either scratch file is gone, a readable journal makes FindLeftovers answer kPlaced, so this
// may run only after PutInPlace has succeeded if a journal exists.
Code RemoveScratchFiles(const RebuildFileNames& names) {
  Code result = RemoveIfThere(names.scratchData);
  if (result == Code::kOk) result = RemoveIfThere(names.scratchIndex);
  // The engine makes no DIA file for the scratch table; one found there is a stray all the same.
  if (result == Code::kOk) {
    // The name must end in a three-letter extension: "T.DAT" becomes "T.DIA".
    result = RemoveIfThere(names.scratchData.substr(0, names.scratchData.size() - 3) + "DIA");
  }
  return result;
}

// Comes after RemoveScratchFiles: a scratch file left without a journal would be taken for one
// that was never placed.
Code RemoveJournal(const RebuildFileNames& names) { return RemoveIfThere(names.journal); }

Leftovers FindLeftovers(const RebuildFileNames& names, Journal* journal) {
  const bool data = host::FileExists(names.scratchData);
  const bool index = host::FileExists(names.scratchIndex);
  if (!host::FileExists(names.journal)) {
    return data || index ? Leftovers::kScratchOnly : Leftovers::kNone;
  }
  // A journal cut short means that placing had not begun, as WriteJournal must succeed first. This
  // answer is given even when no scratch file is there.
  if (!ReadJournal(names, journal)) return Leftovers::kScratchOnly;
  if (!data || !index) return Leftovers::kPlaced;
  std::uint64_t dataSize = 0;
  std::uint64_t indexSize = 0;
  if (SizeOf(names.scratchData, &dataSize) != Code::kOk ||
      SizeOf(names.scratchIndex, &indexSize) != Code::kOk || dataSize != journal->dataSize ||
      indexSize != journal->indexSize) {
    // A size that cannot be read is treated like a wrong one: the scratch files are not known to
    // be those the journal describes.
    return Leftovers::kMismatch;
  }
  return Leftovers::kPlacing;
}

}  // namespace isam::rebuild
