/*
 * Checks how the arguments and the facts of the build become an answer: an exit status, an output
 * stream and a text, or no answer at all when the form should start. Texts are mostly compared
 * whole, so a change of wording must be made here too. The helper that unwraps the answer serves
 * nearly every test, with shared default facts unless a test passes its own. Nothing is printed;
 * the tests read the returned value.
 */
#include "control/command_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace velorin::control {
namespace {

// With the third member left empty, the version text has no zone or atlas line, as kVersion shows.
const ProgramFacts kFacts{"1.1.0", "/dev/lp0", {}};

// The /dev/lp0 in this text is the printer path of kFacts, not fixed wording. The text has 23
// lines, just what the terminal-size test allows, so another line means shortening something else.
constexpr std::string_view kHelp =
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
    "                   or |command that reads them; unset or empty: /dev/lp0\n"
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

constexpr std::string_view kVersion =
    "velorin 1.1.0\n"
    "Copyright (c) The Velorin developers. Free software under the MIT License.\n";

CommandLineAnswer answer(const std::vector<std::string_view>& arguments,
                         const ProgramFacts& facts = kFacts) {
  const std::optional<CommandLineAnswer> result = answerCommandLine(arguments, facts);
  EXPECT_TRUE(result.has_value());
  return result.value_or(CommandLineAnswer{-1, OutputStream::standardError, ""});
}

TEST(CommandLine, NoArgumentsStartTheForm) {
  // An empty result is the signal to go on to the form, so it must stay distinct from an answer
  // with an empty text.
  EXPECT_FALSE(answerCommandLine({}, kFacts).has_value());
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputWithStatus0) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string_view text;
  } kCases[] = {
      {{"--help"}, kHelp},
      {{"--version"}, kVersion},
  };
  for (const auto& c : kCases) {
    // front() needs at least one argument in every case of the table.
    SCOPED_TRACE(c.arguments.front());
    const CommandLineAnswer result = answer(c.arguments);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.stream, OutputStream::standardOutput);
    EXPECT_EQ(result.text, c.text);
  }
}

// Line ends are dropped, and a final one adds no empty line: "a\nb\n" gives two lines, an empty
// text none.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The whole help shows on a 80x24 terminal, the shell's prompt below it.
TEST(CommandLine, HelpFitsAnEightyByTwentyFourTerminal) {
  const std::vector<std::string> lines = linesOf(answer({"--help"}).text);
  // One of the 24 rows is left for the prompt.
  EXPECT_LE(lines.size(), 23u);
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    // Counts bytes, which equal columns only while the help is plain ASCII.
    EXPECT_LE(line.size(), 79u);
  }
}

TEST(CommandLine, HelpNamesThePrinterOfTheBuild) {
  const std::vector<std::string> lines =
      linesOf(answer({"--help"}, ProgramFacts{"1.1.0", "|lp -o raw", {}}).text);
  // rfind from position 0 is a prefix test. The blank after the name is part of the prefix, so a
  // longer name starting the same way would not match.
  const auto setting = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("  VELORIN_PRINTER ", 0) == 0;
  });
  // Guards the read of the next line. If the setting is not found, or is the last line, its index
  // plus one is not below the line count and the test stops here.
  ASSERT_LT(std::distance(lines.begin(), setting) + 1, std::ssize(lines));
  EXPECT_EQ(*(setting + 1),
            "                   or |command that reads them; unset or empty: |lp -o raw");
}

TEST(CommandLine, VersionComesFromTheBuild) {
  // Only the number changes with the facts; the rest of the text is the same as in kVersion.
  EXPECT_EQ(answer({"--version"}, ProgramFacts{"2.0.1", "/dev/lp0", {}}).text,
            "velorin 2.0.1\n"
            "Copyright (c) The Velorin developers. Free software under the MIT License.\n");
}

