// The six keys of the board's file database, built from a file record, as VDPOST adds them and
// as a rebuild derives them again.
#pragma once

#include <string_view>
#include <vector>

#include "common/wildcat_file_record.h"
#include "isam/key_string.h"

namespace common::wildcat {

// The packed file name (up to 12 characters) in 9 bytes; the first key and part of keys 2 and 4.
isam::KeyString NameKey(std::string_view fileName);

// Key 1 to 5 of the record; empty when the record has no such key (key 5 of an empty uploader).
isam::KeyString FileKey(const FileRecord& record, int keyNumber);

// The index 6 entry of one keyword; empty for an empty keyword.
isam::KeyString KeywordKey(std::string_view keyword);

struct EntryKey {
  int index = 0;
  isam::KeyString key;
};
// Every entry that a stored record has, in the order VDPOST adds them: keys 1 to 5 that are not
// empty, then an index 6 entry for each keyword slot that holds a keyword, in slot order.
std::vector<EntryKey> RecordKeys(const FileRecord& record);

}  // namespace common::wildcat
