#include "post/posting_report.h"

#include <array>
#include <vector>

#include "common/reporting.h"
#include "common/text_trim.h"
#include "post/bulletins.h"
#include "screen/console.h"
#include "screen/display.h"

namespace post {
namespace {

constexpr int kAddedTextRow = 12;
constexpr std::uint8_t kAddedTextAttribute = 0x0F;
constexpr std::array<BulletinKind, 2> kBulletins = {BulletinKind::kPlain, BulletinKind::kAnsi};

std::string PadTo(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

common::Outcome ReportAlreadyListed(const std::string& fileName) {
  // Standard output through the screen: these lines scroll, unlike the fixed "Added" line.
  // A name of DOWNLOAD.DAT reaches the console with its control characters as "?".
  screen::ConsoleWriteLine(common::ControlsShownAsQuestionMarks(fileName) +
                           " Already Exists In Wildcat Database ");
  return common::LogLine(fileName + " Already In Wildcat Database...Exiting");
}

common::Outcome ReportPosting(const common::ConfigRecord& config, const std::string& fileName,
                              const LineProgress& done, LineJournal& line) {
  if (!done.reported) {
    screen::WriteAt(
        kAddedTextRow, 1,
        PadTo(common::ControlsShownAsQuestionMarks(fileName), 12) + " Added To Wildcat Database",
        kAddedTextAttribute);
    screen::Refresh();
    if (common::Outcome logged =
            common::LogLine(fileName + " Was Added To Wildcat Database By VdPost");
        logged.Failed()) {
      return logged;
    }
    if (common::Outcome noted = line.PostingReported(); noted.Failed()) return noted;
  }
  // Every bulletin still to be announced has its size recorded first, under one forced write,
  // and only then is any of them appended to: a cut-short run finds each size before its append.
  struct Pending {
    BulletinKind bulletin;
    std::uint64_t sizeBefore;
  };
  std::vector<Pending> pending;
  for (std::size_t at = 0; at < kBulletins.size(); ++at) {
    const BulletinKind bulletin = kBulletins[at];
    if (done.announced[at]) continue;
    // Cut short between the append and its journal entry: the bulletin tells.
    if (done.announcingFrom[at] &&
        HoldsAnnouncementSince(config, bulletin, fileName, *done.announcingFrom[at])) {
      if (common::Outcome noted = line.Announced(bulletin); noted.Failed()) return noted;
      continue;
    }
    const std::optional<std::uint64_t> size = BulletinSize(config, bulletin);
    if (!size) continue;  // a bulletin that does not exist is skipped
    pending.push_back({bulletin, *size});
  }
  for (std::size_t at = 0; at < pending.size(); ++at) {
    const bool last = at + 1 == pending.size();
    if (common::Outcome noted =
            line.Announcing(pending[at].bulletin, pending[at].sizeBefore,
                            last ? LineJournal::Force::kYes : LineJournal::Force::kNo);
        noted.Failed()) {
      return noted;
    }
  }
  for (const Pending& announcement : pending) {
    if (common::Outcome appended = AppendAnnouncement(config, announcement.bulletin, fileName);
        appended.Failed()) {
      return appended;
    }
    if (common::Outcome noted = line.Announced(announcement.bulletin); noted.Failed()) {
      return noted;
    }
  }
  return LogBulletinsUpdated();
}

}  // namespace post
