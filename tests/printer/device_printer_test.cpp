#include "printer/device_printer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/safe_text.hpp"
#include "console/virtual_console.hpp"
#include "support/pty_fixture.hpp"
#include "terminal/terminal_console.hpp"
#include "terminal/terminal_session.hpp"

namespace velorin::printer {
namespace {

using namespace console;
using namespace support;
using terminal::ExitStack;
using terminal::TerminalConsole;
using terminal::TerminalSession;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

[[nodiscard]] std::chrono::milliseconds since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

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

// The event wait without a terminal: polls the printer's descriptors. A test
// can make Ctrl-C "arrive" a while after it asks for it; the wait then ends
// the program with status 130, as the real one does.
class TestWait final : public PrinterWait {
 public:
  void ctrlCAfter(std::chrono::milliseconds delay) { ctrlCAt_ = Clock::now() + delay; }
  // Called at every wait, before it blocks.
  void onWait(std::function<void()> observer) { observer_ = std::move(observer); }

  void waitForPrinter(std::span<pollfd> fds, int timeoutMs) override {
    if (observer_) observer_();
    int limit = timeoutMs;
    if (ctrlCAt_) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*ctrlCAt_ - Clock::now());
      if (left <= 0ms) throw SessionEnd(130, "");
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
  std::optional<Clock::time_point> ctrlCAt_;
  std::function<void()> observer_;
  pid_t group_ = 0;
  pid_t lastGroup_ = 0;
};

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

// A fresh folder per test, removed afterwards, and the screen and event wait
// a printer is made with.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velorin-printer-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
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
    } catch (const SessionEnd& end) {
      return "ended with status " + std::to_string(end.exitStatus());
    }
    return "no fault";
  }

  // Far more than a pipe holds.
  static std::vector<std::string> manyLines() { return {20000, std::string(63, '*')}; }

  fs::path dir_;
  VirtualConsole screen_;
  TestWait wait_;
};

TEST_F(PrinterTest, FileGetsEveryLineWithCarriageReturnAndLineFeed) {
  const std::string file = path("lp");
  const auto printer = make(file);
  printer->printLine("line");
  printer->printLine("");
  printer->printLine("Zürich  Łódź");
  printer->endReport();
  EXPECT_EQ(contents(file), "line\r\n\r\nZürich  Łódź\r\n");
}

TEST_F(PrinterTest, EachLineIsWithTheSystemBeforePrintLineReturns) {
  const std::string file = path("lp");
  const auto printer = make(file);
  printer->printLine("first");
  EXPECT_EQ(contents(file), "first\r\n");
  printer->printLine("second");
  EXPECT_EQ(contents(file), "first\r\nsecond\r\n");
  printer->endReport();
}

TEST_F(PrinterTest, FileIsAppendedToReportAfterReport) {
  const std::string file = path("lp");
  std::ofstream(file) << "paper\n";
  const auto printer = make(file);
  printer->printLine("one");
  printer->endReport();
  printer->printLine("two");
  printer->endReport();
  EXPECT_EQ(contents(file), "paper\none\r\ntwo\r\n");
}

TEST_F(PrinterTest, ReportWithoutLinesTouchesNothing) {
  const std::string file = path("lp");
  const std::string log = path("started");
  const auto device = make(file);
  device->endReport();
  const auto command = make("|echo started > " + log);
  command->endReport();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(log));
}

TEST(PrinterSetting, TheEnvironmentWinsUnlessEmpty) {
  const struct {
    const char* environment;
    const char* chosen;
  } kCases[] = {{nullptr, "/dev/lp0"},
                {"", "/dev/lp0"},
                {"|lp -o raw", "|lp -o raw"},
                {"printer.txt", "printer.txt"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.environment == nullptr ? "unset" : c.environment);
    EXPECT_EQ(chosenPrinterSetting(c.environment, "/dev/lp0"), c.chosen);
  }
}

