#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

#include "console/console.hpp"

// How the real printers hand their lines to the system: the waiting notice,
// the write that never blocks, and the faults that name the printer.
namespace velorin::printer {

using console::Console;
using PrinterClock = std::chrono::steady_clock;

// Throws the PrinterFault "printer <setting>: <reason>", the setting with
// control characters as "?".
[[noreturn]] void printerFault(std::string_view setting, std::string_view reason);
// The same with the system's text for `error`, and `why` in brackets if given.
[[noreturn]] void printerSystemFault(std::string_view setting, int error,
                                     std::string_view why = {});

// The line as the printer gets it: its characters, carriage return, line feed.
[[nodiscard]] std::string printedLine(std::string_view text);

// The shorter of two wait limits in milliseconds, -1 meaning none.
[[nodiscard]] int sooner(int a, int b) noexcept;

// Closes fd if open and sets it to -1.
void closeFd(int& fd) noexcept;

// The signals a write brings on when its reader has gone (SIGPIPE) or a file
// is over its size limit (SIGXFSZ): held back while a printer writes, and at
// their defaults for a printer command.
[[nodiscard]] sigset_t writeSignals() noexcept;

// Shows the waiting notice once the printer has taken nothing for
// kPrinterNoticeDelayMs, and gives the row back when it goes on.
class StallNotice {
 public:
  explicit StallNotice(Console& screen);
  ~StallNotice() { progress(); }
  StallNotice(const StallNotice&) = delete;
  StallNotice& operator=(const StallNotice&) = delete;

  // The longest the next wait may last, in milliseconds: until the notice is
  // due, or no limit (-1) once it shows.
  [[nodiscard]] int timeoutMs() const;
  // After a wait: the notice, once it is due.
  void waited();
  // The printer took something: the row back, and the clock starts again.
  void progress() noexcept;

 private:
  Console& screen_;
  PrinterClock::time_point since_;
  bool shown_ = false;
};

// The write signals held back while the printer writes: a reader that has
// gone or a file over its size limit shows as the write's error (EPIPE,
// EFBIG), and the signal the write brought on is taken back. The same signals
// sent from outside stay pending and end the program once let through.
class WriteSignalsHeld {
 public:
  WriteSignalsHeld() noexcept;
  ~WriteSignalsHeld();
  WriteSignalsHeld(const WriteSignalsHeld&) = delete;
  WriteSignalsHeld& operator=(const WriteSignalsHeld&) = delete;

  // After a write that failed with `error`: takes back the signal it brought
  // on, if any. One that came from outside instead is sent again.
  void failedWith(int error) noexcept;

 private:
  sigset_t before_{};
};

// Hands all of bytes to fd, which never blocks. While fd takes nothing,
// waitOnce(timeoutMs) waits in the event wait (up to timeoutMs, -1: no limit)
// and says whether to go on. Returns 0 when everything is written, the error
// of a failed write, or -1 when waitOnce gave up.
template <class WaitOnce>
[[nodiscard]] int writeAll(int fd, std::string_view bytes, Console& screen, WaitOnce waitOnce) {
  StallNotice stall(screen);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = 0;
    int error = 0;
    {
      WriteSignalsHeld held;
      written = ::write(fd, bytes.data() + done, bytes.size() - done);
      error = errno;
      if (written < 0) held.failedWith(error);
    }
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      stall.progress();
      continue;
    }
    if (written < 0 && error == EINTR) continue;
    if (written < 0 && error != EAGAIN && error != EWOULDBLOCK) return error;
    if (!waitOnce(stall.timeoutMs())) return -1;
    stall.waited();
  }
  return 0;
}

}  // namespace velorin::printer
