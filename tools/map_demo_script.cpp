// map_demo_script --osm FILE [--bbox W,S,E,N | --polygon FILE] TEMPLATE OUT:
// writes the headless demonstration of a map set built from an
// OpenStreetMap extract (scripts/demo --osm). It reads the extract as the
// map builder does, with --bbox or --polygon only the area map_build cut
// out of it (desktop/osm/extract_area.h), and fills the template's fields
// (scripts/demo_osm.script) with what the program will show on that map:
//
//   @POSITION@        where the map is: the extract's largest place (of a
//                     cut, the area's; the box's centre where it has no
//                     place), "43 44.536 N, 7 25.200 E"
//   @LATITUDE_KEYS@   the script lines that type it into the position entry
//   @LONGITUDE_KEYS@  (digits, then Up on the hemisphere letter to make the
//                     entry's N into S and its W into E where needed)
//   @STREET@          a street of the extract: the base of its name (the
//                     street list shows it in every row of the street),
//                     of the named street with the most houses whose base
//                     is plain ASCII letters and blanks, so that the
//                     script can type it and find it
//   @STREET_UPPER@    the same in capitals (the name dialog's completion)
//   @STREET_KEYS@     the lines that type it
//   @STREET_SHOWN@    its whole name as the program shows it, "N Main St"
//   @CATEGORY@        the category of points of interest with the most
//                     points, as GOTO lists it
//   @CATEGORY_KEYS@   the Up presses from the top of the map group's list
//                     that reach it (the list wraps to its last rows, the
//                     map set's categories in name order)
//   @POI@             the point of that category nearest the centre (its
//                     name when it is plain ASCII and short enough for the
//                     list's row, else the category: the list's title)
//   @SUBCATEGORY_KEYS@  ENTER on "All subcategories" when the category
//   @SUBCATEGORY_BACK@  lists its kinds (more than one tag value: a
//                     category of one kind opens its search at once),
//                     and ESC back over that list (else nothing)
//
// It prints the centre as "LATITUDE LONGITUDE" (decimal degrees) on
// standard output, for the receiver emulator. Exit status 0; 2 for bad
// arguments; 3 when the --bbox or --polygon cannot be used (refused before
// anything is read or written); 1 when the extract cannot be read (its
// message), has no street the script can type or no point of interest in a
// category (in the area, of a cut).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/common/tool_command_line.h"
#include "desktop/osm/extract_area.h"
#include "desktop/osm/osm_extract_reader.h"
#include "desktop/osm/street_addresses.h"
#include "geodesy/datums/geodesy_constants.h"

