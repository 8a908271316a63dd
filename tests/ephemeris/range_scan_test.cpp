#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "ephemeris/derived_points.hpp"
#include "ephemeris/moon.hpp"
#include "ephemeris/planets.hpp"
#include "support/chart_rows.hpp"
#include "support/element_values.hpp"
#include "support/reference_texts.hpp"
#include "timescale/time_scale.hpp"

// Every accepted birth date: no NaN or infinity anywhere, every text well formed,
// and the inner planets never further from the Sun than they can be.
namespace velorin::ephemeris {
namespace {

// The bodies checked in full. kPars is left out because only its longitude text is checked, at the
// end of isWellFormed.
constexpr BodyIndex kComputed[] = {kSun,     kMoon,   kLunarNode, kMercury, kVenus, kMars,
                                   kJupiter, kSaturn, kUranus,    kNeptune, kPluto};
// Exclusive upper limits in degrees. The scan must also exceed 27 and 46, so each maximum has to
// land in a narrow band.
constexpr double kLargestMercuryElongation = 28.0;
constexpr double kLargestVenusElongation = 47.5;

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int month, int year) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The limit is exclusive: 30 admits "00" to "29" and 60 admits "00" to "59".
bool isTwoDigits(std::string_view text, int below) {
  if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9')
    return false;
  return (text[0] - '0') * 10 + (text[1] - '0') < below;
}

// "dd.mm Name        ": the degrees and sign of the longitude itself.
bool longTextFits(std::string_view text, double longitude, const text::SignTable& signs) {
  // Two digits, a point, two digits, a blank and twelve characters of name make 18. The size is
  // tested first so that the fixed positions below exist.
  if (text.size() != 18 || text[2] != '.' || text[5] != ' ') return false;
  if (!isTwoDigits(text.substr(0, 2), 30) || !isTwoDigits(text.substr(3, 2), 60)) return false;
  // The degrees are cut off, not rounded, and the minutes are only checked to be below 60. For
  // 275.5 the floor is 275, so the text must begin with 05 and name sign 275 / 30 + 1 = 10.
  const int degrees = static_cast<int>(std::floor(longitude));
  if ((text[0] - '0') * 10 + (text[1] - '0') != degrees % 30) return false;
  const std::string_view sign = signs[static_cast<std::size_t>(degrees / 30 + 1)].view();
  const std::string_view named = text.substr(6);
  // Whatever follows the sign's name must be blank padding, so a longer name that merely begins
  // the same way fails.
  return named.substr(0, sign.size()) == sign &&
         named.find_first_not_of(' ', sign.size()) == std::string_view::npos;
}

// "-dd.mm" or " dd.mm".
bool shortTextFits(std::string_view text) {
  return text.size() == 6 && (text[0] == ' ' || text[0] == '-') && text[3] == '.' &&
         isTwoDigits(text.substr(1, 2), 30) && isTwoDigits(text.substr(4, 2), 60);
}

struct Chart {
  BodySlots bodies;
  LunarPhase phase;
};

// bodiesAt has to come first, because the phase is taken from the Sun and Moon longitudes it
// returns. computePars then works on the same slots.
Chart chartAt(double centuries, const text::SignTable& signs) {
  support::CountingStream stream;
  Chart c;
  c.bodies = support::bodiesAt(centuries, signs, stream);
  c.phase = computeLunarPhase(c.bodies.longitude[kSun], c.bodies.longitude[kMoon]);
  computePars(signs, c.bodies);
  return c;
}

// No NaN or infinity, every longitude in [0, 360) and every text well formed.
bool isWellFormed(const Chart& c, const text::SignTable& signs) {
  // the Ascendant stands in for a real one; any longitude will do
  bool ok = std::isfinite(c.phase.value) && c.phase.value >= 0.0f && c.phase.value < 360.0f;
  for (BodyIndex b : kComputed) {
    const double longitude = c.bodies.longitude[b];
    // The range test comes before longTextFits on purpose: && stops at the first failure, so a
    // longitude of 360 or a NaN never becomes an index into the sign table.
    ok = ok && std::isfinite(longitude) && longitude >= 0.0 && longitude < 360.0 &&
         longTextFits(c.bodies.longitudeText[b].view(), longitude, signs) &&
         shortTextFits(c.bodies.latitudeText[b].view());
    // For the Moon and the lunar node only the latitude text is checked, not the number behind it.
    if (b != kMoon && b != kLunarNode) ok = ok && std::isfinite(c.bodies.latitude[b]);
    // The marker is either the word or five blanks, so its width stays the same. The lunar node is
    // exempt.
    if (b != kLunarNode) {
      ok = ok && (c.bodies.retroText[b] == "retro" || c.bodies.retroText[b] == "     ");
    }
  }
  return ok && longTextFits(c.bodies.longitudeText[kPars].view(), c.bodies.longitude[kPars], signs);
}

// The earliest and latest instants the form accepts: the first minute of
// 1.1.1800 twelve hours east with 2 hours of daylight saving is 14 hours
// before its midnight in universal time, the last of 31.12.2099 twelve hours
// west is 11.98 hours after the next. A named zone reaches 16 hours either
// way (local mean time across the date line), 18 hours before midnight and
// 15.98 hours after the next. Centuries worked by hand from the day numbers
// 2378497 and 2488069.
TEST(RangeScan, TheEndsOfTheDateRangeWithTheFarthestZones) {
  const struct {
    const char* what;
    timescale::BirthInstant birth;
    double universalTime;
    double centuries;
  } kCases[] = {
      {"1.1.1800 0.00, zone 12, saving 2",
       {1, 1, 1800, 0.0, 12.0, 2.0},
       -14.0,
       -0.9999749030344556},
      {"1.1.1800 0.00, zone -12", {1, 1, 1800, 0.0, -12.0, 0.0}, 12.0, -0.9999452429842574},
      {"31.12.2099 23.59, zone -12",
       {31, 12, 2099, 23.0 + 59.0 / 60.0, -12.0, 0.0},
       35.983333333333334,
       1.9999999809871485},
      {"31.12.2099 23.59, zone 12, saving 2",
       {31, 12, 2099, 23.0 + 59.0 / 60.0, 12.0, 2.0},
       9.983333333333334,
       1.9999703209369504},
      {"1.1.1800 0.00, a named zone 16 hours east, saving 2",
       {1, 1, 1800, 0.0, 16.0, 2.0},
       -18.0,
       -0.9999794661190965},
      {"31.12.2099 23.59, a named zone 16 hours west",
       {31, 12, 2099, 23.0 + 59.0 / 60.0, -16.0, 0.0},
       39.983333333333334,
       2.0000045440717926},
  };
  const text::SignTable signs = support::standardSigns();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const timescale::TimeScale scale = timescale::computeTimeScale(c.birth);
    EXPECT_NEAR(scale.universalTime, c.universalTime, 1e-12);
    EXPECT_NEAR(scale.centuries, c.centuries, 1e-12);
    const Chart chart = chartAt(scale.centuries, signs);
    EXPECT_TRUE(isWellFormed(chart, signs))
        << "Sun " << chart.bodies.longitudeText[kSun].view() << ", Moon "
        << chart.bodies.longitudeText[kMoon].view();
  }
}

