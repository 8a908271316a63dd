#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace velorin::printer {

// The line printer: every line goes out as its characters followed by carriage
// return and line feed, and nothing else is ever sent.
class Printer {
 public:
  virtual ~Printer() = default;
  // Sends one line (UTF-8, no line end of its own) and hands it to the system.
  virtual void printLine(std::string_view text) = 0;
  // The report is complete: a printer command gets its end of input and is
  // waited for. Nothing happens for a printer that received no line.
  virtual void endReport() = 0;
};

// The printer failed; what() names the printer and the reason, e.g.
// "printer /dev/lp0: No such device (no printer is attached there)". The
// program stops with status 1.
class PrinterFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Collects the printed bytes; for tests and benchmarks.
class StringPrinter final : public Printer {
 public:
  void printLine(std::string_view text) override {
    bytes_.append(text);
    bytes_.append("\r\n");
    ++lineCount_;
  }
  void endReport() override { ++reportCount_; }

  [[nodiscard]] const std::string& bytes() const noexcept { return bytes_; }
  [[nodiscard]] int lineCount() const noexcept { return lineCount_; }
  [[nodiscard]] int reportCount() const noexcept { return reportCount_; }
  void clear() {
    bytes_.clear();
    lineCount_ = 0;
  }

 private:
  std::string bytes_;
  int lineCount_ = 0;
  int reportCount_ = 0;
};

}  // namespace velorin::printer
