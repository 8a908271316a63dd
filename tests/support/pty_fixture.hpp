#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace velorin::support {

// A pseudo-terminal that stands in for the user's terminal: put on standard
// input and output while a piece of a test runs, typed into from the other
// side, and drained of what the program writes so a write never blocks.
class Pty {
 public:
  Pty(int columns, int rows) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) throw std::runtime_error("no pseudo-terminal slave");
    resize(columns, rows);
    reader_ = std::thread([this] { drain(); });
  }
  ~Pty() {
    stopReader();
    if (master_ >= 0) ::close(master_);
    ::close(slave_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // Runs body with the pty as standard input and output; the old ones are
  // back before it returns or throws, so test failures print where they
  // should.
  void run(const std::function<void()>& body) {
    const int savedIn = ::dup(STDIN_FILENO);
    const int savedOut = ::dup(STDOUT_FILENO);
    ::dup2(slave_, STDIN_FILENO);
    ::dup2(slave_, STDOUT_FILENO);
    std::exception_ptr error;
    try {
      body();
    } catch (...) {
      error = std::current_exception();
    }
    ::dup2(savedIn, STDIN_FILENO);
    ::dup2(savedOut, STDOUT_FILENO);
    ::close(savedIn);
    ::close(savedOut);
    if (error) std::rethrow_exception(error);
  }

  void type(std::string_view bytes) const {
    [[maybe_unused]] const ssize_t written = ::write(master_, bytes.data(), bytes.size());
  }

  void resize(int columns, int rows) const {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }

  // The user's side goes away, as when a terminal window is closed.
  void hangUp() {
    stopReader();
    ::close(master_);
    master_ = -1;
  }

  [[nodiscard]] termios modes() const {
    termios modes{};
    ::tcgetattr(slave_, &modes);
    return modes;
  }

  // Stops taking the output in the background, for a test that forks: a
  // reader thread inside the allocator at the fork would leave the child
  // stuck. output() then reads what has come so far itself.
  void readWithoutThread() { stopReader(); }

  [[nodiscard]] std::string output() {
    if (!reader_.joinable() && master_ >= 0) readAvailable();
    const std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }

  // Waits until the terminal holds at least `bytes` typed bytes not yet read
  // by the program: what was typed has arrived.
  [[nodiscard]] bool awaitTypedAhead(int bytes) const {
    for (int tries = 0; tries < 5000; ++tries) {
      int pending = 0;
      if (::ioctl(slave_, FIONREAD, &pending) == 0 && pending >= bytes) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Waits until the program has read everything typed so far.
  [[nodiscard]] bool awaitTypedTaken() const {
    for (int tries = 0; tries < 5000; ++tries) {
      int pending = 0;
      if (::ioctl(slave_, FIONREAD, &pending) == 0 && pending == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Writes `marker` as the program would and waits until it has come out on
  // the user's side; whatever the program wrote before is then in output().
  [[nodiscard]] bool awaitMarker(std::string_view marker) {
    [[maybe_unused]] const ssize_t written = ::write(slave_, marker.data(), marker.size());
    for (int tries = 0; tries < 5000; ++tries) {
      if (output().find(marker) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

 private:
  void drain() {
    pollfd fd{master_, POLLIN, 0};
    char buffer[4096];
    while (!stop_) {
      if (::poll(&fd, 1, 10) <= 0) continue;
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EIO) continue;  // no slave open at the moment
        break;
      }
      const std::lock_guard<std::mutex> lock(mutex_);
      output_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  void readAvailable() {
    pollfd fd{master_, POLLIN, 0};
    char buffer[4096];
    while (::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  void stopReader() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
  }

  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
  std::mutex mutex_;
  std::string output_;
};

// Same terminal modes, field by field.
[[nodiscard]] inline bool sameModes(const termios& a, const termios& b) {
  bool same = a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
              a.c_lflag == b.c_lflag && ::cfgetispeed(&a) == ::cfgetispeed(&b) &&
              ::cfgetospeed(&a) == ::cfgetospeed(&b);
  for (std::size_t i = 0; i < NCCS; ++i) same = same && a.c_cc[i] == b.c_cc[i];
  return same;
}

}  // namespace velorin::support
