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

}  // namespace

std::string_view chosenPrinterSetting(const char* environment, std::string_view built) noexcept {
  return environment != nullptr && *environment != '\0' ? std::string_view(environment) : built;
}

std::string settingProblem(std::string_view setting) {
  const bool command = setting.starts_with('|');
  const std::string_view named = command ? setting.substr(1) : setting;
  if (named.find_first_not_of(' ') == std::string_view::npos) {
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
