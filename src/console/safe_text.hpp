#pragma once

#include <string>
#include <string_view>

namespace velorin::console {

// A byte that would act on the terminal instead of showing: below 0x20, or DEL.
[[nodiscard]] constexpr bool isControlByte(unsigned char byte) noexcept {
  return byte < 0x20 || byte == 0x7F;
}

// An outside text (an argument, a printer setting, a printer command's error
// line) as it can stand in a message on the terminal: every control byte
// becomes `replacement`, so an escape sequence in it cannot act on the screen.
// Other bytes, UTF-8 included, stay.
[[nodiscard]] inline std::string withControlsReplaced(std::string_view text, char replacement) {
  std::string out(text);
  for (char& c : out) {
    if (isControlByte(static_cast<unsigned char>(c))) c = replacement;
  }
  return out;
}

}  // namespace velorin::console
