#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/key.hpp"

namespace velorin::terminal {

using console::Key;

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
inline constexpr int kFind = 0552;    // Find, where the PC keyboard has Home (ESC [ 1 ~)
inline constexpr int kSelect = 0601;  // Select, where it has End (ESC [ 4 ~)
inline constexpr int kMouse = 0631;
inline constexpr int kResize = 0632;
}  // namespace keycodes

// A key that has no key of its own in the program: shifted or unusual
// function keys, keypad keys without a meaning. It still answers a pause and
// is never equal to "N" or "n".
inline const Key kOtherKey{std::string("\0?", 2)};

// A key string of the terminal's description: the capability's name, its
// string and the code the library reports when that string comes (0 when it
// reports none).
struct DescribedKey {
  std::string name;
  std::string sequence;
  int code;
};

// The capabilities a terminal console looks up for keypadKeys: the keypad
// keys (ka1 to kc3 and the keypad extensions), the function keys and the
// cursor and editing keys whose strings they may share.
[[nodiscard]] const std::vector<std::string>& describedKeyNames();

// The keys the library's codes for keypad keys stand for in this terminal's
// description, as pairs of code and key. A keypad key types its character:
// an extension names it (kp1, kpZRO, kpADD, kpDOT ...); ka1 to kc3 and the
// function keys are known by their string, when it is the application
// keypad's ESC O p to y (vt100 names keypad digits F5 to F10). A string
// that is also a cursor or editing key's (ka1 as ESC [ 1 ~, the Home key)
// stays that key, so the real Home and End never type digits. Codes of no
// keypad key are left out.
[[nodiscard]] std::vector<std::pair<int, Key>> keypadKeys(
    const std::vector<DescribedKey>& described);

// Turns what the terminal library reads in keypad mode into the program's keys:
// bytes 0 to 255 (UTF-8 sequences are put together, invalid ones dropped), key
// codes from keycodes::kMin on, and kNothingMore once it has nothing more to
// read for now. Escape sequences the library does not know come as bytes: the
// cursor, editing and function keys among them (ESC [ A, ESC [ 1 ~, ESC O M
// keypad Enter, the keypad digits ESC O p to y ...) become their keys, every
// other one (Ctrl-Right ESC [ 1 ; 5 C, Alt-x ESC x) is swallowed whole as one
// kOtherKey. Focus and mouse reports and the markers around pasted text are
// no keys at all; the pasted text comes as typed characters. An Escape only
// counts once nothing follows it; a sequence begun (ESC [, ESC O) waits for
// its end however the bytes are split, until the reader gives up on it with
// timeOut. Strings the terminal sends (OSC ESC ] and DCS ESC P, such as
// colour replies) are swallowed up to BEL or ST and are no key; they come in
// one piece, so ESC ] or ESC P with nothing after it in the same read is
// Alt-] or Alt-P, one kOtherKey, and what is typed next is typed. Ctrl-L is
// keys::kRepaint. Keeps the unfinished character or sequence between calls;
// no I/O.
class KeyDecoder {
 public:
  // What the library returns when there is nothing to read (ERR).
  static constexpr int kNothingMore = -1;

  KeyDecoder() = default;
  // With the keys of keypad codes as keypadKeys finds them.
  explicit KeyDecoder(std::vector<std::pair<int, Key>> codeKeys) : codeKeys_(std::move(codeKeys)) {}

  // One byte or key code; returns the key it completes, if any.
  [[nodiscard]] std::optional<Key> feed(int code);
  // A sequence or string has begun and waits for the rest of its bytes.
  [[nodiscard]] bool waitsForMore() const noexcept;
  // No more bytes came for the sequence begun: it ends as it stands (a
  // cut-short sequence is one other key, a string no key at all).
  [[nodiscard]] std::optional<Key> timeOut();

 private:
  enum class State {
    ground,         // between keys
    escape,         // after ESC
    csi,            // after ESC [: parameters up to a final byte
    ss3,            // after ESC O: one final byte
    linuxFunction,  // after ESC [ [: F1 to F5 of the Linux console
    mouseBytes,     // the three bytes of a mouse report after ESC [ M
    mouseReport,    // the rest of a mouse report after the library's mouse code
    stringStart,    // after ESC ] or ESC P, until a byte or the read's end
    string,         // the rest of a string up to BEL or ST
    stringEscape,   // ESC within a string: ST if a backslash follows
  };

  [[nodiscard]] std::optional<Key> feedByte(unsigned char byte);
  [[nodiscard]] std::optional<Key> feedSequence(unsigned char byte);
  [[nodiscard]] std::optional<Key> endSequence(std::optional<Key> key);
  [[nodiscard]] std::optional<Key> finishCsi(unsigned char final) const;
  [[nodiscard]] std::optional<Key> startCharacter(unsigned char byte);
  [[nodiscard]] std::optional<Key> finishCharacter();
  [[nodiscard]] std::optional<Key> codeKey(int code) const;

  State state_ = State::ground;
  bool alt_ = false;        // the key was sent with ESC before it (Alt)
  std::string parameters_;  // parameter and intermediate bytes of a sequence
  std::size_t reportBytes_ = 0;
  bool byteReport_ = false;  // the mouse report is three bytes, not "b;x;y"
  std::array<char, 4> pending_{};
  std::size_t pendingLength_ = 0;
  std::size_t expectedLength_ = 0;
  std::vector<std::pair<int, Key>> codeKeys_;
};

// The key of a keypad key code, or nothing for codes that are not keys (a
// resize or mouse report).
[[nodiscard]] std::optional<Key> decodeKeyCode(int code);

}  // namespace velorin::terminal
