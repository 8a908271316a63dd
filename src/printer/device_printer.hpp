#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "printer/printer.hpp"
#include "printer/printer_wait.hpp"

namespace velorin::printer {

using console::Console;

// The printer setting to use: the environment's (VELORIN_PRINTER) when set and
// not empty, otherwise the one the program was built with.
[[nodiscard]] std::string_view chosenPrinterSetting(const char* environment,
                                                    std::string_view built) noexcept;

// What is wrong with a printer setting, or "" when it can be used: it must
// name a path or a command (blanks alone, Unicode's white space among them,
// name neither) and hold no control characters.
[[nodiscard]] std::string settingProblem(std::string_view setting);

// The printer of a setting: "|command" runs a command (CommandPrinter),
// anything else is a device or file path (FilePrinter); a setting with a
// problem gives a printer that faults at the first printed line. The printers
// change no signal action: SIGPIPE and SIGXFSZ are held back while they
// write, so a reader that has gone or a file over its size limit shows up as
// a failed write.
[[nodiscard]] std::unique_ptr<Printer> makePrinter(std::string_view setting, Console& screen,
                                                   PrinterWait& wait);

}  // namespace velorin::printer
