// Reads "zone year month day hour minute" lines and prints for each what the
// system resolver makes of it: universal time in minutes from 1970, the
// summer minutes, the clock case and the abbreviation, or "none". With
// --zones, prints every zone name of the database instead, with --facts what
// the database says of itself; with --names, reads answers and prints the
// zone and the place each names, or "none".
#include <date/date.h>

#include <iostream>
#include <sstream>
#include <string>

#include "places/system_resolver.hpp"
#include "support/clock_case_name.hpp"
#include "zones/zone_database.hpp"

int main(int argc, char** argv) {
  const velorin::zones::ZoneDatabase database;
  if (argc == 2 && std::string(argv[1]) == "--zones") {
    for (const auto& name : database.names()) std::cout << name << '\n';
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--facts") {
    std::cout << database.dataFacts() << '\n';
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--names") {
    const velorin::places::SystemResolver resolver(database);
    std::string answer;
    while (std::getline(std::cin, answer)) {
      const auto named = resolver.zoneNamed(answer);
      const auto place = resolver.placeNamed(answer);
      std::cout << (named ? named->zone : "none") << " | "
                << (place ? place->name + ", " + place->country : "none") << '\n';
    }
    return 0;
  }
  // No atlas: the zones alone are probed.
  const velorin::places::SystemResolver resolver(database, "");
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream fields(line);
    std::string zone;
    velorin::places::LocalTime local;
    if (!(fields >> zone >> local.year >> local.month >> local.day >> local.hour >> local.minute)) {
      std::cout << "bad\n";
      continue;
    }
    const auto reading = resolver.readZone(zone, local);
    if (!reading) {
      std::cout << "none\n";
      continue;
    }
    const date::year_month_day day{date::year{local.year},
                                   date::month{static_cast<unsigned>(local.month)},
                                   date::day{static_cast<unsigned>(local.day)}};
    const long long localMinutes =
        static_cast<long long>(date::sys_days{day}.time_since_epoch().count()) * 1440 +
        local.hour * 60 + local.minute;
    std::cout << localMinutes - reading->offsetMinutes << ' ' << reading->summerMinutes << ' '
              << velorin::support::clockCaseName(reading->clockCase) << ' ' << reading->abbreviation
              << '\n';
  }
  return 0;
}