// A setting that cannot be used is a fault at the first printed line, like
// any printer that does not work; screen mode never sees it.
TEST_F(PrinterTest, SettingsThatCannotBeUsedFaultAtTheFirstLine) {
  const struct {
    std::string setting;
    std::string fault;
  } kCases[] = {
      {"|", "printer |: names no command"},
      {"", "printer : names no printer"},
      {path("lp\t0"), "printer " + path("lp?0") + ": contains a control character"},
      {"|lp\n-d office", "printer |lp?-d office: contains a control character"},
      {"|lp \x1b[2J", "printer |lp ?[2J: contains a control character"},
      {path("lp\x7f"), "printer " + path("lp?") + ": contains a control character"},
      {"|lp \u009b2J", "printer |lp ?2J: contains a control character"},
      {"|lp \u0085", "printer |lp ?: contains a control character"},
      {"   ", "printer    : names no printer"},
      {"|  ", "printer |  : names no command"},
      {"|" + std::string(5000, 'x') + "\n",
       "printer |" + std::string(kEchoBytes - 1, 'x') + "...: contains a control character"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(settingProblem(c.setting).empty(), false);
    const auto printer = make(c.setting);
    printer->endReport();  // a report without lines
    EXPECT_EQ(faultOf(*printer, {"line"}), c.fault);
  }
  EXPECT_TRUE(fs::is_empty(dir_));
  for (const char* usable : {"/dev/lp0", "|lp -o raw", "Łódź.txt", " lp", "lp\xff"}) {
    EXPECT_EQ(settingProblem(usable), "") << usable;
  }
}

TEST_F(PrinterTest, FileFaultsNameThePrinterAndTheReason) {
  std::ofstream(path("plain")) << "not a folder";
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string setting;
    std::string reason;
  } kCases[] = {
      {"missing folder", path("missing/lp0"), "No such file or directory"},
      {"path under a regular file", path("plain/lp0"), "Not a directory"},
      {"a folder as the device", dir_.string(), "Is a directory"},
      {"a FIFO without a reader", path("fifo"),
       "No such device or address (nothing reads from this FIFO)"},
      {"a full disk", "/dev/full", "No space left on device"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto printer = make(c.setting);
    EXPECT_EQ(faultOf(*printer, {"line"}), "printer " + c.setting + ": " + c.reason);
  }
}

TEST_F(PrinterTest, FolderOrFileWithoutWritePermission) {
  const fs::path locked = dir_ / "locked";
  fs::create_directory(locked);
  const std::string readOnly = path("read-only");
  std::ofstream(readOnly) << "paper\n";
  fs::permissions(readOnly, fs::perms::owner_read);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(locked.c_str(), W_OK) == 0) {
    GTEST_SKIP() << "this user (root) may write anywhere";
  }
  for (const std::string& setting : {(locked / "lp0").string(), readOnly}) {
    const auto printer = make(setting);
    EXPECT_EQ(faultOf(*printer, {"line"}), "printer " + setting + ": Permission denied");
  }
  EXPECT_EQ(contents(readOnly), "paper\n");
}

