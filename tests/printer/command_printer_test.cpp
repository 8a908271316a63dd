#include "printer/command_printer.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "printer_fixture.hpp"
#include "support/pty_fixture.hpp"
#include "terminal/terminal_console.hpp"
#include "terminal/terminal_session.hpp"

namespace velorin::printer {
namespace {

using namespace std::chrono_literals;
using support::Pty;
namespace fs = std::filesystem;
using Clock = PrinterTestClock;
using console::SessionEnd;
using terminal::TerminalConsole;
using terminal::TerminalSession;

// The process is gone: reaped, so not even a zombie is left.
[[nodiscard]] bool gone(pid_t pid) { return ::kill(pid, 0) < 0 && errno == ESRCH; }

// What /proc says of a process: its state letter and its process group.
struct ProcessInfo {
  char state = 0;  // 0 when there is no such process
  long group = 0;
};

[[nodiscard]] ProcessInfo processInfo(const fs::path& folder) {
  std::ifstream in(folder / "stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t name = stat.rfind(')');
  ProcessInfo info;
  long parent = 0;
  if (name == std::string::npos ||
      std::sscanf(stat.c_str() + name + 1, " %c %ld %ld", &info.state, &parent, &info.group) != 3) {
    return {};
  }
  return info;
}

[[nodiscard]] char processState(pid_t pid) {
  return processInfo(fs::path("/proc") / std::to_string(pid)).state;
}

// Processes of the group that still run (or are stopped): zombies do not count.
[[nodiscard]] int liveMembers(pid_t group) {
  int live = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const ProcessInfo info = processInfo(entry.path());
    if (info.group == group && info.state != 0 && info.state != 'Z' && info.state != 'X') ++live;
  }
  return live;
}

// Killed members die as soon as the system delivers the kill, which under
// load may be a moment after it was sent: the members still live after 5 s.
[[nodiscard]] int membersLeft(pid_t group) {
  const auto deadline = Clock::now() + 5s;
  while (liveMembers(group) != 0 && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
  return liveMembers(group);
}

// The real event wait, noting the command group it is told of.
class GroupRecorder final : public PrinterWait {
 public:
  GroupRecorder(PrinterWait& wait, pid_t& lastGroup) : wait_(wait), lastGroup_(lastGroup) {}
  void waitForPrinter(std::span<pollfd> fds, int timeoutMs) override {
    wait_.waitForPrinter(fds, timeoutMs);
  }
  void setCommandGroup(pid_t group) override {
    if (group > 0) lastGroup_ = group;
    wait_.setCommandGroup(group);
  }

 private:
  PrinterWait& wait_;
  pid_t& lastGroup_;
};

TEST_F(PrinterTest, CommandGetsTheLinesOnItsInputOncePerReport) {
  const std::string out = path("out");
  const std::string log = path("started");
  const auto printer = make("|echo started >> " + log + "; cat >> " + out);
  printer->printLine("line");
  printer->printLine("Łódź");
  printer->endReport();
  EXPECT_EQ(contents(out), "line\r\nŁódź\r\n");
  printer->printLine("again");
  printer->endReport();
  EXPECT_EQ(contents(out), "line\r\nŁódź\r\nagain\r\n");
  EXPECT_EQ(contents(log), "started\nstarted\n");
}

// The command runs in a process group of its own, which the program stops
// and continues with itself; the group is known only while it runs.
TEST_F(PrinterTest, CommandRunsInAGroupOfItsOwn) {
  const std::string out = path("group");
  const auto printer = make("|ps -o pgid= -p $$ > " + out + "; cat > /dev/null");
  printer->printLine("line");
  const pid_t group = wait_.group();
  EXPECT_GT(group, 0);
  EXPECT_EQ(::getpgid(group), group);
  EXPECT_NE(group, ::getpgrp());
  printer->endReport();
  EXPECT_EQ(wait_.group(), 0);
  EXPECT_EQ(std::stoi(contents(out)), group);
  EXPECT_TRUE(gone(group));
}

TEST_F(PrinterTest, CommandFaultsSayHowItEndedWithItsLastErrorLine) {
  const struct {
    const char* name;
    std::string command;
    std::string reason;
  } kCases[] = {
      {"status without a word", "cat > /dev/null; exit 1", "the command ended with status 1"},
      {"its complaint",
       "cat > /dev/null; echo 'lp: Error - The printer or class does not exist.' >&2; exit 1",
       "lp: Error - The printer or class does not exist. (status 1)"},
      {"the last non-empty line",
       "cat > /dev/null; printf 'first\\nlast words \\n\\n  \\n' >&2; exit 2",
       "last words (status 2)"},
      {"a line without its end", "cat > /dev/null; printf 'cut short' >&2; exit 3",
       "cut short (status 3)"},
      {"control characters", "cat > /dev/null; printf '\\033[31mred\\tline\\r\\n' >&2; exit 4",
       "?[31mred?line (status 4)"},
      {"C1 controls", "cat > /dev/null; printf '\\302\\2332J\\302\\205 x\\n' >&2; exit 4",
       "?2J? x (status 4)"},
      {"bytes that are no UTF-8", "cat > /dev/null; printf 'Z\\374rich \\342\\202\\n' >&2; exit 4",
       "Z?rich ? (status 4)"},
      {"standard output is not kept", "cat > /dev/null; echo 'request id is office-1'; exit 5",
       "the command ended with status 5"},
      {"a long line is cut", "cat > /dev/null; printf '%0300d\\n' 0 >&2; exit 6",
       std::string(160, '0') + "... (status 6)"},
      {"a long line over several reads", "cat > /dev/null; printf '%09000d\\n' 0 >&2; exit 6",
       std::string(160, '0') + "... (status 6)"},
      {"blank lines after the last word",
       "cat > /dev/null; echo 'last words' >&2; yes '' | head -c 100000 >&2; exit 2",
       "last words (status 2)"},
      {"killed", "cat > /dev/null; kill -9 $$", "the command was ended by signal 9 (Killed)"},
      {"killed after a word", "cat > /dev/null; echo dying >&2; kill -TERM $$",
       "dying (signal 15, Terminated)"},
      {"not found", "no-such-printer-command-here",
       "sh: 1: no-such-printer-command-here: not found (status 127)"},
      {"exits at once", "exit 1", "the command ended with status 1"},
      {"false", "false", "the command ended with status 1"},
      {"stops reading", "head -c1 > /dev/null", "the command stopped reading its input"},
      {"ends after reading part", "head -c 100 > /dev/null",
       "the command stopped reading its input"},
      {"stops reading, then fails", "exec 0<&-; sleep 0.2; exit 3",
       "the command ended with status 3"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto printer = make("|" + c.command);
    EXPECT_EQ(faultOf(*printer, manyLines()), "printer |" + c.command + ": " + c.reason);
    EXPECT_TRUE(gone(wait_.lastGroup()));
  }
}

// The report fits in the pipe, so every write goes well; a command that ends
// without reading it all has not printed it, whatever its status.
const struct {
  const char* name;
  const char* command;
} kUnreadCases[] = {
    {"never reads", "sleep 0.3"},
    {"reads a part", "head -c 100 > /dev/null"},
    {"closes its input", "exec 0<&-; sleep 0.1"},
    {"ends at once", "true"},
};

TEST_F(PrinterTest, CommandThatEndsWithLinesUnread) {
  const std::vector<std::string> report(40, std::string(63, '*'));
  for (const auto& c : kUnreadCases) {
    SCOPED_TRACE(c.name);
    const auto printer = make(std::string("|") + c.command);
    EXPECT_EQ(faultOf(*printer, report),
              std::string("printer |") + c.command + ": the command stopped reading its input");
  }
}

// The same where the system shows no /proc: in a mount namespace of its own
// with an empty file system over /proc.
TEST_F(PrinterTest, CommandThatEndsWithLinesUnreadWithoutProc) {
  const std::string said =
      inChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("velorin-no-proc", "/proc", "tmpfs", 0, nullptr) != 0) {
          return std::string("!") + std::strerror(errno);
        }
        std::string faults;
        const std::vector<std::string> report(40, std::string(63, '*'));
        for (const auto& c : kUnreadCases) {
          const auto printer = make(std::string("|") + c.command);
          faults += faultOf(*printer, report) + "\n";
        }
        return faults;
      }).said;
  if (said.starts_with('!')) {
    GTEST_SKIP() << "no mount namespace with an empty /proc can be made here (" << said.substr(1)
                 << "): the check without /proc is not run";
  }
  std::string expected;
  for (const auto& c : kUnreadCases) {
    expected += std::string("printer |") + c.command + ": the command stopped reading its input\n";
  }
  EXPECT_EQ(said, expected);
}

// Whatever the command left behind in its group (a job in the background)
// ends with it, and the report still counts as printed.
// A job that ignores SIGTERM gets SIGKILL after the grace, as when the
// program ends in the middle of a report.
TEST_F(PrinterTest, NothingOfTheCommandOutlivesIt) {
  const std::string out = path("out");
  const struct {
    const char* name;
    std::string command;
  } kCases[] = {
      {"jobs in the background", "(sleep 30 &); (trap '' HUP; sleep 30 &); cat > " + out},
      {"a job that ignores SIGTERM", "(trap '' TERM; exec sleep 30) & cat > " + out},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto printer = make("|" + c.command);
    const auto start = Clock::now();
    EXPECT_EQ(faultOf(*printer, {"line"}), "no fault");
    EXPECT_LT(since(start), 1000ms);
    const pid_t group = wait_.lastGroup();
    EXPECT_EQ(membersLeft(group), 0) << "a process of the command is left";
    EXPECT_EQ(contents(out), "line\r\n");
  }
}

// A command that floods its standard error while it reads must neither block
// the printer nor garble the fault.
TEST_F(PrinterTest, CommandThatFloodsItsErrorOutput) {
  const std::string out = path("out");
  const std::string command =
      "|yes flood | head -c 1800000 >&2; cat > " + out + "; echo done >&2; exit 6";
  const auto printer = make(command);
  const std::vector<std::string> lines = manyLines();
  EXPECT_EQ(faultOf(*printer, lines), "printer " + command + ": done (status 6)");
  EXPECT_EQ(fs::file_size(out), lines.size() * 65);
}

// A flood of error output is read at a bounded rate: the program waits
// rather than spends the processor on it.
TEST_F(PrinterTest, ErrorFloodDoesNotKeepTheProcessorBusy) {
  const auto cpuTime = [] {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  };
  const auto printer = make("|(yes flood >&2 &); sleep 1; cat > /dev/null");
  const auto startCpu = cpuTime();
  const auto start = Clock::now();
  EXPECT_EQ(faultOf(*printer, {"line"}), "no fault");
  const auto wall = since(start);
  const auto cpu = std::chrono::duration_cast<std::chrono::milliseconds>(cpuTime() - startCpu);
  EXPECT_GE(wall, 1000ms);
  EXPECT_LT(cpu * 4, wall) << "the printer took " << cpu.count() << " ms of the processor in "
                           << wall.count() << " ms";
  const pid_t group = wait_.lastGroup();
  EXPECT_EQ(membersLeft(group), 0);
}

// What the command writes never reaches the terminal.
TEST_F(PrinterTest, CommandOutputDoesNotReachTheTerminal) {
  const std::string captured = path("captured");
  const int capture = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(capture, 0);
  const int savedOut = ::dup(STDOUT_FILENO);
  const int savedError = ::dup(STDERR_FILENO);
  ::dup2(capture, STDOUT_FILENO);
  ::dup2(capture, STDERR_FILENO);
  std::string fault;
  {
    const auto printer = make("|cat; echo to-error >&2");
    fault = faultOf(*printer, {"x", "y"});
  }
  ::dup2(savedOut, STDOUT_FILENO);
  ::dup2(savedError, STDERR_FILENO);
  ::close(savedOut);
  ::close(savedError);
  ::close(capture);
  EXPECT_EQ(fault, "no fault");
  EXPECT_EQ(contents(captured), "");
}

// A command that holds everything up: the program ends on Ctrl-C all the
// same, and the whole command group is ended and reaped with the printer.
TEST_F(PrinterTest, CommandThatHoldsUpEndsWithTheProgram) {
  const struct {
    const char* name;
    std::string command;
  } kCases[] = {
      {"never reads", "sleep 1000"},
      {"never ends", "cat > /dev/null; sleep 1000"},
      {"floods and never reads", "yes flood >&2"},
      {"ignores SIGTERM", "trap '' TERM; cat > /dev/null; sleep 1000"},
      {"a pipeline", "cat | sleep 1000"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto printer = make("|" + c.command);
    wait_.ctrlCAfter(300ms);
    const std::string fault = faultOf(*printer, manyLines());
    const pid_t group = wait_.lastGroup();
    const auto ending = Clock::now();
    printer.reset();
    EXPECT_LT(since(ending), 1000ms);
    EXPECT_EQ(fault, "ended with status 130");
    EXPECT_TRUE(gone(group));
    // Killed members the command left behind may stay zombies until the
    // system reaps them; none may live on.
    EXPECT_EQ(membersLeft(group), 0) << "a process of the command is left";
  }
}

// Stopped as Ctrl-Z stops it, the command is still ended with the program.
TEST_F(PrinterTest, StoppedCommandEndsWithTheProgram) {
  auto printer = make("|exec cat > /dev/null");
  printer->printLine("line");
  const pid_t group = wait_.group();
  ASSERT_EQ(::killpg(group, SIGSTOP), 0);
  const auto deadline = Clock::now() + 5s;
  while (processState(group) != 'T' && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(processState(group), 'T');
  const auto ending = Clock::now();
  printer.reset();
  EXPECT_LT(since(ending), 1000ms);
  EXPECT_TRUE(gone(group));
}

// A command ended with the program is asked first: SIGTERM, and SIGCONT when
// it is stopped, so that its trap runs and writes the mark before SIGKILL.
TEST_F(PrinterTest, CommandIsAskedToEndBeforeItIsKilled) {
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped" : "running");
    const std::string mark = path(stopped ? "mark-stopped" : "mark-running");
    const std::string ready = mark + ".ready";
    // The end of its input may come first; the shell then waits in `wait`,
    // which a trapped signal interrupts, not for a command in the foreground.
    auto printer = make("|trap 'echo TERM > " + mark + "; exit 0' TERM; : > " + ready +
                        "; while read -r line; do :; done; sleep 1000 & wait");
    printer->printLine("line");
    const pid_t group = wait_.group();
    const auto deadline = Clock::now() + 5s;
    while (!fs::exists(ready) && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(fs::exists(ready));
    if (stopped) {
      ASSERT_EQ(::killpg(group, SIGSTOP), 0);
      while (processState(group) != 'T' && Clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
      }
      ASSERT_EQ(processState(group), 'T');
    }
    printer.reset();
    EXPECT_EQ(contents(mark), "TERM\n");
    EXPECT_TRUE(gone(group));
  }
}

// A printer that is slow for a while: the notice shows once it has taken
// nothing for a second and goes away when it goes on; nothing is lost.
TEST_F(PrinterTest, TheNoticeGoesAwayWhenThePrinterGoesOn) {
  const std::string out = path("out");
  const auto printer = make("|sleep 1.5; cat > " + out);
  std::vector<std::string> seen;
  wait_.onWait([&] {
    if (seen.empty() || seen.back() != screen_.notice()) seen.push_back(screen_.notice());
  });
  const std::vector<std::string> lines = manyLines();
  EXPECT_EQ(faultOf(*printer, lines), "no fault");
  EXPECT_EQ(seen, (std::vector<std::string>{"", std::string(kPrinterWaitNotice), ""}));
  EXPECT_EQ(screen_.notice(), "");
  EXPECT_EQ(fs::file_size(out), lines.size() * 65);
}

// The real event wait on a terminal: a signal or the terminal going away
// ends a printer that takes nothing, with the status of the signal.
TEST_F(PrinterTest, TheTerminalsEventWaitEndsAStuckPrinter) {
  const struct {
    const char* name;
    int signal;  // 0: the terminal goes away
    int status;
  } kCases[] = {{"SIGINT", SIGINT, 130},
                {"SIGTERM", SIGTERM, 143},
                {"SIGHUP", SIGHUP, 129},
                {"terminal gone", 0, 129}};
  const char* savedTerm = std::getenv("TERM");
  const std::string term = savedTerm != nullptr ? savedTerm : "";
  ::setenv("TERM", "xterm", 1);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Pty pty(80, 25);
    std::optional<int> status;
    auto waited = 0ms;
    pid_t lastGroup = 0;
    pty.run([&] {
      try {
        TerminalSession session;
        TerminalConsole console(session);
        GroupRecorder wait(console, lastGroup);
        auto printer = makePrinter("|sleep 1000", console, wait);
        std::thread sender([&] {
          std::this_thread::sleep_for(100ms);
          if (c.signal != 0) {
            ::kill(::getpid(), c.signal);
          } else {
            pty.hangUp();
          }
        });
        const auto start = Clock::now();
        try {
          for (const std::string& line : manyLines()) printer->printLine(line);
        } catch (...) {
          waited = since(start);
          sender.join();
          throw;
        }
        sender.join();
      } catch (const SessionEnd& end) {
        status = end.exitStatus();
      }
    });
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, c.status);
    EXPECT_LT(waited, 1000ms);
    EXPECT_GT(lastGroup, 0);
    EXPECT_TRUE(gone(lastGroup));
  }
  if (savedTerm != nullptr) {
    ::setenv("TERM", term.c_str(), 1);
  } else {
    ::unsetenv("TERM");
  }
}

}  // namespace
}  // namespace velorin::printer
