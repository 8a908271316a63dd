// Whole reports compared against the files in tests/report/golden/: for each
// birth below, every screen the user sees at a key wait in screen mode and in
// print mode (<name>.screens.txt) and the complete printer byte stream
// (<name>.printer.txt, CR LF line ends).
//
// To write the files anew from the program's output, run this test with
// VELORIN_UPDATE_GOLDEN=1 in the environment, then read every changed line
// before it is checked in: the files are the expected report, not a record of
// whatever the program printed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/report_fixture.hpp"

namespace velorin::report {
namespace {

using support::Page;
using support::ReportRun;
using support::TypedBirth;

struct GoldenCase {
  const char* name;  // file stem under golden/
  TypedBirth birth;  // output is set per run
  int aspectLines;   // lines of the aspect listing
  const char* what;  // what the case covers
};

// clang-format off
const GoldenCase kGoldenCases[] = {
    {"west_north_placidus", {"Ada Example", "25.11.1807", "1.29", "9.00", "1.00", "Atlantic",
                             "-27.24", "34.28", "p", ""}, 12,
     "west and north, Placidus, universal time before midnight of the date, 11 to 16 aspect lines"},
    {"east_south_koch", {"Bruno Beispiel", "29.06.1890", "23.43", "-3.00", "0.00", "Coral Sea",
                         "158.19", "-47.04", "k", ""}, 16,
     "east and south, Koch, universal time past midnight, exactly 16 aspect lines"},
    {"west_north_equal", {"Carla Exemplo", "16.01.2032", "22.44", "-5.00", "1.00", "Great Lakes",
                          "-83.55", "43.43", "e", ""}, 43,
     "equal houses, 43 aspect lines: three screen pauses in the listing"},
    {"east_south_placidus", {"Dmitri Primer", "22.03.1931", "15.47", "-7.30", "1.00", "Karoo",
                             "26.47", "-49.12", "p", ""}, 18,
     "east and south, Placidus, 18 aspect lines: the printer page break"},
    {"leap_day_koch", {"Eva Leap", "29.02.2000", "14.30", "1", "", "Berlin",
                       "13.24", "52.31", "K", ""}, 30,
     "a leap day, defaults echoed as typed"},
    {"polar_placidus", {"Finn Nord", "21.06.1985", "3.00", "2", "1", "Arctic Circle",
                        "25.47", "66.59", "p", ""}, 36,
     "beyond the polar circle: Porphyry cusps"},
    {"long_texts_equal", {"Zażółć Gęślą Jaźń, Ærøskøbing Þórsmörk Ñandú Øres",
                          "1.1.1950", "", "", "", "Llanfairpwllgwyngyllgogerychwyrndrobwllllantysili",
                          "-4.13", "53.13", "e", ""}, 31,
     "typed texts of the longest length, non-ASCII letters, empty answers with their defaults"},
};
// clang-format on

void PrintTo(const GoldenCase& golden, std::ostream* out) { *out << golden.name; }

std::string goldenPath(const std::string& file) {
  return std::string(VELORIN_GOLDEN_DIR) + "/" + file;
}

bool updating() {
  const char* update = std::getenv("VELORIN_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void checkGolden(const std::string& file, const std::string& actual) {
  const std::string path = goldenPath(file);
  if (updating()) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  const std::string expected = readFile(path);
  ASSERT_FALSE(expected.empty()) << "missing " << path << " (VELORIN_UPDATE_GOLDEN=1 writes it)";
  EXPECT_EQ(expected, actual) << "differs from " << path;
}

std::string renderPages(const char* mode, const std::vector<Page>& pages) {
  std::ostringstream out;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    out << mode << " page " << i + 1 << ", cursor row " << pages[i].cursorRow << " column "
        << pages[i].cursorColumn << (pages[i].cursorVisible ? ", visible" : ", hidden") << "\n"
        << pages[i].screen;
  }
  return out.str();
}

entry::BirthRecord recordWithOutput(const TypedBirth& typed, const char* output) {
  TypedBirth birth = typed;
  birth.output = output;
  return support::recordOf(birth);
}

class GoldenReport : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenReport, MatchesTheExpectedScreensAndPrinterStream) {
  const GoldenCase& golden = GetParam();
  SCOPED_TRACE(golden.what);
  const ReportRun screenRun = support::runReportOf(recordWithOutput(golden.birth, "s"));
  const ReportRun printRun = support::runReportOf(recordWithOutput(golden.birth, "p"));
  EXPECT_EQ(screenRun.chart->aspects.count, golden.aspectLines);

