#include "printer/device_printer.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <utility>

#include "console/safe_text.hpp"

extern char** environ;

namespace velorin::printer {

using namespace console;

namespace {

using Clock = std::chrono::steady_clock;

// A command ended after a signal gets this long to go before SIGKILL.
constexpr int kGraceMs = 250;
// A device that says it is ready and then takes nothing is tried again after
// this long (a parallel port cannot be waited for).
constexpr int kRetryMs = 20;
// Where the system gives no descriptor for a command's end, how often the end
// is looked for.
constexpr int kEndCheckMs = 100;
// The most of a command's error line that is kept, in bytes: what a fault
// message shows of it, and one more to know it was longer.
constexpr std::size_t kErrorLineBytes = kEchoBytes + 1;
// Reads of a command's error output in one go, so a flood cannot hold the
// program from its other work; after a full round the error output rests
// for kErrorRestMs, so a flood cannot keep the processor busy either.
constexpr int kErrorReadsAtOnce = 16;
constexpr int kErrorRestMs = 20;
// How often a FIFO is looked at while its reader takes the last lines.
constexpr int kDrainCheckMs = 20;

// The setting as it can stand in a one-line message: control characters as "?".
[[nodiscard]] std::string shown(std::string_view setting) {
  return withControlsReplaced(setting, '?');
}

[[noreturn]] void fault(std::string_view setting, std::string_view reason) {
  throw PrinterFault("printer " + shown(setting) + ": " + std::string(reason));
}

[[noreturn]] void systemFault(std::string_view setting, int error, std::string_view why = {}) {
  std::string reason = std::strerror(error);
  if (!why.empty()) reason += " (" + std::string(why) + ")";
  fault(setting, reason);
}

// The line as the printer gets it: its characters, carriage return, line feed.
[[nodiscard]] std::string printed(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + 2);
  bytes.append(text);
  bytes.append("\r\n");
  return bytes;
}

// The shorter of two wait limits in milliseconds, -1 meaning none.
[[nodiscard]] int sooner(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

// Shows the waiting notice once the printer has taken nothing for
// kPrinterNoticeDelayMs, and gives the row back when it goes on.
class StallNotice {
 public:
  explicit StallNotice(Console& screen) : screen_(screen), since_(Clock::now()) {}
  ~StallNotice() { progress(); }
  StallNotice(const StallNotice&) = delete;
  StallNotice& operator=(const StallNotice&) = delete;

  // The longest the next wait may last, in milliseconds: until the notice is
  // due, or no limit (-1) once it shows.
  [[nodiscard]] int timeoutMs() const {
    if (shown_) return -1;
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since_).count();
    return static_cast<int>(std::max<long long>(0, kPrinterNoticeDelayMs - waited));
  }
  // After a wait: the notice, once it is due.
  void waited() {
    if (shown_ || timeoutMs() > 0) return;
    screen_.showNotice(kPrinterWaitNotice);
    shown_ = true;
  }
  // The printer took something: the row back, and the clock starts again.
  void progress() noexcept {
    if (shown_) {
      shown_ = false;
      try {
        screen_.showNotice({});
      } catch (...) {
        // On the way out after a signal the terminal is handed back anyway.
      }
    }
    since_ = Clock::now();
  }

 private:
  Console& screen_;
  Clock::time_point since_;
  bool shown_ = false;
};

// SIGPIPE and SIGXFSZ held back while the printer writes: a reader that has
// gone or a file over its size limit shows as the write's error (EPIPE,
// EFBIG), and the signal the write brought on is taken back. The same signals
// sent from outside stay pending and end the program once let through.
class WriteSignalsHeld {
 public:
  WriteSignalsHeld() noexcept {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGPIPE);
    sigaddset(&held, SIGXFSZ);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~WriteSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  WriteSignalsHeld(const WriteSignalsHeld&) = delete;
  WriteSignalsHeld& operator=(const WriteSignalsHeld&) = delete;

