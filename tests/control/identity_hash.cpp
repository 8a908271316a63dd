/*
 * Runs the program over births drawn from a seed and folds what it does into one hash, so two
 * builds that behave alike give the same number. For each birth and each pairing of house system
 * and output mode, cycleChart repeats the form and the calculation to hash the record and chart
 * state, then runCycle plays a full session on a virtual console and hashes the screens and
 * printed bytes. One IdentityHash runs through it all, so the order of draws, fields and cycles is
 * part of the result.
 */
#include "control/identity_hash.hpp"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "chart/chart.hpp"
#include "chart/chart_state.hpp"
#include "console/console.hpp"
#include "console/key.hpp"
#include "console/virtual_console.hpp"
#include "control/program.hpp"
#include "control/reference_data.hpp"
#include "entry/answers.hpp"
#include "entry/birth_record.hpp"
#include "entry/entry_form.hpp"
#include "places/resolver.hpp"
#include "printer/printer.hpp"

namespace velorin::control {

void IdentityHash::add(std::string_view bytes) noexcept {
  for (const char c : bytes) {
    // Without the cast a byte from 0x80 up would be sign-extended where char is signed, and the
    // same text would hash differently there.
    state_ ^= static_cast<unsigned char>(c);
    state_ *= 0x100000001b3U;
  }
}

void IdentityHash::addText(std::string_view text) noexcept {
  // The length goes first so that neighbouring texts cannot run together: "ab", "c" and "a", "bc"
  // feed different bytes to the hash.
  addInteger(text.size());
  add(text);
}

void IdentityHash::addInteger(std::uint64_t value) noexcept {
  // The bytes go in as they lie in memory, so hashes can be compared between machines of the same
  // byte order.
  std::array<char, sizeof value> bytes{};
  std::memcpy(bytes.data(), &value, sizeof value);
  add({bytes.data(), bytes.size()});
}

void IdentityHash::addReal(double value) noexcept {
  // The bit pattern counts and not the value: a difference in the last bit goes into the hash, and
  // so does 0.0 against -0.0.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  addInteger(bits);
}

namespace {

const Settings kSettings{"my friends", "Computed with Velorin from its built-in tables"};
constexpr std::string_view kPause = "Press any key to continue";
// This text and kPause are matched against the start of the cursor's row. If the program words
// them otherwise, runCycle sends no key and the cycle does not count.
constexpr std::string_view kPrompt = "Another horoscope (y/n)? ";

// clang-format off
// Typed names and places: empty answers, ASCII, several-byte characters and
// answers of the full 49 characters.
static constexpr std::array<std::string_view, 6> kNames = {
    "Ada Lovelace", "", "Łukasz Żółkiewski", "Jean-Baptiste Émile d'Orléans",
    "Maximiliane Friederike Charlotte von Hohenzollern", "☉☽ Ω",
};
static constexpr std::array<std::string_view, 6> kPlaces = {
    "London", "", "Zürich", "Þórshöfn", "São Paulo", "Llanfairpwllgwyngyllgogerychwyrndrobwllllantysi",
};
// The size of a table is the n of a draw and its order decides what an index means, so an added,
// removed or moved name, place or daylight saving gives other births for the same seed.
static constexpr std::array<std::string_view, 5> kDaylightSavings = {"0", ".3", "1", "1.30", "2"};
static constexpr std::array<std::string_view, 3> kHouseSystems = {"p", "k", "e"};
static constexpr std::array<std::string_view, 2> kOutputModes = {"s", "p"};
// clang-format on

// Draws from a generator whose sequence is fixed by the standard; the
// library's distributions are not, so the reduction is our own.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : engine_(seed) {}
  // A whole number from 0 to n - 1.
  int below(int n) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(n)); }

 private:
  // Moves on by one number with each draw, so one draw more or less shifts those that follow.
  std::mt19937_64 engine_;
};

bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int daysInMonth(int month, int year) {
  static constexpr std::array<int, 13> kDays = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month)];
}

// "[-]w.mm" with w whole units and mm minutes.
std::string wholeAndMinutes(bool negative, int whole, int minutes) {
  // The sign comes apart from the number because a whole part of 0 cannot carry one: -0.30 needs
  // negative, 0 and 30.
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%s%d.%02d", negative ? "-" : "", whole, minutes);
  return text.data();
}

// An hh.mm or dd.mm value from -limit to +limit whole units.
std::string signedWholeAndMinutes(Draw& draw, int limit) {
  const int whole = draw.below(limit + 1);
  // At the limit the minutes are 0 and no number is drawn for them, which keeps the value in
  // range: with limit 12, 11.59 can come up but 12.59 cannot.
  const int minutes = whole == limit ? 0 : draw.below(60);
  const bool negative = draw.below(2) == 1;
  return wholeAndMinutes(negative, whole, minutes);
}

