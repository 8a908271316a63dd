#pragma once

#include <string>

#include "console/key.hpp"
#include "console/screen_model.hpp"

namespace velorin::console {

// True for a character the line input takes: printable and one column wide
// as the C library's UTF-8 tables judge it, whatever the program's locale.
// Control characters, zero-width and combining marks, wide (East Asian,
// emoji) characters, unassigned code points and private use characters are
// refused, so a typed text always takes as many columns as characters.
[[nodiscard]] bool isTypeable(char32_t c) noexcept;

// The line input of both consoles, drawn on a ScreenModel from the cursor on.
// Printable characters insert at the cursor; Backspace, Delete, Left, Right,
// Home and End edit; Ctrl-U clears; Enter ends. Other keys are ignored, and so
// are characters beyond the longest answer.
class LineEditor {
 public:
  explicit LineEditor(ScreenModel& screen);

  // Applies one key; true when it was Enter and the line is done (the cursor
  // is then at column 1 of the next row).
  bool handle(const Key& key);

  [[nodiscard]] std::string text() const;

 private:
  void redraw(std::size_t shownBefore, std::size_t changedFrom);

  ScreenModel& screen_;
  int row_;
  int column_;
  std::size_t limit_;
  std::u32string chars_;
  std::size_t position_ = 0;
};

}  // namespace velorin::console
