#include "terminal/terminal_console.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/pty_fixture.hpp"

namespace velorin::terminal {
namespace {

using namespace console;
using namespace support;

using namespace std::chrono_literals;

TEST(SizeNotice, NamesTheSizeNeededAndFoundWhereverTheRowsHoldThem) {
  using Lines = std::vector<std::string>;
  const struct {
    int columns;
    int rows;
    Lines notice;
  } kCases[] = {
      {80, 24, {"Terminal too small: 80x25 needed, 80x24 found"}},
      {79, 40, {"Terminal too small: 80x25 needed, 79x40 found"}},
      {132, 8, {"Terminal too small: 80x25 needed, 132x8 found"}},
      {45, 24, {"Terminal too small: 80x25 needed, 45x24 found"}},
      {44, 24, {"Too small: 80x25 needed, 44x24 found"}},
      {35, 9, {"Too small: 80x25 needed, 35x9 found"}},
      {34, 9, {"80x25 needed, 34x9 found"}},
      {25, 10, {"80x25 needed, 25x10 found"}},
      // over several rows, the parts one below the other
      {24, 10, {"Terminal too small:", "80x25 needed,", "24x10 found"}},
      {20, 3, {"Terminal too small:", "80x25 needed,", "20x3 found"}},
      {18, 3, {"Too small:", "80x25 needed,", "18x3 found"}},
      {23, 2, {"80x25 needed,", "23x2 found"}},
      {12, 10, {"Terminal too", "small:", "80x25", "needed,", "12x10 found"}},
      {12, 4, {"Too small:", "80x25", "needed,", "12x4 found"}},
      {8, 5, {"80x25", "needed,", "8x5", "found"}},
      // the two sizes alone, cut to the width and then to the rows
      {23, 1, {"80x25 23x1"}},
      {5, 3, {"80x25", "5x3"}},
      {3, 9, {"80x", "25", "3x9"}},
      {2, 3, {"80", "x2", "5"}},
      {1, 1, {"8"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    EXPECT_EQ(sizeNotice(c.columns, c.rows), c.notice);
  }
}

TEST(WithoutPadding, DropsOnlyTheDelays) {
  const struct {
    const char* capability;
    const char* bytes;
  } kCases[] = {
      // clang-format off
      {"\x1b[?25h", "\x1b[?25h"},
      {"\x1b[H\x1b[2J$<50>", "\x1b[H\x1b[2J"},
      {"$<2*/>\x1b[m", "\x1b[m"},
      {"a$b$", "a$b$"},
      {"\x1b[?1049l$<5", "\x1b[?1049l$<5"},  // no closing bracket: not a delay
      // clang-format on
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.capability);
    EXPECT_EQ(withoutPadding(c.capability), c.bytes);
  }
}

// The console on a pseudo-terminal of the given size, with TERM set as a
// terminal emulator would set it.
class TerminalConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* term = std::getenv("TERM")) savedTerm_ = term;
    ::setenv("TERM", "xterm", 1);
  }
  void TearDown() override {
    if (savedTerm_) {
      ::setenv("TERM", savedTerm_->c_str(), 1);
    } else {
      ::unsetenv("TERM");
    }
  }

  // Runs body with a session and a console on the pty; the terminal is handed
  // back before this returns. The session's end, if any, is returned.
  template <class Body>
  std::optional<SessionEnd> onConsole(Pty& pty, Body body) {
    std::optional<SessionEnd> ending;
    pty.run([&] {
      try {
        TerminalSession session;
        TerminalConsole console(session);
        body(console);
      } catch (const SessionEnd& end) {
        ending = end;
      }
    });
    return ending;
  }

  std::optional<std::string> savedTerm_;
};

TEST_F(TerminalConsoleTest, KeysTypedAheadComeInOrder) {
  Pty pty(80, 25);
  std::vector<Key> got;
  const auto ending = onConsole(pty, [&](TerminalConsole& console) {
    pty.type("y\x1bODü\x1bOP\r");  // y, Left, ü, F1, Enter as an xterm sends them
    for (int i = 0; i < 5; ++i) got.push_back(console.waitKey());
  });
  EXPECT_FALSE(ending.has_value());
  EXPECT_EQ(got,
            (std::vector<Key>{Key{"y"}, keys::kLeft, Key{"ü"}, keys::function(1), keys::kEnter}));
}

TEST_F(TerminalConsoleTest, LoneEscapeActsAtOnce) {
  Pty pty(80, 25);
  Key got;
  auto waited = 0ms;
  onConsole(pty, [&](TerminalConsole& console) {
    pty.type("\x1b");
    const auto start = std::chrono::steady_clock::now();
    got = console.waitKey();
    waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
  });
  EXPECT_EQ(got, keys::kEscape);
  EXPECT_LT(waited, 500ms);  // the terminal library would wait a whole second
}

