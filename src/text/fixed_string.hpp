#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace velorin::text {

// A text of at most Capacity bytes held in place, so that a chart's texts never
// touch the heap. Writes beyond the capacity are cut off; every text of the
// report has a fixed width well inside the capacity chosen for it.
template <std::size_t Capacity>
class FixedString {
 public:
  constexpr FixedString() noexcept = default;
  constexpr FixedString(std::string_view text) noexcept {
    assign(text);
  }  // NOLINT: implicit by intent

  constexpr FixedString& assign(std::string_view text) noexcept {
    size_ = 0;
    return append(text);
  }
  constexpr FixedString& append(std::string_view text) noexcept {
    const std::size_t count = std::min(text.size(), Capacity - size_);
    std::copy_n(text.data(), count, chars_.data() + size_);
    size_ += count;
    return *this;
  }
  // Another fixed text: with room for all of its storage, the whole storage
  // is copied as one block of known size (the bytes past its end lie past
  // this text's end too and are never read).
  template <std::size_t Other>
  constexpr FixedString& append(const FixedString<Other>& text) noexcept {
    if (Other > Capacity - size_) return append(text.view());
    std::copy_n(text.chars_.data(), Other, chars_.data() + size_);
    size_ += text.size_;
    return *this;
  }
  constexpr FixedString& append(std::size_t count, char c) noexcept {
    while (count-- > 0 && size_ < Capacity) chars_[size_++] = c;
    return *this;
  }
  constexpr FixedString& operator+=(std::string_view text) noexcept { return append(text); }
  template <std::size_t Other>
  constexpr FixedString& operator+=(const FixedString<Other>& text) noexcept {
    return append(text);
  }
  constexpr FixedString& operator+=(char c) noexcept { return append(1, c); }

  constexpr void clear() noexcept { size_ = 0; }

  [[nodiscard]] constexpr std::string_view view() const noexcept { return {chars_.data(), size_}; }
  constexpr operator std::string_view() const noexcept { return view(); }  // NOLINT
  [[nodiscard]] constexpr std::size_t size() const noexcept { return size_; }
  [[nodiscard]] constexpr bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] static constexpr std::size_t capacity() noexcept { return Capacity; }
  [[nodiscard]] constexpr char operator[](std::size_t i) const noexcept { return chars_[i]; }

  friend constexpr bool operator==(const FixedString& a, const FixedString& b) noexcept {
    return a.view() == b.view();
  }
  friend constexpr bool operator==(const FixedString& a, std::string_view b) noexcept {
    return a.view() == b;
  }

 private:
  template <std::size_t>
  friend class FixedString;

  std::array<char, Capacity> chars_{};
  std::size_t size_ = 0;
};

}  // namespace velorin::text
