#include "printer/command_printer.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "console/safe_text.hpp"
#include "printer/line_output.hpp"

extern char** environ;

namespace velorin::printer {

namespace {

using Clock = PrinterClock;

// A command ended after a signal, or what it leaves of its group after its
// end, gets this long to go before SIGKILL.
constexpr int kGraceMs = 250;
// How often the group's rest is looked for during that grace.
constexpr int kGroupCheckMs = 5;
// Where the system gives no descriptor for a command's end, how often the end
// is looked for.
constexpr int kEndCheckMs = 100;
// The most of a command's error line that is kept, in bytes: what a fault
// message shows of it, and one more to know it was longer.
constexpr std::size_t kErrorLineBytes = console::kEchoBytes + 1;
// Reads of a command's error output in one go, so a flood cannot hold the
// program from its other work; after a full round the error output rests
// for kErrorRestMs, so a flood cannot keep the processor busy either.
constexpr int kErrorReadsAtOnce = 16;
constexpr int kErrorRestMs = 20;

// The text of a command's error line as it can stand in a one-line message:
// without the blanks around it and the carriage return of a CRLF line end.
[[nodiscard]] std::string trimmedLine(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return console::withControlsReplaced(line.substr(first, line.find_last_not_of(' ') - first + 1),
                                       '?');
}

// How a command's end shows in its fault; "" when it printed the report.
[[nodiscard]] std::string commandEnd(int status, bool inputUnread, const std::string& errorLine) {
  std::string brief;
  std::string alone;
  if (WIFEXITED(status)) {
    const std::string code = std::to_string(WEXITSTATUS(status));
    if (WEXITSTATUS(status) == 0) {
      if (!inputUnread) return {};
      brief = "stopped reading, status 0";
      alone = "the command stopped reading its input";
    } else {
      brief = "status " + code;
      alone = "the command ended with status " + code;
    }
  } else if (WIFSIGNALED(status)) {
    const std::string number = std::to_string(WTERMSIG(status));
    const char* name = strsignal(WTERMSIG(status));
    brief = "signal " + number + ", " + name;
    alone = "the command was ended by signal " + number + " (" + name + ")";
  } else {
    brief = "ended abnormally";
    alone = "the command ended abnormally";
  }
  return errorLine.empty() ? alone : errorLine + " (" + brief + ")";
}

// Waits without the event wait, at most timeoutMs, for a command's end.
void waitForEnd(int endFd, pid_t pid, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid == pid) {
      return;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return;
    if (endFd >= 0) {
      pollfd fd{endFd, POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(left));
    } else {
      ::poll(nullptr, 0, static_cast<int>(std::min<long long>(left, 10)));
    }
  }
}

// What is left of a group whose leader has been reaped (a job the command put
// in the background) gets SIGTERM and SIGCONT, and SIGKILL once the grace has
// passed. The group's number stays taken while one of its members lives, so
// the signals reach no other group.
void endGroupRest(pid_t group) {
  if (::killpg(group, SIGTERM) < 0) return;  // nothing is left
  ::killpg(group, SIGCONT);                  // a stopped job acts on SIGTERM only once it runs
  const auto deadline = Clock::now() + std::chrono::milliseconds(kGraceMs);
  while (::killpg(group, 0) == 0) {
    if (Clock::now() >= deadline) {
      ::killpg(group, SIGKILL);
      return;
    }
    ::poll(nullptr, 0, kGroupCheckMs);
  }
}

// A descriptor that becomes readable when the process ends; -1 where the
// system has none (the end is then looked for now and then).
[[nodiscard]] int processDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  static_cast<void>(pid);
  return -1;
#endif
}

}  // namespace

CommandPrinter::CommandPrinter(std::string setting, Console& screen, PrinterWait& wait)
    : setting_(std::move(setting)), screen_(screen), wait_(wait) {}

CommandPrinter::~CommandPrinter() { abandon(); }

