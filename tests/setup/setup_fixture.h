// A fresh screen model, a fresh working directory and recorded notices for every editor test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screen/cells.h"

#include "screen/display.h"
#include "screen/keyboard.h"
#include "setup/notices.h"
#include "tests/support/temp_dir.h"

namespace setup {

// The whole screen as it stood when a key was read.
struct Snapshot {
  std::vector<screen::Cell> cells;
  screen::Cell At(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * screen::kColumns + column - 1)];
  }
  std::string Text(int row, int first, int last) const {
    std::string text;
    for (int column = first; column <= last; ++column)
      text += static_cast<char>(At(row, column).character);
    return text;
  }
};

inline Snapshot TakeSnapshot() {
  Snapshot snapshot;
  for (int row = 1; row <= screen::kRows; ++row) {
    for (int column = 1; column <= screen::kColumns; ++column) {
      snapshot.cells.push_back(screen::CellAt(row, column));
    }
  }
  return snapshot;
}

// Scripted keys that keep a picture of the screen each time a key is asked for.
class SnapshotKeys : public screen::ScriptedKeys {
 public:
  std::optional<screen::KeyEvent> Next(int timeoutMilliseconds) override {
    if (Remaining() > 0) snapshots.push_back(TakeSnapshot());
    return ScriptedKeys::Next(timeoutMilliseconds);
  }
  std::vector<Snapshot> snapshots;
};

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen::ResetForTesting();
    dir.Enter();
    RecordNoticesForTesting(&notices);
  }
  void TearDown() override {
    RecordNoticesForTesting(nullptr);
    screen::ResetForTesting();
  }
  screen::ScriptedKeys* Keys() { return screen::UseScriptedKeys(); }
  SnapshotKeys* UseSnapshotKeys() {
    auto keys = std::make_unique<SnapshotKeys>();
    SnapshotKeys* raw = keys.get();
    screen::SetKeySource(std::move(keys));
    return raw;
  }

  testing_support::TempDir dir;
  std::vector<RecordedNotice> notices;
};

}  // namespace setup
