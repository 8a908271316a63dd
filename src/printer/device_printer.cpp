#include "printer/device_printer.hpp"

#include <algorithm>
#include <utility>

#include "console/safe_text.hpp"
#include "printer/command_printer.hpp"
#include "printer/file_printer.hpp"
#include "printer/line_output.hpp"

namespace velorin::printer {

using namespace console;

namespace {

// A setting whose problem is known before anything is opened: the fault
// comes at the first printed line, like every printer fault.
class FaultyPrinter final : public Printer {
 public:
  FaultyPrinter(std::string setting, std::string problem)
      : setting_(std::move(setting)), problem_(std::move(problem)) {}
  void printLine(std::string_view /*text*/) override { printerFault(setting_, problem_); }
  void endReport() override {}

 private:
  std::string setting_;
  std::string problem_;
};

// A blank of Unicode (its white space that is no control character): a name
// of blanks alone shows as nothing, on the screen and in a folder listing.
[[nodiscard]] constexpr bool isBlank(char32_t c) noexcept {
  return c == U' ' || c == U'\u00a0' || c == U'\u1680' || (c >= U'\u2000' && c <= U'\u200a') ||
         c == U'\u2028' || c == U'\u2029' || c == U'\u202f' || c == U'\u205f' || c == U'\u3000';
}

// The text holds blanks alone, or nothing.
[[nodiscard]] bool onlyBlanks(std::string_view text) noexcept {
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character c = decodeCharacter(text, at);
    if (!c.valid || !isBlank(c.character)) return false;
    at += c.length;
  }
  return true;
}

}  // namespace

std::string_view chosenPrinterSetting(const char* environment, std::string_view built) noexcept {
  return environment != nullptr && *environment != '\0' ? std::string_view(environment) : built;
}

std::string settingProblem(std::string_view setting) {
  const bool command = setting.starts_with('|');
  const std::string_view named = command ? setting.substr(1) : setting;
  if (onlyBlanks(named)) {
    return command ? "names no command" : "names no printer";
  }
  for (std::size_t at = 0; at < setting.size();) {
    const Utf8Character c = decodeCharacter(setting, at);
    if (c.valid && isControlCharacter(c.character)) return "contains a control character";
    at += std::max<std::size_t>(c.length, 1);
  }
  return {};
}

std::unique_ptr<Printer> makePrinter(std::string_view setting, Console& screen, PrinterWait& wait) {
  if (std::string problem = settingProblem(setting); !problem.empty()) {
    return std::make_unique<FaultyPrinter>(std::string(setting), std::move(problem));
  }
  if (setting.front() == '|') {
    return std::make_unique<CommandPrinter>(std::string(setting), screen, wait);
  }
  return std::make_unique<FilePrinter>(std::string(setting), screen, wait);
}

}  // namespace velorin::printer
