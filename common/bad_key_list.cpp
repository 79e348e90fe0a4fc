#include "common/bad_key_list.h"

#include "common/vd_file_record.h"
#include "host/clock.h"
#include "host/file.h"
#include "host/text.h"
#include "host/text_file.h"

namespace common {
namespace {

// Lines are read as the door read them, up to 255 characters.
constexpr std::size_t kMaximumLineLength = 255;

std::string DirectoryOf(const std::string& hostPath) {
  std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

// A time within the file system's resolution of the moment it was looked at may not change
// again when the entry changes; only older times prove that nothing changed since.
bool OldEnough(const host::FileIdentity& identity, std::int64_t lookedAt) {
  return identity.modifiedNanoseconds < lookedAt - host::kFileTimeUncertaintyNanoseconds;
}

// The whole file's bytes; false when it cannot be opened or read.
bool ReadWholeFile(std::string_view name, std::string* bytes) {
  bytes->clear();
  host::File file;
  if (host::File::Open(name, host::Access::kReadOnly, &file) != host::DosError::kOk) return false;
  constexpr std::size_t kChunk = 65536;
  bool readAll = false;
  while (true) {
    const std::size_t kept = bytes->size();
    bytes->resize(kept + kChunk);
    std::size_t got = 0;
    if (file.ReadAt(kept, bytes->data() + kept, kChunk, &got) != host::DosError::kOk) break;
    bytes->resize(kept + got);
    if (got == 0) {
      readAll = true;
      break;
    }
  }
  return file.Close() == host::DosError::kOk && readAll;
}

}  // namespace

BadKeyList::BadKeyList(std::string_view directory)
    : fileName_(std::string(directory) + "\\BADKEYS.LST") {}

common::Outcome BadKeyList::Lists(std::string_view upperCaseWord, bool* listed) {
  *listed = false;
  if (common::Outcome checked = CheckForChanges(); checked.Failed()) return checked;
  *listed = ListedAtLastCheck(upperCaseWord);
  return {};
}

bool BadKeyList::ListedAtLastCheck(std::string_view upperCaseWord) const {
  return present_ && words_.contains(std::string(upperCaseWord));
}

// Resolving a DOS name matches every component against the directories on the way, which is too
// slow to do for every description. The path it gave is asked first; while the file is missing,
// an unchanged directory proves that it has not appeared under another case of its name.
common::Outcome BadKeyList::CheckForChanges() {
  host::FileIdentity identity;
  if (!hostPath_.empty()) {
    identity = host::IdentifyHostPath(hostPath_);
    if (!identity.exists && missingSeen_) {
      host::FileIdentity directory = host::IdentifyHostDirectory(DirectoryOf(hostPath_));
      if (directory == missingDirectory_ && OldEnough(directory, missingSeenAt_)) {
        present_ = false;
        return {};
      }
    }
  }
  if (!identity.exists) {
    missingSeen_ = false;
    const std::int64_t lookedAt = host::FileTimeNow();
    identity = host::IdentifyFile(fileName_, &hostPath_);
    if (!identity.exists && !hostPath_.empty()) {
      missingDirectory_ = host::IdentifyHostDirectory(DirectoryOf(hostPath_));
      // A directory that is not there gives no proof: a differently cased one may appear.
      missingSeen_ = missingDirectory_.exists;
      missingSeenAt_ = lookedAt;
    }
  }
  present_ = identity.exists;
  if (present_ && !CacheHolds(identity)) return Reload(identity);
  return {};
}

bool BadKeyList::CacheHolds(const host::FileIdentity& identity) {
  if (!loaded_ || identity != loadedIdentity_) return false;
  if (OldEnough(loadedIdentity_, loadedAt_)) return true;
  return RecentListUnchanged();
}

// The times of a list written a moment ago cannot tell a later rewrite within their resolution,
// so the bytes answer instead, looked at again at most every few milliseconds: parsing the list
// for every description made an import several times slower.
bool BadKeyList::RecentListUnchanged() {
  const std::int64_t now = host::MonotonicMilliseconds();
  if (now - bytesComparedAtMilliseconds_ < kRecentListRereadMilliseconds) return true;
  const std::int64_t lookedAt = host::FileTimeNow();
  std::string bytes;
  if (!ReadWholeFile(fileName_, &bytes) || bytes != loadedBytes_) return false;
  bytesComparedAtMilliseconds_ = now;
  // Unchanged when looked at: the file's times are measured from this look on.
  loadedAt_ = lookedAt;
  return true;
}

common::Outcome BadKeyList::Reload(const host::FileIdentity& identity) {
  words_.clear();
  loaded_ = false;
  loadedAt_ = host::FileTimeNow();
  // The bytes first: a change while the lines are read shows as a difference at the next look.
  if (!ReadWholeFile(fileName_, &loadedBytes_)) loadedBytes_.clear();
  bytesComparedAtMilliseconds_ = host::MonotonicMilliseconds();
  host::TextReader reader;
  if (common::Outcome opened =
          common::IoOutcome(host::TextReader::Open(fileName_, &reader), "OPEN " + fileName_);
      opened.Failed()) {
    return opened;
  }
  std::string line;
  while (!reader.AtEnd()) {
    if (common::Outcome read = common::IoOutcome(reader.ReadLine(&line), "READ " + fileName_);
        read.Failed()) {
      return read;
    }
    if (line.size() > kMaximumLineLength) line.resize(kMaximumLineLength);
    // Lines are not trimmed: one with a trailing blank never matches a keyword.
    if (line.size() <= common::kVdFileKeywordCapacity) words_.insert(host::UpperCase(line));
  }
  if (common::Outcome closed = common::IoOutcome(reader.Close(), "CLOSE " + fileName_);
      closed.Failed()) {
    return closed;
  }
  loaded_ = true;
  loadedIdentity_ = identity;
  return {};
}

}  // namespace common