// The birth's answers; house system and output are set for each run.
entry::TypedAnswers drawBirth(Draw& draw) {
  entry::TypedAnswers answers;
  answers.name = kNames[static_cast<std::size_t>(draw.below(kNames.size()))];
  const int year = 1800 + draw.below(300);
  const int month = 1 + draw.below(12);
  // Drawn after month and year, which set its range, so the date exists: February 1900 gives 1 to
  // 28.
  const int day = 1 + draw.below(daysInMonth(month, year));
  std::array<char, 32> date{};
  std::snprintf(date.data(), date.size(), "%02d.%02d.%d", day, month, year);
  answers.date = date.data();
  // each draw in a statement of its own: the order of a call's arguments is
  // the compiler's choice, and both compilers must draw the same births
  const int hour = draw.below(24);
  const int minute = draw.below(60);
  answers.time = wholeAndMinutes(false, hour, minute);
  answers.zone = signedWholeAndMinutes(draw, 12);
  answers.daylightSaving =
      kDaylightSavings[static_cast<std::size_t>(draw.below(kDaylightSavings.size()))];
  answers.place = kPlaces[static_cast<std::size_t>(draw.below(kPlaces.size()))];
  answers.longitude = signedWholeAndMinutes(draw, 180);
  answers.latitude = signedWholeAndMinutes(draw, 67);
  return answers;
}

void typeForm(console::VirtualConsole& console, const entry::TypedAnswers& answers) {
  // In the order the form asks, since the keys are queued ahead of the questions; a refused answer
  // would push the rest out of step until the keys ran out.
  for (const std::string* field : {&answers.name, &answers.date, &answers.time, &answers.zone,
                                   &answers.daylightSaving, &answers.place, &answers.longitude,
                                   &answers.latitude, &answers.houseSystem, &answers.output}) {
    console.typeLine(*field);
  }
  console.typeLine("");  // data correct
}

// Takes the typed texts and also the numbers made from them, so a change in how a text is read
// shows even when the text stays the same.
void addRecord(IdentityHash& hash, const entry::BirthRecord& record) {
  for (const std::string* text :
       {&record.nameText, &record.dateText, &record.timeText, &record.timeZoneText,
        &record.daylightSavingText, &record.placeText, &record.longitudeEastText,
        &record.latitudeNorthText}) {
    hash.addText(*text);
  }
  for (const double value :
       {record.day, record.month, record.year, record.localTimeHours, record.timeZoneHours,
        record.daylightSavingHours, record.longitudeEast, record.latitudeNorth}) {
    hash.addReal(value);
  }
  hash.addInteger(static_cast<std::uint64_t>(record.houseSystem));
  hash.addInteger(static_cast<std::uint64_t>(record.outputMode));
}

template <typename Texts>
void addTexts(IdentityHash& hash, const Texts& texts) {
  for (const auto& text : texts) hash.addText(text.view());
}

template <typename Reals>
void addReals(IdentityHash& hash, const Reals& reals) {
  for (const double value : reals) hash.addReal(value);
}

// Every field of the chart state, in the order of its declaration.
void addChart(IdentityHash& hash, const chart::ChartState& chart) {
  addReals(hash, std::array{chart.time.dayNumber, chart.time.universalTime, chart.time.centuries,
                            chart.time.obliquity});
  addReals(hash,
           std::array{chart.angles.siderealTime, chart.angles.midheaven, chart.angles.ascendant});
  addReals(hash, chart.cusps.cusp);
  addTexts(hash, chart.cusps.cuspText);
  hash.addInteger(chart.cusps.porphyryFallback ? 1U : 0U);
  addReals(hash, chart.bodies.longitude);
  addReals(hash, chart.bodies.latitude);
  addTexts(hash, chart.bodies.longitudeText);
  addTexts(hash, chart.bodies.latitudeText);
  addTexts(hash, chart.bodies.retroText);
  addReals(hash, chart.earth.position);
  addReals(hash, chart.earth.sunVelocity);
  hash.addReal(static_cast<double>(chart.lunarPhase.value));
  hash.addText(chart.lunarPhase.text.view());
  addTexts(hash, chart.houseText);
  hash.addText(chart.greenwichTimeText.view());
  hash.addText(chart.localTimeText.view());
  hash.addText(chart.siderealTimeText.view());
  for (const auto& row : chart.elementCrossTally.count) addReals(hash, row);
  // The loop below takes each slot of the list and not just the first count, so unused slots go
  // into the hash too. They need a fixed value, which cycleChart gives by starting from a
  // value-initialized chart.
  hash.addInteger(static_cast<std::uint64_t>(chart.aspects.count));
  hash.addInteger(chart.aspects.truncated ? 1U : 0U);
  for (const analysis::FoundAspect& found : chart.aspects.aspect) {
    hash.addInteger(static_cast<std::uint64_t>(found.first));
    hash.addInteger(static_cast<std::uint64_t>(found.second));
    hash.addInteger(static_cast<std::uint64_t>(found.row));
    hash.addReal(found.separation);
    hash.addReal(found.deviation);
  }
  hash.addInteger(static_cast<std::uint64_t>(chart.aspectLineCount));
}