  // After a write that failed with `error`: takes back the signal it brought
  // on, if any. One that came from outside instead is sent again.
  void failedWith(int error) noexcept {
    const int signal = error == EPIPE ? SIGPIPE : error == EFBIG ? SIGXFSZ : 0;
    if (signal == 0 || sigismember(&before_, signal) == 1) return;
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    siginfo_t info{};
    const timespec now{0, 0};
    if (::sigtimedwait(&one, &info, &now) != signal) return;
    // The kernel's own signal names this process as its sender.
    if (info.si_code != SI_USER || info.si_pid != ::getpid()) ::kill(::getpid(), signal);
  }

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

namespace fs = std::filesystem;

constexpr std::string_view kLinkRefused = "a symbolic link (links are followed only under /dev/)";

[[nodiscard]] bool inDev(const fs::path& p) {
  auto part = p.begin();
  if (part == p.end() || *part != "/") return false;
  if (++part == p.end() || *part != "dev") return false;
  return ++part != p.end() && !part->empty();
}

// A path written as one under /dev/, where printers live and their names are
// links made by the system (/dev/usb/lp0 from udev's rules).
[[nodiscard]] bool writtenUnderDev(const std::string& path) {
  std::error_code error;
  const fs::path written = fs::absolute(path, error).lexically_normal();
  return !error && inDev(written);
}

// A path that leads under /dev/ through links: only devices live there, and
// writing must never make one.
[[nodiscard]] bool resolvesUnderDev(const std::string& path) {
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(path, error);
  return !error && inDev(resolved);
}

// The folder of a path is shared: writable by everyone and sticky, as /tmp is,
// so anyone may have put a file, FIFO or link under any name there.
[[nodiscard]] bool inSharedFolder(const std::string& path) {
  std::error_code error;
  fs::path folder = fs::absolute(path, error).parent_path();
  if (error) return false;
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && (info.st_mode & S_ISVTX) != 0 &&
         (info.st_mode & S_IWOTH) != 0;
}

// What is wrong with writing the report to the thing `info` describes at
// `path`, or "" when nothing is.
[[nodiscard]] std::string foreignProblem(const std::string& path, const struct stat& info) {
  if (info.st_uid == ::geteuid() || !inSharedFolder(path)) return {};
  if (S_ISREG(info.st_mode)) return "another user's file in a shared folder";
  if (S_ISFIFO(info.st_mode)) return "another user's FIFO in a shared folder";
  return {};
}

// The device is the terminal this program runs in: /dev/tty, or the device
// of its standard input, output or error. The report would garble the screen.
[[nodiscard]] bool isOwnTerminal(const struct stat& info) {
  if (!S_ISCHR(info.st_mode)) return false;
  if (info.st_rdev == makedev(5, 0)) return true;  // /dev/tty: the controlling terminal
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat own {};
    if (::isatty(fd) != 0 && ::fstat(fd, &own) == 0 && S_ISCHR(own.st_mode) &&
        own.st_rdev == info.st_rdev) {
      return true;
    }
  }
  return false;
}

// /dev/shm/ holds plain files by design.
[[nodiscard]] bool underSharedMemory(const std::string& path) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return !error && resolved.string().starts_with("/dev/shm/");
}

