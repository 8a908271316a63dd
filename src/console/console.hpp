#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/key.hpp"

namespace velorin::console {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// The longest answer the line input takes, in characters: a label line of the
// report (value in column 31) with such an answer still ends by column 79.
inline constexpr int kMaxAnswerLength = 49;

// The double horizontal line of the PC character set (code 205), as the UTF-8
// text the report writes; a console without it draws its own line instead.
inline constexpr char32_t kDoubleLineCode = U'\u2550';
inline constexpr std::string_view kDoubleLine = "\u2550";  // kDoubleLineCode in UTF-8

// Width of the program's own lines: the form's title row, rules and long
// hints, the report's asterisk rows, double rule and planets rows.
inline constexpr int kReportWidth = 63;

// The double rule of the form and the report: kReportWidth double lines.
inline constexpr auto kDoubleRuleBytes = [] {
  std::array<char, static_cast<std::size_t>(kReportWidth) * kDoubleLine.size()> rule{};
  for (std::size_t i = 0; i < rule.size(); ++i) rule[i] = kDoubleLine[i % kDoubleLine.size()];
  return rule;
}();
inline constexpr std::string_view kDoubleRule{kDoubleRuleBytes.data(), kDoubleRuleBytes.size()};

// The text console of 80 columns by 25 rows; rows and columns count from 1.
// Texts are UTF-8; every character takes one column.
class Console {
 public:
  virtual ~Console() = default;

  // Clears the screen; the cursor goes to row 1, column 1.
  virtual void clearScreen() = 0;
  virtual void moveCursor(int row, int column) = 0;
  virtual void showCursor(bool visible) = 0;
  // Writes at the cursor; the cursor stays behind the text.
  virtual void write(std::string_view text) = 0;
  // Writes at the cursor, then moves to column 1 of the next row; on row 25
  // the screen scrolls up one row instead.
  virtual void writeLine(std::string_view text) = 0;
  // writeLine for a text the caller has found to be printable ASCII of at
  // most 80 characters, which need not be looked at again.
  virtual void writeAsciiLine(std::string_view text) { writeLine(text); }
  // Line input at the cursor: the typed text without the Enter, blanks kept;
  // afterwards the cursor is at column 1 of the next row.
  virtual std::string readLine() = 0;
  // Blocks until a key is available and returns it without echo.
  virtual Key waitKey() = 0;
  // A one-line notice on row 25, over what the screen holds there, which stays
  // as it is; an empty text takes the notice away and the row shows its own
  // text again.
  virtual void showNotice(std::string_view /*text*/) {}
};

// The program ends before its cycle is over: a signal, the terminal closed
// or the scripted keys of a test ran out. Caught in main after the terminal is
// restored.
class SessionEnd : public std::runtime_error {
 public:
  SessionEnd(int exitStatus, const std::string& message)
      : std::runtime_error(message), exitStatus_(exitStatus) {}
  [[nodiscard]] int exitStatus() const noexcept { return exitStatus_; }

 private:
  int exitStatus_;
};

}  // namespace velorin::console
