// The six keys of the board's file database, built from a file record.
#pragma once

#include <string_view>

#include "common/wildcat_file_record.h"
#include "isam/key_string.h"

namespace common::wildcat {

// The packed file name (up to 12 characters) in 9 bytes; the first key and part of keys 2 and 4.
isam::KeyString NameKey(std::string_view fileName);

// Key 1 to 5 of the record; empty when the record has no such key (key 5 of an empty uploader).
isam::KeyString FileKey(const FileRecord& record, int keyNumber);

// The index 6 entry of one keyword; empty for an empty keyword.
isam::KeyString KeywordKey(std::string_view keyword);

}  // namespace common::wildcat
