#include "channel/channel.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/safe_text.hpp"
#include "console/utf8.hpp"

namespace velorin::channel {

namespace {

constexpr int kPauseRow = 16;
constexpr std::string_view kPausePrompt = "Press any key to continue";

// Eight bytes from `from` are printable ASCII: with no high bit set, adding
// 0x60 sets it exactly for the bytes from 0x20 on, adding 1 exactly for 0x7F,
// and neither carries into the next byte.
[[nodiscard]] bool isPrintableWord(const char* from) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101U;
  constexpr std::uint64_t kHighBits = 0x80U * kOnes;
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, from, sizeof bytes);
  return (bytes & kHighBits) == 0U && ((bytes + 0x60U * kOnes) & kHighBits) == kHighBits &&
         ((bytes + kOnes) & kHighBits) == 0U;
}

// Printable ASCII only: every byte is one column and shows as it is.
[[nodiscard]] bool isPrintableAscii(std::string_view text) noexcept {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  if (text.size() < kWord) {
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x80U || console::isControlByte(byte)) return false;
    }
    return true;
  }
  // whole words, then the last eight bytes (which may overlap the last word)
  for (std::size_t at = 0; at + kWord <= text.size(); at += kWord) {
    if (!isPrintableWord(text.data() + at)) return false;
  }
  return isPrintableWord(text.data() + text.size() - kWord);
}

// Gives `use` the text as fitToColumns makes it, without a copy when the
// text already fits the line.
template <typename Use>
void withFitted(std::string_view text, Use&& use) {
  if (text.size() <= static_cast<std::size_t>(console::kColumns) && isPrintableAscii(text)) {
    use(text);
    return;
  }
  const ReportLine fitted = fitToColumns(text);
  use(fitted.view());
}

}  // namespace

ReportLine fitToColumns(std::string_view text, int columns) noexcept {
  if (isPrintableAscii(text)) {
    const std::size_t shown = columns > 0 ? static_cast<std::size_t>(columns) : 0;
    return ReportLine(text.substr(0, shown));
  }
  ReportLine out;
  int used = 0;
  std::size_t at = 0;
  while (at < text.size() && used < columns) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80U) {
      out += console::isControlByte(lead) ? ' ' : static_cast<char>(lead);
      ++at;
      ++used;
      continue;
    }
    const console::Utf8Character c = console::decodeCharacter(text, at);
    if (c.length == 0) break;  // the rest of the text was cut off
    if (!c.valid) {
      out += '?';
      ++at;
    } else if (console::isControlCharacter(c.character)) {
      out += ' ';  // a C1 control character
      at += c.length;
    } else {
      out += text.substr(at, c.length);
      at += c.length;
    }
    ++used;
  }
  return out;
}

void Channel::emitLine() {
  withFitted(line_.view(), [this](std::string_view shown) {
    console_.writeLine(shown);
    if (printMode()) printer_.printLine(shown);
  });
}

void Channel::emitLine(std::string_view text) {
  line_.assign(text);
  emitLine();
}

void Channel::emitBlankLine() {
  console_.writeLine({});
  if (printMode()) printer_.printLine({});
}

void Channel::printerBlankLine() {
  if (printMode()) printer_.printLine({});
}

void Channel::printerLineAndBlank() {
  if (!printMode()) return;
  withFitted(line_.view(), [this](std::string_view shown) { printer_.printLine(shown); });
  printer_.printLine({});
}

void Channel::printerLine(std::string_view text) {
  if (!printMode()) return;
  withFitted(text, [this](std::string_view shown) { printer_.printLine(shown); });
}

void Channel::emitTitle(std::string_view title) {
  emitLine(title);
  line_.clear();
  line_.append(title.size(), '-');
  printerLineAndBlank();
}

void Channel::endSection() {
  if (printMode()) {
    console_.clearScreen();
  } else {
    keyPause();
  }
}

void Channel::screenLine(std::string_view text) {
  withFitted(text, [this](std::string_view shown) { console_.writeLine(shown); });
}

void Channel::endReport() {
  if (printMode()) printer_.endReport();
}

void Channel::emitDoubleRule() { console_.writeLine(console::kDoubleRule); }

void Channel::screenText(std::string_view text) {
  withFitted(text, [this](std::string_view shown) { console_.write(shown); });
}

void Channel::clearScreen() { console_.clearScreen(); }

void Channel::showCursor(bool visible) { console_.showCursor(visible); }

console::Key Channel::keyPause() {
  console_.moveCursor(kPauseRow, 1);
  console_.write(kPausePrompt);
  return waitForKey();
}

console::Key Channel::waitForKey() {
  console::Key key = console_.waitKey();
  console_.clearScreen();
  return key;
}

}  // namespace velorin::channel
