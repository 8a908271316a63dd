#include "terminal/terminal_console.hpp"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "console/line_editor.hpp"
#include "console/safe_text.hpp"

#if defined(__SANITIZE_ADDRESS__)
// When newterm refuses a terminal type, the library keeps the screen it had
// begun to set up; that memory is not the program's to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:new_prescr\n"; }
#endif

namespace velorin::terminal {

using namespace console;

namespace {

// The decoder's key codes are the library's.
static_assert(keycodes::kMin == KEY_MIN && keycodes::kDown == KEY_DOWN && keycodes::kUp == KEY_UP);
static_assert(keycodes::kLeft == KEY_LEFT && keycodes::kRight == KEY_RIGHT);
static_assert(keycodes::kHome == KEY_HOME && keycodes::kBackspace == KEY_BACKSPACE);
static_assert(keycodes::kF0 == KEY_F0 && keycodes::kDelete == KEY_DC &&
              keycodes::kInsert == KEY_IC);
static_assert(keycodes::kPageDown == KEY_NPAGE && keycodes::kPageUp == KEY_PPAGE);
static_assert(keycodes::kEnter == KEY_ENTER && keycodes::kLowerLeft == KEY_LL);
static_assert(keycodes::kKeypadUpperLeft == KEY_A1 && keycodes::kKeypadUpperRight == KEY_A3);
static_assert(keycodes::kKeypadCentre == KEY_B2 && keycodes::kKeypadLowerLeft == KEY_C1);
static_assert(keycodes::kKeypadLowerRight == KEY_C3 && keycodes::kEnd == KEY_END);
static_assert(keycodes::kFind == KEY_FIND && keycodes::kSelect == KEY_SELECT);
static_assert(keycodes::kMouse == KEY_MOUSE && keycodes::kResize == KEY_RESIZE);
static_assert(KeyDecoder::kNothingMore == ERR);
static_assert(sizeof(wchar_t) == 4, "wide characters hold Unicode code points");
static_assert(sizeof(chtype) <= sizeof(std::uint32_t));

// A lone Escape acts after this long instead of the library's second.
constexpr int kEscapeDelayMs = 25;
// Once ESC [, ESC O or a terminal's string has come, the rest may follow
// this much later (a slow line) and still belong to it.
constexpr int kSequenceDelayMs = 1000;
// Input reported again and again that yields no byte: the terminal is gone.
constexpr int kMostFruitlessReads = 100;

[[nodiscard]] bool hasCapability(const char* name) {
  const char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

[[nodiscard]] std::string capability(const char* name) {
  return hasCapability(name) ? withoutPadding(tigetstr(name)) : std::string();
}

// The terminal's line-drawing set has the horizontal line: its character
// pairs (vt100 letter, own character) include "q" for it.
[[nodiscard]] bool hasHorizontalLine() {
  if (!hasCapability("smacs")) return false;
  const std::string pairs = capability("acsc");
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i] == 'q') return true;
  }
  return false;
}

// A cell as the terminal can show it: no control characters.
[[nodiscard]] char32_t showable(char32_t c) { return isControlCharacter(c) ? U' ' : c; }

// The reason no file can be opened now (too many open files), or 0. A
// terminal description that cannot be read for that says nothing about the
// terminal type.
[[nodiscard]] int descriptorShortage() {
  const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (probe >= 0) {
    ::close(probe);
    return 0;
  }
  return errno == EMFILE || errno == ENFILE ? errno : 0;
}

// The keypad keys as this terminal's description and the library know them.
[[nodiscard]] std::vector<std::pair<int, Key>> describedKeypad() {
  std::vector<DescribedKey> described;
  for (const std::string& name : describedKeyNames()) {
    if (!hasCapability(name.c_str())) continue;
    const char* sequence = tigetstr(name.c_str());
    const int code = key_defined(sequence);
    described.push_back(DescribedKey{name, sequence, code > 0 ? code : 0});
  }
  return keypadKeys(described);
}

