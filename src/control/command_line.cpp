/*
 * Turns the program's arguments into a finished answer (exit status, output stream and text) or
 * into nothing when there are none. It prints nothing itself: the caller gets the text and the
 * stream it is meant for. The help and version texts are built from the facts passed in, and only
 * when their option stands alone. Any other arguments give an error naming the one refused.
 */
#include "control/command_line.hpp"

#include "console/safe_text.hpp"

namespace velorin::control {
namespace {

constexpr int kBadArgumentStatus = 2;
// room for a fact's paths and a few zone names
constexpr std::size_t kLongestFact = 400;

std::string helpText(const ProgramFacts& facts) {
  std::string text =
      "Usage: velorin [--help | --version]\n"
      "\n"
      "Velorin computes a natal horoscope from the birth data typed into its form\n"
      "(zones and places by name too) and shows it in an 80x25 terminal or prints it.\n"
      "\n"
      "Keys: Enter ends an answer; Backspace, Delete, Left, Right, Home, End and\n"
      "Ctrl-U edit it. Any key goes on at \"Press any key to continue\"; at\n"
      "\"Another horoscope (y/n)? \" n ends and any other key starts a new form.\n"
      "Ctrl-C ends the program at any time, Ctrl-Z suspends it.\n"
      "\n"
      "Environment:\n"
      "  VELORIN_PRINTER  where print mode sends its lines: a device or file path,\n"
      "                   or |command that reads them; unset or empty: ";
  text += facts.printerDevice;
  text +=
      "\n"
      "  TERM             the type of the terminal\n"
      "  LC_ALL, LC_CTYPE, LC_MESSAGES, LANG\n"
      "                   the locale: UTF-8 draws double rules and letters past ASCII\n"
      "                   (else ?, printed in UTF-8); place names of its language too\n"
      "\n"
      "Options:\n"
      "  --help           show this help and end\n"
      "  --version        show the version, the zone data and atlas names use, and end\n"
      "\n"
      "The manual: man velorin\n";
  return text;
}

std::string versionText(const ProgramFacts& facts) {
  std::string text = "velorin ";
  text += facts.version;
  text += '\n';
  // Without this callable both data lines are left out and the version text still stands. It is
  // called only here, so --help and a refused argument never ask for the data facts.
  if (facts.dataFacts) {
    // what a user needs to know when no name is taken
    const places::DataFacts data = facts.dataFacts();
    // A line break inside a fact becomes '?', so each fact stays on one line. The limit of 400
    // bytes replaces the default 160; a longer fact ends in "...", which makes it 403 bytes at
    // most.
    text +=
        "Time-zone data: " + console::withControlsReplaced(data.zoneData, '?', kLongestFact) + '\n';
    text += "Atlas: " + console::withControlsReplaced(data.atlas, '?', kLongestFact) + '\n';
  }
  text += "Copyright (c) The Velorin developers. Free software under the MIT License.\n";
  return text;
}

}  // namespace

std::optional<CommandLineAnswer> answerCommandLine(const std::vector<std::string_view>& arguments,
                                                   const ProgramFacts& facts) {
  // This must come first, as front() below needs at least one argument.
  if (arguments.empty()) return std::nullopt;
  const std::string_view first = arguments.front();
  const bool option = first == "--help" || first == "--version";
  if (option && arguments.size() == 1) {
    return CommandLineAnswer{0, OutputStream::standardOutput,
                             first == "--help" ? helpText(facts) : versionText(facts)};
  }
  // The option takes nothing after it: the first argument that does not fit
  // the usage is the one refused.
  const std::string_view refused = option ? arguments[1] : first;
  // With "--help x" the refused argument is "x", with "--help --version" it is "--version", and
  // with "x --help" it is "x". The echo keeps the default limit of 160 bytes.
  return CommandLineAnswer{kBadArgumentStatus, OutputStream::standardError,
                           "velorin: unknown argument '" +
                               console::withControlsReplaced(refused, '?') +
                               "'; try 'velorin --help'\n"};
}

}  // namespace velorin::control