TEST(RangeScan, EveryDayOfTheAcceptedYearsGivesWellFormedTexts) {
  const text::SignTable signs = support::standardSigns();
  int failures = 0;
  // The failure count is looked at only between years, so a bad year still runs to its end and may
  // report more than ten failures.
  for (int year = 1800; year <= 2099 && failures < 10; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= daysInMonth(month, year); ++day) {
        // Start, middle and end of the local day. In zone 3 local midnight falls on the previous
        // universal day, so day changes are covered too.
        for (double hours : {0.0, 9.5, 23.99}) {
          timescale::BirthInstant birth;
          birth.day = day;
          birth.month = month;
          birth.year = year;
          birth.localTimeHours = hours;
          birth.timeZoneHours = 3.0;
          Chart c = chartAt(timescale::computeTimeScale(birth).centuries, signs);
          if (!isWellFormed(c, signs)) {
            ++failures;
            ADD_FAILURE() << day << "." << month << "." << year << " " << hours << ": Sun "
                          << c.bodies.longitudeText[kSun].view() << ", Moon "
                          << c.bodies.longitudeText[kMoon].view();
          }
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(RangeScan, InnerPlanetsStayNearTheSun) {
  const text::SignTable signs = support::standardSigns();
  double largestMercury = 0.0;
  double largestVenus = 0.0;
  // 1.1.1800 to 31.12.2099 every half day
  for (double centuries = -1.0; centuries < 2.0; centuries += 0.5 / 36525.0) {
    // Stream, earth and slots are new for every instant but shared by both calls, so nothing
    // carries over from the step before.
    support::CountingStream stream;
    BodySlots bodies;
    EarthState earth;
    computeBodies(1, 1, centuries, stream, signs, earth, bodies);
    computeBodies(6, 7, centuries, stream, signs, earth, bodies);
    // The signed difference wraps at 360, so 10 against 359 counts as 11 degrees and not 349. fabs
    // treats both sides of the Sun alike.
    largestMercury =
        std::max(largestMercury, std::fabs(support::longitudeDifference(bodies.longitude[kMercury],
                                                                        bodies.longitude[kSun])));
    largestVenus = std::max(largestVenus, std::fabs(support::longitudeDifference(
                                              bodies.longitude[kVenus], bodies.longitude[kSun])));
  }
  EXPECT_LT(largestMercury, kLargestMercuryElongation);
  EXPECT_LT(largestVenus, kLargestVenusElongation);
  // the scan is dense enough to reach the greatest elongations
  EXPECT_GT(largestMercury, 27.0);
  EXPECT_GT(largestVenus, 46.0);
}

}  // namespace
}  // namespace velorin::ephemeris
