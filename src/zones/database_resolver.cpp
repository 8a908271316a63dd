/*
 * Builds the shared resolver on the first call and returns it afterwards.
 */
#include "zones/database_resolver.hpp"

#include "places/system_resolver.hpp"
#include "zones/zone_database.hpp"

namespace velorin::zones {

const places::Resolver& databaseResolver() {
  // Declared first, so it outlives the resolver.
  static const ZoneDatabase zones;
  static const places::SystemResolver resolver(zones);
  return resolver;
}

}  // namespace velorin::zones