// Writing to a missing device would make a plain file in its place, which a
// device node could never take again (and as root it would succeed).
TEST_F(PrinterTest, NoDeviceIsEverCreated) {
  const std::string missing = "/dev/velorin-test-printer-" + std::to_string(::getpid());
  ASSERT_FALSE(fs::exists(missing));
  fs::create_directory_symlink("/dev", dir_ / "devices");
  fs::create_symlink(missing, dir_ / "link");
  const struct {
    const char* name;
    std::string setting;
    std::string reason;
  } kCases[] = {
      {"device path", missing, "No such device (no printer is attached there)"},
      {"a folder under /dev", "/dev/velorin-no-such-folder/lp0",
       "No such device (no printer is attached there)"},
      {"written the long way", "/tmp/../dev/./velorin-test-printer-" + std::to_string(::getpid()),
       "No such device (no printer is attached there)"},
      {"through a linked folder", path("devices/velorin-test-printer"),
       "No such device (no printer is attached there)"},
      {"through a link to a missing device", path("link"),
       "a symbolic link (links are followed only under /dev/)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto printer = make(c.setting);
    EXPECT_EQ(faultOf(*printer, {"line"}), "printer " + c.setting + ": " + c.reason);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(fs::exists("/dev/velorin-test-printer"));
  }
}

// In a folder anyone may write to, as /tmp, another user may have put a link,
// a file or a FIFO under the printer's name before the first report. The
// report goes to none of them, and none is changed.
TEST_F(PrinterTest, SharedFolderTakesOnlyThePrintersOwnFile) {
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root to act as another user";
  const fs::path shared = dir_ / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  const std::string secret = path("secret");
  std::ofstream(secret) << "root only\n";
  const auto asNobody = [&](const fs::path& made) {
    ASSERT_EQ(::lchown(made.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  };
  fs::create_symlink(secret, shared / "link");
  asNobody(shared / "link");
  fs::create_symlink("/dev/null", shared / "device-link");
  std::ofstream(shared / "file") << "theirs\n";
  asNobody(shared / "file");
  ASSERT_EQ(::mkfifo((shared / "fifo").c_str(), 0666), 0);
  asNobody(shared / "fifo");
  const int fifoReader = ::open((shared / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifoReader, 0);
  fs::create_symlink(secret, dir_ / "own-link");  // in a folder of the user's own
  const struct {
    const char* name;
    std::string setting;
    std::string reason;
  } kCases[] = {
      {"another user's link", (shared / "link").string(),
       "a symbolic link (links are followed only under /dev/)"},
      {"a link to a device", (shared / "device-link").string(),
       "a symbolic link (links are followed only under /dev/)"},
      {"another user's file", (shared / "file").string(), "another user's file in a shared folder"},
      {"another user's FIFO", (shared / "fifo").string(), "another user's FIFO in a shared folder"},
      {"a link in an own folder", path("own-link"),
       "a symbolic link (links are followed only under /dev/)"},
  };
  // Taken for a printer, the FIFO nobody reads would hold the report forever.
  wait_.ctrlCAfter(5s);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto printer = make(c.setting);
    EXPECT_EQ(faultOf(*printer, {"line"}), "printer " + c.setting + ": " + c.reason);
  }
  EXPECT_EQ(contents(secret), "root only\n");
  EXPECT_EQ(contents((shared / "file").string()), "theirs\n");
  int unread = -1;
  ASSERT_EQ(::ioctl(fifoReader, FIONREAD, &unread), 0);
  EXPECT_EQ(unread, 0);
  ::close(fifoReader);

  // A new file there is the user's own, and so is the next report's.
  const std::string mine = (shared / "mine").string();
  for (const char* line : {"first", "second"}) {
    const auto printer = make(mine);
    EXPECT_EQ(faultOf(*printer, {line}), "no fault");
  }
  EXPECT_EQ(contents(mine), "first\r\nsecond\r\n");
  EXPECT_EQ(fs::status(mine).permissions() & fs::perms::others_write, fs::perms::none);
}

// The report written to the terminal the program runs in would garble its
// screen: refused whether named /dev/tty or by the terminal's own device.
TEST_F(PrinterTest, OwnTerminalIsNoPrinter) {
  Pty pty(80, 25);
  std::vector<std::string> faults;
  std::string device;
  pty.run([&] {
    device = ::ttyname(STDOUT_FILENO);
    for (const std::string& setting : {std::string("/dev/tty"), device}) {
      const auto printer = make(setting);
      faults.push_back(faultOf(*printer, {"line"}));
    }
  });
  EXPECT_EQ(faults, (std::vector<std::string>{
                        "printer /dev/tty: the terminal this program runs in",
                        "printer " + device + ": the terminal this program runs in"}));
}

// A plain file where a device belongs (left by a program that created it)
// would swallow every report; only /dev/shm/ is meant for plain files.
TEST_F(PrinterTest, PlainFileUnderDevIsNoPrinter) {
  const std::string plain = "/dev/velorin-test-plain-" + std::to_string(::getpid());
  const std::string shared = "/dev/shm/velorin-test-" + std::to_string(::getpid());
  std::ofstream(plain) << "paper\n";
  if (!fs::exists(plain)) GTEST_SKIP() << "only root may make a file in /dev/";
  {
    const auto printer = make(plain);
    EXPECT_EQ(faultOf(*printer, {"line"}),
              "printer " + plain + ": a plain file, not a device (no printer is attached there)");
  }
  fs::remove(plain);
  std::ofstream(shared) << "paper\n";
  if (fs::exists(shared)) {
    const auto printer = make(shared);
    EXPECT_EQ(faultOf(*printer, {"line"}), "no fault");
    EXPECT_EQ(contents(shared), "paper\nline\r\n");
    fs::remove(shared);
  }
}

// A file printer over the process's file size limit: SIGXFSZ would end the
// program without a word, so it must come back as a failed write.
TEST_F(PrinterTest, FileOverItsSizeLimitIsAFault) {
  const std::string file = path("lp");
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);  // as a shell starts a program
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string fault =
        faultOf(*make(file), std::vector<std::string>(10, std::string(63, '*')));
    [[maybe_unused]] const ssize_t written = ::write(report[1], fault.data(), fault.size());
    ::_exit(0);
  }
  ::close(report[1]);
  std::string fault;
  char bytes[256];
  for (ssize_t got = 0; (got = ::read(report[0], bytes, sizeof bytes)) > 0;) {
    fault.append(bytes, static_cast<std::size_t>(got));
  }
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(fault, "printer " + file + ": File too large");
  EXPECT_EQ(fs::file_size(file), 100u);
}

// A FIFO whose reader stops: the notice shows after a second of waiting, and
// Ctrl-C still ends the program.
TEST_F(PrinterTest, StuckFifoShowsTheNoticeAndEndsOnCtrlC) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // and never reads
  ASSERT_GE(reader, 0);
  std::optional<std::chrono::milliseconds> noticeAt;
  const auto start = Clock::now();
  wait_.onWait([&] {
    if (!noticeAt && screen_.notice() == kPrinterWaitNotice) noticeAt = since(start);
  });
  wait_.ctrlCAfter(1500ms);
  const auto printer = make(fifo);
  EXPECT_EQ(faultOf(*printer, manyLines()), "ended with status 130");
  ASSERT_TRUE(noticeAt.has_value());
  EXPECT_GE(*noticeAt, 1000ms);
  EXPECT_LT(since(start), 2500ms);
  ::close(reader);
}

