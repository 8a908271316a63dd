#pragma once

#include <string>
#include <string_view>

#include "console/console.hpp"
#include "printer/printer.hpp"
#include "printer/printer_wait.hpp"

namespace velorin::printer {

// A printer device or a plain file, opened on the first line of a report and
// closed at its end. A path under /dev/ must exist (a device is never
// created); any other path is created if missing and appended to. Links are
// followed only in paths written under /dev/: elsewhere every folder of the
// path is opened without following one, from / or the working folder.
// Refused: the program's own terminal, another user's file or FIFO in a
// shared (sticky, world-writable) folder, and another user's folder (not
// root's) anywhere below a shared folder. Every line is handed to the system before printLine
// returns; a device or FIFO that takes nothing is waited for in the program's
// event wait, and a FIFO's reader must take every line before the report ends.
class FilePrinter final : public Printer {
 public:
  FilePrinter(std::string path, console::Console& screen, PrinterWait& wait);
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
  console::Console& screen_;
  PrinterWait& wait_;
  int fd_ = -1;
  bool fifo_ = false;  // fd_ is a FIFO (or a pipe)
};

}  // namespace velorin::printer
