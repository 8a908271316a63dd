/*
 * Runs printers made by makePrinter against real files, folders and shell commands in a temporary
 * folder. A setting that starts with "|" names a command that reads the report on its standard
 * input; the other settings are paths of files to append to. Lines go in through printLine,
 * endReport closes the report, and the same printer can then take another one. The tests then look
 * at the bytes that arrived or at the text of the PrinterFault that was thrown.
 */
#include "console/device_printer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace velorin::console {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velorin-printer-XXXXXX").string();
    // mkdtemp writes the unique name over the six X in place, so it needs a writable string. If it
    // fails, dir_ stays empty and the test body does not run.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // With an error_code both calls below report failure without throwing, so a failed clean-up
    // does not fail the test.
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }

  [[nodiscard]] std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Binary mode keeps "\r\n" as it is for exact comparison. A file that cannot be opened reads as
  // an empty string, just like an empty file, so a test for absence needs fs::exists.
  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Prints one whole report and returns its outcome as text. The fault may come from a line or
  // from endReport; after a fault in printLine the remaining lines and endReport are left out.
  static std::string faultOf(Printer& printer, const std::vector<std::string>& lines) {
    try {
      for (const std::string& line : lines) printer.printLine(line);
      printer.endReport();
    } catch (const PrinterFault& fault) {
      return fault.what();
    }
    return "no fault";
  }

  fs::path dir_;
};

TEST_F(PrinterTest, FileGetsEveryLineWithCarriageReturnAndLineFeed) {
  const std::string file = path("lp");
  const auto printer = makePrinter(file);
  printer->printLine("line");
  printer->printLine("");
  printer->printLine("Zürich  Łódź");
  printer->endReport();
  EXPECT_EQ(contents(file), "line\r\n\r\nZürich  Łódź\r\n");
}

TEST_F(PrinterTest, EachLineIsWithTheSystemBeforePrintLineReturns) {
  const std::string file = path("lp");
  const auto printer = makePrinter(file);
  printer->printLine("first");
  // Read while the report is still open: a line held in a buffer of the program would be absent
  // here.
  EXPECT_EQ(contents(file), "first\r\n");
  printer->printLine("second");
  EXPECT_EQ(contents(file), "first\r\nsecond\r\n");
  printer->endReport();
}

TEST_F(PrinterTest, FileIsAppendedToReportAfterReport) {
  const std::string file = path("lp");
  // The temporary stream closes at the end of this statement, so "paper" is in the file before the
  // printer writes. Opening with truncation would lose it, or lose "one" at the second report.
  std::ofstream(file) << "paper\n";
  const auto printer = makePrinter(file);
  printer->printLine("one");
  printer->endReport();
  printer->printLine("two");
  printer->endReport();
  EXPECT_EQ(contents(file), "paper\none\r\ntwo\r\n");
}

TEST_F(PrinterTest, ReportWithoutLinesTouchesNothing) {
  const std::string file = path("lp");
  const std::string log = path("started");
  const auto device = makePrinter(file);
  device->endReport();
  // The shell creates the log as soon as it runs, so a missing log shows that no command was
  // started. Neither makePrinter nor endReport may open the target when there was no line.
  const auto command = makePrinter("|echo started > " + log);
  command->endReport();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(log));
}

TEST_F(PrinterTest, FileFaultsNameThePrinterAndTheReason) {
  // A regular file in the middle of a path makes the system answer "Not a directory" instead of
  // "No such file or directory".
  std::ofstream(path("plain")) << "not a folder";
  const struct {
    const char* name;
    std::string setting;
    std::string reason;
  } kCases[] = {
      {"missing folder", path("missing/lp0"), "No such file or directory"},
      {"path under a regular file", path("plain/lp0"), "Not a directory"},
      {"a folder as the device", dir_.string(), "Is a directory"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Stands outside faultOf, so making a printer for an unusable path must not throw; the fault
    // belongs to the printing.
    const auto printer = makePrinter(c.setting);
    EXPECT_EQ(faultOf(*printer, {"line"}), "printer " + c.setting + ": " + c.reason);
  }
}

TEST_F(PrinterTest, FolderWithoutWritePermission) {
  const fs::path locked = dir_ / "locked";
  fs::create_directory(locked);
  // Read and execute still let the path be looked up, but creating lp0 in the folder needs write
  // permission.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(locked.c_str(), W_OK) == 0) {
    GTEST_SKIP() << "this user (root) may write into any folder";
  }
  const std::string setting = (locked / "lp0").string();
  const auto printer = makePrinter(setting);
  EXPECT_EQ(faultOf(*printer, {"line"}), "printer " + setting + ": Permission denied");
}

