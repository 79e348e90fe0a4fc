#define NCURSES_WIDECHAR 1
#include "host/terminal.h"

#include <curses.h>

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/runtime.h"
#include "host/stop.h"
#include "host/utf8.h"

namespace host::terminal {
namespace {

struct TerminalState {
  SCREEN* screen = nullptr;
  bool active = false;
  bool mouse = false;
  int colours = 8;
  std::vector<Glyph> shown;  // what the terminal shows now; empty: unknown
  int shownColumns = 0;
  bool leaveLastScreen = false;
  bool inputClosed = false;              // the terminal hung up: no key can come any more
  std::map<int, NamedKey> extendedKeys;  // ncurses key codes of modified keys
};

TerminalState& State() {
  static TerminalState state;
  return state;
}

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to curses order.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr int kLongestSingleWaitMilliseconds = 250;

constexpr char kMotionTrackingOn[] = "\033[?1003h";
constexpr char kMotionTrackingOff[] = "\033[?1003l";

// Signals after which the terminal is put back before the process ends. A program that handles
// the stop signals itself or ignores SIGPIPE (host/stop.h) keeps them: only a signal left at its
// default action is taken over.
constexpr int kFatalSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,
                                 SIGABRT, SIGSEGV, SIGBUS,  SIGFPE};

void RestoreOnSignal(int signalNumber) {
  State().leaveLastScreen = false;  // no stdio inside a signal handler
  Stop();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void StopAtExit() { Stop(); }

// The characters last shown, row by row without trailing blanks, up to the last row that holds
// anything; colours are left out.
std::string LastScreenAsText(const TerminalState& state) {
  if (state.shownColumns <= 0) return {};
  std::vector<std::string> rows;
  for (std::size_t start = 0;
       start + static_cast<std::size_t>(state.shownColumns) <= state.shown.size();
       start += static_cast<std::size_t>(state.shownColumns)) {
    std::size_t end = start + static_cast<std::size_t>(state.shownColumns);
    while (end > start &&
           (state.shown[end - 1].character == U' ' || state.shown[end - 1].character == 0)) {
      --end;
    }
    std::string row;
    for (std::size_t i = start; i < end; ++i) AppendUtf8(state.shown[i].character, &row);
    rows.push_back(std::move(row));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// Modified keys that terminfo names (xterm style) or that common terminals send without a
// terminfo name; each gets a key code once, so that ReadInput can tell them apart.
void LearnExtendedKeys() {
  struct Known {
    const char* capability;
    const char* sequence;
    NamedKey key;
  };
  static const Known kKnown[] = {
      {"kPRV5", "\033[5;5~", NamedKey::kCtrlPageUp},
      {"kNXT5", "\033[6;5~", NamedKey::kCtrlPageDown},
      {"kHOM5", "\033[1;5H", NamedKey::kCtrlHome},
      {"kEND5", "\033[1;5F", NamedKey::kCtrlEnd},
      {"kLFT5", "\033[1;5D", NamedKey::kCtrlLeft},
      {"kRIT5", "\033[1;5C", NamedKey::kCtrlRight},
      {nullptr, "\033[5^", NamedKey::kCtrlPageUp},
      {nullptr, "\033[6^", NamedKey::kCtrlPageDown},
      {nullptr, "\033[1;3P", NamedKey::kAltF1},
      {nullptr, "\033O3P", NamedKey::kAltF1},
      {nullptr, "\033[1~", NamedKey::kHome},
      {nullptr, "\033[4~", NamedKey::kEnd},
      {nullptr, "\033[H", NamedKey::kHome},
      {nullptr, "\033[F", NamedKey::kEnd},
      {nullptr, "\033[11~", NamedKey::kF1},
      {nullptr, "\033[Z", NamedKey::kShiftTab},
  };
  int nextCode = KEY_MAX + 200;
  for (const Known& known : kKnown) {
    const char* sequence = known.sequence;
    if (known.capability != nullptr) {
      char* fromTerminfo = tigetstr(const_cast<char*>(known.capability));
      if (fromTerminfo != nullptr && fromTerminfo != reinterpret_cast<char*>(-1)) {
        const int code = key_defined(fromTerminfo);
        if (code > 0) State().extendedKeys.emplace(code, known.key);
      }
    }
    int code = key_defined(sequence);
    if (code == 0) {
      code = nextCode++;
      define_key(sequence, code);
    }
    if (code > 0) State().extendedKeys.emplace(code, known.key);
  }
}

std::optional<NamedKey> NamedKeyOf(int code) {
  switch (code) {
    case KEY_UP:
      return NamedKey::kUp;
    case KEY_DOWN:
      return NamedKey::kDown;
    case KEY_LEFT:
      return NamedKey::kLeft;
    case KEY_RIGHT:
      return NamedKey::kRight;
    case KEY_HOME:
    case KEY_FIND:
    case KEY_A1:
      return NamedKey::kHome;
    case KEY_END:
    case KEY_SELECT:
    case KEY_C1:
      return NamedKey::kEnd;
    case KEY_PPAGE:
    case KEY_A3:
      return NamedKey::kPageUp;
    case KEY_NPAGE:
    case KEY_C3:
      return NamedKey::kPageDown;
    case KEY_IC:
      return NamedKey::kInsert;
    case KEY_DC:
      return NamedKey::kDelete;
    case KEY_BACKSPACE:
      return NamedKey::kBackspace;
    case KEY_BTAB:
      return NamedKey::kShiftTab;
    case KEY_ENTER:
      return NamedKey::kEnter;
    case KEY_F(1):
      return NamedKey::kF1;
    case KEY_F(49):
      return NamedKey::kAltF1;  // xterm: F49 to F60 are Alt and F1 to F12
    default:
      break;
  }
  const auto found = State().extendedKeys.find(code);
  if (found != State().extendedKeys.end()) return found->second;
  return std::nullopt;
}

attr_t AttributesAndPair(std::uint8_t attribute, bool blinkEnabled, short* pair) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x0F;
  attr_t extra = A_NORMAL;
  if (blinkEnabled && (background & 0x08)) {
    background &= 0x07;
    extra |= A_BLINK;
  }
  int cursesForeground = kCursesColour[foreground & 7];
  int cursesBackground = kCursesColour[background & 7];
  if (State().colours >= 16) {
    if (foreground & 8) cursesForeground += 8;
    if (background & 8) cursesBackground += 8;
  } else if (foreground & 8) {
    extra |= A_BOLD;
  }
  const int allocated = has_colors() ? alloc_pair(cursesForeground, cursesBackground) : 0;
  *pair = static_cast<short>(allocated < 0 ? 0 : allocated);
  if (!has_colors() && (attribute & 0x70) == 0x70) extra |= A_REVERSE;
  return extra;
}

}  // namespace

StartReport Start(int minimumRows, int minimumColumns, SignalKeys signalKeys) {
  StartReport report;
  TerminalState& state = State();
  if (state.active) {
    report.outcome = StartOutcome::kStarted;
    getmaxyx(stdscr, report.rows, report.columns);
    return report;
  }
  // The screen's code page 437 characters go out as UTF-8; a locale without it (LANG unset,
  // as under cron or CI) falls back to C.UTF-8 rather than showing question marks.
  const char* locale = std::setlocale(LC_CTYPE, "");
  if (locale == nullptr || std::string_view(nl_langinfo(CODESET)) != "UTF-8") {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  state.screen = newterm(nullptr, stdout, stdin);
  if (state.screen == nullptr) return report;
  set_term(state.screen);
  getmaxyx(stdscr, report.rows, report.columns);
  if (report.rows < minimumRows || report.columns < minimumColumns) {
    endwin();
    delscreen(state.screen);
    state.screen = nullptr;
    report.outcome = StartOutcome::kTooSmall;
    return report;
  }
  state.active = true;
  static bool handlersInstalled = false;
  if (!handlersInstalled) {
    handlersInstalled = true;
    RegisterExitHandler(&StopAtExit);
    std::atexit(&StopAtExit);
    for (int signalNumber : kFatalSignals) {
      // A signal the caller ignores (nohup) stays ignored, one the program handles stays its own.
      struct sigaction current {};
      if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler != SIG_DFL) {
        continue;
      }
      std::signal(signalNumber, &RestoreOnSignal);
    }
  }
  // cbreak leaves the terminal's signal keys (and its break) on, raw turns them into keys.
  if (signalKeys == SignalKeys::kSendSignals) {
    cbreak();
  } else {
    raw();
  }
  state.inputClosed = false;
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(25);
  if (has_colors()) {
    start_color();
    state.colours = COLORS;
  }
  state.mouse = mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED | BUTTON3_PRESSED | BUTTON3_CLICKED |
                              REPORT_MOUSE_POSITION,
                          nullptr) != 0;
  mouseinterval(0);
  // Motion reports (any-event tracking), so that the software mouse cursor can follow.
  if (state.mouse) {
    putp(kMotionTrackingOn);
    fflush(stdout);
  }
  LearnExtendedKeys();
  state.shown.clear();
  report.outcome = StartOutcome::kStarted;
  return report;
}

void Stop() {
  TerminalState& state = State();
  if (!state.active) return;
  state.active = false;
  if (state.mouse) putp(kMotionTrackingOff);
  curs_set(1);
  endwin();
  if (state.leaveLastScreen) {
    const std::string text = LastScreenAsText(state);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

void SetLeaveLastScreen(bool leave) { State().leaveLastScreen = leave; }

bool Active() { return State().active; }

void Invalidate() { State().shown.clear(); }

void Present(const Glyph* glyphs, int rows, int columns, int cursorRow, int cursorColumn,
             CursorStyle cursor, bool blinkEnabled) {
  TerminalState& state = State();
  if (!state.active) return;
  int terminalRows = 0;
  int terminalColumns = 0;
  getmaxyx(stdscr, terminalRows, terminalColumns);
  if (terminalRows < rows || terminalColumns < columns) {
    // Shrunk while running: a notice instead of a clipped screen, until it is large again.
    erase();
    mvaddstr(0, 0, "Please make the terminal at least 80 x 25.");
    curs_set(0);
    refresh();
    state.shown.clear();
    return;
  }
  const std::size_t count = static_cast<std::size_t>(rows * columns);
  const bool repaintAll = state.shown.size() != count || state.shownColumns != columns;
  if (repaintAll) {
    state.shown.assign(count, Glyph{});
    state.shownColumns = columns;
    clearok(stdscr, TRUE);
  }
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const std::size_t index = static_cast<std::size_t>(row * columns + column);
      const Glyph& glyph = glyphs[index];
      if (!repaintAll && state.shown[index] == glyph) continue;
      state.shown[index] = glyph;
      short pair = 0;
      const attr_t attributes = AttributesAndPair(glyph.attribute, blinkEnabled, &pair);
      wchar_t text[2] = {static_cast<wchar_t>(glyph.character), L'\0'};
      cchar_t cell;
      setcchar(&cell, text, attributes, pair, nullptr);
      mvadd_wch(row, column, &cell);
    }
  }
  if (cursor != CursorStyle::kHidden) {
    move(cursorRow, cursorColumn);
    curs_set(cursor == CursorStyle::kBlock ? 2 : 1);
  } else {
    curs_set(0);
  }
  refresh();
}

void Beep() {
  if (State().active) beep();
}

namespace {

// Waits up to the time given (negative: without limit) for one input from curses; ERR when
// none came, when a stop was requested or when the terminal hung up. The wait is our own poll
// of the terminal and of the stop request, and curses is only asked when it can answer at once
// (what it holds already, a resize it noted, or input poll found), so that neither a stop
// request nor a hung-up terminal can leave it waiting.
int ReadCurses(int timeoutMilliseconds, wint_t* character) {
  TerminalState& state = State();
  timeout(0);
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const int kind = get_wch(character);
    if (kind != ERR) return kind;
    if (host::StopRequested() || state.inputClosed) return ERR;
    // Bounded waits: a resize signal that lands just before poll starts is seen at the next
    // round rather than with the next key.
    int wait = kLongestSingleWaitMilliseconds;
    if (timeoutMilliseconds >= 0) {
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
      const int left = timeoutMilliseconds - static_cast<int>(elapsed);
      if (left <= 0) return ERR;
      if (left < wait) wait = left;
    }
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {host::StopWakeDescriptor(), POLLIN, 0}};
    const nfds_t count = watched[1].fd >= 0 ? 2 : 1;
    if (::poll(watched, count, wait) <= 0) continue;  // timed out, or a signal (a resize)
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) continue;
    const int ready = get_wch(character);
    if (ready != ERR) return ready;
    // Nothing to read where the terminal reported something: when it reported its end, it has
    // gone for good; otherwise the caller counts the empty read.
    if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) state.inputClosed = true;
    return ERR;
  }
}

}  // namespace

