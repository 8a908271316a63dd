#include "terminal/key_decoder.hpp"

#include <string>

#include "console/utf8.hpp"

namespace velorin::terminal {

using namespace console;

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

// A sequence's parameters are kept up to this many bytes; no key has more.
constexpr std::size_t kMostParameterBytes = 16;

constexpr unsigned char kEsc = 0x1B;

// The keys of ESC [ n ~ (n the parameters); function 0 means key.
struct TildeKey {
  const char* parameters;
  const Key* key;
  int function;
};

// clang-format off
const TildeKey kTildeKeys[] = {
    {"1", &keys::kHome, 0},   {"2", &keys::kInsert, 0},   {"3", &keys::kDelete, 0},
    {"4", &keys::kEnd, 0},    {"5", &keys::kPageUp, 0},   {"6", &keys::kPageDown, 0},
    {"7", &keys::kHome, 0},   {"8", &keys::kEnd, 0},
    {"11", nullptr, 1},  {"12", nullptr, 2},  {"13", nullptr, 3},  {"14", nullptr, 4},
    {"15", nullptr, 5},  {"17", nullptr, 6},  {"18", nullptr, 7},  {"19", nullptr, 8},
    {"20", nullptr, 9},  {"21", nullptr, 10}, {"23", nullptr, 11}, {"24", nullptr, 12},
};

// The final byte of ESC [ x or ESC O x and the cursor or function key it is;
// function 0 means key.
struct FinalKey {
  unsigned char final;
  const Key* key;
  int function;
};

const FinalKey kFinalKeys[] = {
    {'A', &keys::kUp, 0},   {'B', &keys::kDown, 0}, {'C', &keys::kRight, 0},
    {'D', &keys::kLeft, 0}, {'H', &keys::kHome, 0}, {'F', &keys::kEnd, 0},
    {'P', nullptr, 1},      {'Q', nullptr, 2},      {'R', nullptr, 3},      {'S', nullptr, 4},
};

// The numeric keypad in application mode, ESC O x: the character it types.
constexpr char kKeypadFinals[]     = "pqrstuvwxyjklmnoX";
constexpr char kKeypadCharacters[] = "0123456789*+,-./=";
// clang-format on

[[nodiscard]] Key keyOf(const Key* key, int function) {
  return key != nullptr ? *key : keys::function(function);
}

[[nodiscard]] std::optional<Key> finalKey(unsigned char final) {
  for (const FinalKey& entry : kFinalKeys) {
    if (entry.final == final) return keyOf(entry.key, entry.function);
  }
  return std::nullopt;
}

[[nodiscard]] Key ss3Key(unsigned char final) {
  if (final == 'M') return keys::kEnter;  // keypad Enter
  for (std::size_t i = 0; kKeypadFinals[i] != '\0'; ++i) {
    if (static_cast<unsigned char>(kKeypadFinals[i]) == final) {
      return Key{std::string(1, kKeypadCharacters[i])};
    }
  }
  return finalKey(final).value_or(kOtherKey);
}

[[nodiscard]] bool isReportParameter(unsigned char byte) {
  return (byte >= '0' && byte <= '9') || byte == ';';
}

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
  if (code == kNothingMore) {
    switch (state_) {
      case State::escape:  // nothing followed: the Escape key itself
        return endSequence(keys::kEscape);
      case State::csi:
      case State::ss3:
      case State::linuxFunction:  // Alt-[ or Alt-O, or a sequence cut short
        return endSequence(kOtherKey);
      case State::ground:
      case State::mouseBytes:
      case State::mouseReport:
        return std::nullopt;  // a character or report split between reads goes on
    }
  }
  if (code < 0 || code == keycodes::kResize) return std::nullopt;
  if (code >= keycodes::kMin) {
    pendingLength_ = 0;  // a key code cuts an unfinished character short
    const bool alt = state_ == State::escape;
    static_cast<void>(endSequence(std::nullopt));
    if (code == keycodes::kMouse) {
      state_ = State::mouseReport;  // the library read the start of the report
      return std::nullopt;
    }
    std::optional<Key> key = decodeKeyCode(code);
    return alt ? kOtherKey : key;
  }
  if (code > 0xFF) return std::nullopt;
  const auto byte = static_cast<unsigned char>(code);
  return state_ == State::ground ? feedByte(byte) : feedSequence(byte);
}

std::optional<Key> KeyDecoder::endSequence(std::optional<Key> key) {
  const bool alt = alt_;
  state_ = State::ground;
  alt_ = false;
  parameters_.clear();
  reportBytes_ = 0;
  byteReport_ = false;
  return alt && key ? std::optional<Key>(kOtherKey) : key;
}

