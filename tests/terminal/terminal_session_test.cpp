#include "terminal/terminal_session.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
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

// The process is gone or a zombie: it runs no more.
[[nodiscard]] bool stoppedRunning(pid_t pid) {
  if (::kill(pid, 0) < 0) return true;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t name = stat.rfind(')');
  return name == std::string::npos || stat.size() < name + 3 || stat[name + 2] == 'Z' ||
         stat[name + 2] == 'X';
}

// Forks a child that runs `body` on the pty inside a session whose crash
// restore bytes are `restore`, with the terminal in raw mode as the terminal
// library leaves it; `prepare` runs in the child before the session starts.
// The child exits with what `body` returns. The pty must be read without its
// thread.
pid_t childInSession(Pty& pty, const char* restore, const std::function<void()>& prepare,
                     const std::function<int(TerminalSession&)>& body) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  prepare();
  int status = 0;
  pty.run([&] {
    TerminalSession session;
    session.setCrashRestore(restore);
    termios raw{};
    ::tcgetattr(STDIN_FILENO, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    status = body(session);
  });
  ::_exit(status);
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
  const int kSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE, SIGXFSZ,  SIGWINCH, SIGTSTP,
                          SIGCONT, SIGSEGV, SIGABRT, SIGUSR1, SIGIO,   SIGRTMIN, SIGRTMAX};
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

// A signal sent while the session waits for a key: an ending signal wakes
// the wait and ends the session with 128 + its number. One the caller ignored
// (nohup, sh -c 'trap "" QUIT; ...') stays ignored: the session neither ends
// on it nor hands the terminal back, and the wait goes on to the next event.
TEST(TerminalSession, SignalsDuringTheWait) {
  const struct {
    int signal;
    bool ignoredBefore;
    std::optional<int> status;  // nothing: the session goes on
  } kCases[] = {
      {SIGINT, false, 130},
      {SIGTERM, false, 143},
      {SIGHUP, false, 129},
      {SIGQUIT, false, 131},
      {SIGPIPE, false, 141},  // from outside; the printer takes back its own
      {SIGXFSZ, false, 153},
      {SIGUSR1, false, 138},
      {SIGUSR2, false, 140},
      {SIGALRM, false, 142},
      {SIGVTALRM, false, 154},
      {SIGPROF, false, 155},
      {SIGXCPU, false, 152},
      {SIGSYS, false, 159},
      {SIGTRAP, false, 133},
      {SIGSTKFLT, false, 144},
      {SIGPWR, false, 158},
      {SIGIO, false, 157},
      {SIGRTMIN, false, 128 + SIGRTMIN},
      {SIGRTMIN + 1, false, 129 + SIGRTMIN},
      {SIGRTMAX, false, 128 + SIGRTMAX},
      {SIGHUP, true, std::nullopt},
      {SIGQUIT, true, std::nullopt},
      {SIGPIPE, true, std::nullopt},
      {SIGUSR1, true, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.signal) + (c.ignoredBefore ? " ignored before" : ""));
    Pty pty(80, 25);
    if (c.ignoredBefore) ::signal(c.signal, SIG_IGN);
    Handler during = nullptr;
    SessionEvents events;
    std::optional<Ending> ending;
    auto waited = 0ms;
    pty.run([&] {
      TerminalSession session;
      during = handlerOf(c.signal);
      // From another thread while the wait blocks: the wait must wake.
      std::thread sender([&] {
        std::this_thread::sleep_for(50ms);
        ::kill(::getpid(), c.signal);
        // an event that does come, so a wait that goes on returns
        if (c.ignoredBefore) ::kill(::getpid(), SIGWINCH);
      });
      const auto start = std::chrono::steady_clock::now();
      ending = endingOf([&] {
        session.waitForInput();
        events = session.takeEvents();
      });
      waited = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start);
      sender.join();
    });
    if (c.ignoredBefore) ::signal(c.signal, SIG_DFL);
    EXPECT_EQ(during == SIG_IGN, c.ignoredBefore);
    ASSERT_EQ(ending.has_value(), c.status.has_value());
    if (ending) {
      EXPECT_EQ(ending->status, *c.status);
      EXPECT_EQ(ending->message, "");
    } else {
      EXPECT_TRUE(events.resized);
    }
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
    const pid_t child = childInSession(
        pty, "<handed back>",
        [] { ::setpgid(0, 0); },  // a group with its parent outside: Ctrl-Z may stop it
        [&](TerminalSession& session) {
          ::raise(SIGTSTP);
          if (c.continuedBeforeTheStop) ::raise(SIGCONT);
          const bool suspended = session.takeEvents().suspend;
          session.suspend();
          return suspended ? 0 : 1;
        });
    ASSERT_GE(child, 0);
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