// xterm's clear, civis and cnorm.
constexpr std::string_view kClear = "\x1b[2J";
constexpr std::string_view kHide = "\x1b[?25l";
constexpr std::string_view kShow = "\x1b[?25h";

// How often the screen has been sent whole: each repaint starts by clearing.
std::size_t repaints(const std::string& output) {
  std::size_t count = 0;
  for (std::size_t at = output.find(kClear); at != std::string::npos;
       at = output.find(kClear, at + kClear.size())) {
    ++count;
  }
  return count;
}

// A wait woken again and again with nothing typed (a window dragged to new
// sizes) is no sign of a closed terminal: the key typed afterwards comes.
TEST_F(TerminalConsoleTest, WakingWithoutKeysIsNoClosedTerminal) {
  Pty pty(80, 25);
  std::optional<Key> got;
  int woken = 0;
  std::atomic<bool> waitOver{false};
  const auto ending = onConsole(pty, [&](TerminalConsole& console) {
    std::thread resizer([&] {
      // each wake-up is seen, by its repaint, before the next one is sent
      for (int i = 0; i < 300 && !waitOver; ++i) {
        const std::size_t before = repaints(pty.output());
        ::kill(::getpid(), SIGWINCH);
        for (int tries = 0; tries < 5000 && !waitOver && repaints(pty.output()) == before;
             ++tries) {
          std::this_thread::sleep_for(1ms);
        }
        if (repaints(pty.output()) > before) ++woken;
      }
      pty.type("k");
    });
    try {
      got = console.waitKey();
    } catch (...) {
      waitOver = true;
      resizer.join();
      throw;
    }
    waitOver = true;
    resizer.join();
  });
  EXPECT_FALSE(ending.has_value());
  EXPECT_EQ(woken, 300);
  EXPECT_EQ(got, Key{"k"});
}

