/*
 * Shows a directory in a scrolling window and lets the user walk through directories to a file.
 * RunFilePickList opens a Browser at the current directory; its loop draws, waits for a key, and
 * then moves, enters a directory or ends. Load gets the listing from ListPickEntries and replaces
 * the browser's directory, entries and position together, only once the listing has succeeded and
 * is not empty. The drawing and moving code relies on that: entries_ holds at least one entry and
 * current_ is a valid index into it. PickListResult turns the way the loop ended into the caller's
 * result.
 */
#include "setup/file_pick_list.h"

#include <algorithm>

#include "host/directory.h"
#include "host/dos_error.h"
#include "host/dos_path.h"
#include "host/text.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/scroll_bar.h"
#include "screen/window.h"
#include "setup/notices.h"

namespace setup {
namespace {

constexpr std::string_view kMask = "*.*";
constexpr std::size_t kHeaderPathLimit = 38;

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Folds only the ASCII letters; other bytes pass through unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  // Joining to the root gives "/a" and not "//a"; an empty directory is treated as the root.
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// The parent of a host directory path ("/a/b" -> "/a", "/a" -> "/").
std::string ParentOf(std::string_view directory) {
  const auto slash = directory.find_last_of('/');
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(directory.substr(0, slash));
}

// The size test keeps the root: "/a//" becomes "/a", while "/" stays as it is.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A drive's root has no parent entry: the host root, or a directory that a drive letter maps to.
bool IsDriveRoot(std::string_view directory) {
  const std::string listed = WithoutTrailingSlashes(std::string(directory));
  if (listed == "/") return true;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::optional<std::string> root = host::MappedDriveRoot(letter);
    if (root && *root == listed) return true;
  }
  return false;
}

class Browser {
 public:
  explicit Browser(std::string directory)
      : directory_(std::move(directory)),
        window_(kPickListInterior, screen::WindowStyle{.frame = screen::kDoubleFrame}) {}

  screen::ScreenError Open() { return window_.Open(); }

  // On kChosen *chosen holds the path of the chosen file.
  BrowserOutcome Run(std::string* chosen) {
    // Only this first listing can end the run by failing; a directory entered later that fails
    // sounds the bell and the loop goes on.
    if (const BrowserOutcome loaded = Load(directory_);
        loaded.kind != BrowserOutcome::Kind::kChosen) {
      return loaded;
    }
    for (;;) {
      Draw();
      const screen::Key key = screen::ReadKey();
      // kNone ends the list just as Esc does, so the loop cannot spin on a keyboard that keeps
      // returning it.
      if (key == screen::keys::kEscape || key == screen::keys::kNone) {
        return {BrowserOutcome::Kind::kEscaped};
      }
      if (key == screen::keys::kEnter || key == screen::keys::kMouseLeft) {
        // A click that falls on no entry is dropped; a click on an entry selects it and then acts
        // like Enter.
        if (key == screen::keys::kMouseLeft && !SelectClicked()) continue;
        const PickEntry& entry = entries_[current_];
        if (!entry.isDirectory) {
          *chosen = JoinPath(directory_, entry.name);
          return {BrowserOutcome::Kind::kChosen};
        }
        // Built as a separate string before Load runs, because entry refers into entries_, which
        // Load replaces.
        const std::string next =
            entry.name == ".." ? ParentOf(directory_) : JoinPath(directory_, entry.name);
        std::vector<PickEntry> saved = entries_;
        if (Load(next).kind != BrowserOutcome::Kind::kChosen) {
          // A directory that cannot be listed keeps the current list on the screen.
          entries_ = std::move(saved);
          screen::Bell();
        }
        continue;
      }
      Move(key);
    }
  }

 private:
  // Names run along the rows, three cells to a row; the rows scroll.
  int Columns() const { return kPickListInterior.Width() / kPickCellWidth; }
  int VisibleRows() const { return kPickListInterior.Height(); }
  // Row and column count from 0: with three cells to a row, index 7 lies in row 2, column 1.
  int RowOf(std::size_t index) const { return static_cast<int>(index) / Columns(); }
  int ColumnOf(std::size_t index) const { return static_cast<int>(index) % Columns(); }

  // kChosen once the directory is listed and shown.
  BrowserOutcome Load(const std::string& directory) {
    std::vector<PickEntry> entries;
    bool overflowed = false;
    // Lists into local variables, so the early returns below leave the browser's directory,
    // entries and position untouched.
    const host::DosError result = ListPickEntries(directory, &entries, &overflowed);
    if (result != host::DosError::kOk) return {BrowserOutcome::Kind::kListingFailed, result};
    // Can be true only at a drive's root, since any other directory has at least its ".." entry.
    if (entries.empty()) return {BrowserOutcome::Kind::kNoFiles};
    if (overflowed) screen::Bell();
    directory_ = directory;
    entries_ = std::move(entries);
    current_ = 0;
    firstRow_ = 0;
    window_.SetTitle(PickListHeader(directory_));
    window_.DrawFrameAndHeaders();
    return {BrowserOutcome::Kind::kChosen};
  }

