// The sysop's list of words never to use as keywords (BADKEYS.LST, one word per line). The list
// is kept in memory between words and read again whenever the file's size, times or identity
// change, so every answer is the one a fresh reading of the file would give. A file changed too
// recently for its times to prove it unchanged is read again at most every
// kRecentListRereadMilliseconds and its bytes compared; it is parsed again only when they differ.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/outcome.h"
#include "host/file_identity.h"

namespace common {

// How often a list too recent for its times to be trusted is read again.
inline constexpr std::int64_t kRecentListRereadMilliseconds = 10;

class BadKeyList {
 public:
  // directory is the configuration's bad-key directory, written without a trailing backslash.
  explicit BadKeyList(std::string_view directory);

  // *listed: whether a line of the file, in upper case, equals the word exactly. A file that is
  // absent lists nothing; a file that exists but cannot be read is an I/O failure.
  common::Outcome Lists(std::string_view upperCaseWord, bool* listed);

  // For testing the words of one description: one look at the file, then answers from memory.
  // The file cannot change between two words faster than a reader could notice, so this gives
  // the answers of a reading per word at the cost of one file-system question per description.
  common::Outcome CheckForChanges();
  bool ListedAtLastCheck(std::string_view upperCaseWord) const;

  const std::string& FileName() const { return fileName_; }

 private:
  bool CacheHolds(const host::FileIdentity& identity);
  common::Outcome Reload(const host::FileIdentity& identity);
  // For a list whose identity is unchanged but too recent to prove it: false once its bytes,
  // read again, differ from those parsed (or cannot be read).
  bool RecentListUnchanged();

  std::string fileName_;
  std::string hostPath_;  // what fileName_ resolved to when last looked up
  bool present_ = false;  // the file existed at the last check
  // Set while the file is known to be missing from the directory identified here.
  bool missingSeen_ = false;
  host::FileIdentity missingDirectory_;
  std::int64_t missingSeenAt_ = 0;
  bool loaded_ = false;
  host::FileIdentity loadedIdentity_;
  std::int64_t loadedAt_ = 0;
  std::string loadedBytes_;                       // the file's bytes as they were parsed
  std::int64_t bytesComparedAtMilliseconds_ = 0;  // monotonic
  // Only lines of at most ten characters can ever match, so only those are kept.
  std::unordered_set<std::string> words_;
};

}  // namespace common
