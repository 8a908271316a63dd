#include "console/screen_model.hpp"

#include <algorithm>

namespace velorin::console {

void ScreenModel::clear() {
  cells_.fill(U' ');
  row_ = 1;
  column_ = 1;
  dirty_.set();
}

void ScreenModel::moveCursor(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
}

void ScreenModel::put(char32_t c) {
  if (column_ > kColumns) {
    newLine();
  }
  cells_[index(row_, column_)] = c;
  dirty_.set(static_cast<std::size_t>(row_ - 1));
  ++column_;  // past column 80 the wrap waits for the next character
}

void ScreenModel::write(std::string_view text) {
  for (char32_t c : decodeUtf8(text)) put(c);
}

void ScreenModel::newLine() {
  column_ = 1;
  if (row_ == kRows) {
    scrollUp();
  } else {
    ++row_;
  }
}

void ScreenModel::scrollUp() {
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), U' ');
  dirty_.set();
}

std::string ScreenModel::rowText(int row) const {
  std::string out;
  out.reserve(kColumns);
  for (int column = 1; column <= kColumns; ++column) {
    const char32_t c = at(row, column);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += encodeUtf8(c);
    }
  }
  return out;
}

std::string ScreenModel::toString() const {
  std::string out;
  out.reserve((kColumns + 1) * kRows);
  for (int row = 1; row <= kRows; ++row) {
    out += rowText(row);
    out += '\n';
  }
  return out;
}

}  // namespace velorin::console
