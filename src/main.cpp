#include <unistd.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "build_settings.hpp"
#include "console/console.hpp"
#include "console/device_printer.hpp"
#include "console/printer.hpp"
#include "console/terminal_console.hpp"
#include "console/terminal_session.hpp"
#include "control/program.hpp"

namespace {

// One line on standard error, written as one piece after the terminal is
// handed back.
void report(std::string line) {
  line += '\n';
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t written = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace

int main(int argc, char** /*argv*/) {
  using namespace velorin;
  if (argc > 1) {
    report("velorin: takes no arguments; the birth data are typed into its form");
    return 2;
  }
  int status = 1;
  std::string message;
  try {
    // Destroyed before any handler below runs: the terminal is back first.
    console::TerminalSession session;
    console::TerminalConsole terminal(session);
    const std::unique_ptr<console::Printer> printer = console::makePrinter(
        settings::kPrinterDevice,
        [&session](std::function<void()> undo) { session.addUndo(std::move(undo)); });
    status = control::runProgram(terminal, *printer,
                                 control::Settings{settings::kDedication, settings::kNotice});
  } catch (const console::SessionEnd& end) {
    status = end.exitStatus();
    message = end.what();
  } catch (const console::PrinterFault& fault) {
    status = 1;
    message = std::string("velorin: ") + fault.what();
  } catch (const std::exception& error) {
    status = 1;
    message = std::string("velorin: ") + error.what();
  }
  if (!message.empty()) report(message);
  return status;
}
