// VDLOAD's screen: started at the beginning of the run, cleared before the work starts, and one
// progress message per entry at row 10, column 10, each written over the last one.
#pragma once

#include <cstdint>
#include <string_view>

#include "load/list_import.h"
#include "screen/display.h"

namespace load {

inline constexpr int kProgressRow = 10;
inline constexpr int kProgressColumn = 10;

screen::DisplayStart StartProgress();
void ClearProgressScreen();
// Gives the terminal back, leaving the last screen on it, so that lines written after it stand
// below the progress.
void StopProgress();

class ScreenProgress : public ProgressDisplay {
 public:
  ScreenProgress() = default;
  ScreenProgress(const ScreenProgress&) = delete;
  ScreenProgress& operator=(const ScreenProgress&) = delete;
  // The last message is on the screen once the import is over.
  ~ScreenProgress() override;

  // No line end and nothing cleared: a shorter message leaves the tail of a longer one visible.
  void Show(std::string_view message) override;

 private:
  bool refreshed_ = false;
  std::int32_t lastRefresh_ = 0;
};

}  // namespace load
