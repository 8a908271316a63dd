#include "console/line_editor.hpp"

#include <locale.h>
#include <wchar.h>

#include <algorithm>

#include "console/safe_text.hpp"

namespace velorin::console {

namespace {

// Columns a character takes on a terminal, from the C library's character
// tables for UTF-8: 1 for most, 2 for East Asian wide ones and emoji, 0 for
// combining marks, -1 for what is no printable character (unassigned code
// points among them). Without those tables only ASCII counts as one column.
[[nodiscard]] int columnsOf(char32_t c) noexcept {
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (utf8 == locale_t{}) return c >= 0x20 && c < 0x7F ? 1 : -1;
  const locale_t before = ::uselocale(utf8);
  const int columns = ::wcwidth(static_cast<wchar_t>(c));
  ::uselocale(before);
  return columns;
}

// Private use characters have no agreed look, and a soft hyphen may show as
// nothing at all.
[[nodiscard]] bool hasAgreedLook(char32_t c) noexcept {
  const bool privateUse = (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
  return !privateUse && c != 0xAD;
}

// What a key does to the line.
enum class Edit { enter, backspace, deleteKey, left, right, home, end, clearLine, other };

[[nodiscard]] Edit editOf(const Key& key) noexcept {
  const std::string& text = key.text;
  if (text.size() == 1) {
    // the keys of one byte, told apart by that byte
    const char c = text[0];
    if (c == keys::kEnter.text[0] || c == '\n') return Edit::enter;
    if (c == keys::kBackspace.text[0] || c == '\x7f') return Edit::backspace;
    if (c == keys::kClearLine.text[0]) return Edit::clearLine;
    return Edit::other;
  }
  if (key == keys::kDelete) return Edit::deleteKey;
  if (key == keys::kLeft) return Edit::left;
  if (key == keys::kRight) return Edit::right;
  if (key == keys::kHome) return Edit::home;
  if (key == keys::kEnd) return Edit::end;
  return Edit::other;
}

}  // namespace

bool isTypeable(char32_t c) noexcept {
  if (c >= 0x20 && c < 0x7F) return true;  // one column in every table
  if (isControlCharacter(c) || c > 0x10FFFF) return false;
  return hasAgreedLook(c) && columnsOf(c) == 1;
}

LineEditor::LineEditor(ScreenModel& screen)
    : screen_(screen), row_(screen.cursorRow()), column_(screen.cursorColumn()) {
  // Never longer than the row has room for, so the input never wraps.
  limit_ = static_cast<std::size_t>(std::min(kMaxAnswerLength, kColumns - column_));
}

bool LineEditor::handle(const Key& key) {
  const std::size_t shownBefore = chars_.size();
  const Edit edit = editOf(key);
  if (edit == Edit::enter) {
    screen_.moveCursor(row_, column_ + static_cast<int>(chars_.size()));
    screen_.newLine();
    return true;
  }
  // the first character that may show differently now
  std::size_t changedFrom = shownBefore;
  if (edit == Edit::backspace) {
    if (position_ > 0) {
      chars_.erase(--position_, 1);
      changedFrom = position_;
    }
  } else if (edit == Edit::deleteKey) {
    if (position_ < chars_.size()) {
      chars_.erase(position_, 1);
      changedFrom = position_;
    }
  } else if (edit == Edit::left) {
    if (position_ > 0) --position_;
  } else if (edit == Edit::right) {
    if (position_ < chars_.size()) ++position_;
  } else if (edit == Edit::home) {
    position_ = 0;
  } else if (edit == Edit::end) {
    position_ = chars_.size();
  } else if (edit == Edit::clearLine) {
    chars_.clear();
    position_ = 0;
    changedFrom = 0;
  } else if (!keys::isFunctionOrCursor(key)) {
    // one ASCII byte is one character as it is; other texts are decoded
    const bool oneByte = key.text.size() == 1 && static_cast<unsigned char>(key.text[0]) < 0x80U;
    const std::u32string typed =
        oneByte ? std::u32string(1, static_cast<char32_t>(key.text[0])) : decodeUtf8(key.text);
    if (typed.size() == 1 && isTypeable(typed[0]) && chars_.size() < limit_) {
      changedFrom = position_;
      chars_.insert(position_++, 1, typed[0]);
    }
  }
  redraw(shownBefore, changedFrom);
  return false;
}

void LineEditor::redraw(std::size_t shownBefore, std::size_t changedFrom) {
  // The cells before changedFrom already show their characters; the row is
  // marked changed as when every character is drawn again.
  if (!chars_.empty() || shownBefore > 0) screen_.markRowChanged(row_);
  screen_.moveCursor(row_, column_ + static_cast<int>(changedFrom));
  for (std::size_t i = changedFrom; i < chars_.size(); ++i) screen_.put(chars_[i]);
  for (std::size_t i = std::max(chars_.size(), changedFrom); i < shownBefore; ++i) {
    screen_.put(U' ');
  }
  screen_.moveCursor(row_, column_ + static_cast<int>(position_));
}

std::string LineEditor::text() const {
  std::string out;
  out.reserve(chars_.size());
  for (char32_t c : chars_) appendUtf8(out, c);
  return out;
}

}  // namespace velorin::console
