#include "printer/file_printer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "printer_fixture.hpp"
#include "support/pty_fixture.hpp"

namespace velorin::printer {
namespace {

using namespace std::chrono_literals;
using support::Pty;
namespace fs = std::filesystem;
using Clock = PrinterTestClock;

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
       "a symbolic link as a folder (" + path("devices") +
           "; links are followed only under /dev/)"},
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
  // A folder only root may enter, reached through a link another user made,
  // and folders of another user's own with a file anyone may write to.
  const fs::path rootOnly = dir_ / "root-only";
  fs::create_directory(rootOnly);
  fs::permissions(rootOnly, fs::perms::owner_all);
  std::ofstream(rootOnly / "report.txt") << "root only\n";
  fs::create_directory_symlink(rootOnly, shared / "evil");
  asNobody(shared / "evil");
  fs::create_directory_symlink(rootOnly, dir_ / "own-folder-link");
  fs::create_directories(shared / "own" / "theirs");
  for (const fs::path& theirs : {shared / "theirs", shared / "own" / "theirs"}) {
    fs::create_directory(theirs);
    std::ofstream(theirs / "open.txt") << "theirs\n";
    fs::permissions(theirs / "open.txt", fs::perms::all & ~fs::perms::owner_exec &
                                             ~fs::perms::group_exec & ~fs::perms::others_exec);
    asNobody(theirs / "open.txt");
    asNobody(theirs);
  }
  const std::string linkedFolder = "a symbolic link as a folder (" + (shared / "evil").string() +
                                   "; links are followed only under /dev/)";
  const std::string theirFolder =
      "another user's folder in a shared folder (" + (shared / "theirs").string() + ")";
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
      {"another user's link as a folder", (shared / "evil" / "report.txt").string(), linkedFolder},
      {"a new file through that link", (shared / "evil" / "new.txt").string(), linkedFolder},
      {"a file in another user's folder", (shared / "theirs" / "open.txt").string(), theirFolder},
      {"a new file in another user's folder", (shared / "theirs" / "new.txt").string(),
       theirFolder},
      {"another user's folder further down", (shared / "own" / "theirs" / "open.txt").string(),
       "another user's folder in a shared folder (" + (shared / "own" / "theirs").string() + ")"},
      {"a linked folder in an own folder", path("own-folder-link/report.txt"),
       "a symbolic link as a folder (" + path("own-folder-link") +
           "; links are followed only under /dev/)"},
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
  EXPECT_EQ(contents((rootOnly / "report.txt").string()), "root only\n");
  EXPECT_FALSE(fs::exists(rootOnly / "new.txt"));
  for (const fs::path& theirs : {shared / "theirs", shared / "own" / "theirs"}) {
    EXPECT_EQ(contents((theirs / "open.txt").string()), "theirs\n");
    EXPECT_FALSE(fs::exists(theirs / "new.txt"));
  }
  // Walked from the working folder, a relative path meets the same link.
  const fs::path saved = fs::current_path();
  fs::current_path(shared);
  {
    const auto printer = make("evil/report.txt");
    EXPECT_EQ(faultOf(*printer, {"line"}),
              "printer evil/report.txt: a symbolic link as a folder (evil; links are followed "
              "only under /dev/)");
  }
  fs::current_path(saved);
  EXPECT_EQ(contents((rootOnly / "report.txt").string()), "root only\n");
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
  const auto [fault, status] = inChild([&] {
    ::signal(SIGXFSZ, SIG_DFL);  // as a shell starts a program
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return faultOf(*make(file), std::vector<std::string>(10, std::string(63, '*')));
  });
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

}  // namespace
}  // namespace velorin::printer
