#include "console/key_decoder.hpp"

#include <string>

#include "console/utf8.hpp"

namespace velorin::console {

namespace {

// A keypad key code and the key it stands for.
struct KeyCodeName {
  int code;
  const Key* key;
};

// clang-format off
const KeyCodeName kKeyCodes[] = {
    {keycodes::kDown, &keys::kDown},         {keycodes::kUp, &keys::kUp},
    {keycodes::kLeft, &keys::kLeft},         {keycodes::kRight, &keys::kRight},
    {keycodes::kHome, &keys::kHome},         {keycodes::kBackspace, &keys::kBackspace},
    {keycodes::kDelete, &keys::kDelete},     {keycodes::kInsert, &keys::kInsert},
    {keycodes::kPageDown, &keys::kPageDown}, {keycodes::kPageUp, &keys::kPageUp},
    {keycodes::kEnter, &keys::kEnter},       {keycodes::kEnd, &keys::kEnd},
    {keycodes::kLowerLeft, &keys::kEnd},
    {keycodes::kKeypadUpperLeft, &keys::kHome},     {keycodes::kKeypadUpperRight, &keys::kPageUp},
    {keycodes::kKeypadLowerLeft, &keys::kEnd},      {keycodes::kKeypadLowerRight, &keys::kPageDown},
};
// clang-format on

constexpr int kFunctionKeys = 12;

}  // namespace

std::optional<Key> decodeKeyCode(int code) {
  if (code == keycodes::kResize || code == keycodes::kMouse) return std::nullopt;
  for (const KeyCodeName& entry : kKeyCodes) {
    if (entry.code == code) return *entry.key;
  }
  if (code > keycodes::kF0 && code <= keycodes::kF0 + kFunctionKeys) {
    return keys::function(code - keycodes::kF0);
  }
  return kOtherKey;
}

std::optional<Key> KeyDecoder::feed(int code) {
  if (code < 0) return std::nullopt;
  if (code >= keycodes::kMin) {
    pendingLength_ = 0;  // a key code cuts an unfinished character short
    return decodeKeyCode(code);
  }
  if (code > 0xFF) return std::nullopt;
  return feedByte(static_cast<unsigned char>(code));
}

std::optional<Key> KeyDecoder::feedByte(unsigned char byte) {
  if (pendingLength_ > 0) {
    if (isContinuation(byte)) {
      pending_[pendingLength_++] = static_cast<char>(byte);
      return pendingLength_ == expectedLength_ ? finishCharacter() : std::nullopt;
    }
    pendingLength_ = 0;  // the character was cut short; this byte starts afresh
  }
  switch (byte) {
    case '\r':
    case '\n':
      return keys::kEnter;
    case 0x08:
    case 0x7F:
      return keys::kBackspace;
    default:
      break;
  }
  if (byte < 0x80) return Key{std::string(1, static_cast<char>(byte))};
  expectedLength_ = sequenceLength(byte);
  if (expectedLength_ == 0)
    return std::nullopt;  // a stray continuation byte or a byte UTF-8 never uses
  pending_[0] = static_cast<char>(byte);
  pendingLength_ = 1;
  return std::nullopt;
}

std::optional<Key> KeyDecoder::finishCharacter() {
  const std::string bytes(pending_.data(), pendingLength_);
  pendingLength_ = 0;
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if (!decodeCharacter(bytes, 0).valid) return std::nullopt;
  return Key{bytes};
}

}  // namespace velorin::console