// The wait wakes for the terminal's input: a key, which stays to be read,
// or the terminal's end, which ends the session.
TEST(TerminalSession, TheTerminalsInputEndsTheWait) {
  const struct {
    const char* name;
    bool hangUp;  // the terminal goes away instead of a key coming
    InputState state;
    std::optional<int> status;
    std::string message;
  } kCases[] = {
      {"a key", false, InputState::waiting, std::nullopt, ""},
      {"the terminal goes away", true, InputState::empty, 129, "velorin: the terminal has gone"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Pty pty(80, 25);
    InputState before = InputState::atEnd;
    InputState state = InputState::empty;
    std::optional<Ending> ending;
    pty.run([&] {
      TerminalSession session;
      before = session.inputState();
      termios keys = pty.modes();
      ::cfmakeraw(&keys);  // a key is input at once, not at the end of a line
      ::tcsetattr(STDIN_FILENO, TCSANOW, &keys);
      if (c.hangUp) {
        pty.hangUp();
      } else {
        pty.type("x");
      }
      ending = endingOf([&] {
        session.waitForInput();
        state = session.inputState();
      });
    });
    EXPECT_EQ(before, InputState::empty);
    EXPECT_EQ(state, c.state);
    ASSERT_EQ(ending.has_value(), c.status.has_value());
    if (ending) {
      EXPECT_EQ(ending->status, *c.status);
      EXPECT_EQ(ending->message, c.message);
    }
  }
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

extern "C" void returningHandler(int /*signal*/) {}

// A crash hands back the modes and the crash restore bytes and ends the
// printer command's group, then dies of its own signal as it would have
// without the session. Where the action from before lets the program go on
// (the signal was ignored, or a handler returns), it ends all the same: the
// terminal is no longer its own.
TEST(TerminalSession, CrashRestoresTheTerminalAndEnds) {
  const struct {
    const char* name;
    int signal;
    Handler before;
    bool withCommandGroup;
    int diesOf;  // the signal it dies of, or 0: it exits
    int status;  // its exit status when it exits
  } kCases[] = {
      {"abort", SIGABRT, SIG_DFL, false, SIGABRT, 0},
      {"a printer command runs", SIGSEGV, SIG_DFL, true, SIGSEGV, 0},
      {"ignored before", SIGSEGV, SIG_IGN, false, 0, 128 + SIGSEGV},
      {"a handler before that returns", SIGFPE, returningHandler, true, 0, 128 + SIGFPE},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Pty pty(80, 25);
    pty.readWithoutThread();
    const termios start = pty.modes();
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t child = childInSession(
        pty, "<restored>",
        [&] {
          ::close(told[0]);
          const rlimit noCore{0, 0};
          ::setrlimit(RLIMIT_CORE, &noCore);
          ::signal(c.signal, c.before);
        },
        [&](TerminalSession& session) {
          pid_t command = 0;
          if (c.withCommandGroup) {
            command = ::fork();
            if (command == 0) {
              ::setpgid(0, 0);
              ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
              ::_exit(127);
            }
            ::setpgid(command, command);
            session.setCompanionGroup(command);
          }
          [[maybe_unused]] const ssize_t sent = ::write(told[1], &command, sizeof command);
          ::close(told[1]);
          ::raise(c.signal);
          return 0;
        });
    ASSERT_GE(child, 0);
    ::close(told[1]);
    pid_t command = 0;
    ASSERT_EQ(::read(told[0], &command, sizeof command), static_cast<ssize_t>(sizeof command));
    ::close(told[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.diesOf != 0) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), c.diesOf);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), c.status);
    }
    EXPECT_TRUE(sameModes(pty.modes(), start));
    EXPECT_EQ(outputOnceThere(pty, "<restored>"), "<restored>");
    if (command > 0) {
      // Reaped by the crash handler or, once orphaned, by init: either way
      // no longer running.
      const auto deadline = std::chrono::steady_clock::now() + 5s;
      while (!stoppedRunning(command) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
      }
      EXPECT_TRUE(stoppedRunning(command)) << "the printer command outlived the crash";
    }
  }
}

}  // namespace
}  // namespace velorin::terminal