// With SIGPIPE at its default, as a shell starts the program: the write to a
// FIFO without its reader fails, and the signal it brought on neither ends
// the program nor stays pending. Printing changes no signal action.
TEST_F(PrinterTest, FifoWhoseReaderGoesAway) {
  const auto handlerOf = [](int signal) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
  };
  ::signal(SIGPIPE, SIG_DFL);
  ::signal(SIGXFSZ, SIG_DFL);
  const std::string fifo = path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const auto printer = make(fifo);
  printer->printLine("read");
  char bytes[16];
  ASSERT_EQ(::read(reader, bytes, sizeof bytes), 6);
  ::close(reader);
  EXPECT_EQ(faultOf(*printer, {"unread"}),
            "printer " + fifo + ": Broken pipe (its reader has gone)");
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
  EXPECT_EQ(handlerOf(SIGPIPE), SIG_DFL);
  EXPECT_EQ(handlerOf(SIGXFSZ), SIG_DFL);
}

// Every write went well, since the report fits in the FIFO; the lines its
// reader never took are no printed report.
TEST_F(PrinterTest, FifoWhoseReaderLeavesLinesUnread) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const auto printer = make(fifo);
  printer->printLine("never read");
  std::thread closer([&] {
    std::this_thread::sleep_for(100ms);
    ::close(reader);
  });
  const std::string fault = faultOf(*printer, {"nor this"});
  closer.join();
  EXPECT_EQ(fault, "printer " + fifo + ": Broken pipe (its reader has gone)");
}

// A reader that takes its time: the report ends once it has taken every line.
TEST_F(PrinterTest, FifoReportEndsWhenItsReaderHasEverything) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const auto printer = make(fifo);
  std::string got;
  std::thread slow([&] {
    std::this_thread::sleep_for(200ms);
    char bytes[4096];
    for (ssize_t n = 0; (n = ::read(reader, bytes, sizeof bytes)) != 0;) {
      if (n > 0) got.append(bytes, static_cast<std::size_t>(n));
      if (n < 0) std::this_thread::sleep_for(5ms);
    }
  });
  const auto start = Clock::now();
  const std::string fault = faultOf(*printer, {"one", "two"});
  const auto ended = since(start);
  slow.join();
  ::close(reader);
  EXPECT_EQ(fault, "no fault");
  EXPECT_GE(ended, 200ms);
  EXPECT_EQ(got, "one\r\ntwo\r\n");
}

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
TEST_F(PrinterTest, CommandThatEndsWithLinesUnread) {
  const struct {
    const char* name;
    std::string command;
  } kCases[] = {
      {"never reads", "sleep 0.3"},
      {"reads a part", "head -c 100 > /dev/null"},
      {"closes its input", "exec 0<&-; sleep 0.1"},
  };
  const std::vector<std::string> report(40, std::string(63, '*'));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto printer = make("|" + c.command);
    EXPECT_EQ(faultOf(*printer, report),
              "printer |" + c.command + ": the command stopped reading its input");
  }
}

// Whatever the command left behind in its group (a job in the background)
// ends with it, and the report still counts as printed.
TEST_F(PrinterTest, NothingOfTheCommandOutlivesIt) {
  const std::string out = path("out");
  const auto printer = make("|(sleep 30 &); (trap '' HUP; sleep 30 &); cat > " + out);
  EXPECT_EQ(faultOf(*printer, {"line"}), "no fault");
  const pid_t group = wait_.lastGroup();
  EXPECT_EQ(membersLeft(group), 0) << "a process of the command is left";
  EXPECT_EQ(contents(out), "line\r\n");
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
