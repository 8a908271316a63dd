#include "console/line_editor.hpp"

#include <algorithm>

namespace velorin::console {

namespace {

// Ranges of characters that take no column or two.
struct Range {
  char32_t first;
  char32_t last;
};

// clang-format off
constexpr Range kNotSingleWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x1100, 0x115F},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2028, 0x202E},
    {0x2060, 0x206F}, {0x20D0, 0x20FF}, {0x2E80, 0x303E}, {0x3040, 0xA4CF},
    {0xAC00, 0xD7A3}, {0xD800, 0xDFFF}, {0xE000, 0xF8FF}, {0xF900, 0xFAFF},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFE30, 0xFE4F}, {0xFEFF, 0xFEFF},
    {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0xFFF0, 0xFFFF}, {0x1F000, 0x1FAFF},
    {0x20000, 0x10FFFF},
};
// clang-format on

}  // namespace

bool isTypeable(char32_t c) noexcept {
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xAD) return false;
  for (const Range& r : kNotSingleWidth) {
    if (c >= r.first && c <= r.last) return false;
  }
  return true;
}

LineEditor::LineEditor(ScreenModel& screen)
    : screen_(screen), row_(screen.cursorRow()), column_(screen.cursorColumn()) {
  // Never longer than the row has room for, so the input never wraps.
  limit_ = static_cast<std::size_t>(std::min(kMaxAnswerLength, kColumns - column_));
}

bool LineEditor::handle(const Key& key) {
  const std::size_t shownBefore = chars_.size();
  if (key == keys::kEnter || key.text == "\n") {
    screen_.moveCursor(row_, column_ + static_cast<int>(chars_.size()));
    screen_.newLine();
    return true;
  }
  if (key == keys::kBackspace || key.text == "\x7f") {
    if (position_ > 0) {
      chars_.erase(--position_, 1);
    }
  } else if (key == keys::kDelete) {
    if (position_ < chars_.size()) chars_.erase(position_, 1);
  } else if (key == keys::kLeft) {
    if (position_ > 0) --position_;
  } else if (key == keys::kRight) {
    if (position_ < chars_.size()) ++position_;
  } else if (key == keys::kHome) {
    position_ = 0;
  } else if (key == keys::kEnd) {
    position_ = chars_.size();
  } else if (key == keys::kClearLine) {
    chars_.clear();
    position_ = 0;
  } else if (!keys::isFunctionOrCursor(key)) {
    const std::u32string typed = decodeUtf8(key.text);
    if (typed.size() == 1 && isTypeable(typed[0]) && chars_.size() < limit_) {
      chars_.insert(position_++, 1, typed[0]);
    }
  }
  redraw(shownBefore);
  return false;
}

void LineEditor::redraw(std::size_t shownBefore) {
  screen_.moveCursor(row_, column_);
  for (char32_t c : chars_) screen_.put(c);
  for (std::size_t i = chars_.size(); i < shownBefore; ++i) screen_.put(U' ');
  screen_.moveCursor(row_, column_ + static_cast<int>(position_));
}

std::string LineEditor::text() const {
  std::string out;
  for (char32_t c : chars_) out += encodeUtf8(c);
  return out;
}

}  // namespace velorin::console
