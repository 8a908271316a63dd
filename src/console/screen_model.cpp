#include "console/screen_model.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/utf8.hpp"

namespace velorin::console {

void ScreenModel::fillUpTo(std::size_t stored, std::size_t cell) noexcept {
  const std::size_t filled = filled_[stored];
  if (cell <= filled) return;
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(stored * kColumns);
  std::fill(first + static_cast<std::ptrdiff_t>(filled), first + static_cast<std::ptrdiff_t>(cell),
            U' ');
  filled_[stored] = static_cast<std::uint8_t>(cell);
}

void ScreenModel::clear() {
  filled_.fill(0);
  top_ = 0;
  row_ = 1;
  column_ = 1;
  dirty_.set();
}

void ScreenModel::moveCursor(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
}

void ScreenModel::put(char32_t c) {
  if (column_ > kColumns) {
    newLine();
  }
  const std::size_t stored = storedRow(row_);
  const auto cell = static_cast<std::size_t>(column_ - 1);
  fillUpTo(stored, cell);
  cells_[stored * kColumns + cell] = c;
  markFilled(stored, cell + 1);
  dirty_.set(static_cast<std::size_t>(row_ - 1));
  ++column_;  // past column 80 the wrap waits for the next character
}

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080U;

// True when none of the eight bytes from `at` on has its high bit set.
bool asciiWord(std::string_view text, std::size_t at) noexcept {
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, text.data() + at, sizeof bytes);
  return (bytes & kHighBits) == 0U;
}

// Bytes below 0x80 at the start of the text, sixteen or eight at a time;
// the last block is looked at whole even where it overlaps the one before.
std::size_t asciiPrefix(std::string_view text) noexcept {
  const std::size_t size = text.size();
  std::size_t at = 0;
#if defined(__SSE2__)
  constexpr std::size_t kBlock = sizeof(__m128i);
  if (size >= kBlock) {
    const auto highBits = [&](std::size_t from) noexcept {
      return static_cast<unsigned>(
          _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from))));
    };
    for (; at + kBlock <= size; at += kBlock) {
      const unsigned high = highBits(at);
      if (high != 0U) return at + static_cast<std::size_t>(std::countr_zero(high));
    }
    if (at == size) return size;
    const unsigned high = highBits(size - kBlock) >> (kBlock - (size - at));
    return high == 0U ? size : at + static_cast<std::size_t>(std::countr_zero(high));
  }
#endif
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  if (size >= kWord) {
    while (at + kWord <= size && asciiWord(text, at)) at += kWord;
    if (at + kWord > size) {
      if (asciiWord(text, size - kWord)) return size;
      at = size - kWord;
    }
  }
  while (at < size && static_cast<unsigned char>(text[at]) < 0x80U) ++at;
  return at;
}

// The ASCII bytes as cells. Where the processor can widen bytes in
// registers, sixteen or eight at a time, the last block overlapping the one
// before it rather than a byte at a time.
void widenAscii(const char* from, std::size_t count, char32_t* to) noexcept {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const auto widenSixteen = [&](std::size_t at) noexcept {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    auto* out = reinterpret_cast<__m128i*>(to + at);
    _mm_storeu_si128(out, _mm_unpacklo_epi16(low, zero));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(low, zero));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(high, zero));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(high, zero));
  };
  const auto widenEight = [&](std::size_t at) noexcept {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + at));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    auto* out = reinterpret_cast<__m128i*>(to + at);
    _mm_storeu_si128(out, _mm_unpacklo_epi16(low, zero));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(low, zero));
  };
  if (count >= 16) {
    for (std::size_t at = 0; at + 16 < count; at += 16) widenSixteen(at);
    widenSixteen(count - 16);
    return;
  }
  if (count >= 8) {
    widenEight(0);
    widenEight(count - 8);
    return;
  }
#endif
  for (std::size_t k = 0; k < count; ++k) to[k] = static_cast<unsigned char>(from[k]);
}

// One step of the decoding at byte `at`: a run of ASCII starts there, or one
// character of `length` bytes (0: a sequence cut short at the end of the
// text, shown as U+FFFD like every byte that starts no character).
struct DecodedCharacter {
  bool asciiRun = false;
  char32_t character = U'\uFFFD';
  std::size_t length = 1;
};

DecodedCharacter decodeAt(std::string_view text, std::size_t at) noexcept {
  const auto lead = static_cast<unsigned char>(text[at]);
  DecodedCharacter out;
  if (lead < 0x80U) {
    out.asciiRun = true;
    return out;
  }
  const Utf8Character c = decodeCharacter(text, at);
  out.character = c.character;
  out.length = c.length;
  return out;
}

