// The sample board of examples/ in a directory, filled as examples/run-sample.sh fills it: two
// file lists loaded into the door's catalogue by vdload, the door's two accounts, and one run of
// vdpost that posts three files and re-credits a user for a fourth. Drive C: is the directory.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/program_run.h"

namespace vdisam_testing {

inline constexpr char kBoardFiles[] = "C:\\WC30\\FILES\\ALLFILES";
inline constexpr char kDoorFiles[] = "C:\\WC30\\VD\\FILEDAT";
inline constexpr char kDoorUsers[] = "C:\\WC30\\VD\\USERDAT";

// A built program (or vdisam) run in directory with drive C: mapped to drive.
testing_support::ProgramRun RunIn(
    const std::string& drive, const std::string& directory, const std::string& program,
    std::vector<std::string> arguments,
    std::vector<std::pair<std::string, std::optional<std::string>>> environment = {});

// Fills root with the board; false (with a test failure) when a program failed.
bool FillSampleBoard(const std::string& root);

}  // namespace vdisam_testing
