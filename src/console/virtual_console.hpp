#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/screen_model.hpp"

namespace velorin::console {

// An 80x25 screen in memory with a queue of scripted keys, for in-process
// tests and benchmarks. When the program waits for a key and the script is
// empty, SessionEnd is thrown (status 1), as if the terminal had closed.
class VirtualConsole final : public Console {
 public:
  void clearScreen() override { screen_.clear(); }
  void moveCursor(int row, int column) override { screen_.moveCursor(row, column); }
  void showCursor(bool visible) override { screen_.showCursor(visible); }
  void write(std::string_view text) override { screen_.write(text); }
  void writeLine(std::string_view text) override {
    screen_.write(text);
    screen_.newLine();
  }
  void writeAsciiLine(std::string_view text) override {
    screen_.writeAscii(text);
    screen_.newLine();
  }
  std::string readLine() override;
  Key waitKey() override;
  void showNotice(std::string_view text) override { notice_ = text; }

  // Script: keys are taken in order by waitKey and readLine; Ctrl-L
  // (keys::kRepaint) is passed over as the real terminal repaints on it.
  void type(const Key& key) { keys_.push_back(key); }
  // Every character of the text as one key (UTF-8 aware), then Enter.
  void typeLine(std::string_view text);
  // Every character of the text as one key, without Enter.
  void typeText(std::string_view text);
  [[nodiscard]] std::size_t pendingKeys() const noexcept { return keys_.size(); }

  // Called just before a key is taken from the script by waitKey or by the
  // first key of readLine: a test can look at the screen the user would see.
  void onKeyWait(std::function<void(const VirtualConsole&)> observer) {
    observer_ = std::move(observer);
  }

  [[nodiscard]] const ScreenModel& screen() const noexcept { return screen_; }
  [[nodiscard]] std::string toString() const { return screen_.toString(); }
  [[nodiscard]] std::string rowText(int row) const { return screen_.rowText(row); }
  [[nodiscard]] int cursorRow() const noexcept { return screen_.cursorRow(); }
  [[nodiscard]] int cursorColumn() const noexcept { return screen_.cursorColumn(); }
  [[nodiscard]] bool cursorVisible() const noexcept { return screen_.cursorVisible(); }
  // The notice shown over row 25 now; "" when none.
  [[nodiscard]] const std::string& notice() const noexcept { return notice_; }

 private:
  Key takeKey();

  ScreenModel screen_;
  std::deque<Key> keys_;
  std::function<void(const VirtualConsole&)> observer_;
  std::string notice_;
};

}  // namespace velorin::console
