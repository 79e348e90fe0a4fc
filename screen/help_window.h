// The help window of VDSETUP: context help shown from the help file on F1. One window, built at
// start-up over the opened file, shows a topic with its name in the frame, pages of 11 lines,
// cross-references followed with Tab and Enter, a history for Alt-F1 and the topic index on F1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/cells.h"
#include "screen/help_file.h"
#include "screen/help_text.h"
#include "screen/keys.h"

namespace screen {

// Where the window lies: the interior, and every cell it covers with frame and shadow.
inline constexpr Rect kHelpInterior{9, 8, 72, 18};
inline constexpr int kHelpPageLines = 11;
// Text starts one column inside the interior and leaves the last column blank.
inline constexpr int kHelpTextColumn = kHelpInterior.left + 1;
inline constexpr int kHelpTextWidth = kHelpInterior.right - kHelpInterior.left - 1;
inline constexpr int kHelpLongestShownName = 58;

struct HelpAttributes {
  std::uint8_t text = 0x07;
  std::uint8_t emphasisA = 0x0F;
  std::uint8_t emphasisB = 0x01;
  std::uint8_t emphasisC = 0x70;
  std::uint8_t crossReference = 0x09;
  std::uint8_t selectedCrossReference = 0x70;
  std::uint8_t frame = 0x0F;  // also the texts in the frame
  std::uint8_t shadow = 0x07;
};

class HelpWindow {
 public:
  // Set-up over the help file (its path as the file search found it).
  HelpOpenResult Open(std::string_view fileName);
  bool IsOpen() const { return file_.IsOpen(); }
  int TopicCount() const { return file_.Header().topicCount; }

  // Shows the topic and lets the user read until Esc, then removes the window from the screen.
  // A topic that does not exist or cannot be read sounds the bell and shows nothing.
  void ShowTopic(int topic);

 private:
  struct TopicView {
    int topic = 0;
    HelpText text;
    std::string name;
    int top = 0;        // first line shown
    int left = 0;       // first column shown
    int selected = -1;  // the cross-reference under the cursor
  };
  struct Place {
    int topic, top, left, selected;
  };
  enum class Next { kStay, kClose };

  // What became of a topic asked for inside the window: shown; refused (a number beyond the
  // file's topics: the bell, and the window stays); failed (marked absent or unreadable: the
  // bell, and the window closes).
  enum class Reached { kShown, kRefused, kFailed };

  HelpStatus Load(int topic, TopicView* view);
  Reached GoTo(int topic, TopicView* view);
  // Rings for a topic that was not shown, and tells whether the window closes over it.
  static Next AfterMiss(Reached reached);
  Next HandleTopicKey(Key key, TopicView* view);
  Next RunIndex(TopicView* view);
  int LongestLeft() const;
  void ScrollTo(TopicView* view, int top, int left) const;
  void SelectCrossReference(TopicView* view, int which) const;

  void DrawFrame(std::string_view title, std::string_view bottom) const;
  void DrawShadow() const;
  void DrawTopic(const TopicView& view) const;
  void DrawIndex(const std::vector<std::string>& names, int selected, int top) const;
  // A cell of the index: the longest name (as the header gives it, or longer when a name is)
  // and a blank on each side, within the interior.
  int IndexCellWidth(const std::vector<std::string>& names) const;

  HelpFile file_;
  HelpAttributes attributes_;
  std::vector<Place> history_;
};

}  // namespace screen