TEST_F(PrinterTest, CommandGetsTheLinesOnItsInputOncePerReport) {
  const std::string out = path("out");
  const std::string log = path("started");
  // Both redirections append because each report starts a new shell. The log gets one "started"
  // per shell, so two reports of several lines leave exactly two.
  const auto printer = makePrinter("|echo started >> " + log + "; cat >> " + out);
  printer->printLine("line");
  printer->printLine("Łódź");
  printer->endReport();
  // The output is complete here only if endReport waits for the command to end.
  EXPECT_EQ(contents(out), "line\r\nŁódź\r\n");
  printer->printLine("again");
  printer->endReport();
  EXPECT_EQ(contents(out), "line\r\nŁódź\r\nagain\r\n");
  EXPECT_EQ(contents(log), "started\nstarted\n");
}

TEST_F(PrinterTest, CommandFailures) {
  const struct {
    const char* name;
    // Both commands read their input to the end first, so the writes succeed and the fault comes
    // from endReport. In the second, $$ is the shell's own process number, so the shell itself
    // dies by the signal.
    std::string setting;
    std::string fault;
  } kCases[] = {
      {"exits with status 1 after reading", "|cat > /dev/null; exit 1",
       "printer |cat > /dev/null; exit 1: the command ended with status 1"},
      {"ended by a signal", "|cat > /dev/null; kill -9 $$",
       "printer |cat > /dev/null; kill -9 $$: the command was ended by signal 9 (Killed)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto printer = makePrinter(c.setting);
    EXPECT_EQ(faultOf(*printer, {"one", "two"}), c.fault);
  }
}

// A command that ends at once is noticed on the write after it ended (the
// pipe is broken) or at the end of the report (its status), whichever comes
// first.
TEST_F(PrinterTest, CommandThatEndsAtOnce) {
  const struct {
    std::string setting;
    // The shell's exit status; 127 is its answer for a command it cannot find.
    int status;
  } kCases[] = {{"|exit 1", 1}, {"|no-such-printer-command-here 2>/dev/null", 127}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.setting);
    const auto printer = makePrinter(c.setting);
    const std::string fault = faultOf(*printer, {"one"});
    const std::string byStatus =
        "printer " + c.setting + ": the command ended with status " + std::to_string(c.status);
    const std::string byPipe = "printer " + c.setting + ": Broken pipe";
    EXPECT_TRUE(fault == byStatus || fault == byPipe) << fault;
  }
}

// SIGPIPE would end the program silently; it must come back as a fault.
TEST_F(PrinterTest, CommandThatClosesItsInputEarly) {
  const std::string setting = "|head -c1 > /dev/null";
  const auto printer = makePrinter(setting);
  // 20000 lines of 63 characters plus "\r\n" make 1,300,000 bytes, so writing goes on after head
  // has gone. head itself ends with status 0, so the broken pipe is the only sign of the loss.
  std::vector<std::string> lines(20000, std::string(63, '*'));  // far more than a pipe holds
  EXPECT_EQ(faultOf(*printer, lines), "printer " + setting + ": Broken pipe");
}

// What the command writes to its standard output and error would garble the
// screen, so it goes nowhere.
TEST_F(PrinterTest, CommandOutputDoesNotReachTheTerminal) {
  const std::string captured = path("captured");
  const int capture = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(capture, 0);
  // Keeps the test's own outputs so they can be put back before the checks, whose messages belong
  // on the terminal.
  const int savedOut = ::dup(STDOUT_FILENO);
  const int savedError = ::dup(STDERR_FILENO);
  ::dup2(capture, STDOUT_FILENO);
  ::dup2(capture, STDERR_FILENO);
  std::string fault;
  {
    // cat copies the lines to standard output and echo writes to standard error, so a command that
    // inherited either stream would leave text in the captured file.
    const auto printer = makePrinter("|cat; echo to-error >&2");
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

}  // namespace
}  // namespace velorin::console