void CommandPrinter::start() {
  int input[2];
  int errors[2];
  if (::pipe2(input, O_CLOEXEC) < 0) printerSystemFault(setting_, errno);
  if (::pipe2(errors, O_CLOEXEC) < 0) {
    const int error = errno;
    ::close(input[0]);
    ::close(input[1]);
    printerSystemFault(setting_, error);
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // The lines on standard input; the command's own output (a request id)
  // would only garble the screen, so it goes nowhere, and its complaints are
  // kept for the fault message.
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  // The command gets the ordinary SIGPIPE and SIGXFSZ, whatever this program
  // does with them, and no signal held back.
  const sigset_t defaults = writeSignals();
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t mask;
  sigemptyset(&mask);
  posix_spawnattr_setsigmask(&attributes, &mask);
  // A group of its own: the program's signals reach the command only through
  // the program, which ends, stops and continues the whole group.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::string shell = "sh";
  std::string option = "-c";
  std::string command = setting_.substr(1);
  char* argv[] = {shell.data(), option.data(), command.data(), nullptr};
  pid_t pid = -1;
  const int error = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(errors[1]);
  if (error != 0) {
    ::close(input[0]);
    ::close(input[1]);
    ::close(errors[0]);
    printerSystemFault(setting_, error);
  }
  // The command's end of its input stays open here too: once the command has
  // ended, what is left in the pipe is what it never read. The report fits
  // in the pipe, so every write goes well even when the command reads none.
  unreadProbe_ = input[0];
  input_ = input[1];
  errors_ = errors[0];
  pid_ = pid;
  ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
  ::fcntl(errors_, F_SETFL, ::fcntl(errors_, F_GETFL) | O_NONBLOCK);
  endFd_ = processDescriptor(pid);
  inputUnread_ = false;
  errorLine_.clear();
  lastError_.clear();
  wait_.setCommandGroup(pid);
}

void CommandPrinter::printLine(std::string_view text) {
  if (pid_ < 0) start();
  const int error = writeAll(input_, printedLine(text), screen_, [this](int timeoutMs) {
    waitOnce(true, timeoutMs);
    return !ended();
  });
  if (error != 0) {
    // The command closed its input or ended before it read the report: how
    // it ended says why.
    inputUnread_ = true;
    finish();
    printerSystemFault(setting_, EPIPE);  // finish always has a fault to report here
  }
}

void CommandPrinter::endReport() {
  if (pid_ < 0) return;
  finish();
}

void CommandPrinter::waitOnce(bool watchInput, int timeoutMs) {
  // After a full round of reads the error output rests a while: a command
  // that floods it then waits on its own full pipe, not on this program.
  const bool resting = errorsFlooding_ && Clock::now() < errorsRestUntil_;
  pollfd fds[] = {{watchInput ? input_ : -1, POLLOUT, 0},
                  {resting ? -1 : errors_, POLLIN, 0},
                  {endFd_, POLLIN, 0}};
  int limit = endFd_ < 0 ? sooner(timeoutMs, kEndCheckMs) : timeoutMs;
  if (resting) {
    const auto rest =
        std::chrono::duration_cast<std::chrono::milliseconds>(errorsRestUntil_ - Clock::now());
    limit = sooner(limit, static_cast<int>(std::max<long long>(1, rest.count())));
  }
  wait_.waitForPrinter(fds, limit);
  if (fds[1].revents != 0 || (resting && Clock::now() >= errorsRestUntil_)) readErrors();
}

void CommandPrinter::readErrors() {
  char bytes[4096];
  errorsFlooding_ = false;
  for (int reads = 0; errors_ >= 0; ++reads) {
    if (reads == kErrorReadsAtOnce) {
      errorsFlooding_ = true;
      errorsRestUntil_ = Clock::now() + std::chrono::milliseconds(kErrorRestMs);
      return;
    }
    const ssize_t got = ::read(errors_, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got <= 0) {
      closeFd(errors_);
      return;
    }
    keepErrors(std::string_view(bytes, static_cast<std::size_t>(got)));
  }
}

void CommandPrinter::keepErrors(std::string_view chunk) {
  const auto keep = [](std::string& line, std::string_view more) {
    line.append(more.substr(0, kErrorLineBytes - std::min(line.size(), kErrorLineBytes)));
  };
  const std::size_t lastEnd = chunk.rfind('\n');
  if (lastEnd == std::string_view::npos) {
    keep(errorLine_, chunk);
    return;
  }
  // The last line ended here that says something, looked for from the end:
  // a flood of lines costs no more than a search through its bytes.
  for (std::size_t end = lastEnd;;) {
    const std::size_t before = end == 0 ? std::string_view::npos : chunk.rfind('\n', end - 1);
    if (before == std::string_view::npos) {
      // The first line ended here began before this chunk.
      std::string line = std::move(errorLine_);
      keep(line, chunk.substr(0, end));
      if (!trimmedLine(line).empty()) lastError_ = std::move(line);
      break;
    }
    const std::string_view line =
        chunk.substr(before + 1, end - before - 1).substr(0, kErrorLineBytes);
    if (!trimmedLine(line).empty()) {
      lastError_ = std::string(line);
      break;
    }
    end = before;
  }
  errorLine_.clear();
  keep(errorLine_, chunk.substr(lastEnd + 1));
}

bool CommandPrinter::ended() const {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return errno != EINTR;  // nothing left to wait for
  }
  return info.si_pid == pid_;
}

void CommandPrinter::finish() {
  closeFd(input_);
  {
    StallNotice stall(screen_);
    while (!ended()) {
      waitOnce(false, stall.timeoutMs());
      stall.waited();
    }
  }
  int unread = 0;
  if (::ioctl(unreadProbe_, FIONREAD, &unread) == 0 && unread > 0) inputUnread_ = true;
  closeFd(unreadProbe_);
  errorsFlooding_ = false;
  readErrors();  // what it wrote last
  int status = 0;
  pid_t reaped = -1;
  do {
    reaped = ::waitpid(pid_, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  const int waitError = errno;
  // Whatever the command left of its group goes with it.
  if (reaped == pid_) endGroupRest(pid_);
  pid_ = -1;
  wait_.setCommandGroup(0);
  closeFd(endFd_);
  closeFd(errors_);
  if (reaped < 0) printerSystemFault(setting_, waitError);
  const std::string line = trimmedLine(trimmedLine(errorLine_).empty() ? lastError_ : errorLine_);
  const std::string reason = commandEnd(status, inputUnread_, line);
  if (!reason.empty()) printerFault(setting_, reason);
}

void CommandPrinter::abandon() noexcept {
  closeFd(input_);
  closeFd(unreadProbe_);
  if (pid_ > 0) {
    ::killpg(pid_, SIGTERM);
    ::killpg(pid_, SIGCONT);  // a stopped command acts on SIGTERM only once it runs
    waitForEnd(endFd_, pid_, kGraceMs);
    ::killpg(pid_, SIGKILL);  // whatever of the group is left
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    wait_.setCommandGroup(0);
  }
  closeFd(endFd_);
  closeFd(errors_);
}

}  // namespace velorin::printer
