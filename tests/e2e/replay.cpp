// Replays a session's keys on the virtual console and prints what the user
// sees at every wait for a key: the screens the real terminal must show.
//
//   velorin_replay [PRINTED] < SCRIPT
//
// SCRIPT has one key a line: "text " and the characters typed, each a key of
// its own (blanks included), or "key " and the name of one key: enter,
// escape, backspace, tab, ctrl-u, ctrl-l, up, down, left, right, home, end,
// insert, delete, pageup, pagedown, f1 to f12. Lines starting with "#" are
// skipped. An empty line ends a batch: at a wait with no key left the next
// batch is read, so a caller can choose its keys from the screen it was just
// shown.
//
// Output, at every wait: "wait K R C V" (K keys of the script taken so far,
// the cursor at row R, column C, V 1 when it is visible, else 0), then the 25
// rows of 80 characters. At the end "end S", S the exit status: 0 when the
// program ended on its own, 1 when the keys ran out. The printer's bytes go to
// the file PRINTED when it is named.

#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "build_settings.hpp"
#include "console/console.hpp"
#include "console/key.hpp"
#include "console/virtual_console.hpp"
#include "control/program.hpp"
#include "printer/printer.hpp"
#include "zones/database_resolver.hpp"

namespace {

using velorin::console::Key;
namespace keys = velorin::console::keys;

std::optional<Key> namedKey(std::string_view name) {
  const struct {
    std::string_view name;
    const Key& key;
  } kNamed[] = {
      {"enter", keys::kEnter},    {"escape", keys::kEscape},    {"backspace", keys::kBackspace},
      {"tab", keys::kTab},        {"ctrl-u", keys::kClearLine}, {"up", keys::kUp},
      {"down", keys::kDown},      {"left", keys::kLeft},        {"right", keys::kRight},
      {"home", keys::kHome},      {"end", keys::kEnd},          {"insert", keys::kInsert},
      {"delete", keys::kDelete},  {"pageup", keys::kPageUp},    {"pagedown", keys::kPageDown},
      {"ctrl-l", keys::kRepaint},
  };
  for (const auto& named : kNamed) {
    if (named.name == name) return named.key;
  }
  for (int number = 1; number <= 12; ++number) {
    if (name == "f" + std::to_string(number)) return keys::function(number);
  }
  return std::nullopt;
}

// Queues the next batch of the script's keys; false with a message on a line
// it cannot read.
bool typeBatch(std::istream& script, velorin::console::VirtualConsole& console, int& lineNumber) {
  std::string line;
  while (std::getline(script, line)) {
    ++lineNumber;
    const std::string_view item = line;
    if (item.empty()) return true;
    if (item.front() == '#') continue;
    if (item.starts_with("text ")) {
      console.typeText(item.substr(5));
    } else if (const std::optional<Key> key =
                   item.starts_with("key ") ? namedKey(item.substr(4)) : std::nullopt) {
      console.type(*key);
    } else {
      std::cerr << "velorin_replay: line " << lineNumber << ": not a key: " << line << '\n';
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velorin;
  if (argc > 2) {
    std::cerr << "usage: velorin_replay [PRINTED] < SCRIPT\n";
    return 2;
  }
  console::VirtualConsole console;
  std::size_t taken = 0;  // keys of earlier batches already taken
  int lineNumber = 0;
  bool readable = true;
  console.onKeyWait([&](const console::VirtualConsole& seen) {
    std::cout << "wait " << taken - seen.pendingKeys() << ' ' << seen.cursorRow() << ' '
              << seen.cursorColumn() << ' ' << (seen.cursorVisible() ? 1 : 0) << '\n'
              << seen.toString() << std::flush;
    if (seen.pendingKeys() > 0 || !readable) return;
    readable = typeBatch(std::cin, console, lineNumber);
    taken += console.pendingKeys();
  });
  printer::StringPrinter printer;
  int status = 0;
  try {
    status = control::runProgram(console, printer,
                                 control::Settings{settings::kDedication, settings::kNotice},
                                 zones::databaseResolver());
  } catch (const console::SessionEnd& end) {
    status = end.exitStatus();
  }
  if (!readable) return 2;
  std::cout << "end " << status << '\n' << std::flush;
  if (argc == 2) {
    std::ofstream(argv[1], std::ios::binary) << printer.bytes();
  }
  return std::cout.good() ? 0 : 1;
}
