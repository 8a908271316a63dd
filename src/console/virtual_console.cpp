/*
 * Plays scripted keys to the program: readLine feeds them to a LineEditor on the screen until
 * Enter, waitKey returns one.
 */
#include "console/virtual_console.hpp"

#include "console/line_editor.hpp"

namespace velorin::console {

Key VirtualConsole::takeKey() {
  // Ctrl-L draws the screen afresh; on this screen nothing changes.
  while (!keys_.empty() && keys_.front() == keys::kRepaint) keys_.pop_front();
  if (keys_.empty()) {
    throw SessionEnd(1, "velorin: the scripted keys ran out");
  }
  Key key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::string VirtualConsole::readLine() {
  // Comes before the queue is checked, so the observer runs even when takeKey then throws.
  if (observer_) observer_(*this);
  LineEditor editor(screen_);
  // Keys queued after Enter stay for the next call.
  while (!editor.handle(takeKey())) {
  }
  return editor.text();
}

Key VirtualConsole::waitKey() {
  if (observer_) observer_(*this);
  return takeKey();
}

void VirtualConsole::typeText(std::string_view text) {
  for (char32_t c : decodeUtf8(text)) type(keys::character(c));
}

void VirtualConsole::typeLine(std::string_view text) {
  typeText(text);
  type(keys::kEnter);
}

}  // namespace velorin::console
