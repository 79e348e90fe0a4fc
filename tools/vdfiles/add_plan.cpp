/*
 * Turns the operands of an add request into one flat list of files, each with its size, date,
 * description and any reason for refusing it, without opening a table. PlanAdd first groups the
 * operands by directory, with TakeFile passing over what cannot be added. It then loads the
 * description lists of each directory and looks every file up in them. LoadedList marks the
 * entries it hands out, so unused ones can be noted only after the last lookup. Trouble with a
 * single file becomes a note or a refusal; a missing operand or an unreadable list fails the whole
 * plan.
 */
#include "tools/vdfiles/add_plan.h"

#include <algorithm>
#include <limits>
#include <map>

#include "host/directory.h"
#include "host/dos_path.h"
#include "host/file_time.h"
#include "host/text.h"
#include "tools/vdfiles/description_lists.h"
#include "tools/vdfiles/dos_name.h"
#include "tools/vdfiles/file_id_diz.h"

namespace vdfiles {
namespace {

// A description list and which of its entries named a file that was found.
struct LoadedList {
  // Stands in front of the line number in notes, in the form the user knows rather than as a host
  // path.
  std::string shownName;
  std::vector<ListedDescription> entries;
  std::map<std::string, std::size_t> byUpperName;  // the first entry of each name
  // Runs parallel to entries, one flag for each.
  std::vector<bool> used;

  // Must run once the entries are read and before the first Find, which relies on both the map and
  // the flags.
  void Index() {
    used.assign(entries.size(), false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // emplace leaves an existing key alone: with A.ZIP at entries 0 and 3, the map keeps 0 and
      // the later description is never taken.
      byUpperName.emplace(host::UpperCase(entries[i].name), i);
    }
  }
  // The description the list gives the name, marking its entry used.
  const std::string* Find(const std::string& name) {
    // Lookup ignores case. The pointer returned leads into entries and lasts only while that
    // vector is unchanged; null means the list does not name the file, which differs from an empty
    // description.
    const auto found = byUpperName.find(host::UpperCase(name));
    if (found == byUpperName.end()) return nullptr;
    used[found->second] = true;
    return &entries[found->second].description;
  }
  void NoteUnused(std::vector<std::string>* notes) const {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (used[i]) continue;
      notes->push_back(shownName + " line " + std::to_string(entries[i].lineNumber) + ": " +
                       entries[i].name + " is not among the files added; passed over");
    }
  }
};

// The list's format is chosen from its file name. When reading fails, error holds the reason and
// the list stays without an index.
bool LoadList(const std::string& path, const std::string& shownName, LoadedList* list,
              std::string* error) {
  list->shownName = shownName;
  if (!ReadDescriptionList(path, DialectOfListName(path), &list->entries, error)) return false;
  list->Index();
  return true;
}

// One directory with the files taken from it. hostPath identifies it and is used for access, while
// shownPath appears in messages. listed tells whether entries has been read, since an empty vector
// could also be an empty directory.
struct Directory {
  std::string hostPath;
  std::string shownPath;  // as the sysop wrote it
  std::vector<FileToAdd> files;
  std::vector<host::DirectoryEntry> entries;  // what it holds, once listed
  bool listed = false;
};

// A name in a directory, with the separator the directory is written with (a DOS path or a
// host path).
std::string Joined(const std::string& directory, const std::string& name) {
  // Only a path with backslashes and no slash counts as DOS: "C:\UP" gives "C:\UP\A.ZIP", while
  // "." gives "./A.ZIP".
  const bool dos =
      directory.find('\\') != std::string::npos && directory.find('/') == std::string::npos;
  const char separator = dos ? '\\' : '/';
  // A directory that ends in its separator, such as the root "/", gets no second one.
  if (!directory.empty() && directory.back() == separator) return directory + name;
  return directory + separator + name;
}

// A time that cannot be converted, or a year outside the range day numbers cover, gives 0xFFFF,
// which ShortDate in the add command prints as "no date".
std::uint16_t DayOfFile(std::int64_t modifiedNanoseconds) {
  const std::optional<host::LocalTime> local = host::LocalTimeOfFileTime(modifiedNanoseconds);
  if (!local || local->year < host::kFirstDayNumberYear || local->year > host::kLastDayNumberYear) {
    return 0xFFFF;
  }
  return host::DayNumber(local->year, local->month, local->day);
}

bool IsListName(const std::string& name) {
  const std::string upper = host::UpperCase(name);
  return upper == kFilesBbsName || upper == kDescriptIonName;
}

// Takes in one file of a directory; what is no plain file of it is passed over (a link out of
// the directory with a note).
void TakeFile(Directory* directory, const std::string& name, const std::string& listPath,
              std::vector<std::string>* notes) {
  // Adds at most one file to the directory and returns nothing; the caller sees from the length of
  // files whether it was taken. A name that is no DOS name is still taken, with its reason, so
  // that the run reports it as skipped.
  host::DirectoryFile found;
  const std::string shown = Joined(directory->shownPath, name);
  if (host::LookUpFileIn(directory->hostPath, name, &found) != host::DosError::kOk) {
    notes->push_back(shown + " cannot be looked at; passed over");
    return;
  }
  if (found.kind == host::DirectoryFileKind::kLinkOutOfDirectory) {
    notes->push_back(shown + " is a link out of its directory; passed over");
    return;
  }
  if (found.kind != host::DirectoryFileKind::kPlainFile) return;  // a directory, a device
  const std::string path = Joined(directory->hostPath, name);
  // Description lists describe the upload and are not part of it, so they are left out without a
  // note. The list given in the request may have any name and is recognised by its host path.
  if (IsListName(name) || path == listPath) return;
  FileToAdd file;
  file.path = path;
  file.name = name;
  file.date = DayOfFile(found.modifiedNanoseconds);
  file.whyRefused = WhyNotDosName(name);
  // The tables hold sizes as signed 32-bit numbers, so 2147483647 bytes is the most. A bad name
  // found before keeps its place as the reason, and the size of a file that is too large is not
  // recorded.
  if (found.size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    if (file.whyRefused.empty()) file.whyRefused = "larger than the tables hold";
  } else {
    file.size = static_cast<std::int64_t>(found.size);
  }
  directory->files.push_back(std::move(file));
}

// The directory's own list of that name, found without regard to case.
std::optional<std::string> FindListIn(const std::string& directory,
                                      const std::vector<host::DirectoryEntry>& entries,
                                      const char* listName) {
  for (const host::DirectoryEntry& entry : entries) {
    // Only the directory's name is put in upper case, so listName must be upper case already.
    if (!entry.isDirectory && host::UpperCase(entry.name) == listName) {
      return Joined(directory, entry.name);
    }
  }
  return std::nullopt;
}

}  // namespace

