#include "terminal/terminal_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "console/console.hpp"

namespace velorin::terminal {

using namespace console;

namespace {

// Signal handlers can only reach plain data, so the one session's signal
// state lives here; it is valid while the session exists.
volatile std::sig_atomic_t gEndSignal = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gSuspend = 0;
volatile std::sig_atomic_t gContinued = 0;
volatile std::sig_atomic_t gContinuedSinceSuspend = 0;
volatile std::sig_atomic_t gCrashing = 0;
int gWakeFd = -1;
// The printer command's process group, for the crash handler to end.
volatile std::sig_atomic_t gCompanionGroup = 0;
bool gSessionActive = false;

termios gStartModes{};
bool gHaveStartModes = false;
char gCrashRestore[256] = {};
volatile std::sig_atomic_t gCrashRestoreLength = 0;  // bytes of gCrashRestore

// Signals that end the program by unwinding (every signal whose default
// action ends the process, apart from the crashes below; the real-time
// signals are added at run time), the events the input wait handles, and the
// crashes after which only the terminal modes are restored. SIGPIPE and
// SIGXFSZ end it only when sent from outside: the printer holds them back
// while it writes and takes back those its writes bring on.
constexpr int kEndSignals[] = {SIGINT,  SIGTERM,   SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2,
                               SIGALRM, SIGVTALRM, SIGPROF,   SIGXCPU, SIGSYS,  SIGTRAP,
                               SIGPWR,  SIGIO,     SIGSTKFLT, SIGPIPE, SIGXFSZ};
constexpr int kEventSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct sigaction gCrashPrevious[std::size(kCrashSignals)] = {};

void wake() noexcept {
  if (gWakeFd >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(gWakeFd, &byte, 1);
  }
}

// The process group of this process has the terminal, or it cannot tell.
[[nodiscard]] bool inForegroundGroup() noexcept {
  const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
  return foreground < 0 || foreground == ::getpgrp();
}

// Ctrl-Z hands the terminal back at once, in the handler: a shell without job
// control (sh -c) stops along with this process, and its parent shell draws
// its prompt as soon as it sees that. Only while this process has the
// terminal; SIGTTOU is blocked in the handler, so a shell taking it back
// meanwhile cannot stop the hand-back half-way.
void handBackForSuspend() noexcept {
  if (!inForegroundGroup()) return;
  if (const std::sig_atomic_t length = gCrashRestoreLength; length > 0) {
    [[maybe_unused]] const ssize_t ignored =
        ::write(STDOUT_FILENO, gCrashRestore, static_cast<std::size_t>(length));
  }
  if (gHaveStartModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &gStartModes);
}

extern "C" void onSignal(int signal) {
  const int savedErrno = errno;
  switch (signal) {
    case SIGWINCH:
      gResized = 1;
      break;
    case SIGTSTP:
      if (gSuspend == 0) handBackForSuspend();
      gContinuedSinceSuspend = 0;  // a continue from now on ends the stop
      gSuspend = 1;
      break;
    case SIGCONT:
      gContinued = 1;
      gContinuedSinceSuspend = 1;
      break;
    default:
      if (gEndSignal == 0) gEndSignal = signal;
      break;
  }
  wake();
  errno = savedErrno;
}

// The printer command's group gets SIGTERM and, a short while later, SIGKILL:
// it must not outlive the program, which cannot unwind after a crash.
void endCompanionGroup() noexcept {
  const pid_t group = gCompanionGroup;
  if (group <= 0) return;
  ::killpg(group, SIGTERM);
  ::killpg(group, SIGCONT);  // a stopped command acts on SIGTERM only once it runs
  for (int tries = 0; tries < 25; ++tries) {
    // The leader is this process's child: reaped here, it is gone for good.
    if (::waitpid(group, nullptr, WNOHANG) == group || ::killpg(group, 0) < 0) break;
    const timespec pause{0, 10'000'000};
    ::nanosleep(&pause, nullptr);
  }
  ::killpg(group, SIGKILL);
}

extern "C" void onCrash(int signal) {
  if (gCrashing == 0) {
    gCrashing = 1;
    endCompanionGroup();
    const std::sig_atomic_t length = gCrashRestoreLength;
    if (length > 0) {
      [[maybe_unused]] const ssize_t ignored =
          ::write(STDOUT_FILENO, gCrashRestore, static_cast<std::size_t>(length));
    }
    if (gHaveStartModes) {
      ::tcsetattr(STDIN_FILENO, TCSANOW, &gStartModes);
      ::tcflush(STDIN_FILENO, TCIFLUSH);
    }
  }
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signal) ::sigaction(signal, &gCrashPrevious[i], nullptr);
  }
  // Delivered again at once, now to the handler before ours. When that one
  // returns, or the signal was ignored before, the terminal has been handed
  // back all the same: the program must not go on.
  sigset_t crash;
  sigemptyset(&crash);
  sigaddset(&crash, signal);
  ::sigprocmask(SIG_UNBLOCK, &crash, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

// Lets a background process change and write to the terminal instead of
// being stopped by SIGTTOU: handing the terminal back must always finish.
class TerminalOutputAllowed {
 public:
  TerminalOutputAllowed() noexcept {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &ttou, &before_);
  }
  ~TerminalOutputAllowed() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  TerminalOutputAllowed(const TerminalOutputAllowed&) = delete;
  TerminalOutputAllowed& operator=(const TerminalOutputAllowed&) = delete;

 private:
  sigset_t before_{};
};

void throwSystemError(const char* what) {
  throw SessionEnd(1, std::string("velorin: ") + what + ": " + std::strerror(errno));
}

}  // namespace