  void Move(screen::Key key) {
    const std::size_t last = entries_.size() - 1;
    const std::size_t across = static_cast<std::size_t>(Columns());
    const std::size_t page = across * static_cast<std::size_t>(VisibleRows());
    if (key == screen::keys::kUp || screen::IsCtrl(key, 'E')) {
      if (current_ >= across) current_ -= across;
    } else if (key == screen::keys::kDown || screen::IsCtrl(key, 'X')) {
      // Stays put when no cell lies directly below: with three across and eight entries, index 4
      // moves to 7, but 5 would need 8 and does not move.
      if (current_ + across <= last) current_ += across;
    } else if (key == screen::keys::kLeft || screen::IsCtrl(key, 'S')) {
      if (current_ > 0) --current_;
    } else if (key == screen::keys::kRight || screen::IsCtrl(key, 'D')) {
      if (current_ < last) ++current_;
    } else if (key == screen::keys::kHome || key == screen::keys::kCtrlPageUp) {
      current_ = 0;
    } else if (key == screen::keys::kEnd || key == screen::keys::kCtrlPageDown) {
      current_ = last;
    } else if (key == screen::keys::kPageUp) {
      // Less than a page from the top, the selection goes to the first row and keeps its column:
      // with three across and a page of 30, index 13 goes to 1.
      current_ = current_ >= page ? current_ - page : current_ % across;
    } else if (key == screen::keys::kPageDown) {
      // A short last page ends the step at the last entry, which may be in another column.
      current_ = std::min(last, current_ + page);
    } else if (!screen::IsExtended(key) && screen::AsciiOf(key) >= 0x20) {
      // Comes last, so the control letters above act as cursor keys and only characters from the
      // space upwards search for a name.
      current_ = TypeAheadIndex(entries_, current_, screen::AsciiOf(key));
    }
  }

  // Makes the clicked cell current; false when the click fell on no entry.
  bool SelectClicked() {
    const screen::MousePoint point = screen::MousePosition();
    if (!kPickListInterior.Contains(point.row, point.column)) return false;
    const int cell = (point.column - kPickListInterior.left) / kPickCellWidth;
    // Catches a click in the columns left over at the right when the interior is not a whole
    // number of cells wide.
    if (cell >= Columns()) return false;
    // Uses the firstRow_ of the last Draw, the one the user clicked on: with firstRow_ 4, the
    // second visible row and cell 2 of three give (4 + 1) * 3 + 2 = 17.
    const std::size_t index = static_cast<std::size_t>(
        (firstRow_ + point.row - kPickListInterior.top) * Columns() + cell);
    if (index >= entries_.size()) return false;
    current_ = index;
    return true;
  }

  void Draw() {
    const int row = RowOf(current_);
    // Scrolls just far enough to show the current row: with ten visible rows and firstRow_ 0, row
    // 12 makes firstRow_ 3. Must run before the cells are drawn, as their indexes are counted from
    // firstRow_.
    if (row < firstRow_) firstRow_ = row;
    if (row >= firstRow_ + VisibleRows()) firstRow_ = row - VisibleRows() + 1;

    window_.ClearInterior();
    for (int line = 0; line < VisibleRows(); ++line) {
      for (int cell = 0; cell < Columns(); ++cell) {
        const std::size_t index = static_cast<std::size_t>((firstRow_ + line) * Columns() + cell);
        // Cells past the last entry keep the blanks that ClearInterior left.
        if (index >= entries_.size()) break;
        const PickEntry& entry = entries_[index];
        // Cut or padded to the exact cell width, so a long name cannot run into the next cell and
        // the selection colour fills the whole cell.
        std::string text = " " + entry.Shown();
        text.resize(kPickCellWidth, ' ');
        screen::ColourRole role;
        if (index == current_) {
          role = entry.isDirectory ? screen::ColourRole::kSelectedAlternateItem
                                   : screen::ColourRole::kSelectedItem;
        } else {
          role = entry.isDirectory ? screen::ColourRole::kAlternateItem
                                   : screen::ColourRole::kWindowText;
        }
        window_.WriteAt(line + 1, cell * kPickCellWidth + 1, text, role);
      }
    }
    const screen::Rect interior = kPickListInterior;
    const screen::ScrollBarColours colours{window_.Attribute(screen::ColourRole::kScrollBar),
                                           window_.Attribute(screen::ColourRole::kSlider)};
    // The bar lies one column right of the interior and measures rows of the whole list, not
    // single entries.
    screen::DrawVerticalScrollBar(interior.right + 1, interior.top, interior.bottom, row,
                                  RowOf(entries_.size() - 1) + 1, colours);
    screen::DrawHorizontalScrollBar(interior.bottom + 1, interior.left, interior.right,
                                    ColumnOf(current_), Columns(), colours);
    // Row and column are turned back into screen positions here, by subtracting the scrolled rows
    // and adding the interior's corner.
    screen::SetCursor(interior.top + row - firstRow_,
                      interior.left + ColumnOf(current_) * kPickCellWidth);
  }

