#pragma once

#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "printer/printer.hpp"

namespace velorin::printer {

using console::Console;

// Shown on the bottom row while the printer has taken nothing for
// kPrinterNoticeDelayMs; the row shows its own text again when it goes on.
inline constexpr std::string_view kPrinterWaitNotice = "Waiting for the printer ... (Ctrl-C ends)";
inline constexpr int kPrinterNoticeDelayMs = 1000;

// The program's event wait as a printer takes part in it, so that a printer
// that takes nothing never holds the program beyond the user's reach.
class PrinterWait {
 public:
  virtual ~PrinterWait() = default;
  // Blocks until one of fds is ready (its revents set), timeoutMs milliseconds
  // have passed (-1: no limit) or the program had an event to handle; the
  // caller looks at revents and its clock and waits again as needed.
  // Meanwhile the program handles its signals as in every wait: throws
  // SessionEnd (128 + signal) after SIGINT, SIGTERM or SIGHUP and (129) when
  // the terminal has gone; Ctrl-Z stops it together with the command group.
  virtual void waitForPrinter(std::span<pollfd> fds, int timeoutMs) = 0;
  // The process group of the printer command running now (0: none); it is
  // stopped and continued together with the program.
  virtual void setCommandGroup(pid_t group) = 0;
};

// A printer device or a plain file, opened on the first line of a report and
// closed at its end. A path under /dev/ must exist (a device is never
// created); any other path is created if missing and appended to. Links are
// followed only in paths written under /dev/. Refused: the program's own
// terminal, and another user's file or FIFO in a shared (sticky,
// world-writable) folder. Every line is handed to the system before printLine
// returns; a device or FIFO that takes nothing is waited for in the program's
// event wait, and a FIFO's reader must take every line before the report ends.
class FilePrinter final : public Printer {
 public:
  FilePrinter(std::string path, Console& screen, PrinterWait& wait);
  ~FilePrinter() override;
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  void printLine(std::string_view text) override;
  void endReport() override;

 private:
  void open();
  // Waits until a FIFO's reader has taken every line; a reader that goes
  // away first is a fault.
  void drain();

  std::string path_;
  Console& screen_;
  PrinterWait& wait_;
  int fd_ = -1;
  bool fifo_ = false;  // fd_ is a FIFO (or a pipe)
};

// A command that prints: started with /bin/sh -c in a process group of its
// own on the first line of a report, given the lines on its standard input
// and waited for at the end of the report. Its standard output goes nowhere;
// its standard error is read at a bounded rate, and its last non-empty line
// goes into the fault when the command fails. A command that fails, is killed
// or ends with lines of the report unread is a printer fault. What is left of
// its group when it ends gets SIGTERM; a command still running when the
// program ends gets SIGTERM, SIGKILL after a short grace, and is reaped.
class CommandPrinter final : public Printer {
 public:
  // setting is the printer setting as written, "|" and the command.
  CommandPrinter(std::string setting, Console& screen, PrinterWait& wait);
  ~CommandPrinter() override;
  CommandPrinter(const CommandPrinter&) = delete;
  CommandPrinter& operator=(const CommandPrinter&) = delete;

  void printLine(std::string_view text) override;
  void endReport() override;

 private:
  void start();
  // Waits once in the event wait for the command's input to take bytes
  // (when watchInput), its error output or its end; keeps what it wrote.
  void waitOnce(bool watchInput, int timeoutMs);
  void readErrors();
  // Keeps of a piece of the error output the line being written and the
  // last non-empty line ended.
  void keepErrors(std::string_view chunk);
  [[nodiscard]] bool ended() const;
  // Closes the input, waits for the command's end, reaps it and throws the
  // fault its end amounts to, if any.
  void finish();
  // After a signal or a fault elsewhere: SIGTERM, then SIGKILL, then reaped.
  void abandon() noexcept;

  std::string setting_;
  Console& screen_;
  PrinterWait& wait_;
  int input_ = -1;   // the command's standard input
  int errors_ = -1;  // its standard error
  int endFd_ = -1;   // readable once it has ended; -1 where the system has none
  pid_t pid_ = -1;   // the command, leader of its process group
  bool inputUnread_ = false;
  // A full round of reads found more error output: it rests until then.
  bool errorsFlooding_ = false;
  std::chrono::steady_clock::time_point errorsRestUntil_{};
  std::string errorLine_;  // the line its standard error is writing now
  std::string lastError_;  // the last non-empty line it wrote there
};

// The printer setting to use: the environment's (VELORIN_PRINTER) when set and
// not empty, otherwise the one the program was built with.
[[nodiscard]] std::string_view chosenPrinterSetting(const char* environment,
                                                    std::string_view built) noexcept;

// What is wrong with a printer setting, or "" when it can be used: it must
// name a path or a command (blanks alone name neither) and hold no control
// characters.
[[nodiscard]] std::string settingProblem(std::string_view setting);

// The printer of a setting: "|command" runs a command, anything else is a
// device or file path; a setting with a problem gives a printer that faults
// at the first printed line. The printers change no signal action: SIGPIPE
// and SIGXFSZ are held back while they write, so a reader that has gone or a
// file over its size limit shows up as a failed write.
[[nodiscard]] std::unique_ptr<Printer> makePrinter(std::string_view setting, Console& screen,
                                                   PrinterWait& wait);

}  // namespace velorin::printer
