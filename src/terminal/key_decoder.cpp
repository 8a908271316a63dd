#include "terminal/key_decoder.hpp"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "console/safe_text.hpp"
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
    {keycodes::kFind, &keys::kHome},         {keycodes::kSelect, &keys::kEnd},
    {keycodes::kKeypadUpperLeft, &keys::kHome},     {keycodes::kKeypadUpperRight, &keys::kPageUp},
    {keycodes::kKeypadLowerLeft, &keys::kEnd},      {keycodes::kKeypadLowerRight, &keys::kPageDown},
};
// clang-format on

constexpr int kFunctionKeys = 12;

// A sequence's parameters are kept up to this many bytes; no key has more.
constexpr std::size_t kMostParameterBytes = 16;

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kBel = 0x07;
constexpr unsigned char kCancel = 0x18;      // CAN: ends a string unfinished
constexpr unsigned char kSubstitute = 0x1A;  // SUB: the same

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

// The key of the application keypad's ESC O x, if x is one of its finals.
[[nodiscard]] std::optional<Key> keypadFinalKey(unsigned char final) {
  if (final == 'M') return keys::kEnter;  // keypad Enter
  for (std::size_t i = 0; kKeypadFinals[i] != '\0'; ++i) {
    if (static_cast<unsigned char>(kKeypadFinals[i]) == final) {
      return Key{std::string(1, kKeypadCharacters[i])};
    }
  }
  return std::nullopt;
}

[[nodiscard]] Key ss3Key(unsigned char final) {
  if (std::optional<Key> key = keypadFinalKey(final)) return *key;
  return finalKey(final).value_or(kOtherKey);
}

[[nodiscard]] bool isReportParameter(unsigned char byte) {
  return (byte >= '0' && byte <= '9') || byte == ';';
}

// A capability's name and the key or character it stands for.
struct NamedKey {
  std::string_view name;
  const Key* key;
  char character;
};

// clang-format off
// The cursor and editing keys a keypad key's string may also be.
const NamedKey kEditingCapabilities[] = {
    {"khome", &keys::kHome, 0},     {"kend", &keys::kEnd, 0},
    {"kcuu1", &keys::kUp, 0},       {"kcud1", &keys::kDown, 0},
    {"kcub1", &keys::kLeft, 0},     {"kcuf1", &keys::kRight, 0},
    {"kich1", &keys::kInsert, 0},   {"kdch1", &keys::kDelete, 0},
    {"kpp", &keys::kPageUp, 0},     {"knp", &keys::kPageDown, 0},
    {"kbs", &keys::kBackspace, 0},
};

// The keypad extensions of terminal descriptions and what they type.
const NamedKey kKeypadCapabilities[] = {
    {"kpZRO", nullptr, '0'}, {"kp1", nullptr, '1'}, {"kp2", nullptr, '2'}, {"kp3", nullptr, '3'},
    {"kp4", nullptr, '4'},   {"kp5", nullptr, '5'}, {"kp6", nullptr, '6'}, {"kp7", nullptr, '7'},
    {"kp8", nullptr, '8'},   {"kp9", nullptr, '9'},
    {"kpADD", nullptr, '+'}, {"kpSUB", nullptr, '-'}, {"kpMUL", nullptr, '*'},
    {"kpDIV", nullptr, '/'}, {"kpDOT", nullptr, '.'}, {"kpCMA", nullptr, ','},
    {"kpEQL", nullptr, '='},
    {"KP_0", nullptr, '0'}, {"KP_1", nullptr, '1'}, {"KP_2", nullptr, '2'}, {"KP_3", nullptr, '3'},
    {"KP_4", nullptr, '4'}, {"KP_5", nullptr, '5'}, {"KP_6", nullptr, '6'}, {"KP_7", nullptr, '7'},
    {"KP_8", nullptr, '8'}, {"KP_9", nullptr, '9'},
    {"KP_ADD", nullptr, '+'}, {"KP_SUB", nullptr, '-'}, {"KP_MUL", nullptr, '*'},
    {"KP_DIV", nullptr, '/'}, {"KP_DOT", nullptr, '.'}, {"KP_CMA", nullptr, ','},
    {"KP_EQL", nullptr, '='},
};
// clang-format on

// The keypad's three rows of three, named by place, not by character.
constexpr std::string_view kKeypadPlaces[] = {"ka1", "ka2", "ka3", "kb1", "kb2",
                                              "kb3", "kc1", "kc2", "kc3"};

// Function keys: some descriptions (vt100) give the keypad's digits as F5
// to F10, with the application keypad's strings.
constexpr int kDescribedFunctionKeys = 24;

[[nodiscard]] bool isKeypadPlace(const std::string& name) {
  for (std::string_view place : kKeypadPlaces) {
    if (name == place) return true;
  }
  if (name.size() < 3 || name.compare(0, 2, "kf") != 0) return false;
  return name.find_first_not_of("0123456789", 2) == std::string::npos;
}

constexpr unsigned char kSs3 = 0x8F;  // ESC O as one byte