  std::string directory_;
  screen::Window window_;
  std::vector<PickEntry> entries_;
  std::size_t current_ = 0;
  int firstRow_ = 0;
};

}  // namespace

PickResult PickListResult(BrowserOutcome outcome) {
  switch (outcome.kind) {
    case BrowserOutcome::Kind::kChosen:
      return PickResult::kChosen;
    case BrowserOutcome::Kind::kEscaped:
      return PickResult::kEscaped;
    case BrowserOutcome::Kind::kNoFiles:
      return PickResult::kNoFiles;
    case BrowserOutcome::Kind::kListingFailed:
      break;
  }
  // DOS error 8: not enough memory for the listing.
  constexpr int kNotEnoughMemory = 8;
  // Only a failed listing gets this far; an error that none of the three tests matches becomes
  // kOtherError.
  if (outcome.error == host::DosError::kFileNotFound) return PickResult::kFileNotFound;
  if (outcome.error == host::DosError::kPathNotFound) return PickResult::kPathNotFound;
  if (host::DosErrorNumber(outcome.error) == kNotEnoughMemory) return PickResult::kNoMemory;
  return PickResult::kOtherError;
}

std::string PickEntry::Shown() const {
  std::string shown = LowerCase(name);
  if (isDirectory) shown += '\\';
  return shown;
}

host::DosError ListPickEntries(std::string_view directory, std::vector<PickEntry>* entries,
                               bool* overflowed) {
  entries->clear();
  *overflowed = false;
  std::vector<host::DirectoryEntry> listing;
  const host::DosError result = host::ListDirectory(directory, &listing);
  if (result != host::DosError::kOk) return result;

  std::vector<PickEntry> directories;
  std::vector<PickEntry> files;
  for (const auto& item : listing) {
    // Also drops any "." and ".." that the host lists, so the one ".." in the result is the entry
    // added below.
    if (item.isHidden || item.name.empty() || item.name[0] == '.') continue;
    (item.isDirectory ? directories : files).push_back({item.name, item.isDirectory});
  }
  // Orders without regard to case; names that differ only in case fall back to their exact
  // spelling, so "README" comes before "readme" whatever order the host lists them in.
  const auto byUpperName = [](const PickEntry& a, const PickEntry& b) {
    const std::string upperA = host::UpperCase(a.name);
    const std::string upperB = host::UpperCase(b.name);
    return upperA != upperB ? upperA < upperB : a.name < b.name;
  };
  std::sort(directories.begin(), directories.end(), byUpperName);
  std::sort(files.begin(), files.end(), byUpperName);

  // Added before the sorted groups, so it stands first and takes one place of the capacity.
  if (!IsDriveRoot(directory)) entries->push_back({"..", true});
  for (auto* group : {&directories, &files}) {
    for (auto& entry : *group) {
      // Directories are added first, so a full list loses files before it loses directories. The
      // shortened list still counts as a success; the caller learns of it through overflowed
      // alone.
      if (entries->size() >= kPickListCapacity) {
        *overflowed = true;
        return host::DosError::kOk;
      }
      entries->push_back(std::move(entry));
    }
  }
  return host::DosError::kOk;
}

std::string PickListHeader(std::string_view directory) {
  std::string path = JoinPath(directory, kMask);
  if (path.size() > kHeaderPathLimit) {
    // Two characters, three dots and the last 33 make exactly 38, so the end of the path and the
    // mask stay readable.
    path = path.substr(0, 2) + "..." + path.substr(path.size() - 33);
  }
  return " " + path + " ";
}

std::size_t TypeAheadIndex(const std::vector<PickEntry>& entries, std::size_t current,
                           unsigned char character) {
  const unsigned char wanted = host::UpperChar(character);
  // Starts after the current entry and wraps round, so repeating a letter steps through its
  // matches: with five entries and current 3 the order is 4, 0, 1, 2, 3. The last step tests the
  // current entry itself.
  for (std::size_t step = 1; step <= entries.size(); ++step) {
    const std::size_t index = (current + step) % entries.size();
    const std::string shown = entries[index].Shown();
    if (!shown.empty() && host::UpperChar(static_cast<unsigned char>(shown[0])) == wanted) {
      return index;
    }
  }
  return current;
}

PickResult RunFilePickList(std::string* chosen, std::string* exactPath) {
  Browser browser(host::CurrentDirectory());
  if (browser.Open() != screen::ScreenError::kNone) {
    Notice("Couldnt Init the File Pop-UP", 0);
    return PickResult::kOtherError;
  }
  std::string path;
  const PickResult result = PickListResult(browser.Run(&path));
  // On the other results both output strings keep what the caller had in them.
  if (result == PickResult::kChosen) {
    *chosen = host::UpperCase(path).substr(0, kPickListNameLimit);
    // Neither upper-cased nor cut, unlike *chosen, so it still names the file where the host tells
    // upper from lower case.
    if (exactPath != nullptr) *exactPath = path;
  }
  return result;
}

}  // namespace setup