// Every repaint sends the cursor's state again, whatever the terminal did
// with its cursor meanwhile: a resize or Ctrl-L.
TEST_F(TerminalConsoleTest, RepaintSendsTheCursorStateAgain) {
  const struct {
    const char* name;
    bool visible;
    bool resize;  // or Ctrl-L
  } kCases[] = {
      {"hidden, resized", false, true},
      {"hidden, Ctrl-L", false, false},
      {"shown, resized", true, true},
      {"shown, Ctrl-L", true, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string_view state = c.visible ? kShow : kHide;
    Pty pty(80, 25);
    // The output has come up to a repaint's cursor state, or to the
    // repaint itself when none comes.
    const auto awaitOutput = [&pty, state](std::size_t clears, bool withState) {
      for (int tries = 0; tries < 5000; ++tries) {
        const std::string output = pty.output();
        const std::size_t clear = output.rfind(kClear);
        if (repaints(output) >= clears &&
            (!withState || output.find(state, clear) != std::string::npos)) {
          return true;
        }
        std::this_thread::sleep_for(1ms);
      }
      return false;
    };
    std::optional<Key> got;
    const auto ending = onConsole(pty, [&](TerminalConsole& console) {
      console.showCursor(c.visible);
      console.write("x");
      std::thread user([&] {
        if (!awaitOutput(1, true)) return;
        if (c.resize) {
          pty.resize(100, 30);
          ::kill(::getpid(), SIGWINCH);
        } else {
          pty.type("\x0c");
        }
        static_cast<void>(awaitOutput(2, false));
        pty.type("k");
      });
      got = console.waitKey();
      user.join();
    });
    EXPECT_FALSE(ending.has_value());
    EXPECT_EQ(got, Key{"k"});
    ASSERT_TRUE(pty.awaitMarker("#end"));
    const std::string output = pty.output();
    ASSERT_EQ(repaints(output), 2u);
    const std::string afterRepaint = output.substr(output.rfind(kClear));
    EXPECT_NE(afterRepaint.find(state), std::string::npos);
  }
}

TEST_F(TerminalConsoleTest, ReadLineEditsLikeTheLineEditor) {
  Pty pty(80, 25);
  std::string line;
  onConsole(pty, [&](TerminalConsole& console) {
    console.moveCursor(9, 26);
    pty.type("Zx\x7f\xc3\xbcrich\x1bOD\x1bOC \x15Z\xc3\xbcrich\r");
    line = console.readLine();
  });
  EXPECT_EQ(line, "Zürich");
}

// While the terminal is too small, keys are kept, not answered; large again,
// the program gets them in order.
TEST_F(TerminalConsoleTest, TooSmallKeepsTheKeysUntilLargeAgain) {
  Pty pty(80, 24);
  std::atomic<bool> answered{false};
  bool answeredWhileSmall = true;
  std::vector<Key> afterwards;
  const auto ending = onConsole(pty, [&](TerminalConsole& console) {
    pty.type("ab");
    ASSERT_TRUE(pty.awaitTypedAhead(2));
    std::thread grower([&] {
      // the console has taken both keys from the terminal, and keeps them
      const bool taken = pty.awaitTypedTaken();
      answeredWhileSmall = !taken || answered;
      pty.resize(80, 25);
      ::kill(::getpid(), SIGWINCH);
    });
    afterwards.push_back(console.waitKey());
    answered = true;
    afterwards.push_back(console.waitKey());
    grower.join();
  });
  EXPECT_FALSE(ending.has_value());
  EXPECT_FALSE(answeredWhileSmall);
  EXPECT_EQ(afterwards, (std::vector<Key>{Key{"a"}, Key{"b"}}));
}

TEST_F(TerminalConsoleTest, ClosedTerminalEndsTheSession) {
  Pty pty(80, 25);
  const auto ending = onConsole(pty, [&](TerminalConsole& console) {
    pty.hangUp();
    static_cast<void>(console.waitKey());
  });
  ASSERT_TRUE(ending.has_value());
  EXPECT_EQ(ending->exitStatus(), 129);
}

TEST_F(TerminalConsoleTest, SignalEndsTheWait) {
  Pty pty(80, 25);
  const auto ending = onConsole(pty, [&](TerminalConsole& console) {
    std::thread sender([] {
      std::this_thread::sleep_for(30ms);
      ::kill(::getpid(), SIGTERM);
    });
    try {
      static_cast<void>(console.waitKey());
    } catch (...) {
      sender.join();
      throw;
    }
    sender.join();
  });
  ASSERT_TRUE(ending.has_value());
  EXPECT_EQ(ending->exitStatus(), 143);
}

TEST_F(TerminalConsoleTest, HandsBackTheModes) {
  Pty pty(80, 25);
  const termios start = pty.modes();
  bool changed = false;
  onConsole(pty, [&](TerminalConsole& console) {
    console.writeLine("V E L O R I N");
    changed = !sameModes(pty.modes(), start);
  });
  EXPECT_TRUE(changed);
  EXPECT_TRUE(sameModes(pty.modes(), start));
}

// A terminal the library cannot drive is named in one line; nothing is sent
// to it and its modes stay as they were.
TEST_F(TerminalConsoleTest, RefusesTerminalsItCannotDrive) {
  const struct {
    const char* term;  // nullptr: not set
    const char* message;
  } kCases[] = {
      {nullptr, "velorin: TERM is not set; it must name the type of this terminal"},
      {"", "velorin: TERM is not set; it must name the type of this terminal"},
      {"no-such-terminal-type",
       "velorin: unknown or unsuitable terminal type \"no-such-terminal-type\" (TERM)"},
      {"dumb", "velorin: unknown or unsuitable terminal type \"dumb\" (TERM)"},
      // The name is shown, never acted on.
      {"\x1b[2J\xc2\x9b"
       "1mx\xff",
       "velorin: unknown or unsuitable terminal type \"?[2J?1mx?\" (TERM)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.term ? c.term : "(unset)");
    if (c.term) {
      ::setenv("TERM", c.term, 1);
    } else {
      ::unsetenv("TERM");
    }
    Pty pty(80, 25);
    const termios start = pty.modes();
    const auto ending = onConsole(pty, [](TerminalConsole&) {});
    ASSERT_TRUE(ending.has_value());
    EXPECT_EQ(ending->exitStatus(), 2);
    EXPECT_EQ(std::string(ending->what()), c.message);
    EXPECT_TRUE(sameModes(pty.modes(), start));
    ASSERT_TRUE(pty.awaitMarker("#end"));
    EXPECT_EQ(pty.output(), "#end");
  }
}

// With every file descriptor in use but the two of the session's pipe, the
// terminal description cannot be read: that is what is reported, not an
// unknown terminal type.
TEST_F(TerminalConsoleTest, NoDescriptorLeftIsReportedAsThat) {
  Pty pty(80, 25);
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  std::optional<SessionEnd> ending;
  pty.run([&] {
    {
      // Once with descriptors to spare: the sanitizers' type checks read
      // files the first time.
      TerminalSession session;
      TerminalConsole console(session);
      ending = SessionEnd(0, "");
      ending.reset();
    }
    const rlimit lowered{64, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> taken;
    for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0; fd = ::open("/dev/null", O_RDONLY)) {
      taken.push_back(fd);
    }
    for (int i = 0; i < 2 && !taken.empty(); ++i) {
      ::close(taken.back());
      taken.pop_back();
    }
    try {
      TerminalSession session;
      TerminalConsole console(session);
    } catch (const SessionEnd& end) {
      ending = end;
    }
    for (int fd : taken) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &limit);
  });
  ASSERT_TRUE(ending.has_value());
  EXPECT_EQ(ending->exitStatus(), 1);
  EXPECT_EQ(std::string(ending->what()),
            "velorin: cannot read the terminal description: Too many open files");
}

}  // namespace
}  // namespace velorin::terminal
