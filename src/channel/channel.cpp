#include "channel/channel.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/safe_text.hpp"
#include "console/utf8.hpp"

namespace velorin::channel {

namespace {

constexpr std::string_view kPausePrompt = "Press any key to continue";

// Printable ASCII only: every byte is one column and shows as it is.
// Word by word, eight bytes at a time: with no high bit set, adding 0x60 sets
// it exactly for the bytes from 0x20 on, adding 1 exactly for 0x7F, and neither
// carries into the next byte; a byte with its high bit set fails the text
// whatever the carries did. The words are judged together at the end.
[[nodiscard]] bool isPrintableAscii(std::string_view text) noexcept {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  if (text.size() < kWord) {
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x80U || console::isControlByte(byte)) return false;
    }
    return true;
  }
  const char* const data = text.data();
#if defined(__SSE2__)
  // Sixteen bytes at a time: as signed bytes, printable ASCII is above 0x1F
  // and below 0x7F, and every byte from 0x80 on is below zero.
  constexpr std::size_t kBlock = sizeof(__m128i);
  if (text.size() >= kBlock) {
    const __m128i belowBlank = _mm_set1_epi8(0x1F);
    const __m128i del = _mm_set1_epi8(0x7F);
    __m128i shows = _mm_set1_epi8(-1);
    const auto judgeBlock = [&](const char* from) noexcept {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      shows = _mm_and_si128(
          shows, _mm_and_si128(_mm_cmpgt_epi8(bytes, belowBlank), _mm_cmplt_epi8(bytes, del)));
    };
    const std::size_t lastBlock = text.size() - kBlock;
    for (std::size_t at = 0; at < lastBlock; at += kBlock) judgeBlock(data + at);
    judgeBlock(data + lastBlock);  // may overlap the block before
    return _mm_movemask_epi8(shows) == 0xFFFF;
  }
#endif
  constexpr std::uint64_t kOnes = 0x0101010101010101U;
  constexpr std::uint64_t kHighBits = 0x80U * kOnes;
  std::uint64_t highOrDel = 0;          // a high bit here: a byte from 0x7F on
  std::uint64_t fromBlank = kHighBits;  // a high bit missing: a byte below 0x20
  const auto judge = [&](const char* from) noexcept {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, from, sizeof bytes);
    highOrDel |= bytes | (bytes + kOnes);
    fromBlank &= bytes + 0x60U * kOnes;
  };
  // whole words, then the last eight bytes (which may overlap the last word)
  const std::size_t last = text.size() - kWord;
  for (std::size_t at = 0; at < last; at += kWord) judge(data + at);
  judge(data + last);
  return (highOrDel & kHighBits) == 0U && (fromBlank & kHighBits) == kHighBits;
}

// Gives `use` the text as fitToColumns makes it, without a copy when the
// text already fits the line, and whether it was found printable ASCII.
template <typename Use>
void withFitted(std::string_view text, Use&& use) {
  if (text.size() <= static_cast<std::size_t>(console::kColumns) && isPrintableAscii(text)) {
    use(text, true);
    return;
  }
  const ReportLine fitted = fitToColumns(text);
  use(fitted.view(), false);
}

// A fitted line on the screen; one found printable ASCII is not looked at again.
void showLine(console::Console& console, std::string_view shown, bool printableAscii) {
  if (printableAscii) {
    console.writeAsciiLine(shown);
  } else {
    console.writeLine(shown);
  }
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
  withFitted(line_.view(), [this](std::string_view shown, bool printableAscii) {
    showLine(console_, shown, printableAscii);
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
  withFitted(line_.view(), [this](std::string_view shown, bool) { printer_.printLine(shown); });
  printer_.printLine({});
}

void Channel::printerLine(std::string_view text) {
  if (!printMode()) return;
  withFitted(text, [this](std::string_view shown, bool) { printer_.printLine(shown); });
}

void Channel::emitTitle(std::string_view title) {
  emitLine(title);
  line_.clear();
  line_.append(title.size(), '-');
  printerLineAndBlank();
}

void Channel::endSection(int pauseRow) {
  if (printMode()) {
    console_.clearScreen();
  } else {
    keyPause(pauseRow);
  }
}

void Channel::screenLine(std::string_view text) {
  withFitted(text, [this](std::string_view shown, bool printableAscii) {
    showLine(console_, shown, printableAscii);
  });
}

void Channel::endReport() {
  if (printMode()) printer_.endReport();
}

void Channel::emitDoubleRule() { console_.writeLine(console::kDoubleRule); }

void Channel::screenText(std::string_view text) {
  withFitted(text, [this](std::string_view shown, bool) { console_.write(shown); });
}

void Channel::clearScreen() { console_.clearScreen(); }

void Channel::showCursor(bool visible) { console_.showCursor(visible); }

console::Key Channel::keyPause(int row) {
  console_.moveCursor(row, 1);
  console_.write(kPausePrompt);
  return waitForKey();
}

console::Key Channel::waitForKey() {
  console::Key key = console_.waitKey();
  console_.clearScreen();
  return key;
}

}  // namespace velorin::channel