template <std::size_t N>
[[nodiscard]] const NamedKey* findNamed(const NamedKey (&table)[N], const std::string& name) {
  for (const NamedKey& entry : table) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

// The character of an application keypad string (ESC O p ...), if it is one.
[[nodiscard]] std::optional<Key> applicationKeypadKey(const std::string& sequence) {
  std::size_t final = 0;
  if (sequence.size() == 3 && sequence[0] == '\x1b' && sequence[1] == 'O') {
    final = 2;
  } else if (sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == kSs3) {
    final = 1;
  } else {
    return std::nullopt;
  }
  return keypadFinalKey(static_cast<unsigned char>(sequence[final]));
}

}  // namespace

const std::vector<std::string>& describedKeyNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const NamedKey& entry : kEditingCapabilities) out.emplace_back(entry.name);
    for (const NamedKey& entry : kKeypadCapabilities) out.emplace_back(entry.name);
    for (std::string_view place : kKeypadPlaces) out.emplace_back(place);
    for (int number = 0; number <= kDescribedFunctionKeys; ++number) {
      out.push_back("kf" + std::to_string(number));
    }
    return out;
  }();
  return names;
}

std::vector<std::pair<int, Key>> keypadKeys(const std::vector<DescribedKey>& described) {
  // The editing keys by their strings, looked up once each: where two share
  // a string, the first described stands for it.
  std::map<std::string_view, const Key*> editingKeys;
  for (const DescribedKey& entry : described) {
    const NamedKey* editing = findNamed(kEditingCapabilities, entry.name);
    if (editing != nullptr && !entry.sequence.empty()) {
      editingKeys.emplace(entry.sequence, editing->key);
    }
  }
  std::vector<std::pair<int, Key>> out;
  std::set<int> known;
  // Keys named by their character first: where a description gives one
  // string two names (kpADD and a corner as ESC O l), the name says more.
  for (int pass = 0; pass < 2; ++pass) {
    for (const DescribedKey& entry : described) {
      if (entry.code <= 0 || entry.sequence.empty() || known.count(entry.code) != 0) continue;
      const NamedKey* named = findNamed(kKeypadCapabilities, entry.name);
      if ((pass == 0 && named == nullptr) || (pass == 1 && !isKeypadPlace(entry.name))) continue;
      std::optional<Key> key;
      if (const auto editing = editingKeys.find(entry.sequence); editing != editingKeys.end()) {
        key = *editing->second;
      } else if (named != nullptr) {
        key = Key{std::string(1, named->character)};
      } else {
        key = applicationKeypadKey(entry.sequence);
      }
      if (key) {
        out.emplace_back(entry.code, std::move(*key));
        known.insert(entry.code);
      }
    }
  }
  return out;
}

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

std::optional<Key> KeyDecoder::codeKey(int code) const {
  for (const auto& entry : codeKeys_) {
    if (entry.first == code) return entry.second;
  }
  return decodeKeyCode(code);
}

bool KeyDecoder::waitsForMore() const noexcept {
  switch (state_) {
    case State::csi:
    case State::ss3:
    case State::linuxFunction:
    case State::string:
    case State::stringEscape:
      return true;
    case State::ground:
    case State::escape:
    case State::stringStart:
    case State::mouseBytes:
    case State::mouseReport:
      break;
  }
  return false;
}

std::optional<Key> KeyDecoder::timeOut() {
  switch (state_) {
    case State::escape:
      return endSequence(keys::kEscape);
    case State::csi:
    case State::ss3:
    case State::linuxFunction:  // Alt-[ or Alt-O, or a sequence cut short
    case State::stringStart:    // Alt-] or Alt-P
      return endSequence(kOtherKey);
    case State::string:
    case State::stringEscape:
      return endSequence(std::nullopt);
    case State::ground:
    case State::mouseBytes:
    case State::mouseReport:
      break;
  }
  return std::nullopt;
}

std::optional<Key> KeyDecoder::feed(int code) {
  if (code == kNothingMore) {
    // Nothing followed an Escape within the library's delay: the Escape key
    // itself. Nothing with ESC ] or ESC P: a key the user typed, for a
    // terminal sends its strings in one piece. A sequence, string, character
    // or report begun goes on.
    if (state_ == State::escape) return endSequence(keys::kEscape);
    if (state_ == State::stringStart) return endSequence(kOtherKey);
    return std::nullopt;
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
    std::optional<Key> key = codeKey(code);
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
      } else if (byte == ']' || byte == 'P') {
        state_ = State::stringStart;  // OSC or DCS, or Alt-] or Alt-P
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
    case State::stringStart:
      // More came with it: a reply of the terminal's.
      state_ = State::string;
      return feedSequence(byte);
    case State::string:
      if (byte == kBel) return endSequence(std::nullopt);
      if (byte == kEsc) {
        state_ = State::stringEscape;
        return std::nullopt;
      }
      if (byte == kCancel || byte == kSubstitute) return endSequence(std::nullopt);
      // Replies hold text, no other control byte: one that comes is a key
      // typed after a string that never ended.
      if (!console::isControlByte(byte)) return std::nullopt;
      break;
    case State::stringEscape:
      if (byte == '\\') return endSequence(std::nullopt);  // ST
      // The string is dropped; the Escape begins a sequence of its own.
      static_cast<void>(endSequence(std::nullopt));
      state_ = State::escape;
      return feedSequence(byte);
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
