// A damaged atlas library: it claims 2^31 - 1 places, every one of them
// Paris. Bound over the real library in a mount namespace of a test's own.
namespace {

struct FakeCity {
  int index = 0;
};

FakeCity paris;

}  // namespace

extern "C" {

int geonames_get_n_cities(void) { return 2147483647; }
FakeCity* geonames_get_city(int index) {
  paris.index = index;
  return &paris;
}
void geonames_city_free(FakeCity*) {}
const char* geonames_city_get_name(FakeCity*) { return "Paris"; }
const char* geonames_city_get_state(FakeCity*) { return "Ile-de-France"; }
const char* geonames_city_get_country(FakeCity*) { return "France"; }
const char* geonames_city_get_country_code(FakeCity*) { return "FR"; }
const char* geonames_city_get_timezone(FakeCity*) { return "Europe/Paris"; }
double geonames_city_get_latitude(FakeCity*) { return 48.85; }
double geonames_city_get_longitude(FakeCity*) { return 2.35; }
unsigned geonames_city_get_population(FakeCity*) { return 2000000; }

}  // extern "C"
