#include "printer/file_printer.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "console/safe_text.hpp"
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

// A shared folder: writable by everyone and sticky, as /tmp is, so anyone
// may have put a file, FIFO, link or folder under any name there.
[[nodiscard]] bool isShared(const struct stat& folder) {
  return S_ISDIR(folder.st_mode) && (folder.st_mode & S_ISVTX) != 0 &&
         (folder.st_mode & S_IWOTH) != 0;
}

// The folder of a path is shared, its links followed (paths under /dev/).
[[nodiscard]] bool inSharedFolder(const std::string& path) {
  std::error_code error;
  fs::path folder = fs::absolute(path, error).parent_path();
  if (error) return false;
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && isShared(info);
}

// What is wrong with writing the report to the thing `info` describes, in a
// folder that is shared or not, or "" when nothing is.
[[nodiscard]] std::string foreignProblem(const struct stat& info, bool inShared) {
  if (info.st_uid == ::geteuid() || !inShared) return {};
  if (S_ISREG(info.st_mode)) return "another user's file in a shared folder";
  if (S_ISFIFO(info.st_mode)) return "another user's FIFO in a shared folder";
  return {};
}

// A descriptor of its own, closed at the end of its scope; AT_FDCWD and -1
// are never closed.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) noexcept : fd_(fd) {}
  ~Descriptor() { closeFd(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      closeFd(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  [[nodiscard]] int get() const noexcept { return fd_; }

 private:
  int fd_;
};

// Where the printer's name is looked up: a folder and the name in it.
struct Place {
  Descriptor folder{AT_FDCWD};
  std::string name;
  bool shared = false;  // the folder is shared
};

// The place of a path written under /dev/: its links are followed, since
// the system makes the names of printers there as links.
void placeUnderDev(const std::string& path, Place& place) {
  place.name = path;
  place.shared = inSharedFolder(path);
}

// The place of any other path, reached from / or the working folder one
// folder at a time without following a link. Refused on the way: a link as
// a folder, and another user's folder below a shared one (its owner chooses
// what every name in it leads to). A folder of root's is no other user's: no
// one else can have made it.
void walkToPlace(const std::string& path, Place& place) {
  // The fault names the folder refused: the path up to its name.
  const auto faultAt = [&](std::string_view reason, std::size_t end, std::string_view more = {}) {
    printerFault(path, std::string(reason) + " (" +
                           console::withControlsReplaced(path.substr(0, end), '?') +
                           std::string(more) + ")");
  };
  const int folderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  place.folder = Descriptor(::open(path.starts_with('/') ? "/" : ".", folderFlags));
  struct stat info {};
  if (place.folder.get() < 0 || ::fstat(place.folder.get(), &info) < 0) {
    printerSystemFault(path, errno);
  }
  place.shared = isShared(info);
  bool belowShared = place.shared;
  for (std::size_t begin = path.find_first_not_of('/');;) {
    if (begin == std::string::npos) {  // the root folder itself
      place.name = ".";
      return;
    }
    const std::size_t end = path.find('/', begin);
    const std::size_t next = end == std::string::npos ? end : path.find_first_not_of('/', end);
    if (next == std::string::npos) {
      // The last name; a slash after it asks for a folder, as it would of open.
      place.name = path.substr(begin, end == std::string::npos ? end : end - begin + 1);
      return;
    }
    const std::string part = path.substr(begin, end - begin);
    Descriptor inner(::openat(place.folder.get(), part.c_str(), folderFlags));
    if (inner.get() < 0) {
      const int error = errno;
      struct stat link {};
      if (::fstatat(place.folder.get(), part.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(link.st_mode)) {
        faultAt("a symbolic link as a folder", end, "; links are followed only under /dev/");
      }
      printerSystemFault(path, error);
    }
    if (::fstat(inner.get(), &info) < 0) printerSystemFault(path, errno);
    if (belowShared && info.st_uid != ::geteuid() && info.st_uid != 0) {
      faultAt("another user's folder in a shared folder", end);
    }
    place.folder = std::move(inner);
    place.shared = isShared(info);
    belowShared = belowShared || place.shared;
    begin = next;
  }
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

[[nodiscard]] bool isFifo(const Place& place) {
  struct stat info {};
  return ::fstatat(place.folder.get(), place.name.c_str(), &info, 0) == 0 && S_ISFIFO(info.st_mode);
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
  Place place;
  if (followLinks) {
    placeUnderDev(path_, place);
  } else {
    walkToPlace(path_, place);
  }
  const int at = place.folder.get();
  const char* name = place.name.c_str();
  const int flags =
      O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW);
  struct stat before {};
  if (::fstatat(at, name, &before, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(before.st_mode)) printerFault(path_, kLinkRefused);
    if (isOwnTerminal(before)) printerFault(path_, "the terminal this program runs in");
    if (std::string problem = foreignProblem(before, place.shared); !problem.empty()) {
      printerFault(path_, problem);
    }
  }
  int fd = ::openat(at, name, flags);
  if (fd < 0 && errno == ENOENT && !device) {
    // Made only as a file of its own, never opening one someone else has
    // put there meanwhile.
    fd = ::openat(at, name, flags | O_CREAT | O_EXCL, 0666);
  }
  if (fd < 0) {
    const int error = errno;
    struct stat link {};
    if ((error == ELOOP || error == EEXIST) &&
        ::fstatat(at, name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
      printerFault(path_, kLinkRefused);
    }
    if (device && error == ENOENT) {
      printerSystemFault(path_, ENODEV, "no printer is attached there");
    }
    if ((error == ENXIO || error == ENODEV) && isFifo(place)) {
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
  std::string problem = foreignProblem(info, place.shared);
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
