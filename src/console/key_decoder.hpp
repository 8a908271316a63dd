#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "console/key.hpp"

namespace velorin::console {

// The key codes the terminal library reports in keypad mode for keys that
// send escape sequences. The values are those of the curses interface; the
// real console checks them against its header at compile time.
namespace keycodes {
inline constexpr int kMin = 0401;  // the smallest key code; codes below are bytes
inline constexpr int kDown = 0402;
inline constexpr int kUp = 0403;
inline constexpr int kLeft = 0404;
inline constexpr int kRight = 0405;
inline constexpr int kHome = 0406;
inline constexpr int kBackspace = 0407;
inline constexpr int kF0 = 0410;  // F(n) is kF0 + n
inline constexpr int kDelete = 0512;
inline constexpr int kInsert = 0513;
inline constexpr int kPageDown = 0522;
inline constexpr int kPageUp = 0523;
inline constexpr int kEnter = 0527;  // Enter of the numeric keypad
inline constexpr int kLowerLeft = 0533;
inline constexpr int kKeypadUpperLeft = 0534;
inline constexpr int kKeypadUpperRight = 0535;
inline constexpr int kKeypadCentre = 0536;
inline constexpr int kKeypadLowerLeft = 0537;
inline constexpr int kKeypadLowerRight = 0540;
inline constexpr int kEnd = 0550;
inline constexpr int kMouse = 0631;
inline constexpr int kResize = 0632;
}  // namespace keycodes

// A key that has no key of its own in the program: shifted or unusual
// function keys, keypad keys without a meaning. It still answers a pause and
// is never equal to "N" or "n".
inline const Key kOtherKey{std::string("\0?", 2)};

// Turns what the terminal library reads in keypad mode into the program's keys:
// bytes 0 to 255 (UTF-8 sequences are put together, invalid ones dropped) and
// key codes from keycodes::kMin on. Keeps only the bytes of an unfinished
// character between calls; no I/O.
class KeyDecoder {
 public:
  // One byte or key code; returns the key it completes, if any.
  [[nodiscard]] std::optional<Key> feed(int code);

 private:
  [[nodiscard]] std::optional<Key> feedByte(unsigned char byte);
  [[nodiscard]] std::optional<Key> finishCharacter();

  std::array<char, 4> pending_{};
  std::size_t pendingLength_ = 0;
  std::size_t expectedLength_ = 0;
};

// The key of a keypad key code, or nothing for codes that are not keys (a
// resize or mouse report).
[[nodiscard]] std::optional<Key> decodeKeyCode(int code);

}  // namespace velorin::console
