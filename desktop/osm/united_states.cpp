#include "desktop/osm/united_states.h"

#include <cctype>
#include <string>
#include <vector>

#include "desktop/osm/extract_area.h"

namespace ostrel::desktop {
namespace {

// The lower 48 states, clockwise from the north-west (longitude, latitude).
// The north edge takes in the south of Canada and the Great Lakes and the
// sea edges lie offshore: no address there has five-digit postcodes (Saint
// Pierre and Miquelon's, east of -60, stay out). From the Gulf the edge is
// the Mexican border: the Rio Grande upstream from its mouth, the land
// border's lines west to the Pacific.
constexpr LonLat kLower48[] = {
    {-125.0, 49.4},     {-66.5, 49.4},      {-66.5, 44.5},      {-69.0, 41.5},      {-71.0, 40.8},
    {-74.0, 39.0},      {-75.2, 35.0},      {-77.5, 33.5},      {-80.0, 31.0},      {-79.7, 27.0},
    {-79.9, 25.0},      {-80.3, 24.3},      {-82.2, 24.3},      {-83.3, 24.4},      {-83.3, 27.0},
    {-85.5, 29.0},      {-88.0, 28.5},      {-90.5, 28.5},      {-93.5, 29.2},      {-95.5, 28.3},
    {-96.6, 27.5},      {-97.0, 26.3},
    // The Rio Grande, from its mouth.
    {-97.146, 25.956},  {-97.30, 25.93},    {-97.50, 25.892},   {-97.68, 26.03},    {-98.00, 26.06},
    {-98.27, 26.09},    {-98.55, 26.22},    {-98.80, 26.36},    {-99.02, 26.40},    {-99.17, 26.57},
    {-99.45, 27.02},    {-99.51, 27.495},   {-99.87, 27.80},    {-100.29, 28.29},   {-100.51, 28.70},
    {-100.92, 29.35},   {-101.40, 29.77},   {-102.30, 29.88},   {-102.68, 29.74},   {-103.16, 28.97},
    {-103.70, 29.20},   {-104.39, 29.56},   {-104.70, 29.90},   {-105.00, 30.30},   {-105.55, 30.85},
    {-106.00, 31.39},   {-106.30, 31.62},   {-106.487, 31.750}, {-106.528, 31.784},
    // The land border to the Pacific.
    {-108.2085, 31.7838}, {-108.2085, 31.3322}, {-111.0748, 31.3322}, {-114.8133, 32.4942},
    {-114.7196, 32.7183}, {-117.1236, 32.5343},
    // Offshore up the Pacific coast (the Coronado islands, Mexico's, stay out).
    {-117.4, 32.52},    {-119.5, 32.3},     {-121.5, 33.8},     {-124.5, 37.0},     {-125.0, 40.0},
};

// The states and territories beyond: boxes (west, south, east, north).
struct Box {
  double west, south, east, north;
};
constexpr Box kBeyond[] = {
    {-180.0, 51.0, -129.9, 71.6},  // Alaska (with the Yukon's and British Columbia's edge)
    {172.0, 51.0, 180.0, 53.2},    // the Aleutians west of the 180th meridian
    {-178.5, 18.8, -154.7, 28.5},  // Hawaii
    {-67.95, 17.6, -64.5, 18.6},   // Puerto Rico and the Virgin Islands
    {144.5, 13.1, 146.2, 20.6},    // Guam and the Northern Mariana Islands
    {-171.2, -14.7, -168.0, -11.0},  // American Samoa
};

const ExtractArea& Lower48() {
  static const ExtractArea area = ExtractArea::OfRings({Ring(std::begin(kLower48), std::end(kLower48))}, {});
  return area;
}

}  // namespace

bool InUnitedStates(LonLat at) {
  for (const Box& b : kBeyond)
    if (at.lon >= b.west && at.lon <= b.east && at.lat >= b.south && at.lat <= b.north) return true;
  return Lower48().Contains(at);
}

bool NamesUnitedStates(std::string_view country) {
  std::string upper;
  for (char c : country)
    if (c != ' ' && c != '.') upper += char(std::toupper(static_cast<unsigned char>(c)));
  return upper == "US" || upper == "USA";
}

}  // namespace ostrel::desktop