  EXPECT_TRUE(screenRun.printerBytes.empty());
  EXPECT_EQ(screenRun.printerReports, 0);
  EXPECT_EQ(printRun.printerReports, 1);
  checkGolden(
      std::string(golden.name) + ".screens.txt",
      renderPages("screen mode", screenRun.pages) + renderPages("print mode", printRun.pages));
  checkGolden(std::string(golden.name) + ".printer.txt", printRun.printerBytes);
}

// Every printed page is 72 lines: page 2 begins with the elements and
// crosses, a page 3 (only after a page break) with the continuation heading,
// and the report ends with the footer and 14 empty lines.
TEST_P(GoldenReport, PrintedPagesFollowThePagePlan) {
  const GoldenCase& golden = GetParam();
  SCOPED_TRACE(golden.what);
  const ReportRun run = support::runReportOf(recordWithOutput(golden.birth, "p"));
  const std::vector<std::string> lines = support::printedLines(run.printerBytes);
  const int aspectLines = run.chart->aspects.count;
  const std::size_t pages = aspectLines > 16 ? 3 : 2;
  ASSERT_EQ(lines.size(), 72 * pages);
  EXPECT_EQ(lines[0], std::string(63, '*'));
  EXPECT_EQ(lines[72], "Elements and crosses");
  if (pages == 3) {
    EXPECT_EQ(lines[144], "Aspects (continued)");
    EXPECT_EQ(lines[143], "");
  }
  const std::size_t last = lines.size() - 72;
  EXPECT_EQ(lines[last + 56], std::string(63, '*'));
  EXPECT_EQ(lines[last + 57], support::kNotice);
  for (std::size_t i = last + 58; i < lines.size(); ++i)
    EXPECT_EQ(lines[i], "") << "line " << i + 1;
}

// Only printable text and CR LF reach the printer: no form feed, no control
// code, no double rule, every line within 79 columns.
TEST_P(GoldenReport, PrinterStreamHoldsOnlyPrintableLines) {
  const GoldenCase& golden = GetParam();
  SCOPED_TRACE(golden.what);
  const ReportRun run = support::runReportOf(recordWithOutput(golden.birth, "p"));
  for (const std::string& line : support::printedLines(run.printerBytes)) {
    EXPECT_LE(support::columnsOf(line), 79U) << line;
    EXPECT_EQ(line.find(console::kDoubleLine), std::string::npos) << line;
    for (char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7F)
          << "byte " << static_cast<int>(byte) << " in " << line;
    }
  }
}

// Keys typed ahead while the report is computed, function and cursor keys
// and Escape among them, satisfy the next pauses and change no page.
TEST_P(GoldenReport, KeysTypedAheadLeaveEveryPageIntact) {
  const GoldenCase& golden = GetParam();
  SCOPED_TRACE(golden.what);
  const entry::BirthRecord record = recordWithOutput(golden.birth, "s");
  const ReportRun plain = support::runReportOf(record);
  const ReportRun typedAhead =
      support::runReportOf(record, console::keys::character(U'n'),
                           {console::keys::function(5), console::keys::kEscape, console::keys::kUp,
                            console::keys::character(U'x')});
  ASSERT_EQ(plain.pages.size(), typedAhead.pages.size());
  for (std::size_t i = 0; i < plain.pages.size(); ++i) {
    EXPECT_EQ(plain.pages[i].screen, typedAhead.pages[i].screen) << "page " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Births, GoldenReport, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace velorin::report