namespace {

using namespace ostrel::desktop;

constexpr int kBadArea = 3;

constexpr const char* kUsage[] = {"--osm FILE [--bbox W,S,E,N | --polygon FILE] TEMPLATE OUT"};
constexpr ToolOption kOptions[] = {
    {"--osm", "FILE", "the extract map_build read (.osm XML, .osm.pbf, .osm.gz,\n.osm.bz2)"},
    {"--bbox", "W,S,E,N",
     "the box map_build cut out of it, if it did: only what lies\n"
     "inside is read, and the place is the area's largest"},
    {"--polygon", "FILE", "the same for the polygon of FILE (.poly or GeoJSON)"},
};
constexpr ToolHelp kHelp{
    "map_demo_script",
    "writes the headless demonstration of a map set map_build made from an\n"
    "OpenStreetMap extract: the template's @NAME@ fields filled with where the\n"
    "map is (its largest place), a street of it and a category of its points\n"
    "of interest.",
    kUsage,
    "the extract of --osm (within --bbox or --polygon) and TEMPLATE, the\n"
    "script's template (scripts/demo_osm.script).",
    "OUT, the script, filled in (written last, only when all is found); the\n"
    "place as \"LATITUDE LONGITUDE\" on standard output.",
    kOptions,
    "0 written; 1 the template or the extract cannot be read or\n"
    "holds no street or point of interest the script can show, or OUT cannot be\n"
    "written; 2 usage; 3 the --bbox or --polygon cannot be used."};

struct Arguments {
  std::string extract, templatePath, outPath;
  std::optional<std::string> bbox;
  std::optional<std::string> polygon;
};

// The arguments of a command line read; a message for a wrong one.
std::optional<std::string> ArgumentsOf(const ToolCommandLine& command, Arguments& arguments) {
  if (!command.Has("--osm")) return "--osm FILE is needed";
  if (command.Has("--bbox") && command.Has("--polygon")) return "--bbox and --polygon exclude each other";
  arguments.extract = *command.Value("--osm");
  arguments.bbox = command.Value("--bbox");
  arguments.polygon = command.Value("--polygon");
  arguments.templatePath = command.Operands()[0];
  arguments.outPath = command.Operands()[1];
  return std::nullopt;
}

// The read of the extract, with the area of --bbox or --polygon when given;
// false (told, naming the option or the file) when it cannot be used.
bool ReadOptionsOf(const Arguments& arguments, OsmReadOptions& options) {
  options.skipDamagedObjects = true;
  if (!arguments.bbox && !arguments.polygon) return true;
  const ExtractAreaResult area =
      arguments.bbox ? ParseBoxText(*arguments.bbox) : ReadAreaFile(std::filesystem::path(*arguments.polygon));
  if (!area.Ok()) {
    std::fprintf(stderr, "map_demo_script: area: %s\n", area.error.c_str());
    std::fprintf(stderr, "map_demo_script: nothing was written\n");
    return false;
  }
  options.area = area.area.front();
  return true;
}

bool PlainAscii(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The script lines that type each character: a letter as itself, anything
// else (a digit or a blank would not read as one) by its code.
std::string Typed(const std::string& characters) {
  std::string lines;
  for (char c : characters) {
    if (std::isalpha(static_cast<unsigned char>(c)))
      lines += std::string("char ") + c + "\n";
    else
      lines += "char " + std::to_string(int(static_cast<unsigned char>(c))) + "\n";
  }
  return lines;
}

// Degrees as the position entry takes them: whole degrees (width digits)
// and minutes to the thousandth, "4344536" for 43 44.536.
std::string EntryDigits(double degrees, int width) {
  const long thousandths = std::lround(std::fabs(degrees) * 60000.0);
  char text[48];  // room for any two numbers of a long, whatever the degrees
  std::snprintf(text, sizeof text, "%0*ld%05ld", width, thousandths / 60000, thousandths % 60000);
  return text;
}

std::string ShownPosition(double degrees, char positive, char negative) {
  const long thousandths = std::lround(std::fabs(degrees) * 60000.0);
  char text[32];
  std::snprintf(text, sizeof text, "%ld %02ld.%03ld %c", thousandths / 60000, thousandths % 60000 / 1000,
                thousandths % 1000, degrees < 0 ? negative : positive);
  return text;
}

constexpr size_t kMaxWaitedPoiName = 20;  // a list row shows it whole
constexpr size_t kMaxTypedBase = 15;  // the name dialog shows 15 characters

size_t HouseCount(const Street& street) {
  size_t n = 0;
  for (const StreetSegment& segment : street.segments) n += segment.left.houses.size() + segment.right.houses.size();
  return n;
}

// The street the script types: a base of plain ASCII letters and blanks
// that starts with a letter and fits the name dialog's row and the street
// list's (kMaxTypedBase); the most houses, then the first in the extract.
const Street* ChosenStreet(const OsmModel& model) {
  const Street* best = nullptr;
  for (const Street& street : model.streets) {
    const std::string& base = street.name.base;
    if (base.empty() || base.size() > kMaxTypedBase || !std::isalpha(static_cast<unsigned char>(base[0])) || !PlainAscii(street.name.Display()))
      continue;
    if (!std::all_of(base.begin(), base.end(), [](char c) { return c == ' ' || std::isalpha(static_cast<unsigned char>(c)); }))
      continue;
    if (best == nullptr || HouseCount(street) > HouseCount(*best)) best = &street;
  }
  return best;
}

double SquaredDistance(LonLat a, LonLat b) {
  const double dx = (a.lon - b.lon) * std::cos(ostrel::DegreesToRadians(b.lat)), dy = a.lat - b.lat;
  return dx * dx + dy * dy;
}

void ReplaceAll(std::string& text, const std::string& field, const std::string& value) {
  for (size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size()))
    text.replace(at, field.size(), value);
}

bool ReadTemplate(const std::string& templatePath, std::string& script) {
  std::ifstream in(templatePath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "map_demo_script: cannot read the template %s\n", templatePath.c_str());
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  script = buffer.str();
  return true;
}

// The category of points of interest the script opens: the one with the
// most points, where the map group's list shows it.
struct ShownCategory {
  std::string name;
  int upPresses = 0;  // from the top of the map group's list
  const Poi* nearest = nullptr;  // its point nearest the centre
  bool subcategories = false;  // it lists its kinds (more than one tag value)
};

std::optional<ShownCategory> ChosenCategory(const OsmModel& model, LonLat centre) {
  // The points of each category, by the category's name: the map group's
  // list ends with every category in name order, with points or without.
  std::map<std::string, std::vector<const Poi*>> byName;
  for (int c = 0; c < kPoiCategoryCount; ++c) byName[PoiCategoryName(PoiCategory(c))];
  for (const Poi& poi : model.pois) byName[PoiCategoryName(poi.category)].push_back(&poi);
  auto chosen = byName.begin();
  for (auto it = byName.begin(); it != byName.end(); ++it)
    if (it->second.size() > chosen->second.size()) chosen = it;
  if (chosen->second.empty()) return std::nullopt;
  ShownCategory shown;
  shown.name = chosen->first;
  shown.upPresses = int(std::distance(chosen, byName.end()));
  shown.nearest = *std::min_element(chosen->second.begin(), chosen->second.end(), [&](const Poi* a, const Poi* b) {
    return SquaredDistance(a->at, centre) < SquaredDistance(b->at, centre);
  });
  std::set<std::string> kinds;
  for (const Poi* poi : chosen->second) kinds.insert(poi->kind);
  shown.subcategories = kinds.size() > 1;
  return shown;
}

// Fills the template's fields (the list at the top of this file).
void FillTemplate(std::string& script, LonLat centre, const Street& street, const ShownCategory& category) {
  const std::string& base = street.name.base;
  std::string latitudeKeys = Typed(EntryDigits(centre.lat, 2));
  if (centre.lat < 0) latitudeKeys += "key 0x26\n";
  std::string longitudeKeys = Typed(EntryDigits(centre.lon, 3));
  if (centre.lon >= 0) longitudeKeys += "key 0x26\n";
  std::string categoryKeys;
  for (int i = 0; i < category.upPresses; ++i) categoryKeys += "key 0x26\n";
  // A field that stands alone on its line takes the line's end with it.
  auto lines = [](std::string keys) {
    if (!keys.empty() && keys.back() == '\n') keys.pop_back();
    return keys;
  };
  const bool subcategories = category.subcategories;
  const Poi* nearest = category.nearest;

  ReplaceAll(script, "@POSITION@", ShownPosition(centre.lat, 'N', 'S') + ", " + ShownPosition(centre.lon, 'E', 'W'));
  ReplaceAll(script, "@LATITUDE_KEYS@", lines(latitudeKeys));
  ReplaceAll(script, "@LONGITUDE_KEYS@", lines(longitudeKeys));
  ReplaceAll(script, "@STREET_KEYS@", lines(Typed(Upper(base))));
  ReplaceAll(script, "@STREET_UPPER@", Upper(base));
  ReplaceAll(script, "@STREET_SHOWN@", street.name.Display());
  ReplaceAll(script, "@STREET@", base);
  ReplaceAll(script, "@CATEGORY_KEYS@", lines(categoryKeys));
  ReplaceAll(script, "@SUBCATEGORY_KEYS@\n", subcategories ? "until 20000 text All subcategories\nkey 13\n" : "");
  ReplaceAll(script, "@SUBCATEGORY_BACK@\n", subcategories ? "key 0x1B\nuntil 20000 text All subcategories\n" : "");
  ReplaceAll(script, "@CATEGORY@", category.name);
  const bool poiShown = PlainAscii(nearest->name) && nearest->name.size() <= kMaxWaitedPoiName;
  ReplaceAll(script, "@POI@", poiShown ? nearest->name : category.name);
}

}  // namespace

