// The outline that tells an address in the United States from one abroad,
// where a neighbour's postcodes are five digits too: the towns either side
// of the Mexican border, the islands near Cuba and the Dominican Republic,
// and the states apart from the lower 48.
#include "desktop/osm/united_states.h"

#include <gtest/gtest.h>

namespace ostrel::desktop {
namespace {

TEST(UnitedStates, TheOutlineTellsTheTownsEitherSideOfTheBorders) {
  const struct Case {
    const char* where;
    LonLat at;
    bool in;
  } cases[] = {
      {"San Ysidro", {-117.0430, 32.5560}, true},      {"Tijuana", {-117.0300, 32.5260}, false},
      {"Calexico", {-115.4990, 32.6790}, true},        {"Mexicali", {-115.4550, 32.6250}, false},
      {"Nogales, Arizona", {-110.9400, 31.3430}, true}, {"Nogales, Sonora", {-110.9450, 31.3120}, false},
      {"El Paso", {-106.4870, 31.7590}, true},         {"Ciudad Juarez", {-106.4870, 31.7390}, false},
      {"Laredo", {-99.5070, 27.5060}, true},           {"Nuevo Laredo", {-99.5160, 27.4760}, false},
      {"Brownsville", {-97.4975, 25.9017}, true},      {"Matamoros", {-97.5042, 25.8797}, false},
      {"Key West", {-81.7800, 24.5550}, true},         {"Havana", {-82.3660, 23.1136}, false},
      {"San Juan", {-66.1057, 18.4655}, true},         {"Santo Domingo", {-69.9312, 18.4861}, false},
      {"Anchorage", {-149.9003, 61.2181}, true},       {"Honolulu", {-157.8583, 21.3069}, true},
      {"Hagatna", {144.7520, 13.4757}, true},          {"Seattle", {-122.3321, 47.6062}, true},
      {"Boston", {-71.0589, 42.3601}, true},           {"Saint-Pierre", {-56.1773, 46.7811}, false},
      {"Muenchen", {11.5755, 48.1374}, false},         {"Monterrey", {-100.3161, 25.6866}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(InUnitedStates(c.at), c.in) << c.where;
}

TEST(UnitedStates, AnAddressCountryNamesTheUnitedStatesInItsUsualSpellings) {
  for (const char* us : {"US", "us", "USA", "U.S.A.", "U.S."}) EXPECT_TRUE(NamesUnitedStates(us)) << us;
  for (const char* other : {"DE", "MX", "", "UK", "Deutschland"}) EXPECT_FALSE(NamesUnitedStates(other)) << other;
}

}  // namespace
}  // namespace ostrel::desktop