void ExitStack::unwind() noexcept {
  while (!undos_.empty()) {
    std::function<void()> undo = std::move(undos_.back());
    undos_.pop_back();
    try {
      undo();
    } catch (...) {
      // Handing the terminal back goes on whatever one step did.
    }
  }
}

TerminalSession::TerminalSession() {
  if (gSessionActive) throw std::logic_error("one terminal session at a time");
  if (::isatty(STDIN_FILENO) == 0) {
    throw SessionEnd(2, "velorin: standard input is not a terminal");
  }
  if (::isatty(STDOUT_FILENO) == 0) {
    throw SessionEnd(2, "velorin: standard output is not a terminal");
  }
  gSessionActive = true;
  exitStack_.push([] { gSessionActive = false; });

  std::setlocale(LC_ALL, "");

  if (::tcgetattr(STDIN_FILENO, &gStartModes) == 0) {
    gHaveStartModes = true;
    // Keys typed ahead but not read are dropped, so they never reach the
    // shell as a command. A process in the background leaves the modes and
    // the input to the shell that has the terminal now.
    exitStack_.push([] {
      if (inForegroundGroup()) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &gStartModes);
        ::tcflush(STDIN_FILENO, TCIFLUSH);
      }
      gHaveStartModes = false;
    });
  }

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) < 0) throwSystemError("cannot make a pipe");
  wakeRead_ = pipeFds[0];
  gWakeFd = pipeFds[1];
  exitStack_.push([readEnd = pipeFds[0], writeEnd = pipeFds[1]] {
    gWakeFd = -1;
    ::close(writeEnd);
    ::close(readEnd);
  });

  gEndSignal = 0;
  gResized = 0;
  gSuspend = 0;
  gContinued = 0;
  gContinuedSinceSuspend = 0;
  gCrashing = 0;
  gCrashRestoreLength = 0;
  gCompanionGroup = 0;
  exitStack_.push([] { gCompanionGroup = 0; });
  installHandlers();
}

TerminalSession::~TerminalSession() {
  const TerminalOutputAllowed allowed;
  exitStack_.unwind();
}

void TerminalSession::installHandlers() {
  struct sigaction handler {};
  handler.sa_handler = onSignal;
  sigemptyset(&handler.sa_mask);
  sigaddset(&handler.sa_mask, SIGTTOU);
  handler.sa_flags = SA_RESTART;

  const auto install = [this](int signal, const struct sigaction& action) {
    struct sigaction previous {};
    if (::sigaction(signal, &action, &previous) < 0) throwSystemError("cannot install a handler");
    exitStack_.push([signal, previous] { ::sigaction(signal, &previous, nullptr); });
  };
  const auto ignoredNow = [](int signal) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler == SIG_IGN;
  };

  // A signal the caller chose to ignore (nohup, a background job without job
  // control) stays ignored.
  for (int signal : kEndSignals) {
    if (!ignoredNow(signal)) install(signal, handler);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    if (!ignoredNow(signal)) install(signal, handler);
  }
  for (int signal : kEventSignals) {
    if (signal != SIGTSTP || !ignoredNow(signal)) install(signal, handler);
  }

  struct sigaction crash {};
  crash.sa_handler = onCrash;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = 0;
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    const int signal = kCrashSignals[i];
    if (::sigaction(signal, &crash, &gCrashPrevious[i]) < 0) {
      throwSystemError("cannot install a handler");
    }
    exitStack_.push([signal, i] { ::sigaction(signal, &gCrashPrevious[i], nullptr); });
  }
}

