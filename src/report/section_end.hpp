#pragma once

#include "channel/channel.hpp"

namespace velorin::report {

// The end of a report section: the channel's section end (a cleared screen or
// a key pause, on `pauseRow`), then two empty printer lines before the next
// section.
inline void sectionEnd(channel::Channel& channel, int pauseRow = channel::kPauseRow) {
  channel.endSection(pauseRow);
  channel.printerBlankLine();
  channel.printerBlankLine();
}

}  // namespace velorin::report
