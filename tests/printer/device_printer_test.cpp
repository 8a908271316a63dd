/*
 * Exercises how a printer setting is picked and judged, from the choice between environment and
 * fallback to the fault a bad one raises. Printers come from the fixture's make(), and faultOf()
 * prints lines, ends the report and returns the fault text. settingProblem() is also asked
 * directly, where an empty answer means the setting is usable.
 */
#include "printer/device_printer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/safe_text.hpp"
#include "printer_fixture.hpp"

namespace velorin::printer {
namespace {

using console::kEchoBytes;
namespace fs = std::filesystem;

TEST_F(PrinterTest, ReportWithoutLinesTouchesNothing) {
  const std::string file = path("lp");
  const std::string log = path("started");
  const auto device = make(file);
  device->endReport();
  // The command's only effect is to create the log, so the log's absence shows that no shell ran
  // it.
  const auto command = make("|echo started > " + log);
  command->endReport();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(log));
}

TEST(PrinterSetting, TheEnvironmentWinsUnlessEmpty) {
  const struct {
    const char* environment;
    const char* chosen;
  } kCases[] = {{nullptr, "/dev/lp0"},
                {"", "/dev/lp0"},
                {"|lp -o raw", "|lp -o raw"},
                {"printer.txt", "printer.txt"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.environment == nullptr ? "unset" : c.environment);
    EXPECT_EQ(chosenPrinterSetting(c.environment, "/dev/lp0"), c.chosen);
  }
}

// A setting that cannot be used is a fault at the first printed line, like
// any printer that does not work; screen mode never sees it.
TEST_F(PrinterTest, SettingsThatCannotBeUsedFaultAtTheFirstLine) {
  const struct {
    std::string setting;
    // The whole message, with each control character echoed as one '?', even U+009B, which takes
    // two bytes in UTF-8. In the last case '|' and kEchoBytes - 1 x's fill the echo before "...",
    // yet the newline beyond the cut is still found.
    std::string fault;
  } kCases[] = {
      {"|", "printer |: names no command"},
      {"", "printer : names no printer"},
      {path("lp\t0"), "printer " + path("lp?0") + ": contains a control character"},
      {"|lp\n-d office", "printer |lp?-d office: contains a control character"},
      {"|lp \x1b[2J", "printer |lp ?[2J: contains a control character"},
      {path("lp\x7f"), "printer " + path("lp?") + ": contains a control character"},
      {"|lp \u009b2J", "printer |lp ?2J: contains a control character"},
      {"|lp \u0085", "printer |lp ?: contains a control character"},
      {"   ", "printer    : names no printer"},
      {"|  ", "printer |  : names no command"},
      {"\u00a0", "printer \u00a0: names no printer"},
      {"\u3000", "printer \u3000: names no printer"},
      {" \u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a ",
       "printer  \u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a : names no "
       "printer"},
      {"\u1680\u2028\u2029\u202f\u205f",
       "printer \u1680\u2028\u2029\u202f\u205f: names no printer"},
      {"|\u3000\u00a0", "printer |\u3000\u00a0: names no command"},
      {"|" + std::string(5000, 'x') + "\n",
       "printer |" + std::string(kEchoBytes - 1, 'x') + "...: contains a control character"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(settingProblem(c.setting).empty(), false);
    const auto printer = make(c.setting);
    // Called outside faultOf(), so a fault thrown this early would escape and fail the test.
    printer->endReport();  // a report without lines
    EXPECT_EQ(faultOf(*printer, {"line"}), c.fault);
  }
  // Some refused settings name files in this folder, and none may have been created.
  EXPECT_TRUE(fs::is_empty(dir_));
  // Blanks are refused only when nothing else is left, and a stray non-UTF-8 byte such as 0xff
  // passes.
  for (const char* usable :
       {"/dev/lp0", "|lp -o raw", "Łódź.txt", " lp", "lp\xff", "\u00a0lp\u3000", "|\u3000lp"}) {
    EXPECT_EQ(settingProblem(usable), "") << usable;
  }
}

}  // namespace
}  // namespace velorin::printer