// Ctrl-S and Ctrl-Q are keys, not flow control that freezes the screen. The
// library keeps the modes as the program's, for every return after Ctrl-Z.
void allowControlKeys() {
  termios modes{};
  if (::tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  def_prog_mode();
}

// The parts one below the other, each wrapped at its blanks into lines of
// at most `width` characters. A word wider than that is cut into pieces
// when cutWords is set; otherwise the parts do not fit and nothing comes.
[[nodiscard]] std::vector<std::string> wrappedParts(const std::vector<std::string_view>& parts,
                                                    std::size_t width, bool cutWords) {
  std::vector<std::string> lines;
  for (const std::string_view part : parts) {
    bool continued = false;  // the part's last line may take another word
    for (std::size_t at = 0; at < part.size();) {
      std::size_t end = std::min(part.find(' ', at), part.size());
      std::string_view word = part.substr(at, end - at);
      at = end + 1;
      if (continued && lines.back().size() + 1 + word.size() <= width) {
        lines.back().append(" ").append(word);
        continue;
      }
      if (word.size() > width && !cutWords) return {};
      for (; word.size() > width; word.remove_prefix(width)) {
        lines.emplace_back(word.substr(0, width));
      }
      lines.emplace_back(word);
      continued = true;
    }
  }
  return lines;
}

}  // namespace

std::vector<std::string> sizeNotice(int columns, int rows) {
  const auto width = static_cast<std::size_t>(std::max(columns, 1));
  const auto rowCount = static_cast<std::size_t>(std::max(rows, 1));
  char needed[16];
  std::snprintf(needed, sizeof needed, "%dx%d", kColumns, kRows);
  char found[32];
  std::snprintf(found, sizeof found, "%dx%d", columns, rows);
  const std::string neededWords = std::string(needed) + " needed,";
  const std::string foundWords = std::string(found) + " found";
  // The longest wording that fits on one row,
  const std::string oneRow[] = {
      "Terminal too small: " + neededWords + " " + foundWords,
      "Too small: " + neededWords + " " + foundWords,
      neededWords + " " + foundWords,
  };
  for (const std::string& wording : oneRow) {
    if (wording.size() <= width) return {wording};
  }
  // else the longest that fits on the rows, its parts one below the other,
  const std::vector<std::string_view> parts[] = {
      {"Terminal too small:", neededWords, foundWords},
      {"Too small:", neededWords, foundWords},
      {neededWords, foundWords},
  };
  for (const std::vector<std::string_view>& wording : parts) {
    const std::vector<std::string> lines = wrappedParts(wording, width, false);
    if (!lines.empty() && lines.size() <= rowCount) return lines;
  }
  // else the two sizes, cut to the rows there are.
  std::vector<std::string> sizes = wrappedParts({std::string(needed) + " " + found}, width, true);
  sizes.resize(std::min(sizes.size(), rowCount));
  return sizes;
}

std::string withoutPadding(std::string_view capability) {
  std::string out;
  for (std::size_t i = 0; i < capability.size(); ++i) {
    if (capability[i] == '$' && i + 1 < capability.size() && capability[i + 1] == '<') {
      const std::size_t close = capability.find('>', i + 2);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    out += capability[i];
  }
  return out;
}

TerminalConsole::TerminalConsole(TerminalSession& session) : session_(session) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    throw SessionEnd(2, "velorin: TERM is not set; it must name the type of this terminal");
  }
  // The size is the terminal's own, not what LINES and COLUMNS may claim.
  use_tioctl(TRUE);
  // Unknown, or without the cursor addressing a full screen needs.
  const std::string unsuitable = std::string("velorin: unknown or unsuitable terminal type \"") +
                                 withControlsReplaced(term, '?') + "\" (TERM)";
  SCREEN* screen = newterm(term, stdout, stdin);
  if (screen == nullptr) {
    if (const int shortage = descriptorShortage(); shortage != 0) {
      throw SessionEnd(1, std::string("velorin: cannot read the terminal description: ") +
                              std::strerror(shortage));
    }
    throw SessionEnd(2, unsuitable);
  }
  if (!hasCapability("cup") || !hasCapability("clear")) {
    delscreen(screen);  // nothing has been sent to the terminal yet
    throw SessionEnd(2, unsuitable);
  }
  // In the background the shell has set the terminal up for itself: nothing
  // of ours to undo there.
  session_.addUndo([screen, &session] {
    if (session.inForeground()) endwin();
    delscreen(screen);
  });

  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  doubleLineGlyph_ = hasHorizontalLine() ? static_cast<std::uint32_t>(ACS_HLINE) : '=';

  cbreak();  // Ctrl-C, Ctrl-Z and Ctrl-\ keep their signals
  noecho();
  nonl();
  noqiflush();  // a signal key does not throw away what was typed ahead
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  decoder_ = KeyDecoder(describedKeypad());
  nodelay(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  typeahead(-1);  // every refresh completes, even with keys waiting
  allowControlKeys();

  applySize();
}

