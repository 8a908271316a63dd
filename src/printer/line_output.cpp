/*
 * Builds the faults and line bytes a printer uses and keeps a blocked write from leaving the user
 * without a sign or ending the program by signal. In writeAll, WriteSignalsHeld surrounds each
 * write, and StallNotice limits each wait through timeoutMs, then hears of its end through waited
 * or of accepted bytes through progress.
 */
#include "printer/line_output.hpp"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "console/safe_text.hpp"
#include "printer/printer.hpp"
#include "printer/printer_wait.hpp"

namespace velorin::printer {

void printerFault(std::string_view setting, std::string_view reason) {
  throw PrinterFault("printer " + console::withControlsReplaced(setting, '?') + ": " +
                     std::string(reason));
}

void printerSystemFault(std::string_view setting, int error, std::string_view why) {
  std::string reason = std::strerror(error);
  if (!why.empty()) reason += " (" + std::string(why) + ")";
  printerFault(setting, reason);
}

std::string printedLine(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + 2);
  bytes.append(text);
  bytes.append("\r\n");
  return bytes;
}

int sooner(int a, int b) noexcept {
  // A negative limit gives way to the other: (-1, 250) gives 250, and (-1, -1) stays -1.
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

void closeFd(int& fd) noexcept {
  if (fd >= 0) ::close(std::exchange(fd, -1));
}

sigset_t writeSignals() noexcept {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGPIPE);
  sigaddset(&signals, SIGXFSZ);
  return signals;
}

StallNotice::StallNotice(Console& screen) : screen_(screen), since_(PrinterClock::now()) {}

int StallNotice::timeoutMs() const {
  if (shown_) return -1;
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(PrinterClock::now() - since_).count();
  // After 400 ms this leaves 600; after 1300 ms it gives 0, since -300 would read as no limit.
  return static_cast<int>(std::max<long long>(0, kPrinterNoticeDelayMs - waited));
}

void StallNotice::waited() {
  // A wait can end early for another event, so the clock decides, not the return.
  if (shown_ || timeoutMs() > 0) return;
  screen_.showNotice(kPrinterWaitNotice);
  shown_ = true;
}

void StallNotice::progress() noexcept {
  if (shown_) {
    // Cleared first, so a throwing showNotice still leaves the notice marked as gone.
    shown_ = false;
    try {
      screen_.showNotice({});
    } catch (...) {
      // On the way out after a signal the terminal is handed back anyway.
    }
  }
  since_ = PrinterClock::now();
}

WriteSignalsHeld::WriteSignalsHeld() noexcept {
  const sigset_t held = writeSignals();
  ::pthread_sigmask(SIG_BLOCK, &held, &before_);
}

WriteSignalsHeld::~WriteSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

void WriteSignalsHeld::failedWith(int error) noexcept {
  const int signal = error == EPIPE ? SIGPIPE : error == EFBIG ? SIGXFSZ : 0;
  // A signal the caller had already blocked is left pending for the caller.
  if (signal == 0 || sigismember(&before_, signal) == 1) return;
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  siginfo_t info{};
  const timespec now{0, 0};
  // The zero timeout only polls. This must run before the destructor restores the mask, or the
  // pending signal would be delivered.
  if (::sigtimedwait(&one, &info, &now) != signal) return;
  // The kernel's own signal names this process as its sender.
  if (info.si_code != SI_USER || info.si_pid != ::getpid()) ::kill(::getpid(), signal);
}

}  // namespace velorin::printer
