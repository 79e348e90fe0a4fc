#include "load/bad_key_list.h"

#include "host/runtime.h"
#include "host/text.h"
#include "host/text_file.h"
#include "load/list_fields.h"

namespace load {

BadKeyList::BadKeyList(std::string_view directory)
    : fileName_(std::string(directory) + "\\BADKEYS.LST") {}

bool BadKeyList::Lists(std::string_view upperCaseWord) {
  CheckForChanges();
  return ListedAtLastCheck(upperCaseWord);
}

bool BadKeyList::ListedAtLastCheck(std::string_view upperCaseWord) const {
  return present_ && words_.contains(std::string(upperCaseWord));
}

void BadKeyList::CheckForChanges() {
  // The resolved path is asked first; only when nothing is there (the file or a directory on
  // the way was removed or renamed) is the DOS name resolved again.
  host::FileIdentity identity;
  if (!hostPath_.empty()) identity = host::IdentifyHostPath(hostPath_);
  if (!identity.exists) identity = host::IdentifyFile(fileName_, &hostPath_);
  present_ = identity.exists;
  if (present_ && !CacheHolds(identity)) Reload(identity);
}

// A file whose time lay within the file system's time resolution of the moment it was read could
// be rewritten with the same size and keep that time; such a reading is never trusted again, so
// only a list that was already old when it was read is answered from memory.
bool BadKeyList::CacheHolds(const host::FileIdentity& identity) const {
  if (!loaded_ || !(identity == loadedIdentity_)) return false;
  return loadedIdentity_.modifiedNanoseconds < loadedAt_ - host::kFileTimeUncertaintyNanoseconds;
}

void BadKeyList::Reload(const host::FileIdentity& identity) {
  words_.clear();
  loadedAt_ = host::FileTimeNow();
  host::TextReader reader;
  host::CheckIo(host::TextReader::Open(fileName_, &reader), "OPEN " + fileName_);
  std::string line;
  while (!reader.AtEnd()) {
    host::CheckIo(reader.ReadLine(&line), "READ " + fileName_);
    if (line.size() > kMaximumLineLength) line.resize(kMaximumLineLength);
    // Lines are not trimmed: one with a trailing blank never matches a keyword.
    if (line.size() <= common::kVdFileKeywordCapacity) words_.insert(host::UpperCase(line));
  }
  host::CheckIo(reader.Close(), "CLOSE " + fileName_);
  loaded_ = true;
  loadedIdentity_ = identity;
}

}  // namespace load
