/*
 * Delivers report lines either to a file or device or to the standard input of a shell command, as
 * the first character of the setting decides in makePrinter. Both printers open their target on
 * the first printLine and let it go in endReport, so one object can serve several reports in turn.
 * Both send their lines through the same writeLine, and failures come out as PrinterFault with the
 * setting in the message. A command's exit status is judged only in endReport; the destructor
 * discards it.
 */
#include "console/device_printer.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

extern char** environ;

namespace velorin::console {

namespace {

[[noreturn]] void fault(const std::string& setting, const std::string& reason) {
  throw PrinterFault("printer " + setting + ": " + reason);
}

[[noreturn]] void systemFault(const std::string& setting, int error) {
  fault(setting, std::strerror(error));
}

// The line with its carriage return and line feed, all of it handed to the
// system before returning.
void writeLine(int fd, std::string_view text, const std::string& setting) {
  std::string bytes;
  bytes.reserve(text.size() + 2);
  bytes.append(text);
  bytes.append("\r\n");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      systemFault(setting, errno);
    }
    if (written == 0) fault(setting, "the write was cut short");
    done += static_cast<std::size_t>(written);
  }
}

// An interrupted wait starts again; any other failure gives -1 instead of a wait status.
int waitForChild(pid_t pid) noexcept {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

FilePrinter::FilePrinter(std::string path) : path_(std::move(path)) {}

FilePrinter::~FilePrinter() {
  if (fd_ >= 0) ::close(fd_);
}

void FilePrinter::printLine(std::string_view text) {
  if (fd_ < 0) {
    // Opened without waiting (a device that is not ready, a pipe without a
    // reader), then written to with ordinary blocking writes.
    const int fd = ::open(path_.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) systemFault(path_, errno);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
      // Kept before close, which may change errno.
      const int error = errno;
      ::close(fd);
      systemFault(path_, error);
    }
    fd_ = fd;
  }
  writeLine(fd_, text, path_);
}

void FilePrinter::endReport() {
  if (fd_ < 0) return;
  // fd_ is emptied before the close is judged, so even after a fault the destructor closes nothing
  // twice and the next line opens the path again.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) < 0 && errno != EINTR) systemFault(path_, errno);
}

CommandPrinter::CommandPrinter(std::string setting) : setting_(std::move(setting)) {}

CommandPrinter::~CommandPrinter() {
  if (pid_ >= 0) static_cast<void>(finish());
}

void CommandPrinter::start() {
  int fds[2];
  // Both ends close on exec, so the command holds no write end of its own pipe and sees the end of
  // its input once this program closes fds[1]. The copy made by dup2 stays open.
  if (::pipe2(fds, O_CLOEXEC) < 0) systemFault(setting_, errno);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // The lines on standard input; the command's own output would only garble
  // the screen, so it goes nowhere.
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The command gets the ordinary SIGPIPE this program ignores.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t mask;
  // An empty mask, so signals blocked here do not stay blocked in the command.
  sigemptyset(&mask);
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string shell = "sh";
  std::string option = "-c";
  // Drops the leading "|": "|lpr" runs "lpr".
  std::string command = setting_.substr(1);
  char* argv[] = {shell.data(), option.data(), command.data(), nullptr};
  pid_t pid = -1;
  const int error = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(fds[0]);
  if (error != 0) {
    ::close(fds[1]);
    systemFault(setting_, error);
  }
  // Stored only after a successful start; until then pid_ stays -1 and the next printLine tries
  // again.
  fd_ = fds[1];
  pid_ = pid;
}

void CommandPrinter::printLine(std::string_view text) {
  if (pid_ < 0) start();
  writeLine(fd_, text, setting_);
}

int CommandPrinter::finish() noexcept {
  // The input must close before the wait, or a command that reads to the end of its input would
  // never finish.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  const int status = waitForChild(std::exchange(pid_, -1));
  return status;
}

void CommandPrinter::endReport() {
  if (pid_ < 0) return;
  const int status = finish();
  // A failed wait is sorted out first, because -1 is no status the macros below could read.
  if (status < 0) systemFault(setting_, ECHILD);
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return;
    fault(setting_, "the command ended with status " + std::to_string(WEXITSTATUS(status)));
  }
  if (WIFSIGNALED(status)) {
    fault(setting_, std::string("the command was ended by signal ") +
                        std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
                        ")");
  }
  fault(setting_, "the command ended abnormally");
}

std::unique_ptr<Printer> makePrinter(std::string_view setting, const UndoSink& keepUndo) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction previous {};
  // The undo holds its own copy of the previous action, since it runs after this function has
  // returned.
  if (::sigaction(SIGPIPE, &ignore, &previous) == 0 && keepUndo) {
    keepUndo([previous] { ::sigaction(SIGPIPE, &previous, nullptr); });
  }
  if (!setting.empty() && setting.front() == '|') {
    return std::make_unique<CommandPrinter>(std::string(setting));
  }
  return std::make_unique<FilePrinter>(std::string(setting));
}

}  // namespace velorin::console
