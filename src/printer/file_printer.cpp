#include "printer/file_printer.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "printer/line_output.hpp"

namespace velorin::printer {

namespace {

// A device that says it is ready and then takes nothing is tried again after
// this long (a parallel port cannot be waited for).
constexpr int kRetryMs = 20;
// How often a FIFO is looked at while its reader takes the last lines.
constexpr int kDrainCheckMs = 20;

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
    if (S_ISLNK(before.st_mode)) printerFault(path_, kLinkRefused);
    if (isOwnTerminal(before)) printerFault(path_, "the terminal this program runs in");
    if (std::string problem = foreignProblem(path_, before); !problem.empty()) {
      printerFault(path_, problem);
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
      printerFault(path_, kLinkRefused);
    }
    if (device && error == ENOENT)
      printerSystemFault(path_, ENODEV, "no printer is attached there");
    if ((error == ENXIO || error == ENODEV) && isFifo(path_)) {
      printerSystemFault(path_, error, "nothing reads from this FIFO");
    }
    if (error == ENXIO || error == ENODEV) {
      printerSystemFault(path_, error, "no printer is attached there");
    }
    printerSystemFault(path_, error);
  }
  struct stat info {};
  if (::fstat(fd, &info) < 0) {
    const int error = errno;
    ::close(fd);
    printerSystemFault(path_, error);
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
    printerFault(path_, problem);
  }
  fd_ = fd;
  fifo_ = S_ISFIFO(info.st_mode);
}

void FilePrinter::printLine(std::string_view text) {
  if (fd_ < 0) open();
  bool saidReady = false;  // the last wait said the device was ready
  const int error = writeAll(fd_, printedLine(text), screen_, [&](int timeoutMs) {
    // A device that said it was ready and took nothing cannot be waited
    // for: it is tried again after a short while.
    pollfd fd{saidReady ? -1 : fd_, POLLOUT, 0};
    wait_.waitForPrinter({&fd, 1}, saidReady ? sooner(kRetryMs, timeoutMs) : timeoutMs);
    saidReady = (fd.revents & POLLOUT) != 0;
    return true;
  });
  if (error == EPIPE) printerSystemFault(path_, EPIPE, "its reader has gone");
  if (error != 0) printerSystemFault(path_, error);
}

void FilePrinter::endReport() {
  if (fd_ < 0) return;
  if (fifo_) drain();
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) < 0 && errno != EINTR) printerSystemFault(path_, errno);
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
      printerSystemFault(path_, EPIPE, "its reader has gone");
    }
    stall.waited();
  }
}

}  // namespace velorin::printer
