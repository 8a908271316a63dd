#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "printer/printer.hpp"
#include "printer/printer_wait.hpp"

namespace velorin::printer {

// A command that prints: started with /bin/sh -c in a process group of its
// own on the first line of a report, given the lines on its standard input
// and waited for at the end of the report. Its standard output goes nowhere;
// its standard error is read at a bounded rate, and its last non-empty line
// goes into the fault when the command fails. A command that fails, is killed
// or ends with lines of the report unread is a printer fault. What is left of
// its group when it ends, and a command still running when the program ends,
// get SIGTERM and SIGCONT, and SIGKILL after a short grace; the command is
// reaped.
class CommandPrinter final : public Printer {
 public:
  // setting is the printer setting as written, "|" and the command.
  CommandPrinter(std::string setting, console::Console& screen, PrinterWait& wait);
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
  console::Console& screen_;
  PrinterWait& wait_;
  int input_ = -1;        // the command's standard input
  int unreadProbe_ = -1;  // its read end, kept to see what the command left unread
  int errors_ = -1;       // its standard error
  int endFd_ = -1;        // readable once it has ended; -1 where the system has none
  pid_t pid_ = -1;        // the command, leader of its process group
  bool inputUnread_ = false;
  // A full round of reads found more error output: it rests until then.
  bool errorsFlooding_ = false;
  std::chrono::steady_clock::time_point errorsRestUntil_{};
  std::string errorLine_;  // the line its standard error is writing now
  std::string lastError_;  // the last non-empty line it wrote there
};

}  // namespace velorin::printer