void TerminalSession::setCrashRestore(std::string_view bytes) noexcept {
  const std::size_t length = std::min(bytes.size(), sizeof gCrashRestore - 1);
  // A crash in between finds no bytes rather than half-written ones: the
  // fences keep the copy between the two stores.
  gCrashRestoreLength = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(gCrashRestore, bytes.data(), length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gCrashRestoreLength = static_cast<std::sig_atomic_t>(length);
}

bool TerminalSession::waitForInput(int timeoutMs) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  for (;;) {
    if (gEndSignal != 0 || gResized != 0 || gSuspend != 0 || gContinued != 0) return true;
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready == 0) return false;
    if (ready < 0) {
      if (errno == EINTR) continue;
      throwSystemError("cannot wait for input");
    }
    if ((fds[1].revents & POLLIN) != 0) {
      char bytes[64];
      while (::read(wakeRead_, bytes, sizeof bytes) > 0) {
      }
      return true;
    }
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      static_cast<void>(takeEvents());  // a hang-up signal of its own wins
      throw SessionEnd(128 + SIGHUP, "velorin: the terminal has gone");
    }
    if ((fds[0].revents & POLLIN) != 0) return true;
  }
}

void TerminalSession::waitForPrinter(std::span<pollfd> fds, int timeoutMs) {
  constexpr std::size_t kOwn = 2;  // the terminal and the wake pipe
  pollfd all[8];
  if (fds.size() > std::size(all) - kOwn) throw std::logic_error("too many printer descriptors");
  for (pollfd& fd : fds) fd.revents = 0;
  if (gEndSignal != 0 || gResized != 0 || gSuspend != 0 || gContinued != 0) return;
  const std::size_t count = fds.size();
  std::copy(fds.begin(), fds.end(), all);
  all[count] = {STDIN_FILENO, 0, 0};  // no input events: only its end shows
  all[count + 1] = {wakeRead_, POLLIN, 0};
  if (::poll(all, count + kOwn, timeoutMs) < 0) {
    if (errno == EINTR) return;
    throwSystemError("cannot wait for the printer");
  }
  for (std::size_t i = 0; i < count; ++i) fds[i].revents = all[i].revents;
  if ((all[count + 1].revents & POLLIN) != 0) {
    char bytes[64];
    while (::read(wakeRead_, bytes, sizeof bytes) > 0) {
    }
  }
  if ((all[count].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    static_cast<void>(takeEvents());  // a hang-up signal of its own wins
    throw SessionEnd(128 + SIGHUP, "velorin: the terminal has gone");
  }
}

InputState TerminalSession::inputState() const {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  if (::poll(&fd, 1, 0) <= 0) return InputState::empty;
  if ((fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return InputState::atEnd;
  int waiting = 0;
  if (::ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting == 0) return InputState::atEnd;
  return InputState::waiting;
}

SessionEvents TerminalSession::takeEvents() {
  if (gEndSignal != 0) {
    const int signal = gEndSignal;
    throw SessionEnd(128 + signal, "");
  }
  // Each flag is cleared before it is acted on, so a signal that comes while
  // the caller acts is seen the next time.
  SessionEvents events;
  if (gResized != 0) {
    gResized = 0;
    events.resized = true;
  }
  if (gSuspend != 0) {
    gSuspend = 0;
    events.suspend = true;
  }
  if (gContinued != 0) {
    gContinued = 0;
    events.continued = true;
  }
  return events;
}

void TerminalSession::setCompanionGroup(pid_t group) noexcept {
  companionGroup_ = group;
  gCompanionGroup = group;
}

bool TerminalSession::inForeground() const noexcept { return inForegroundGroup(); }

void TerminalSession::suspend() {
  // Continued already since Ctrl-Z: stopping now would never end.
  if (gContinuedSinceSuspend == 0) stopUntilContinued();
}

void TerminalSession::stopUntilContinued() {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  if (companionGroup_ > 0) ::killpg(companionGroup_, SIGSTOP);
  ::raise(SIGTSTP);  // returns once the shell continues the job
  if (companionGroup_ > 0) ::killpg(companionGroup_, SIGCONT);
  ::sigaction(SIGTSTP, &ours, nullptr);
}

TerminalSize TerminalSession::terminalSize() const {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) < 0) return {};
  return {size.ws_col, size.ws_row};
}

}  // namespace velorin::terminal
