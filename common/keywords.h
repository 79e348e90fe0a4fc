// Choosing a file's keywords from its description: every word that is neither a stop word nor
// listed in BADKEYS.LST, cut to ten characters and upper-cased, the first six kept, and
// duplicates (by their packed keyword key) removed.
#pragma once

#include <string_view>

#include "common/bad_key_list.h"
#include "common/vd_file_record.h"

namespace common {

// word is at most ten characters; *bad is true for a stop word or a word listed in BADKEYS.LST.
common::Outcome IsBadKeyword(std::string_view word, BadKeyList* badKeys, bool* bad);

// Fills record->keywords from record->description.
common::Outcome BuildKeywords(common::VdFileRecord* record, BadKeyList* badKeys);

}  // namespace common