// True when the `length` bytes from `at` on repeat the `length` bytes before
// them (at most four: compared one by one, without a library call).
bool repeats(std::string_view text, std::size_t at, std::size_t length) noexcept {
  for (std::size_t k = 0; k < length; ++k) {
    if (text[at + k] != text[at + k - length]) return false;
  }
  return true;
}

}  // namespace

bool ScreenModel::fitsRow(std::size_t size) const noexcept {
  return size != 0 && column_ <= kColumns &&
         size <= static_cast<std::size_t>(kColumns - column_ + 1);
}

void ScreenModel::storeInRow(std::string_view ascii) noexcept {
  const std::size_t stored = storedRow(row_);
  const auto cell = static_cast<std::size_t>(column_ - 1);
  fillUpTo(stored, cell);
  dirty_.set(static_cast<std::size_t>(row_ - 1));
  widenAscii(ascii.data(), ascii.size(), cells_.data() + stored * kColumns + cell);
  markFilled(stored, cell + ascii.size());
  column_ += static_cast<int>(ascii.size());
}

void ScreenModel::writeAscii(std::string_view text) {
  if (fitsRow(text.size())) {
    storeInRow(text);
  } else {
    write(text);
  }
}

void ScreenModel::write(std::string_view text) {
  // The characters decodeUtf8 would give, decoded in place and stored row by
  // row; runs of ASCII are copied into the cells at once.
  const std::size_t size = text.size();
  // Most texts are ASCII that fits the rest of the row: stored at once.
  if (fitsRow(size) && asciiPrefix(text) == size) {
    storeInRow(text);
    return;
  }
  std::size_t i = 0;
  while (i < size) {
    // a full row waits for the next character to wrap
    if (column_ > kColumns) newLine();
    const std::size_t stored = storedRow(row_);
    char32_t* const row = cells_.data() + stored * kColumns;
    fillUpTo(stored, static_cast<std::size_t>(column_ - 1));
    dirty_.set(static_cast<std::size_t>(row_ - 1));
    while (i < size && column_ <= kColumns) {
      const auto cell = static_cast<std::size_t>(column_ - 1);
      const DecodedCharacter next = decodeAt(text, i);
      if (next.asciiRun) {
        const std::size_t run =
            asciiPrefix(text.substr(i, static_cast<std::size_t>(kColumns) - cell));
        widenAscii(text.data() + i, run, row + cell);
        column_ += static_cast<int>(run);
        i += run;
        continue;
      }
      row[cell] = next.character;
      ++column_;
      if (next.length == 0) {  // a sequence cut short ends the text
        markFilled(stored, static_cast<std::size_t>(column_ - 1));
        return;
      }
      i += next.length;
      // The same bytes again are the same character (the double rules): a
      // run of it is stored without decoding each one.
      const std::size_t length = next.length;
      if (length == 1) continue;
      // As many more as the row and the text allow, when they all repeat: the
      // bytes from i on equal those one character earlier.
      const std::size_t more =
          std::min(static_cast<std::size_t>(kColumns - column_ + 1), (size - i) / length);
      if (more > 1 && std::memcmp(text.data() + i, text.data() + i - length, more * length) == 0) {
        std::fill_n(row + (column_ - 1), more, next.character);
        column_ += static_cast<int>(more);
        i += more * length;
        continue;
      }
      while (column_ <= kColumns && i + length <= size && repeats(text, i, length)) {
        row[static_cast<std::size_t>(column_ - 1)] = next.character;
        ++column_;
        i += length;
      }
    }
    markFilled(stored, static_cast<std::size_t>(column_ - 1));
  }
}

void ScreenModel::newLine() {
  column_ = 1;
  if (row_ == kRows) {
    scrollUp();
  } else {
    ++row_;
  }
}

void ScreenModel::scrollUp() {
  // the top row leaves the screen and comes back blank as the bottom row
  const std::size_t leaving = storedRow(1);
  top_ = (top_ + 1) % kRows;
  filled_[leaving] = 0;
  dirty_.set();
}

std::string ScreenModel::rowText(int row) const {
  std::string out;
  out.reserve(kColumns);
  for (int column = 1; column <= kColumns; ++column) {
    appendUtf8(out, at(row, column));
  }
  return out;
}

std::string ScreenModel::toString() const {
  std::string out;
  out.reserve((kColumns + 1) * kRows);
  for (int row = 1; row <= kRows; ++row) {
    out += rowText(row);
    out += '\n';
  }
  return out;
}

}  // namespace velorin::console