// What was written after the last wait shows before the terminal is handed back.
TerminalConsole::~TerminalConsole() {
  if (session_.inForeground()) flush();
}

// The drawing calls change the screen model only. The terminal is refreshed
// where the program waits for a key or for the printer, and after each key of
// a line, with the screen as it then stands: a whole form is one refresh.
void TerminalConsole::clearScreen() {
  handleEvents();
  model_.clear();
}

void TerminalConsole::moveCursor(int row, int column) {
  handleEvents();
  model_.moveCursor(row, column);
}

void TerminalConsole::showCursor(bool visible) {
  handleEvents();
  model_.showCursor(visible);
}

void TerminalConsole::write(std::string_view text) {
  handleEvents();
  model_.write(text);
}

void TerminalConsole::writeLine(std::string_view text) {
  handleEvents();
  model_.write(text);
  model_.newLine();
}

void TerminalConsole::writeAsciiLine(std::string_view text) {
  handleEvents();
  model_.writeAscii(text);
  model_.newLine();
}

std::string TerminalConsole::readLine() {
  LineEditor editor(model_);
  // the line as it starts, and after every key, typed ahead or not
  flush();
  while (!editor.handle(nextKey())) flush();
  return editor.text();
}

Key TerminalConsole::waitKey() {
  flush();
  return nextKey();
}

void TerminalConsole::showNotice(std::string_view text) {
  notice_ = text;
  noticeChanged_ = true;
}

void TerminalConsole::waitForPrinter(std::span<pollfd> fds, int timeoutMs) {
  handleEvents();
  flush();
  session_.waitForPrinter(fds, timeoutMs);
  handleEvents();
}

Key TerminalConsole::nextKey() {
  for (;;) {
    handleEvents();
    readInput();
    if (!tooSmall_ && !keys_.empty()) {
      Key key = std::move(keys_.front());
      keys_.pop_front();
      return key;
    }
    flush();
    if (!decoder_.waitsForMore()) {
      session_.waitForInput();
    } else if (!session_.waitForInput(kSequenceDelayMs)) {
      if (std::optional<Key> key = decoder_.timeOut()) keys_.push_back(std::move(*key));
    }
  }
}

void TerminalConsole::handleEvents() {
  SessionEvents events = session_.takeEvents();
  if (events.suspend) {
    session_.suspend();
    // The terminal was handed back behind the library's back: take it again
    // and tell the library the cursor shows.
    const std::string resume = capability("smcup") + capability("smkx");
    [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, resume.data(), resume.size());
    reset_prog_mode();
    curs_set(1);
    events = session_.takeEvents();
    events.resized = true;
  } else if (events.continued) {
    // Stopped and continued from outside: the modes may have been changed.
    reset_prog_mode();
    events.resized = true;
  }
  if (events.resized) applySize();
}

void TerminalConsole::applySize() {
  const TerminalSize size = session_.terminalSize();
  if (size.rows > 0 && size.columns > 0 && (size.rows != LINES || size.columns != COLS)) {
    resize_term(size.rows, size.columns);
  }
  tooSmall_ = LINES < kRows || COLS < kColumns;
  // Leaving the terminal as the terminal library does: the cursor on the
  // bottom row, where the shell goes on when there is no alternate screen.
  const std::string bottomRow =
      hasCapability("cup") ? withoutPadding(tiparm(tigetstr("cup"), LINES - 1, 0)) : "";
  session_.setCrashRestore(capability("sgr0") + bottomRow + capability("cnorm") +
                           capability("rmkx") + capability("rmcup"));
  erase();
  clearok(curscr, TRUE);  // repaint every cell, whatever was on the terminal
  shownCursor_ = -1;
  if (tooSmall_) {
    const std::vector<std::string> notice = sizeNotice(COLS, LINES);
    for (std::size_t row = 0; row < notice.size(); ++row) {
      mvaddnstr(static_cast<int>(row), 0, notice[row].c_str(), COLS);
    }
    refresh();
    sendCursor(0);
    return;
  }
  model_.markAllDirty();  // drawn whole at the next wait
}

