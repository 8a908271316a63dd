#pragma once

#include <cstddef>
#include <string_view>

#include "printer/printer.hpp"

namespace velorin::bench {

// The printer of the timed runs: it counts the bytes, lines and reports it is
// sent and keeps none of them, so that its memory and its work stay the same
// however many reports go through it.
class CountingPrinter final : public printer::Printer {
 public:
  void printLine(std::string_view text) override {
    bytes_ += text.size() + 2;  // and the carriage return and line feed
    ++lineCount_;
  }
  void endReport() override { ++reportCount_; }

  [[nodiscard]] std::size_t byteCount() const noexcept { return bytes_; }
  [[nodiscard]] int lineCount() const noexcept { return lineCount_; }
  [[nodiscard]] int reportCount() const noexcept { return reportCount_; }

 private:
  std::size_t bytes_ = 0;
  int lineCount_ = 0;
  int reportCount_ = 0;
};

}  // namespace velorin::bench