// Fills plan anew, whatever it held before. When a problem is returned, the plan may be partly
// filled and is not to be used.
MaybeProblem PlanAdd(const Request& request, AddPlan* plan) {
  *plan = AddPlan{};
  std::string listPath;
  LoadedList given;
  if (request.listFile) {
    // The resolved host path is kept so that TakeFile can recognise the list if it lies among the
    // files to add.
    if (host::ResolveDosName(*request.listFile, &listPath) != host::DosError::kOk) {
      return Problem::Failed("cannot find the list " + *request.listFile);
    }
    std::string error;
    if (!LoadList(*request.listFile, *request.listFile, &given, &error)) {
      return Problem::Failed(error);
    }
  }

  // The operands by directory, in the order named.
  std::vector<Directory> directories;
  // Finds the group of a directory or starts one, so files named singly from the same place share
  // one group and its lists are read once. The first spelling stays as the shown path. The
  // reference lasts only until the next call, which may move the vector's elements.
  const auto directoryOf = [&directories](const std::string& hostPath,
                                          const std::string& shownPath) -> Directory& {
    for (Directory& directory : directories) {
      if (directory.hostPath == hostPath) return directory;
    }
    directories.push_back(Directory{hostPath, shownPath, {}, {}, false});
    return directories.back();
  };
  for (const std::string& operand : request.names) {
    std::string hostPath;
    if (host::ResolveDosName(operand, &hostPath) != host::DosError::kOk) {
      return Problem::Failed("cannot find " + operand);
    }
    while (hostPath.size() > 1 && hostPath.back() == '/') hostPath.pop_back();
    // An operand that is no readable directory is taken as a file below.
    if (host::CheckReadableDirectory(hostPath) == host::DosError::kOk) {
      std::vector<host::DirectoryEntry> entries;
      if (host::ListDirectory(hostPath, &entries) != host::DosError::kOk) {
        return Problem::Failed("cannot read the directory " + operand);
      }
      // Directory order depends on the file system; sorting by name gives the same plan for the
      // same files each time.
      std::sort(entries.begin(), entries.end(),
                [](const host::DirectoryEntry& a, const host::DirectoryEntry& b) {
                  return a.name < b.name;
                });
      Directory& directory = directoryOf(hostPath, operand);
      for (const host::DirectoryEntry& entry : entries) {
        if (!entry.isDirectory) TakeFile(&directory, entry.name, listPath, &plan->notes);
      }
      // Kept for the second pass, which looks for the description lists here without reading the
      // directory again.
      directory.entries = std::move(entries);
      directory.listed = true;
      continue;
    }
    // "/srv/up/A.ZIP" splits into "/srv/up" and "A.ZIP". For a file in the root the slash is at 0,
    // where the part before it would be empty, so "/" is set instead.
    const std::size_t slash = hostPath.rfind('/');
    const std::string parent = slash == 0 ? "/" : hostPath.substr(0, slash);
    const std::string name = hostPath.substr(slash + 1);
    // The shown path is cut from the operand as typed, at either kind of slash; a bare name is
    // shown under ".".
    const std::size_t shownSlash = operand.find_last_of("/\\");
    Directory& directory =
        directoryOf(parent, shownSlash == std::string::npos ? "." : operand.substr(0, shownSlash));
    const std::size_t before = directory.files.size();
    TakeFile(&directory, name, listPath, &plan->notes);
    // A file named outright must end up in the plan or the run fails, whereas a directory's
    // unusable entries are merely passed over. Description lists are the exception: naming one is
    // no mistake.
    if (directory.files.size() == before && !IsListName(name) && hostPath != listPath) {
      return Problem::Failed("cannot find the file " + operand);
    }
  }

  for (Directory& directory : directories) {
    // Nothing here needs a description, so the lists are not opened and a damaged one cannot fail
    // the plan.
    if (directory.files.empty()) continue;
    // A directory known only through single files has not been listed yet, and its lists can be
    // found only by its contents.
    if (!directory.listed &&
        host::ListDirectory(directory.hostPath, &directory.entries) != host::DosError::kOk) {
      return Problem::Failed("cannot read the directory " + directory.shownPath);
    }
    const std::vector<host::DirectoryEntry>& entries = directory.entries;
    LoadedList filesBbs;
    LoadedList descriptIon;
    bool haveFilesBbs = false;
    bool haveDescriptIon = false;
    std::string error;
    if (const std::optional<std::string> path =
            FindListIn(directory.hostPath, entries, kFilesBbsName)) {
      if (!LoadList(*path, Joined(directory.shownPath, kFilesBbsName), &filesBbs, &error)) {
        return Problem::Failed(error);
      }
      haveFilesBbs = true;
    }
    if (const std::optional<std::string> path =
            FindListIn(directory.hostPath, entries, kDescriptIonName)) {
      if (!LoadList(*path, Joined(directory.shownPath, kDescriptIonName), &descriptIon, &error)) {
        return Problem::Failed(error);
      }
      haveDescriptIon = true;
    }
    for (FileToAdd& file : directory.files) {
      // Every list that names the file has named a file added, whichever of them is taken.
      const std::string* fromGiven = request.listFile ? given.Find(file.name) : nullptr;
      const std::string* fromFilesBbs = haveFilesBbs ? filesBbs.Find(file.name) : nullptr;
      const std::string* fromDescriptIon = haveDescriptIon ? descriptIon.Find(file.name) : nullptr;
      // The list given in the request comes first, then kFilesBbsName, then kDescriptIonName. An
      // entry with an empty description still counts as found, so the archive is not opened for
      // it.
      const std::string* found = fromGiven != nullptr      ? fromGiven
                                 : fromFilesBbs != nullptr ? fromFilesBbs
                                                           : fromDescriptIon;
      if (found != nullptr) {
        file.description = *found;
        continue;
      }
      // A refused file will not be added, so its archive is not read and no missing description is
      // noted.
      if (!file.whyRefused.empty()) continue;
      // Three outcomes: a description found ends the search, a read error gets its own note, and
      // an archive that reads well but has no description falls through to the general note.
      if (request.diz && IsZipName(file.name)) {
        const DizReading diz = ReadFileIdDiz(file.path);
        if (diz.found) {
          file.description = diz.description;
          continue;
        }
        if (!diz.error.empty()) {
          plan->notes.push_back(Joined(directory.shownPath, file.name) +
                                ": the archive cannot be read (" + diz.error + "); no description");
          continue;
        }
      }
      plan->notes.push_back(Joined(directory.shownPath, file.name) +
                            ": no description found; added without one");
    }
    // Only now have all files of the directory been looked up, so a flag still unset means that no
    // file used the entry.
    if (haveFilesBbs) filesBbs.NoteUnused(&plan->notes);
    if (haveDescriptIon) descriptIon.NoteUnused(&plan->notes);
    // The files are moved out, leaving the group's own list hollow; nothing reads it after this.
    for (FileToAdd& file : directory.files) plan->files.push_back(std::move(file));
  }
  // The given list serves all directories, so its unused entries are known only after the last of
  // them.
  if (request.listFile) given.NoteUnused(&plan->notes);
  return std::nullopt;
}

}  // namespace vdfiles
