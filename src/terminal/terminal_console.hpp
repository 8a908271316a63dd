#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/screen_model.hpp"
#include "printer/device_printer.hpp"
#include "terminal/key_decoder.hpp"
#include "terminal/terminal_session.hpp"

namespace velorin::terminal {

using console::Key;

// The lines shown at the top left instead of the screen while the terminal
// is smaller than 80x25, naming the size needed and the size found (columns
// x rows): the longest wording that fits on one row of the columns found,
// else the longest whose parts, wrapped at their blanks, fit on its rows,
// else the two sizes alone, cut to the columns and to the rows.
[[nodiscard]] std::vector<std::string> sizeNotice(int columns, int rows);

// A terminal capability string without its padding delays ("$<5>"): the
// bytes as they can be written with a plain write(2).
[[nodiscard]] std::string withoutPadding(std::string_view capability);

// The console on a real terminal. A ScreenModel holds the 80x25 screen; the
// terminal, of the size its window-size ioctl reports, shows it at its top
// left, so a resize or a return from Ctrl-Z redraws exactly what was there.
// The double line is U+2550 in a UTF-8 locale and the terminal's line
// drawing (or "=") elsewhere. Keys come in keypad mode with a short escape
// delay and without flow control (Ctrl-S and Ctrl-Q are keys), are queued in
// the order typed and never flushed while the program runs; waiting for a
// key blocks in the session's input wait.
// While the terminal is too small the notice replaces the screen and keys
// are kept, not handed out, until it is large enough again.
//
// It is also the event wait of the real printers: while one waits, signals,
// Ctrl-Z and resizing are handled as in a wait for a key.
class TerminalConsole final : public console::Console, public printer::PrinterWait {
 public:
  // Starts the terminal library on standard input and output and registers
  // its undo with the session. Throws SessionEnd (status 2) when TERM is not
  // set, names an unknown terminal or one that cannot address the cursor;
  // status 1 when no file descriptor is left to read its description with.
  explicit TerminalConsole(TerminalSession& session);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void clearScreen() override;
  void moveCursor(int row, int column) override;
  void showCursor(bool visible) override;
  void write(std::string_view text) override;
  void writeLine(std::string_view text) override;
  void writeAsciiLine(std::string_view text) override;
  std::string readLine() override;
  Key waitKey() override;
  void showNotice(std::string_view text) override;

  void waitForPrinter(std::span<pollfd> fds, int timeoutMs) override;
  void setCommandGroup(pid_t group) override { session_.setCompanionGroup(group); }

 private:
  // Signals seen since the last call: ends the session, suspends, redraws.
  void handleEvents();
  // Takes the terminal's size and shows the screen or the size notice.
  void applySize();
  // Everything typed so far into the key queue, without waiting.
  void readInput();
  Key nextKey();
  // Shows the changed rows and the cursor of the model.
  void flush();
  void drawRow(int row);
  // Shows (1) or hides (0) the cursor, sending the state even when the
  // library believes the terminal has it already.
  void sendCursor(int visible);

  TerminalSession& session_;
  console::ScreenModel model_;
  KeyDecoder decoder_;
  std::deque<Key> keys_;
  bool utf8_ = false;
  bool tooSmall_ = false;
  int shownCursor_ = -1;  // the visibility last sent, -1 after a repaint
  std::uint32_t doubleLineGlyph_ = '=';
  int fruitlessReads_ = 0;
  std::string notice_;  // shown over row 25 while not empty
  bool noticeChanged_ = false;
};

}  // namespace velorin::terminal
