// Announcing a posted file in the board's plain-text and ANSI bulletins, the two files named in
// VD.CFG. A bulletin that does not exist is skipped; they are never created.
#pragma once

#include <string_view>

#include "common/config_record.h"

namespace post {

// Appends the announcement to each existing bulletin (writing over an end-of-file mark in the
// file's last 128 bytes), then logs that the bulletins were updated.
void AnnounceFile(const common::ConfigRecord& config, std::string_view fileName);

}  // namespace post
