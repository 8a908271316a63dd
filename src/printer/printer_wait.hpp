#pragma once

#include <poll.h>
#include <sys/types.h>

#include <span>
#include <string_view>

namespace velorin::printer {

// Shown on the bottom row while the printer has taken nothing for
// kPrinterNoticeDelayMs; the row shows its own text again when it goes on.
inline constexpr std::string_view kPrinterWaitNotice = "Waiting for the printer ... (Ctrl-C ends)";
inline constexpr int kPrinterNoticeDelayMs = 1000;

// The program's event wait as a printer takes part in it, so that a printer
// that takes nothing never holds the program beyond the user's reach.
class PrinterWait {
 public:
  virtual ~PrinterWait() = default;
  // Blocks until one of fds is ready (its revents set), timeoutMs milliseconds
  // have passed (-1: no limit) or the program had an event to handle; the
  // caller looks at revents and its clock and waits again as needed.
  // Meanwhile the program handles its signals as in every wait: throws
  // SessionEnd (128 + signal) after SIGINT, SIGTERM or SIGHUP and (129) when
  // the terminal has gone; Ctrl-Z stops it together with the command group.
  virtual void waitForPrinter(std::span<pollfd> fds, int timeoutMs) = 0;
  // The process group of the printer command running now (0: none); it is
  // stopped and continued together with the program.
  virtual void setCommandGroup(pid_t group) = 0;
};

}  // namespace velorin::printer
