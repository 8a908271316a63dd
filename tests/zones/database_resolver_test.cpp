#include "zones/database_resolver.hpp"

#include <gtest/gtest.h>

namespace velorin::zones {
namespace {

// The program's resolver is one for the whole process, on the system's zone
// database and its atlas.
TEST(DatabaseResolver, IsOneForTheProcessAndKnowsZonesAndPlaces) {
  EXPECT_EQ(&databaseResolver(), &databaseResolver());
  const auto zone = databaseResolver().zoneNamed("europe/berlin");
  ASSERT_TRUE(zone.has_value());
  EXPECT_EQ(zone->zone, "Europe/Berlin");
  EXPECT_EQ(zone->place, std::nullopt);
  const auto place = databaseResolver().zoneNamed("Berlin");
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(place->zone, "Europe/Berlin");
  EXPECT_TRUE(place->place.has_value());
  EXPECT_EQ(databaseResolver().zoneNamed("Europe/Berlinn"), std::nullopt);
}

}  // namespace
}  // namespace velorin::zones
