#include "control/program.hpp"

namespace velorin::control {

int runProgram(console::Console& console, console::Printer& /*printer*/, const Settings& settings) {
  // Placeholder cycle until the entry and report stages land.
  for (;;) {
    console.clearScreen();
    console.showCursor(true);
    console.writeLine("V E L O R I N     For " + settings.dedication);
    console.write("Another horoscope (y/n)? ");
    const console::Key key = console.waitKey();
    console.clearScreen();
    if (key.text == "N" || key.text == "n") return 0;
  }
}

}  // namespace velorin::control
