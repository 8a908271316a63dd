#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "places/resolver.hpp"

namespace velorin::control {

// What --help and --version tell about this build.
struct ProgramFacts {
  std::string_view version;        // "1.1.0"
  std::string_view printerDevice;  // the build's printer: a path or |command
  // the data names use, looked at when --version asks; none: not said
  std::function<places::DataFacts()> dataFacts;
};

enum class OutputStream { standardOutput, standardError };

// The answer to a command line that asks for something other than the form:
// the whole text to write, where it goes and the exit status after it.
struct CommandLineAnswer {
  int exitStatus = 0;
  OutputStream stream = OutputStream::standardOutput;
  std::string text;  // whole lines, each ended by '\n'
};

// The command line without the program name. No arguments: nothing (the form
// starts). --help alone gives the usage on standard output and --version
// alone the version, the data names use and the licence, both with status 0. Anything else (another
// argument, or one after the option) gives one line on standard error that
// names the first argument that does not fit and --help, with status 2.
std::optional<CommandLineAnswer> answerCommandLine(const std::vector<std::string_view>& arguments,
                                                   const ProgramFacts& facts);

}  // namespace velorin::control