std::optional<Key> KeyDecoder::feedSequence(unsigned char byte) {
  const bool printable = byte >= 0x20 && byte <= 0x7E;
  const bool final = byte >= 0x40 && byte <= 0x7E;
  switch (state_) {
    case State::escape:
      if (byte == '[') {
        state_ = State::csi;
      } else if (byte == 'O') {
        state_ = State::ss3;
      } else if (byte == kEsc) {
        alt_ = true;  // Alt with a key that sends a sequence, or Escape twice
      } else if (byte >= 0x80) {
        state_ = State::ground;  // Alt with a character: one other key once it is whole
        alt_ = true;
        return feedByte(byte);
      } else {
        return endSequence(kOtherKey);  // Alt-x, Alt-Enter, Alt-Backspace
      }
      return std::nullopt;
    case State::csi:
      if (printable && !final) {
        if (parameters_.size() < kMostParameterBytes) parameters_ += static_cast<char>(byte);
        return std::nullopt;
      }
      if (final && parameters_.empty() && byte == '[') {
        state_ = State::linuxFunction;
        return std::nullopt;
      }
      if (final && parameters_.empty() && byte == 'M') {
        state_ = State::mouseBytes;  // button, column and row follow as bytes
        return std::nullopt;
      }
      if (final) return endSequence(finishCsi(byte));
      break;
    case State::ss3:
      if (isReportParameter(byte)) {
        if (parameters_.size() < kMostParameterBytes) parameters_ += static_cast<char>(byte);
        return std::nullopt;
      }
      if (final) return endSequence(parameters_.empty() ? ss3Key(byte) : kOtherKey);
      break;
    case State::linuxFunction:
      if (byte >= 'A' && byte <= 'E') return endSequence(keys::function(byte - 'A' + 1));
      if (printable) return endSequence(kOtherKey);
      break;
    case State::mouseBytes:
      if (++reportBytes_ == 3) static_cast<void>(endSequence(std::nullopt));
      return std::nullopt;
    case State::mouseReport:
      // Either three bytes (button, column, row) or "b;x;y" ended by M or m.
      ++reportBytes_;
      if (reportBytes_ <= 3) {
        if (!isReportParameter(byte)) byteReport_ = true;
        if (reportBytes_ == 3 && byteReport_) static_cast<void>(endSequence(std::nullopt));
        return std::nullopt;
      }
      if (byte == 'M' || byte == 'm') static_cast<void>(endSequence(std::nullopt));
      if (byte == 'M' || byte == 'm' || isReportParameter(byte)) return std::nullopt;
      break;
    case State::ground:
      break;
  }
  // A control byte or a character cut the sequence short: it is dropped, and
  // the byte counts on its own.
  static_cast<void>(endSequence(std::nullopt));
  return feedByte(byte);
}

std::optional<Key> KeyDecoder::finishCsi(unsigned char final) const {
  if (final == '~') {
    if (parameters_ == "200" || parameters_ == "201") return std::nullopt;  // pasted text
    for (const TildeKey& entry : kTildeKeys) {
      if (parameters_ == entry.parameters) return keyOf(entry.key, entry.function);
    }
    return kOtherKey;
  }
  if ((final == 'I' || final == 'O') && parameters_.empty()) return std::nullopt;   // focus
  if ((final == 'M' || final == 'm') && !parameters_.empty()) return std::nullopt;  // mouse
  if (!parameters_.empty()) return kOtherKey;  // with Shift, Ctrl or Alt
  return finalKey(final).value_or(kOtherKey);
}

std::optional<Key> KeyDecoder::feedByte(unsigned char byte) {
  if (pendingLength_ > 0) {
    if (isContinuation(byte)) {
      pending_[pendingLength_++] = static_cast<char>(byte);
      return pendingLength_ == expectedLength_ ? finishCharacter() : std::nullopt;
    }
    pendingLength_ = 0;  // the character was cut short; this byte starts afresh
    alt_ = false;
  }
  if (byte >= 0x80) return startCharacter(byte);
  alt_ = false;
  switch (byte) {
    case kEsc:
      state_ = State::escape;
      return std::nullopt;
    case '\r':
    case '\n':
      return keys::kEnter;
    case 0x08:
    case 0x7F:
      return keys::kBackspace;
    default:
      return Key{std::string(1, static_cast<char>(byte))};
  }
}

std::optional<Key> KeyDecoder::startCharacter(unsigned char byte) {
  expectedLength_ = sequenceLength(byte);
  if (expectedLength_ == 0) {
    alt_ = false;
    return std::nullopt;  // a stray continuation byte or a byte UTF-8 never uses
  }
  pending_[0] = static_cast<char>(byte);
  pendingLength_ = 1;
  return std::nullopt;
}

std::optional<Key> KeyDecoder::finishCharacter() {
  const std::string bytes(pending_.data(), pendingLength_);
  pendingLength_ = 0;
  const bool alt = alt_;
  alt_ = false;
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if (!decodeCharacter(bytes, 0).valid) return std::nullopt;
  return alt ? kOtherKey : Key{bytes};
}

}  // namespace velorin::terminal