[[nodiscard]] bool isFifo(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// A setting whose problem is known before anything is opened: the fault
// comes at the first printed line, like every printer fault.
class FaultyPrinter final : public Printer {
 public:
  FaultyPrinter(std::string setting, std::string problem)
      : setting_(std::move(setting)), problem_(std::move(problem)) {}
  void printLine(std::string_view /*text*/) override { fault(setting_, problem_); }
  void endReport() override {}

 private:
  std::string setting_;
  std::string problem_;
};

// The text of a command's error line as it can stand in a one-line message:
// without the blanks around it and the carriage return of a CRLF line end.
[[nodiscard]] std::string trimmedLine(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return withControlsReplaced(line.substr(first, line.find_last_not_of(' ') - first + 1), '?');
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

void closeFd(int& fd) noexcept {
  if (fd >= 0) ::close(std::exchange(fd, -1));
}

}  // namespace

FilePrinter::FilePrinter(std::string path, Console& screen, PrinterWait& wait)
    : path_(std::move(path)), screen_(screen), wait_(wait) {}

FilePrinter::~FilePrinter() { closeFd(fd_); }

void FilePrinter::open() {
  // Opened without waiting (a device that is not ready, a FIFO without a
  // reader) and written to without blocking: the event wait does the waiting.
  // A link is followed only under /dev/: anywhere else it may have been
  // planted by another user, to have the report written where they choose.
  const bool followLinks = writtenUnderDev(path_);
  const bool device = followLinks || resolvesUnderDev(path_);
  const int flags =
      O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW);
  struct stat before {};
  if ((followLinks ? ::stat : ::lstat)(path_.c_str(), &before) == 0) {
    if (S_ISLNK(before.st_mode)) fault(path_, kLinkRefused);
    if (isOwnTerminal(before)) fault(path_, "the terminal this program runs in");
    if (std::string problem = foreignProblem(path_, before); !problem.empty()) {
      fault(path_, problem);
    }
  }
  int fd = ::open(path_.c_str(), flags);
  if (fd < 0 && errno == ENOENT && !device) {
    // Made only as a file of its own, never opening one someone else has
    // put there meanwhile.
    fd = ::open(path_.c_str(), flags | O_CREAT | O_EXCL, 0666);
  }
  if (fd < 0) {
    const int error = errno;
    struct stat link {};
    if ((error == ELOOP || error == EEXIST) && ::lstat(path_.c_str(), &link) == 0 &&
        S_ISLNK(link.st_mode)) {
      fault(path_, kLinkRefused);
    }
    if (device && error == ENOENT) systemFault(path_, ENODEV, "no printer is attached there");
    if ((error == ENXIO || error == ENODEV) && isFifo(path_)) {
      systemFault(path_, error, "nothing reads from this FIFO");
    }
    if (error == ENXIO || error == ENODEV) {
      systemFault(path_, error, "no printer is attached there");
    }
    systemFault(path_, error);
  }
  struct stat info {};
  if (::fstat(fd, &info) < 0) {
    const int error = errno;
    ::close(fd);
    systemFault(path_, error);
  }
  // What was opened, not what the name showed a moment before.
  std::string problem = foreignProblem(path_, info);
  if (problem.empty() && isOwnTerminal(info)) problem = "the terminal this program runs in";
  if (problem.empty() && device && S_ISREG(info.st_mode) && !underSharedMemory(path_)) {
    // Left by a writer that created the device's name as a file: it would
    // take the report, and no printer would print it.
    problem = "a plain file, not a device (no printer is attached there)";
  }
  if (!problem.empty()) {
    ::close(fd);
    fault(path_, problem);
  }
  fd_ = fd;
  fifo_ = S_ISFIFO(info.st_mode);
}

void FilePrinter::printLine(std::string_view text) {
  if (fd_ < 0) open();
  bool saidReady = false;  // the last wait said the device was ready
  const int error = writeAll(fd_, printed(text), screen_, [&](int timeoutMs) {
    // A device that said it was ready and took nothing cannot be waited
    // for: it is tried again after a short while.
    pollfd fd{saidReady ? -1 : fd_, POLLOUT, 0};
    wait_.waitForPrinter({&fd, 1}, saidReady ? sooner(kRetryMs, timeoutMs) : timeoutMs);
    saidReady = (fd.revents & POLLOUT) != 0;
    return true;
  });
  if (error == EPIPE) systemFault(path_, EPIPE, "its reader has gone");
  if (error != 0) systemFault(path_, error);
}

void FilePrinter::endReport() {
  if (fd_ < 0) return;
  if (fifo_) drain();
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) < 0 && errno != EINTR) systemFault(path_, errno);
}

void FilePrinter::drain() {
  // The lines wait in the FIFO until its reader takes them; a reader that
  // goes away first leaves them unprinted, however well every write went.
  StallNotice stall(screen_);
  int left = -1;
  for (;;) {
    int unread = 0;
    if (::ioctl(fd_, FIONREAD, &unread) < 0 || unread == 0) return;
    if (unread != left) stall.progress();
    left = unread;
    // No event says a FIFO is empty; only the reader's end shows (POLLERR).
    pollfd fd{fd_, 0, 0};
    wait_.waitForPrinter({&fd, 1}, sooner(kDrainCheckMs, stall.timeoutMs()));
    if ((fd.revents & (POLLERR | POLLHUP)) != 0 && ::ioctl(fd_, FIONREAD, &unread) == 0 &&
        unread > 0) {
      closeFd(fd_);
      systemFault(path_, EPIPE, "its reader has gone");
    }
    stall.waited();
  }
}

