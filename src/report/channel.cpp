/*
 * Sends report text to the console and, while print mode is on, to the printer too. Text built by
 * callers passes through fitToColumns, which limits its width and replaces control characters and
 * malformed UTF-8, so that both outputs show the same characters. Lines are usually assembled in
 * the shared line_ buffer and then emitted; emitting leaves the buffer as it is, so the next line
 * must start by resetting it.
 */
#include "report/channel.hpp"

#include <cstddef>

namespace velorin::report {

namespace {

constexpr int kPauseRow = 16;
constexpr std::string_view kPausePrompt = "Press any key to continue";

[[nodiscard]] bool isContinuation(unsigned char byte) noexcept { return (byte & 0xC0U) == 0x80U; }

// Bytes of the UTF-8 character that starts with this byte; 0 for a byte that
// starts none.
[[nodiscard]] std::size_t sequenceLength(unsigned char lead) noexcept {
  if (lead < 0x80U) return 1;
  // C0 and C1 could start only overlong forms, and bytes from F5 up lie beyond U+10FFFF, so they
  // give 0 like a stray continuation byte.
  if (lead >= 0xC2U && lead <= 0xDFU) return 2;
  if (lead >= 0xE0U && lead <= 0xEFU) return 3;
  if (lead >= 0xF0U && lead <= 0xF4U) return 4;
  return 0;
}

}  // namespace

// Each pass that adds output counts one column, while the position advances in bytes: "éab" cut to
// 2 columns gives "éa", which is three bytes.
ReportLine fitToColumns(std::string_view text, int columns) noexcept {
  ReportLine out;
  int used = 0;
  std::size_t at = 0;
  while (at < text.size() && used < columns) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = sequenceLength(lead);
    if (length == 1) {
      out += (lead < 0x20U || lead == 0x7FU) ? ' ' : static_cast<char>(lead);
      ++at;
      ++used;
      continue;
    }
    if (length == 0) {
      out += '?';
      ++at;
      ++used;
      continue;
    }
    if (at + length > text.size()) {
      // The rest of the text is less than this character: it was cut off.
      bool cut = true;
      for (std::size_t k = at + 1; k < text.size(); ++k) {
        cut = cut && isContinuation(static_cast<unsigned char>(text[k]));
      }
      // A cut-off tail is dropped without a mark: a final E2 82 adds nothing, whereas E2 followed
      // by a final "A" gives "?A".
      if (cut) break;
    }
    bool complete = at + length <= text.size();
    for (std::size_t k = 1; complete && k < length; ++k) {
      complete = isContinuation(static_cast<unsigned char>(text[at + k]));
    }
    if (!complete) {
      out += '?';
      // Skips the lead byte alone, so the byte that broke the sequence is decoded afresh and not
      // lost.
      ++at;
    } else if (lead == 0xC2U && static_cast<unsigned char>(text[at + 1]) < 0xA0U) {
      out += ' ';  // a C1 control character
      at += length;
    } else {
      out += text.substr(at, length);
      at += length;
    }
    ++used;
  }
  return out;
}

void Channel::emitLine() {
  const ReportLine shown = fitToColumns(line_.view());
  console_.writeLine(shown.view());
  if (printMode()) printer_.printLine(shown.view());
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
  printer_.printLine(fitToColumns(line_.view()).view());
  printer_.printLine({});
}

void Channel::printerLine(std::string_view text) {
  if (printMode()) printer_.printLine(fitToColumns(text).view());
}

// Only the printer gets the underline, one dash per byte of the title (19 for "Cusps of the
// houses"); line_ holds the dashes afterwards.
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

void Channel::screenLine(std::string_view text) { console_.writeLine(fitToColumns(text).view()); }

void Channel::emitDoubleRule() {
  // Capacity is in bytes, hence the factor for the size of one rule character.
  FixedString<kReportWidth * console::kDoubleLine.size()> rule;
  for (int i = 0; i < kReportWidth; ++i) rule += console::kDoubleLine;
  console_.writeLine(rule.view());
}

void Channel::screenText(std::string_view text) { console_.write(fitToColumns(text).view()); }

void Channel::clearScreen() { console_.clearScreen(); }

void Channel::showCursor(bool visible) { console_.showCursor(visible); }

console::Key Channel::keyPause() {
  console_.moveCursor(kPauseRow, 1);
  console_.write(kPausePrompt);
  return waitForKey();
}

console::Key Channel::waitForKey() {
  console::Key key = console_.waitKey();
  // Clearing after the key arrives keeps the text readable until then.
  console_.clearScreen();
  return key;
}

}  // namespace velorin::report
