/*
 * Frames a small window and confines the console to its interior between Open and Close, keeping
 * the console area that was in force so that Close can put it back.
 */
#include "setup/dialog.h"

namespace setup {
namespace {

screen::WindowStyle DialogStyle() {
  screen::WindowStyle style;
  style.frame = screen::kSingleFrame;
  style.shadow = true;
  style.clearInterior = true;
  return style;
}

}  // namespace

Dialog::Dialog() : window_(kDialogInterior, DialogStyle()) {}

Dialog::~Dialog() { Close(); }

void Dialog::Open() {
  // The dialog's fixed place lies well inside the screen: its window always opens.
  static_cast<void>(window_.Open());
  previousConsole_ =
      screen::SetConsoleArea(kDialogInterior, window_.Attribute(screen::ColourRole::kWindowText));
  screen::ConsoleClear();
}

void Dialog::Close() {
  // Empty before Open and after an earlier Close, so the destructor's call does not restore the
  // console area twice.
  if (previousConsole_) {
    screen::RestoreConsoleArea(*previousConsole_);
    previousConsole_.reset();
  }
  window_.Close();
}

void Dialog::Clear() { screen::ConsoleClear(); }

std::string Dialog::AskFileName() {
  screen::ConsoleWriteLine();
  screen::ConsoleWriteLine("      Enter Filename to Save Configuration To : ");
  screen::ConsoleWrite("      ");
  std::string name = screen::ConsoleReadLine(255);
  // A reply of 100 characters is cut to its first 80.
  if (name.size() > kFileNameLimit) name.resize(kFileNameLimit);
  return name;
}

}  // namespace setup
