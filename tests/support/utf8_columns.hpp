#pragma once

#include <cstddef>
#include <string_view>

namespace velorin::support {

// The columns a UTF-8 text takes on the 80-column screen or the printer: one
// per character, counted by the bytes that do not continue a character.
inline std::size_t columnsOf(std::string_view text) {
  std::size_t columns = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) ++columns;
  }
  return columns;
}

}  // namespace velorin::support
