#include "terminal/terminal_session.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/console.hpp"
#include "support/pty_fixture.hpp"

namespace velorin::terminal {
namespace {

using namespace console;
using namespace support;

using namespace std::chrono_literals;

TEST(ExitStack, UndoesLastFirstAndGoesOnAfterAFailure) {
  std::vector<int> order;
  {
    ExitStack stack;
    stack.push([&] { order.push_back(1); });
    stack.push([&] {
      order.push_back(2);
      throw std::runtime_error("terminal gone");
    });
    stack.push([&] { order.push_back(3); });
  }
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

TEST(ExitStack, UnwindsOnce) {
  int runs = 0;
  ExitStack stack;
  stack.push([&] { ++runs; });
  stack.unwind();
  stack.unwind();
  EXPECT_EQ(runs, 1);
}

using Handler = void (*)(int);

[[nodiscard]] Handler handlerOf(int signal) {
  struct sigaction action {};
  ::sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

// The status and message a session ends with, or nothing.
struct Ending {
  int status = -1;
  std::string message;
};

template <class Body>
std::optional<Ending> endingOf(Body body) {
  try {
    body();
  } catch (const SessionEnd& end) {
    return Ending{end.exitStatus(), end.what()};
  }
  return std::nullopt;
}

// What the pty has received, once it holds as many bytes as expected (the
// reader thread takes them a little later) or after half a second.
std::string outputOnceThere(Pty& pty, std::string_view expected) {
  std::string written = pty.output();
  for (int tries = 0; tries < 100 && written.size() < expected.size(); ++tries) {
    std::this_thread::sleep_for(5ms);
    written = pty.output();
  }
  return written;
}

TEST(TerminalSession, RefusesWhatIsNotATerminal) {
  Pty pty(80, 25);
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  ASSERT_GE(devNull, 0);
  const struct {
    const char* name;
    bool inputIsTerminal;
    std::string message;
  } kCases[] = {
      {"input", false, "velorin: standard input is not a terminal"},
      {"output", true, "velorin: standard output is not a terminal"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto before = handlerOf(SIGINT);
    std::optional<Ending> ending;
    pty.run([&] {
      ::dup2(devNull, c.inputIsTerminal ? STDOUT_FILENO : STDIN_FILENO);
      ending = endingOf([] { TerminalSession session; });
    });
    ASSERT_TRUE(ending.has_value());
    EXPECT_EQ(ending->status, 2);
    EXPECT_EQ(ending->message, c.message);
    EXPECT_EQ(handlerOf(SIGINT), before);
  }
  ::close(devNull);
}

TEST(TerminalSession, HandsBackModesAndSignalHandlers) {
  Pty pty(80, 25);
  const termios start = pty.modes();
  const int kSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGWINCH, SIGTSTP,  SIGCONT,
                          SIGSEGV, SIGABRT, SIGUSR1, SIGIO,    SIGRTMIN, SIGRTMAX};
  std::vector<Handler> before;
  for (int signal : kSignals) before.push_back(handlerOf(signal));
  std::vector<Handler> during;
  pty.run([&] {
    TerminalSession session;
    for (int signal : kSignals) during.push_back(handlerOf(signal));
    termios raw = start;
    ::cfmakeraw(&raw);  // as the terminal library does
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  });
  EXPECT_TRUE(sameModes(pty.modes(), start));
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    SCOPED_TRACE(kSignals[i]);
    EXPECT_NE(during[i], before[i]);
    EXPECT_EQ(handlerOf(kSignals[i]), before[i]);
  }
}

TEST(TerminalSession, IgnoredSignalsStayIgnored) {
  Pty pty(80, 25);
  ::signal(SIGHUP, SIG_IGN);
  Handler during = nullptr;
  pty.run([&] {
    TerminalSession session;
    during = handlerOf(SIGHUP);
  });
  ::signal(SIGHUP, SIG_DFL);
  EXPECT_EQ(during, SIG_IGN);
}

TEST(TerminalSession, EndSignalsEndTheWaitWithTheirStatus) {
  const struct {
    int signal;
    int status;
  } kCases[] = {
      {SIGINT, 130},
      {SIGTERM, 143},
      {SIGHUP, 129},
      {SIGUSR1, 138},
      {SIGUSR2, 140},
      {SIGALRM, 142},
      {SIGVTALRM, 154},
      {SIGPROF, 155},
      {SIGXCPU, 152},
      {SIGSYS, 159},
      {SIGTRAP, 133},
      {SIGSTKFLT, 144},
      {SIGPWR, 158},
      {SIGIO, 157},
      {SIGRTMIN, 128 + SIGRTMIN},
      {SIGRTMIN + 1, 129 + SIGRTMIN},
      {SIGRTMAX, 128 + SIGRTMAX},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.signal);
    Pty pty(80, 25);
    std::optional<Ending> ending;
    auto waited = 0ms;
    pty.run([&] {
      TerminalSession session;
      // From another thread while the wait blocks: the wait must wake.
      std::thread sender([&] {
        std::this_thread::sleep_for(50ms);
        ::kill(::getpid(), c.signal);
      });
      const auto start = std::chrono::steady_clock::now();
      ending = endingOf([&] {
        session.waitForInput();
        static_cast<void>(session.takeEvents());
      });
      waited = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start);
      sender.join();
    });
    ASSERT_TRUE(ending.has_value());
    EXPECT_EQ(ending->status, c.status);
    EXPECT_EQ(ending->message, "");
    EXPECT_LT(waited, 2000ms);
  }
}

// Keys typed ahead and never read must not reach the shell as a command.
TEST(TerminalSession, DropsKeysTypedAheadAtTheEnd) {
  Pty pty(80, 25);
  int waitingBefore = -1;
  int waitingAfter = -1;
  pty.run([&] {
    {
      TerminalSession session;
      pty.type("rm -rf x\r");
      session.waitForInput();
      ::ioctl(STDIN_FILENO, FIONREAD, &waitingBefore);
    }
    ::ioctl(STDIN_FILENO, FIONREAD, &waitingAfter);
  });
  EXPECT_EQ(waitingBefore, 9);
  EXPECT_EQ(waitingAfter, 0);
}

// Ctrl-Z hands the terminal back in the signal handler itself (the restore
// bytes, the modes from the start), then the process stops until it is
// continued; a continue that came in between leaves nothing to wait for, so
// the process does not stop for good.
TEST(TerminalSession, SuspendHandsBackThenStopsUntilContinued) {
  const struct {
    const char* name;
    bool continuedBeforeTheStop;
    bool stops;
  } kCases[] = {
      {"stops", false, true},
      {"continued already", true, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Pty pty(80, 25);
    pty.readWithoutThread();
    const termios start = pty.modes();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::setpgid(0, 0);  // a group with its parent outside: Ctrl-Z may stop it
      bool suspended = false;
      pty.run([&] {
        TerminalSession session;
        session.setCrashRestore("<handed back>");
        termios raw = start;
        ::cfmakeraw(&raw);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        ::raise(SIGTSTP);
        if (c.continuedBeforeTheStop) ::raise(SIGCONT);
        suspended = session.takeEvents().suspend;
        session.suspend();
      });
      ::_exit(suspended ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    EXPECT_EQ(WIFSTOPPED(status), c.stops);
    EXPECT_TRUE(sameModes(pty.modes(), start));
    EXPECT_EQ(outputOnceThere(pty, "<handed back>"), "<handed back>");
    if (WIFSTOPPED(status)) {
      ::kill(child, SIGCONT);
      ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

TEST(TerminalSession, OtherSignalsAreEventsSeenOnce) {
  Pty pty(80, 25);
  SessionEvents first;
  SessionEvents second;
  pty.run([&] {
    TerminalSession session;
    ::raise(SIGWINCH);
    ::raise(SIGTSTP);  // caught: the session decides when to stop
    ::raise(SIGCONT);
    session.waitForInput();  // returns at once: events are waiting
    first = session.takeEvents();
    second = session.takeEvents();
  });
  EXPECT_TRUE(first.resized);
  EXPECT_TRUE(first.suspend);
  EXPECT_TRUE(first.continued);
  EXPECT_FALSE(second.resized || second.suspend || second.continued);
}

TEST(TerminalSession, InputWakesTheWait) {
  Pty pty(80, 25);
  InputState before = InputState::atEnd;
  InputState state = InputState::atEnd;
  pty.run([&] {
    TerminalSession session;
    before = session.inputState();
    termios keys = pty.modes();
    ::cfmakeraw(&keys);  // a key is input at once, not at the end of a line
    ::tcsetattr(STDIN_FILENO, TCSANOW, &keys);
    pty.type("x");
    session.waitForInput();
    state = session.inputState();
  });
  EXPECT_EQ(before, InputState::empty);
  EXPECT_EQ(state, InputState::waiting);
}

TEST(TerminalSession, ClosedTerminalEndsTheWait) {
  Pty pty(80, 25);
  std::optional<Ending> ending;
  pty.run([&] {
    TerminalSession session;
    pty.hangUp();
    ending = endingOf([&] { session.waitForInput(); });
  });
  ASSERT_TRUE(ending.has_value());
  EXPECT_EQ(ending->status, 129);
  EXPECT_EQ(ending->message, "velorin: the terminal has gone");
}

TEST(TerminalSession, ReportsTheTerminalSize) {
  Pty pty(100, 30);
  TerminalSize size;
  pty.run([&] {
    TerminalSession session;
    size = session.terminalSize();
  });
  EXPECT_EQ(size.columns, 100);
  EXPECT_EQ(size.rows, 30);
}

// A crash hands back the modes and the crash restore bytes, then dies of its
// own signal as it would have without the session.
TEST(TerminalSession, CrashRestoresTheTerminalAndDiesOfTheSignal) {
  Pty pty(80, 25);
  pty.readWithoutThread();
  const termios start = pty.modes();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    pty.run([] {
      TerminalSession session;
      session.setCrashRestore("<restored>");
      termios raw{};
      ::tcgetattr(STDIN_FILENO, &raw);
      ::cfmakeraw(&raw);
      ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
      ::raise(SIGABRT);
    });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  EXPECT_TRUE(sameModes(pty.modes(), start));
  EXPECT_EQ(outputOnceThere(pty, "<restored>"), "<restored>");
}

}  // namespace
}  // namespace velorin::terminal
