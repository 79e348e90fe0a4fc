// The command lines of vdusers, in the GNU style: a command word, then its operands and options
// in any order (`--` ends the options, so that a name may start with "-"). --config FILE may
// stand anywhere.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/listing.h"

namespace vdusers {

enum class Command { kList, kShow, kAdd, kSet, kCredit, kRemove };

struct Assignment {
  std::string field;
  std::string value;
};

struct Request {
  Command command = Command::kList;
  std::string configName;  // VD.CFG to read; empty for the one in the current directory
  bool dryRun = false;
  common::ListingFormat format = common::ListingFormat::kText;
  std::string name;                     // as typed: first name first (UTF-8 or code page 437)
  std::optional<std::string> balance;   // add --balance
  std::vector<Assignment> assignments;  // set
  std::string amount;                   // credit
};

struct [[nodiscard]] ParsedRequest {
  std::optional<Request> request;
  std::string mistake;  // what is wrong with the command line, when there is no request
};

// arguments: the command line after the program's name, --help and --version taken off.
ParsedRequest ParseRequest(std::span<const std::string> arguments);

extern const std::span<const std::string_view> kSynopsis;

}  // namespace vdusers
