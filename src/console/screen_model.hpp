#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace velorin::console {

// The contents of the 80x25 text screen with its cursor: what a PC console
// shows. Both consoles keep one, so they agree on wrapping and scrolling, and
// the terminal can redraw exactly what was there.
class ScreenModel {
 public:
  ScreenModel() { clear(); }

  void clear();
  void moveCursor(int row, int column);
  void showCursor(bool visible) { cursorVisible_ = visible; }
  // Characters at the cursor; past column 80 the text goes on in the next row.
  void write(std::string_view text);
  // write for printable ASCII known to be so: its bytes are not looked at again.
  void writeAscii(std::string_view text);
  void put(char32_t c);
  // Column 1 of the next row; on row 25 everything scrolls up one row.
  void newLine();

  [[nodiscard]] char32_t at(int row, int column) const {
    return static_cast<std::size_t>(column - 1) < filled_[storedRow(row)]
               ? cells_[index(row, column)]
               : U' ';
  }
  [[nodiscard]] int cursorRow() const noexcept { return row_; }
  [[nodiscard]] int cursorColumn() const noexcept {
    return column_ > kColumns ? kColumns : column_;
  }
  [[nodiscard]] bool cursorVisible() const noexcept { return cursorVisible_; }

  // Row r as UTF-8, exactly 80 characters.
  [[nodiscard]] std::string rowText(int row) const;
  // The whole screen: 25 rows of 80 characters, each ended by "\n".
  [[nodiscard]] std::string toString() const;

  // Rows changed since the last takeDirtyRows (bit r-1 for row r).
  [[nodiscard]] std::bitset<kRows> takeDirtyRows() {
    auto rows = dirty_;
    dirty_.reset();
    return rows;
  }
  void markAllDirty() { dirty_.set(); }
  void markRowChanged(int row) { dirty_.set(static_cast<std::size_t>(row - 1)); }

 private:
  // Rows are kept as a ring: screen row 1 is the stored row top_, so that a
  // scroll moves no cells.
  [[nodiscard]] std::size_t storedRow(int row) const {
    return static_cast<std::size_t>((top_ + row - 1) % kRows);
  }
  [[nodiscard]] std::size_t index(int row, int column) const {
    return storedRow(row) * kColumns + static_cast<std::size_t>(column - 1);
  }
  // Makes the cells of the stored row before `cell` hold what they show, so
  // that writing from `cell` on leaves no stale cell in between.
  void fillUpTo(std::size_t stored, std::size_t cell) noexcept;
  // Whether a text of `size` characters fits the cursor's row from the cursor on.
  [[nodiscard]] bool fitsRow(std::size_t size) const noexcept;
  // ASCII that fits the row, stored at the cursor at once.
  void storeInRow(std::string_view ascii) noexcept;
  void markFilled(std::size_t stored, std::size_t end) noexcept {
    if (end > filled_[stored]) filled_[stored] = static_cast<std::uint8_t>(end);
  }
  void scrollUp();

  std::array<char32_t, kRows * kColumns> cells_{};
  int top_ = 0;
  // Per stored row: the cells from this one on are blanks whatever they hold,
  // so that clearing the screen or scrolling a row in touches no cell.
  std::array<std::uint8_t, kRows> filled_{};
  int row_ = 1;
  int column_ = 1;
  bool cursorVisible_ = true;
  std::bitset<kRows> dirty_;
};

}  // namespace velorin::console
