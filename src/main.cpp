#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "build_settings.hpp"
#include "console/console.hpp"
#include "control/command_line.hpp"
#include "control/program.hpp"
#include "printer/device_printer.hpp"
#include "printer/printer.hpp"
#include "terminal/terminal_console.hpp"
#include "terminal/terminal_session.hpp"
#include "zones/database_resolver.hpp"

namespace {

// The whole text, written as one piece where the stream takes it; false when
// the stream refuses it.
bool writeAll(int stream, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(stream, text.data() + done, text.size() - done);
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// One line on standard error, written after the terminal is handed back.
void printError(std::string line) {
  line += '\n';
  writeAll(STDERR_FILENO, line);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velorin;
  // --help, --version and wrong arguments are answered before the terminal is touched.
  if (const auto answer = control::answerCommandLine(
          std::vector<std::string_view>(argv + 1, argv + argc),
          control::ProgramFacts{settings::kVersion, settings::kPrinterDevice,
                                [] { return zones::databaseResolver().dataFacts(); }})) {
    const bool toOutput = answer->stream == control::OutputStream::standardOutput;
    if (!writeAll(toOutput ? STDOUT_FILENO : STDERR_FILENO, answer->text) && toOutput) {
      printError(std::string("velorin: standard output: ") + std::strerror(errno));
      return 1;
    }
    return answer->exitStatus;
  }
  int status = 1;
  std::string message;
  try {
    // Destroyed before any handler below runs: the terminal is back first.
    terminal::TerminalSession session;
    terminal::TerminalConsole terminal(session);
    const std::unique_ptr<printer::Printer> printer = printer::makePrinter(
        printer::chosenPrinterSetting(std::getenv("VELORIN_PRINTER"), settings::kPrinterDevice),
        terminal, terminal);
    status = control::runProgram(terminal, *printer,
                                 control::Settings{settings::kDedication, settings::kNotice},
                                 zones::databaseResolver());
  } catch (const console::SessionEnd& end) {
    status = end.exitStatus();
    message = end.what();
  } catch (const printer::PrinterFault& fault) {
    status = 1;
    message = std::string("velorin: ") + fault.what();
  } catch (const std::exception& error) {
    status = 1;
    message = std::string("velorin: ") + error.what();
  }
  if (!message.empty()) printError(message);
  return status;
}
