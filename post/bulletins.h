// Announcing a posted file in the board's plain-text and ANSI bulletins, the two files named in
// VD.CFG. A bulletin that does not exist is skipped; they are never created.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/config_record.h"
#include "common/outcome.h"

namespace post {

enum class BulletinKind { kPlain, kAnsi };

// The name VD.CFG gives the bulletin.
std::string BulletinName(const common::ConfigRecord& config, BulletinKind kind);
// The bulletin's size when it exists (a directory of that name does not count).
std::optional<std::uint64_t> BulletinSize(const common::ConfigRecord& config, BulletinKind kind);
// Appends the bulletin's two announcement lines when the bulletin exists, writing over an
// end-of-file mark in the file's last 128 bytes; a failing write is a run-time I/O failure.
common::Outcome AppendAnnouncement(const common::ConfigRecord& config, BulletinKind kind,
                                   std::string_view fileName);
// Whether the bulletin holds the announcement at or after the place where an append to a file of
// sizeBefore bytes would have begun (its last 128 bytes, where an end-of-file mark may stand).
bool HoldsAnnouncementSince(const common::ConfigRecord& config, BulletinKind kind,
                            std::string_view fileName, std::uint64_t sizeBefore);

// The log line that the bulletins were updated (written even when neither bulletin exists).
common::Outcome LogBulletinsUpdated();

}  // namespace post
