#include "load/bad_key_list.h"

#include "host/runtime.h"
#include "host/text.h"
#include "host/text_file.h"
#include "load/list_fields.h"

namespace load {

BadKeyList::BadKeyList(std::string_view directory)
    : fileName_(std::string(directory) + "\\BADKEYS.LST") {}

bool BadKeyList::Lists(std::string_view upperCaseWord) {
  host::FileIdentity identity = host::IdentifyFile(fileName_);
  if (!identity.exists) return false;
  if (!loaded_ || !(identity == loadedIdentity_)) Reload(identity);
  return words_.contains(std::string(upperCaseWord));
}

void BadKeyList::Reload(const host::FileIdentity& identity) {
  words_.clear();
  host::TextReader reader;
  host::CheckIo(host::TextReader::Open(fileName_, &reader), "RESET " + fileName_);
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
