// The fields of an account of the door's user database as listings name and show them (the
// names a sysop also sets them by): the user name as stored, the two counts and the two money
// amounts rounded as MoneyText writes them.
#pragma once

#include <string_view>
#include <vector>

#include "common/listing.h"
#include "common/vd_user_record.h"

namespace common::user {

inline constexpr std::string_view kUserNameField = "userName";
inline constexpr std::string_view kFileCountField = "fileCount";
inline constexpr std::string_view kByteCountField = "byteCount";
inline constexpr std::string_view kBalanceField = "balance";
inline constexpr std::string_view kAmountChargedField = "amountCharged";

// In the order of AccountFields.
std::vector<Column> AccountColumns();
Row AccountFields(const UserRecord& record);

}  // namespace common::user
