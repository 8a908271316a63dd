#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/virtual_console.hpp"
#include "printer/device_printer.hpp"
#include "printer/printer.hpp"

// What the tests of the real printers share: a fresh folder, the virtual
// screen and an event wait without a terminal.
namespace velorin::printer {

using PrinterTestClock = std::chrono::steady_clock;

[[nodiscard]] inline std::chrono::milliseconds since(PrinterTestClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(PrinterTestClock::now() - start);
}

// What `run` says, said in a child process of its own (whose limits and
// namespaces it may change), and how the child ended (its wait status).
struct ChildSaid {
  std::string said;
  int status = 0;
};
[[nodiscard]] inline ChildSaid inChild(const std::function<std::string()>& run) {
  int pipe[2];
  if (::pipe(pipe) != 0) return {"! no pipe", 0};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    const std::string said = run();
    [[maybe_unused]] const ssize_t written = ::write(pipe[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(pipe[1]);
  ChildSaid result;
  char bytes[512];
  for (ssize_t got = 0; (got = ::read(pipe[0], bytes, sizeof bytes)) > 0;) {
    result.said.append(bytes, static_cast<std::size_t>(got));
  }
  ::close(pipe[0]);
  if (child < 0) return {"! no child", 0};
  while (::waitpid(child, &result.status, 0) < 0 && errno == EINTR) {
  }
  return result;
}

// The event wait without a terminal: polls the printer's descriptors. A test
// can make Ctrl-C "arrive" a while after it asks for it; the wait then ends
// the program with status 130, as the real one does.
class TestWait final : public PrinterWait {
 public:
  void ctrlCAfter(std::chrono::milliseconds delay) { ctrlCAt_ = PrinterTestClock::now() + delay; }
  // Called at every wait, before it blocks.
  void onWait(std::function<void()> observer) { observer_ = std::move(observer); }

  void waitForPrinter(std::span<pollfd> fds, int timeoutMs) override {
    if (observer_) observer_();
    int limit = timeoutMs;
    if (ctrlCAt_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          *ctrlCAt_ - PrinterTestClock::now());
      if (left <= std::chrono::milliseconds(0)) throw console::SessionEnd(130, "");
      limit = limit < 0 ? static_cast<int>(left.count())
                        : std::min(limit, static_cast<int>(left.count()));
    }
    ::poll(fds.data(), fds.size(), limit);
  }
  void setCommandGroup(pid_t group) override {
    group_ = group;
    if (group > 0) lastGroup_ = group;
  }

  [[nodiscard]] pid_t group() const noexcept { return group_; }
  [[nodiscard]] pid_t lastGroup() const noexcept { return lastGroup_; }

 private:
  std::optional<PrinterTestClock::time_point> ctrlCAt_;
  std::function<void()> observer_;
  pid_t group_ = 0;
  pid_t lastGroup_ = 0;
};

// A fresh folder per test, removed afterwards, and the screen and event wait
// a printer is made with.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velorin-printer-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir_, ignored);
  }

  [[nodiscard]] std::string path(const std::string& name) const { return (dir_ / name).string(); }

  [[nodiscard]] std::unique_ptr<Printer> make(const std::string& setting) {
    return makePrinter(setting, screen_, wait_);
  }

  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The fault the lines and the end of the report come to; "no fault" or
  // "ended with status N" when the wait ended the program.
  static std::string faultOf(Printer& printer, const std::vector<std::string>& lines) {
    try {
      for (const std::string& line : lines) printer.printLine(line);
      printer.endReport();
    } catch (const PrinterFault& fault) {
      return fault.what();
    } catch (const console::SessionEnd& end) {
      return "ended with status " + std::to_string(end.exitStatus());
    }
    return "no fault";
  }

  // Far more than a pipe holds.
  static std::vector<std::string> manyLines() { return {20000, std::string(63, '*')}; }

  std::filesystem::path dir_;
  console::VirtualConsole screen_;
  TestWait wait_;
};

}  // namespace velorin::printer
