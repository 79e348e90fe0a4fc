// Lines of DOWNLOAD.DAT that cannot be posted or re-credited for a reason of their own (a user
// without an account, a name that cannot be a DOS file name) are, with --set-aside, appended
// unchanged to DOWNLOAD.BAD beside DOWNLOAD.DAT, so that they can be posted later as a list of
// their own, and the run goes on. Without it the run ends on such a line as the DOS program did,
// and the message is followed by the line's number and the two ways on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/outcome.h"
#include "post/line_journal.h"

namespace post {

inline constexpr char kSetAsideListName[] = "DOWNLOAD.BAD";

// Whether the name can be a DOS file name: one to eight characters, optionally a point and one
// to three more, none of them a blank, a control character or one of "*+,/:;<=>?[\]|.
bool IsDosFileName(std::string_view name);

// The line to set aside, as read, with its number in DOWNLOAD.DAT.
struct ListedLine {
  std::int32_t number = 0;
  std::string text;
  // DOWNLOAD.BAD's size recorded by an earlier run that was cut short while setting it aside.
  std::optional<std::uint64_t> settingAsideFrom;
};

// Appends the line to DOWNLOAD.BAD (unless an earlier run did, after recording its size), logs
// "FILE For USER Set Aside In DOWNLOAD.BAD - REASON" and finishes the line in the journal.
common::Outcome SetAside(const ListedLine& listed, std::string_view fileName,
                         std::string_view userName, std::string_view reason, LineJournal& line);

// The line after "Error Searching for ..." that ends a run without --set-aside.
std::string NoAccountHint(std::int32_t lineNumber, std::string_view userName);

}  // namespace post