int main(int argc, char** argv) {
  ostrel::desktop::ToolCommandLine command;
  if (!command.Read(argc, argv, kHelp, 2, 2)) return command.ExitStatus();
  Arguments given;
  if (const std::optional<std::string> wrong = ArgumentsOf(command, given)) return WrongCommandLine(kHelp, *wrong);
  const Arguments* arguments = &given;
  OsmReadOptions options;
  if (!ReadOptionsOf(*arguments, options)) return kBadArea;
  // How the messages name what was read: the extract, or its cut.
  const std::string extract = arguments->extract;
  const std::string read = arguments->bbox      ? extract + " within the box " + *arguments->bbox
                           : arguments->polygon ? extract + " within the polygon of " + *arguments->polygon
                                                : extract;

  std::string script;
  if (!ReadTemplate(arguments->templatePath, script)) return 1;
  const OsmReadResult result = ReadOsmExtract(extract, options);
  if (result.failure) {
    std::fprintf(stderr, "map_demo_script: %s\n", result.failure.message.c_str());
    return 1;
  }
  const OsmModel& model = result.model;
  if (model.bounds.IsEmpty()) {
    std::fprintf(stderr, "map_demo_script: %s holds no position\n", read.c_str());
    return 1;
  }
  // The largest place, where map_build's start-up view stands too (with an
  // area, the area's); without places the centre of the bounds (with an
  // area, the area's box within the extract's).
  const Place* largest = LargestPlace(model);
  const LonLat centre = largest != nullptr ? largest->at
                                           : LonLat{(model.bounds.southWest.lon + model.bounds.northEast.lon) / 2,
                                                    (model.bounds.southWest.lat + model.bounds.northEast.lat) / 2};

  const Street* street = ChosenStreet(model);
  if (street == nullptr) {
    std::fprintf(stderr, "map_demo_script: %s has no street whose name is plain letters\n", read.c_str());
    return 1;
  }
  const std::optional<ShownCategory> category = ChosenCategory(model, centre);
  if (!category) {
    std::fprintf(stderr, "map_demo_script: %s has no point of interest in a category\n", read.c_str());
    return 1;
  }
  FillTemplate(script, centre, *street, *category);

  const std::string& outPath = arguments->outPath;
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out << script;
  out.close();
  if (!out) {
    std::fprintf(stderr, "map_demo_script: cannot write %s\n", outPath.c_str());
    return 1;
  }
  std::printf("%.7f %.7f\n", centre.lat, centre.lon);
  return 0;
}
