/*
 * Puts a line that cannot be posted at the end of a separate list and marks it finished in the
 * journal. SetAside first has the journal record the list's size, then appends, logs and finishes,
 * so a run cut short in between can be taken up again without listing the line twice. The other
 * functions test whether a name fits DOS rules and word the advice for a user without an account.
 */
#include "post/set_aside.h"

#include "common/repair_hint.h"
#include "common/reporting.h"
#include "common/text_trim.h"
#include "host/code_page.h"
#include "host/file.h"
#include "host/text_file.h"

namespace post {
namespace {

// The point is missing here because IsDosNamePart tests for it separately.
constexpr std::string_view kNotInDosNames = "\"*+,/:;<=>?[\\]| ";

bool IsDosNamePart(std::string_view part, std::size_t longest) {
  if (part.empty() || part.size() > longest) return false;
  for (const char c : part) {
    // The cast matters where char is signed: a code page letter above 127 would be negative there
    // and be refused as a control character.
    if (static_cast<unsigned char>(c) < 32 || kNotInDosNames.find(c) != std::string_view::npos ||
        c == '.') {
      return false;
    }
  }
  return true;
}

// Whether DOWNLOAD.BAD holds the line from sizeBefore on: an earlier run appended it there before
// it was cut short.
bool HoldsLineSince(std::uint64_t sizeBefore, const std::string& text) {
  host::File file;
  if (host::File::Open(kSetAsideListName, host::Access::kReadOnly, &file) != host::DosError::kOk) {
    return false;
  }
  std::uint64_t size = 0;
  std::string tail;
  // Appending starts at a Ctrl-Z in the last 128 bytes, which may lie before the size recorded.
  constexpr std::uint64_t kAppendScan = 128;
  const std::uint64_t from = sizeBefore > kAppendScan ? sizeBefore - kAppendScan : 0;
  if (file.Size(&size) == host::DosError::kOk && size > from) {
    tail.resize(static_cast<std::size_t>(size - from));
    std::size_t got = 0;
    // A failed read leaves nothing to search, so the answer is false and the line is appended
    // again rather than lost.
    if (file.ReadAt(from, tail.data(), tail.size(), &got) != host::DosError::kOk) got = 0;
    tail.resize(got);
  }
  static_cast<void>(file.Close());  // only read
  // The line end is part of the search, so a line cut off before its CR LF does not count as held.
  return tail.find(text + "\r\n") != std::string::npos;
}

common::Outcome AppendLine(const std::string& text) {
  const std::string name = kSetAsideListName;
  host::TextWriter writer;
  if (common::Outcome opened =
          common::IoOutcome(host::TextWriter::Append(name, &writer), "APPEND " + name);
      opened.Failed()) {
    return opened;
  }
  if (common::Outcome written = common::IoOutcome(writer.WriteLine(text), "WRITE " + name);
      written.Failed()) {
    return written;
  }
  // A failed close counts as a failed append, which keeps SetAside from logging and finishing the
  // line.
  return common::IoOutcome(writer.Close(), "CLOSE " + name);
}

}  // namespace

bool IsDosFileName(std::string_view name) {
  const std::size_t point = name.find('.');
  if (point == std::string_view::npos) return IsDosNamePart(name, 8);
  // The split is at the first point, so in "A.B.C" the second part is "B.C" and its point refuses
  // the name. "README." is refused too, for its empty second part.
  return IsDosNamePart(name.substr(0, point), 8) && IsDosNamePart(name.substr(point + 1), 3);
}

common::Outcome SetAside(const ListedLine& listed, std::string_view fileName,
                         std::string_view userName, std::string_view reason, LineJournal& line) {
  const bool appendedBefore =
      listed.settingAsideFrom && HoldsLineSince(*listed.settingAsideFrom, listed.text);
  if (!appendedBefore) {
    std::uint64_t size = 0;
    if (host::FileSizeOf(kSetAsideListName, &size) != host::DosError::kOk) size = 0;
    // This must come before the append: recorded afterwards, a run ending between the two would
    // leave no sign that the line may already be in the list.
    if (common::Outcome noted = line.SettingAside(size); noted.Failed()) return noted;
    if (common::Outcome appended = AppendLine(listed.text); appended.Failed()) return appended;
  }
  if (common::Outcome logged =
          common::LogLine(std::string(fileName) + " For " + std::string(userName) +
                          " Set Aside In " + kSetAsideListName + " - " + std::string(reason));
      logged.Failed()) {
    return logged;
  }
  // Comes last, so a line whose append or log entry failed is not marked as finished.
  return line.Finish(journal::Outcome::kSetAside);
}

std::string NoAccountHint(std::int32_t lineNumber, std::string_view userName) {
  const std::string line = "vdpost: line " + std::to_string(lineNumber) + " of DOWNLOAD.DAT";
  const std::string setAside =
      "run vdpost --set-aside to put such lines aside in " + std::string(kSetAsideListName);
  // Holds for an empty name as well as for one of blanks only; there is then no name to put into a
  // vdusers command.
  if (userName.find_first_not_of(' ') == std::string_view::npos) {
    return line + " names no user; " + setAside + " and go on";
  }
  // The name reaches a terminal: its control characters as "?", its code page 437 letters in
  // their Unicode forms, which vdusers takes back as the same bytes.
  const std::string shown = host::Cp437ToUtf8(common::ControlsShownAsQuestionMarks(userName));
  return line + " names a user without an account; add the account with `vdusers add " +
         common::ShellWord(shown) + "`, or " + setAside + " and go on";
}

}  // namespace post
