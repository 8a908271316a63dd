// Times the look-up of names in fresh processes, as the program looks them
// up: the first name of a program (with the reading of the zone database and
// the loading of the atlas) and each later one. Linked as the program is.
//   velorin_places_timing [runs]   medians over that many processes (5)
//   velorin_places_timing --once   one process: "first_ms later_ms"
// Each process also checks that the atlas library stays out of it until the
// first name, and that the first name brings it in.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "places/atlas.hpp"
#include "zones/database_resolver.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What the form asks for a place given as the zone: its zone with the place,
// and the clocks at the birth.
bool lookUp(const velorin::places::Resolver& resolver, const char* answer) {
  const auto named = resolver.zoneNamed(answer);
  if (named && resolver.readZone(named->zone, {1941, 7, 1, 12, 0})) return true;
  std::fprintf(stderr, "no zone for \"%s\" (are the atlas and tzdata installed?)\n", answer);
  return false;
}

// Whether the process has a file of that name mapped.
bool mapped(const char* name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(name) != std::string::npos) return true;
  }
  return false;
}

int once() {
  const velorin::places::Resolver& resolver = velorin::zones::databaseResolver();
  if (mapped(velorin::places::kAtlasLibrary)) {
    std::fprintf(stderr, "the atlas was loaded before the first name\n");
    return 1;
  }
  const auto start = Clock::now();
  if (!lookUp(resolver, "London")) return 1;
  const double first = millisecondsSince(start);
  if (!mapped(velorin::places::kAtlasLibrary)) {
    std::fprintf(stderr, "the first name did not load the atlas\n");
    return 1;
  }
  const char* kLater[] = {"Paris, Texas",  "Zurich",  "Sao Paulo", "London, Ontario", "New York",
                          "Europe/Berlin", "Kolkata", "Kathmandu", "St John's",       "Manchester"};
  double slowest = 0;
  for (const char* answer : kLater) {
    const auto later = Clock::now();
    if (!lookUp(resolver, answer)) return 1;
    slowest = std::max(slowest, millisecondsSince(later));
  }
  std::printf("%.3f %.3f\n", first, slowest);
  return 0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Medians of the first and later names over fresh processes; false with a
// message when one failed.
bool timed(const char* program, int runs, double& first, double& later) {
  std::vector<double> firsts;
  std::vector<double> laters;
  for (int run = 0; run < runs; ++run) {
    const std::string command = std::string("\"") + program + "\" --once 2>&1";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) return false;
    double runFirst = 0;
    double runLater = 0;
    char output[256] = "";
    const bool read = std::fgets(output, sizeof output, child) != nullptr &&
                      std::sscanf(output, "%lf %lf", &runFirst, &runLater) == 2;
    if (pclose(child) != 0 || !read) {
      std::fprintf(stderr, "velorin_places_timing: %s",
                   output[0] != '\0' ? output : "the timing process failed\n");
      return false;
    }
    firsts.push_back(runFirst);
    laters.push_back(runLater);
  }
  first = median(firsts);
  later = median(laters);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--once") return once();
  const int runs = argc == 2 ? std::atoi(argv[1]) : 5;
  if (runs < 1) {
    std::fprintf(stderr, "usage: velorin_places_timing [runs | --once]\n");
    return 2;
  }
  double first = 0;
  double later = 0;
  if (!timed(argv[0], runs, first, later)) return 1;
  std::printf("atlas loaded before the first name: no (%d processes)\n", runs);
  std::printf("first name, with loading: %8.3f ms (limit 150 ms)%s\n", first,
              first < 150 ? "" : " OVER THE LIMIT");
  std::printf("each later name:          %8.3f ms (limit 10 ms; the slowest of ten)%s\n", later,
              later < 10 ? "" : " OVER THE LIMIT");
  return 0;
}