CommandPrinter::CommandPrinter(std::string setting, Console& screen, PrinterWait& wait)
    : setting_(std::move(setting)), screen_(screen), wait_(wait) {}

CommandPrinter::~CommandPrinter() { abandon(); }

void CommandPrinter::start() {
  int input[2];
  int errors[2];
  if (::pipe2(input, O_CLOEXEC) < 0) systemFault(setting_, errno);
  if (::pipe2(errors, O_CLOEXEC) < 0) {
    const int error = errno;
    ::close(input[0]);
    ::close(input[1]);
    systemFault(setting_, error);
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
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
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
  ::close(input[0]);
  ::close(errors[1]);
  if (error != 0) {
    ::close(input[1]);
    ::close(errors[0]);
    systemFault(setting_, error);
  }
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
  const int error = writeAll(input_, printed(text), screen_, [this](int timeoutMs) {
    waitOnce(true, timeoutMs);
    return !ended();
  });
  if (error != 0) {
    // The command closed its input or ended before it read the report: how
    // it ended says why.
    inputUnread_ = true;
    finish();
    systemFault(setting_, EPIPE);  // finish always has a fault to report here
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
  // A reader of its own on the command's input keeps what the command leaves
  // unread there once it has ended: the report fits in the pipe, so every
  // write went well even when the command never read a line.
  const int unreadProbe = ::open(("/proc/self/fd/" + std::to_string(input_)).c_str(),
                                 O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  closeFd(input_);
  {
    StallNotice stall(screen_);
    while (!ended()) {
      waitOnce(false, stall.timeoutMs());
      stall.waited();
    }
  }
  if (unreadProbe >= 0) {
    int unread = 0;
    if (::ioctl(unreadProbe, FIONREAD, &unread) == 0 && unread > 0) inputUnread_ = true;
    ::close(unreadProbe);
  }
  // Whatever the command left of its group (a job it put in the background)
  // goes with it; the leader, not yet reaped, keeps the group's number.
  ::killpg(pid_, SIGTERM);
  ::killpg(pid_, SIGCONT);
  errorsFlooding_ = false;
  readErrors();  // what it wrote last
  int status = 0;
  pid_t reaped = -1;
  do {
    reaped = ::waitpid(pid_, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  const int waitError = errno;
  pid_ = -1;
  wait_.setCommandGroup(0);
  closeFd(endFd_);
  closeFd(errors_);
  if (reaped < 0) systemFault(setting_, waitError);
  const std::string line = trimmedLine(trimmedLine(errorLine_).empty() ? lastError_ : errorLine_);
  const std::string reason = commandEnd(status, inputUnread_, line);
  if (!reason.empty()) fault(setting_, reason);
}

void CommandPrinter::abandon() noexcept {
  closeFd(input_);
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

std::string_view chosenPrinterSetting(const char* environment, std::string_view built) noexcept {
  return environment != nullptr && *environment != '\0' ? std::string_view(environment) : built;
}

std::string settingProblem(std::string_view setting) {
  const bool command = setting.starts_with('|');
  const std::string_view named = command ? setting.substr(1) : setting;
  if (named.find_first_not_of(' ') == std::string_view::npos) {
    return command ? "names no command" : "names no printer";
  }
  for (std::size_t at = 0; at < setting.size();) {
    const Utf8Character c = decodeCharacter(setting, at);
    if (c.valid && isControlCharacter(c.character)) return "contains a control character";
    at += std::max<std::size_t>(c.length, 1);
  }
  return {};
}

std::unique_ptr<Printer> makePrinter(std::string_view setting, Console& screen, PrinterWait& wait) {
  if (std::string problem = settingProblem(setting); !problem.empty()) {
    return std::make_unique<FaultyPrinter>(std::string(setting), std::move(problem));
  }
  if (setting.front() == '|') {
    return std::make_unique<CommandPrinter>(std::string(setting), screen, wait);
  }
  return std::make_unique<FilePrinter>(std::string(setting), screen, wait);
}

}  // namespace velorin::printer
