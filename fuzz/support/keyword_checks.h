// What must hold for the keywords chosen from a description, whatever the description and the
// sysop's list of bad words: shared by the targets that build keywords.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "common/vd_file_record.h"

namespace fuzz_support {

// The upper-cased lines of at most ten characters of a BADKEYS.LST holding these bytes, read
// as a DOS text file (CR LF, CR or LF; a Ctrl-Z ends it): the only lines that can match.
std::unordered_set<std::string> BadWordsOf(std::string_view fileBytes);

// The keywords are upper case, at most ten characters, filled from slot 1 on, each taken (and
// trimmed) from a word of the description that is neither a stop word nor a bad word, in the
// description's order; and when there are at most six such words that pack differently, they
// are all kept.
void CheckKeywords(const common::VdFileRecord& record,
                   const std::unordered_set<std::string>& badWords);

}  // namespace fuzz_support