// The version stays the first line; the data names use follow it as found,
// and a fact cannot act on the terminal.
TEST(CommandLine, VersionSaysWhatTheNamesUse) {
  const struct {
    // The zone text comes first, then the atlas text; each is shown after its own label, even when
    // it reports missing or damaged data. In the second case the ESC byte becomes one "?" and the
    // "[2J" after it stays as harmless text.
    places::DataFacts data;
    const char* text;
  } kCases[] = {
      {{"tzdata 2025b, 597 zones in /usr/share/zoneinfo", "24361 places in /lib/libgeonames.so.0"},
       "velorin 2.0.1\n"
       "Time-zone data: tzdata 2025b, 597 zones in /usr/share/zoneinfo\n"
       "Atlas: 24361 places in /lib/libgeonames.so.0\n"
       "Copyright (c) The Velorin developers. Free software under the MIT License.\n"},
      {{"missing: no folder /usr/share/zoneinfo; no name can be used",
        "damaged: /lib/libgeonames.so.0 is no regular\x1b[2J file; place names cannot be used"},
       "velorin 2.0.1\n"
       "Time-zone data: missing: no folder /usr/share/zoneinfo; no name can be used\n"
       "Atlas: damaged: /lib/libgeonames.so.0 is no regular?[2J file; place names cannot be used\n"
       "Copyright (c) The Velorin developers. Free software under the MIT License.\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // Starts again for each case, so the counts below are exact.
    int asked = 0;
    // The data comes through a callback, which lets the test count how often it is asked for. It
    // captures by reference and is used only within this turn of the loop.
    const ProgramFacts facts{"2.0.1", "/dev/lp0", [&] {
                               ++asked;
                               return c.data;
                             }};
    EXPECT_EQ(answer({"--version"}, facts).text, c.text);
    EXPECT_EQ(asked, 1);
    // only --version looks at the data
    answer({"--help"}, facts);
    // Refused because of the extra argument, so even a command line starting with --version must
    // not ask for the data.
    answer({"--version", "x"}, facts);
    EXPECT_EQ(asked, 1);
  }
}

TEST(CommandLine, AnyOtherCommandLineIsOneLineOnStandardErrorWithStatus2) {
  // Must outlive the table, whose arguments are views and do not own their characters.
  const std::string longArgument(100000, 'a');
  const struct {
    std::vector<std::string_view> arguments;
    // The argument named is the first one if it is no option, else the one after the option.
    // Unprintable input becomes "?", one for each character: ESC [2J, line end, x, DEL shows as
    // "?[2J?x?", and the two bytes C2 9B give a single "?". Valid letters past ASCII stay. A
    // literal is split after \x9b because the 2 would otherwise be read as part of the hex escape.
    std::string line;
  } kCases[] = {
      {{"-h"}, "velorin: unknown argument '-h'; try 'velorin --help'\n"},
      {{"--HELP"}, "velorin: unknown argument '--HELP'; try 'velorin --help'\n"},
      {{"--help=all"}, "velorin: unknown argument '--help=all'; try 'velorin --help'\n"},
      {{"--"}, "velorin: unknown argument '--'; try 'velorin --help'\n"},
      {{""}, "velorin: unknown argument ''; try 'velorin --help'\n"},
      // An unknown first argument is named, whatever follows it.
      {{"Ada Lovelace", "--help"},
       "velorin: unknown argument 'Ada Lovelace'; try 'velorin --help'\n"},
      {{"-x", "--version"}, "velorin: unknown argument '-x'; try 'velorin --help'\n"},
      // The options stand alone: what follows one is refused.
      {{"--version", "Anna"}, "velorin: unknown argument 'Anna'; try 'velorin --help'\n"},
      {{"--version", ""}, "velorin: unknown argument ''; try 'velorin --help'\n"},
      {{"--help", "--version"}, "velorin: unknown argument '--version'; try 'velorin --help'\n"},
      {{"--help", "--help"}, "velorin: unknown argument '--help'; try 'velorin --help'\n"},
      {{"Z\xc3\xbcrich"}, "velorin: unknown argument 'Z\xc3\xbcrich'; try 'velorin --help'\n"},
      // An escape sequence or a line end in the argument cannot act on the terminal.
      {{"\x1b[2J\nx\x7f"}, "velorin: unknown argument '?[2J?x?'; try 'velorin --help'\n"},
      // Nor can a C1 control (U+009B starts a sequence, as ESC [ does) or
      // bytes that are no UTF-8.
      {{"\xc2\x9b"
        "2J\xff"},
       "velorin: unknown argument '?2J?'; try 'velorin --help'\n"},
      // A long argument is cut.
      {{longArgument},
       "velorin: unknown argument '" + std::string(160, 'a') + "...'; try 'velorin --help'\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    const CommandLineAnswer result = answer(c.arguments);
    // 2 sets a refused command line apart from the 0 of an answered option.
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.stream, OutputStream::standardError);
    EXPECT_EQ(result.text, c.line);
  }
}

}  // namespace
}  // namespace velorin::control
