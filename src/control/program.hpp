#pragma once

#include <string>

#include "console/console.hpp"
#include "places/resolver.hpp"
#include "printer/printer.hpp"

namespace velorin::control {

// The texts fixed when the program is built.
struct Settings {
  std::string dedication;  // the name after "For " in the form's title row
  std::string notice;      // the notice line at the foot of the printed report
};

// Runs horoscope cycles until the user declines another one; returns the exit
// status (0). A printer fault propagates as printer::PrinterFault, the end of
// the session (signal, closed terminal) as console::SessionEnd. The form's
// zone and place names are those `resolver` knows.
int runProgram(console::Console& console, printer::Printer& printer, const Settings& settings,
               const places::Resolver& resolver);

}  // namespace velorin::control
