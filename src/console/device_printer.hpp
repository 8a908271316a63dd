#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/printer.hpp"

namespace velorin::console {

// A printer device or a plain file: opened for appending (created if missing)
// on the first line of a report and closed at its end. Every line is handed
// to the system with write(2) before printLine returns.
class FilePrinter final : public Printer {
 public:
  explicit FilePrinter(std::string path);
  ~FilePrinter() override;
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  void printLine(std::string_view text) override;
  void endReport() override;

 private:
  std::string path_;
  int fd_ = -1;
};

// A command that prints: started with /bin/sh -c on the first line of a
// report, given the lines on its standard input (its output is discarded),
// closed and waited for at the end of the report. A failure status or a
// command that stops reading is a printer fault.
class CommandPrinter final : public Printer {
 public:
  // setting is the build setting as written, "|" and the command.
  explicit CommandPrinter(std::string setting);
  ~CommandPrinter() override;
  CommandPrinter(const CommandPrinter&) = delete;
  CommandPrinter& operator=(const CommandPrinter&) = delete;

  void printLine(std::string_view text) override;
  void endReport() override;

 private:
  void start();
  // Closes the command's input and waits for it; its wait status.
  int finish() noexcept;

  std::string setting_;
  int fd_ = -1;
  pid_t pid_ = -1;
};

// Takes the undo of a change to the process, as TerminalSession::addUndo does.
using UndoSink = std::function<void(std::function<void()>)>;

// The printer of a build setting: "|command" runs a command, anything else is
// a device or file path. SIGPIPE is ignored from here on, so a command that
// closes its input early shows up as a write error, not a silent death;
// keepUndo, when given, gets the undo that puts the previous action back.
[[nodiscard]] std::unique_ptr<Printer> makePrinter(std::string_view setting,
                                                   const UndoSink& keepUndo = nullptr);

}  // namespace velorin::console
