// ZIP archives for tests, written with libarchive's writer: each member a name and its bytes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vdfiles_testing {

void WriteZip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace vdfiles_testing
