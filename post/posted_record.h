// VDPOST's names for the building of a posted file's record, which it shares with vdfiles
// (common/posted_record.h).
#pragma once

#include "common/posted_record.h"

namespace post {

using common::CatalogueEntry;
using common::ClockReading;
using common::ClockSource;
using common::FillPostedRecord;
using common::kUploaderName;
using common::PasswordFromUserName;
using common::PostingChoices;
using common::ReadLocalClock;

}  // namespace post
