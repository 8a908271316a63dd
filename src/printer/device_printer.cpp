#include "printer/device_printer.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
// The most of a command's error line that goes into a fault, in bytes.
constexpr std::size_t kErrorLineBytes = 160;
// Reads of a command's error output in one go, so a flood cannot hold the
// program from its other work.
constexpr int kErrorReadsAtOnce = 16;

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

// Hands all of bytes to fd, which never blocks. While fd takes nothing,
// waitOnce(timeoutMs) waits in the event wait (up to timeoutMs, -1: no limit)
// and says whether to go on. Returns 0 when everything is written, the error
// of a failed write, or -1 when waitOnce gave up.
template <class WaitOnce>
[[nodiscard]] int writeAll(int fd, std::string_view bytes, Console& screen, WaitOnce waitOnce) {
  StallNotice stall(screen);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      stall.progress();
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (!waitOnce(stall.timeoutMs())) return -1;
    stall.waited();
  }
  return 0;
}

// A path that names something under /dev/, as written or through links: only
// devices live there, and writing must never make one.
[[nodiscard]] bool underDev(const std::string& path) {
  namespace fs = std::filesystem;
  const auto inDev = [](const fs::path& p) {
    auto part = p.begin();
    if (part == p.end() || *part != "/") return false;
    if (++part == p.end() || *part != "dev") return false;
    return ++part != p.end() && !part->empty();
  };
  std::error_code error;
  const fs::path written = fs::absolute(path, error).lexically_normal();
  if (!error && inDev(written)) return true;
  const fs::path resolved = fs::weakly_canonical(path, error);
  return !error && inDev(resolved);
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

// The text of a command's error line as it can stand in a one-line message.
[[nodiscard]] std::string trimmedLine(std::string_view line) {
  std::string out = withControlsReplaced(line, ' ');
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  out = out.substr(first, out.find_last_not_of(' ') - first + 1);
  if (out.size() > kErrorLineBytes) {
    std::size_t cut = kErrorLineBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out = out.substr(0, cut) + "...";
  }
  return out;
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
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const bool device = underDev(path_);
  int fd = ::open(path_.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT && !device) {
    // Made only as a file of its own: never through a link that points at
    // a missing file (it might point into /dev/).
    fd = ::open(path_.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST) {
      fd = ::open(path_.c_str(), kFlags);
      if (fd < 0 && errno == ENOENT) systemFault(path_, ENOENT, "a link to a missing file");
    }
  }
  if (fd < 0) {
    const int error = errno;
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
  if (device && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && !underSharedMemory(path_)) {
    // Left by a writer that created the device's name as a file: it would
    // take the report, and no printer would print it.
    ::close(fd);
    fault(path_, "a plain file, not a device (no printer is attached there)");
  }
  fd_ = fd;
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
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) < 0 && errno != EINTR) systemFault(path_, errno);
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
  // The command gets the ordinary SIGPIPE and SIGXFSZ this program ignores.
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
  pollfd fds[] = {
      {watchInput ? input_ : -1, POLLOUT, 0}, {errors_, POLLIN, 0}, {endFd_, POLLIN, 0}};
  wait_.waitForPrinter(fds, endFd_ < 0 ? sooner(timeoutMs, kEndCheckMs) : timeoutMs);
  if (fds[1].revents != 0) readErrors();
}

void CommandPrinter::readErrors() {
  char bytes[4096];
  for (int reads = 0; errors_ >= 0 && reads < kErrorReadsAtOnce; ++reads) {
    const ssize_t got = ::read(errors_, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got <= 0) {
      closeFd(errors_);
      return;
    }
    for (const char c : std::string_view(bytes, static_cast<std::size_t>(got))) {
      if (c == '\n') {
        if (!trimmedLine(errorLine_).empty()) lastError_ = std::move(errorLine_);
        errorLine_.clear();
      } else if (errorLine_.size() <= kErrorLineBytes) {
        errorLine_ += c;
      }
    }
  }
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
  if (setting.empty()) return "names no printer";
  if (setting == "|") return "names no command";
  for (const char c : setting) {
    if (isControlByte(static_cast<unsigned char>(c))) return "contains a control character";
  }
  return {};
}

std::unique_ptr<Printer> makePrinter(std::string_view setting, Console& screen, PrinterWait& wait,
                                     const UndoSink& keepUndo) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (const int signal : {SIGPIPE, SIGXFSZ}) {
    struct sigaction previous {};
    if (::sigaction(signal, &ignore, &previous) == 0 && keepUndo) {
      keepUndo([signal, previous] { ::sigaction(signal, &previous, nullptr); });
    }
  }
  if (std::string problem = settingProblem(setting); !problem.empty()) {
    return std::make_unique<FaultyPrinter>(std::string(setting), std::move(problem));
  }
  if (setting.front() == '|') {
    return std::make_unique<CommandPrinter>(std::string(setting), screen, wait);
  }
  return std::make_unique<FilePrinter>(std::string(setting), screen, wait);
}

}  // namespace velorin::printer