// The chart state of the cycle: the same tables, the record the form makes
// of the same keys, and the chart of computeChart. runProgram keeps its own
// state to itself, so the stages run once more here in the cycle's order.
chart::ChartState cycleChart(const entry::TypedAnswers& answers, IdentityHash& hash) {
  ReferenceDataStream stream;
  const chart::ReferenceTables tables = readReferenceTables(stream);
  console::VirtualConsole console;
  typeForm(console, answers);
  entry::BirthRecord record;
  chart::ChartState chart{};
  if (entry::enterBirthData(console, kSettings.dedication, places::NoResolver{}, record) !=
      entry::EntryOutcome::confirmed) {
    // A marker in place of the record; the chart goes back with its initial values.
    hash.addText("not confirmed");
    return chart;
  }
  addRecord(hash, record);
  chart::computeChart(record, tables, stream, chart);
  return chart;
}

// One whole program run: the form, the report and "n" at the closing prompt.
// A key at every pause; the screen and cursor at every wait go into the hash.
bool runCycle(const entry::TypedAnswers& answers, IdentityHash& hash) {
  console::VirtualConsole console;
  printer::StringPrinter printer;
  typeForm(console, answers);
  bool prompted = false;
  console.onKeyWait([&](const console::VirtualConsole& screen) {
    hash.addText(screen.toString());
    hash.addInteger(static_cast<std::uint64_t>(screen.cursorRow()));
    hash.addInteger(static_cast<std::uint64_t>(screen.cursorColumn()));
    hash.addInteger(screen.cursorVisible() ? 1U : 0U);
    // Keys of the form are still queued, so the program has one to read; a key added now would
    // wait behind them and could answer a later question.
    if (console.pendingKeys() > 0) return;
    const bool atPrompt = screen.rowText(screen.cursorRow()).rfind(kPrompt, 0) == 0;
    const bool atPause = screen.rowText(screen.cursorRow()).rfind(kPause, 0) == 0;
    // At a wait that is neither, no key is typed, and the session ends in SessionEnd for want of
    // one.
    if (atPrompt) {
      prompted = true;
      console.type(console::keys::character(U'n'));
    } else if (atPause) {
      console.type(console::keys::character(U' '));
    }
  });
  int status = -1;
  try {
    status = runProgram(console, printer, kSettings, places::NoResolver{});
  } catch (const console::SessionEnd&) {
    status = -1;  // the keys ran out: an answer was refused
  }
  // The -1 of a session that ended early becomes the largest 64-bit value, so it cannot be taken
  // for status 0.
  hash.addInteger(static_cast<std::uint64_t>(status));
  hash.addText(printer.bytes());
  return status == 0 && prompted;
}

}  // namespace

IdentityResult identityHash(std::uint64_t seed, int births) {
  Draw draw(seed);
  IdentityHash hash;
  IdentityResult result;
  result.seed = seed;
  result.births = births;
  // Six steps a birth, from three house systems and two outputs. births must not be negative, as
  // the cast would turn it into a huge size.
  result.steps.reserve(static_cast<std::size_t>(births) * kHouseSystems.size() *
                       kOutputModes.size());
  for (int n = 0; n < births; ++n) {
    entry::TypedAnswers answers = drawBirth(draw);
    for (const std::string_view houseSystem : kHouseSystems) {
      for (const std::string_view outputMode : kOutputModes) {
        answers.houseSystem = houseSystem;
        answers.output = outputMode;
        // cycleChart runs before the body of addChart, as its result is an argument, so the record
        // goes into the hash ahead of the chart.
        addChart(hash, cycleChart(answers, hash));
        if (runCycle(answers, hash)) ++result.cycles;
        // The running value and not that of one cycle: where two runs part, the first step that
        // differs names the birth and the settings.
        result.steps.push_back({n, houseSystem, outputMode, hash.value()});
      }
    }
  }
  result.hash = hash.value();
  return result;
}

std::string stepLine(const IdentityStep& step) {
  std::array<char, 96> line{};
  // A string_view need not end in a null, so %.*s gets the length, and printf takes that as an
  // int.
  std::snprintf(line.data(), line.size(), "cycle birth=%d houses=%.*s output=%.*s hash=%016" PRIx64,
                step.birth, static_cast<int>(step.houseSystem.size()), step.houseSystem.data(),
                static_cast<int>(step.outputMode.size()), step.outputMode.data(), step.hash);
  return line.data();
}

std::string summaryLine(const IdentityResult& result) {
  std::array<char, 96> line{};
  // cycles is births times 6 when every cycle reached the prompt and ended with 0, so 2 births
  // give 12. The longest line takes 94 characters and the closing null, which fits the 96.
  std::snprintf(line.data(), line.size(),
                "identity seed=%" PRIu64 " births=%d cycles=%d hash=%016" PRIx64, result.seed,
                result.births, result.cycles, result.hash);
  return line.data();
}

}  // namespace velorin::control