std::optional<Input> ReadInput(int timeoutMilliseconds) {
  if (!State().active) return std::nullopt;
  wint_t character = 0;
  const int kind = ReadCurses(timeoutMilliseconds, &character);
  if (kind == ERR) return std::nullopt;
  Input input;
  if (kind == KEY_CODE_YES) {
    const int code = static_cast<int>(character);
    if (code == KEY_RESIZE) {
      input.kind = Input::Kind::kResize;
      return input;
    }
    if (code == KEY_MOUSE) {
      MEVENT event;
      input.kind = Input::Kind::kOther;
      if (getmouse(&event) != OK) return input;
      input.row = event.y;
      input.column = event.x;
      if (event.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) {
        input.kind = Input::Kind::kMouseLeft;
        return input;
      }
      if (event.bstate & (BUTTON3_PRESSED | BUTTON3_CLICKED)) {
        input.kind = Input::Kind::kMouseRight;
        return input;
      }
      if (event.bstate & REPORT_MOUSE_POSITION) {
        input.kind = Input::Kind::kMouseMove;
        return input;
      }
      return input;
    }
    const std::optional<NamedKey> named = NamedKeyOf(code);
    if (!named) {
      input.kind = Input::Kind::kOther;
      return input;
    }
    input.kind = Input::Kind::kNamedKey;
    input.namedKey = *named;
    return input;
  }
  // Esc is a key of its own even when another key follows at once: Alt-F1 comes as its own
  // sequence (xterm style, which tmux also sends), and taking Esc and F1 typed quickly one
  // after the other for Alt-F1 would lose both.
  input.kind = Input::Kind::kCharacter;
  input.character = static_cast<char32_t>(character);
  return input;
}

bool InputClosed() { return State().inputClosed; }

bool MouseAvailable() { return State().active && State().mouse; }

bool HasColours() { return State().active && has_colors(); }

}  // namespace host::terminal