void TerminalConsole::readInput() {
  bool read = false;
  bool repaint = false;
  for (int code = wgetch(stdscr);; code = wgetch(stdscr)) {
    if (std::optional<Key> key = decoder_.feed(code)) {
      if (*key == keys::kRepaint) {
        repaint = true;
      } else {
        keys_.push_back(std::move(*key));
      }
    }
    if (code == ERR) break;
    read = true;
  }
  // Every cell sent again, as after a resize: a window re-attached or
  // garbled from outside shows the screen as it is.
  if (repaint) applySize();
  const InputState state = read ? InputState::empty : session_.inputState();
  // Bytes that are there but cannot be read, again and again, are as good as
  // a terminal that has gone.
  fruitlessReads_ = state == InputState::waiting ? fruitlessReads_ + 1 : 0;
  if (state == InputState::atEnd || fruitlessReads_ > kMostFruitlessReads) {
    throw SessionEnd(128 + SIGHUP, "velorin: the terminal has gone");
  }
}

void TerminalConsole::flush() {
  if (tooSmall_) return;
  auto dirty = model_.takeDirtyRows();
  if (std::exchange(noticeChanged_, false)) dirty.set(kRows - 1);
  for (int row = 1; row <= kRows; ++row) {
    if (dirty.test(static_cast<std::size_t>(row - 1))) drawRow(row);
  }
  // Every row changed (the listing scrolled, the screen was cleared): each
  // is drawn over where it stands, for the library would scroll the screen
  // from its bottom row, and some terminals then push the top rows into the
  // user's scrollback even on the alternate screen.
  if (dirty.all()) wredrawln(stdscr, 0, kRows);
  move(model_.cursorRow() - 1, model_.cursorColumn() - 1);
  refresh();
  const int visible = model_.cursorVisible() ? 1 : 0;
  if (visible != shownCursor_) sendCursor(visible);
}

void TerminalConsole::sendCursor(int visible) {
  // The library sends nothing when it believes the terminal already shows
  // or hides the cursor so; after a repaint that is not known, for some
  // terminals show their cursor again when their window changes.
  if (curs_set(visible) == visible) {
    const std::string state = capability(visible != 0 ? "cnorm" : "civis");
    [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, state.data(), state.size());
  }
  shownCursor_ = visible;
}

void TerminalConsole::drawRow(int row) {
  if (row == kRows && !notice_.empty()) {
    std::string line = notice_;
    line.resize(kColumns, ' ');
    mvaddnstr(row - 1, 0, line.c_str(), kColumns);
    return;
  }
  // The blanks after a row's last character are cleared, not written one by one.
  int used = kColumns;
  while (used > 0 && showable(model_.at(row, used)) == U' ') --used;
  move(row - 1, 0);
  if (used < kColumns) clrtoeol();
  if (utf8_) {
    wchar_t line[kColumns + 1];
    for (int column = 1; column <= used; ++column) {
      line[column - 1] = static_cast<wchar_t>(showable(model_.at(row, column)));
    }
    line[used] = L'\0';
    if (used > 0) addnwstr(line, used);
    return;
  }
  for (int column = 1; column <= used; ++column) {
    const char32_t c = showable(model_.at(row, column));
    chtype glyph = '?';  // a character this locale cannot show
    if (c < 0x80) {
      glyph = static_cast<chtype>(c);
    } else if (c == kDoubleLineCode) {
      glyph = static_cast<chtype>(doubleLineGlyph_);
    }
    mvaddch(row - 1, column - 1, glyph);
  }
}

}  // namespace velorin::terminal
