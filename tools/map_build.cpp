// map_build --osm FILE [--dem FILE] [--name NAME] [--bbox W,S,E,N | --polygon FILE]
// [--skip-damaged] [--strict] ROOT: builds a map set of
// the user's own area from an OpenStreetMap extract (.osm XML or .osm.pbf)
// and, optionally, a digital elevation model GDAL reads, and installs it in
// the device root ROOT as its maps: the base map under the name the root's
// settings give it (MEMORY.DAT's, the factory default "basemap.vkx" when the
// root has none) and the detail maps beside it in the internal folder.
//
// The steps, each told on standard output with its counts: the extract is
// read (desktop/osm), the DEM sampled over the extract's box, the map set
// assembled and written in memory (desktop/mapbuild), and the set
// installed as make_demo_root installs the demonstration set
// (desktop/mapwrite/map_install.h): every file under a temporary name
// first, renamed over its name at the end. A set the tools wrote before
// (the demonstration set, an earlier build: the note "demomaps.ver" knows
// them) is replaced; a map the tools did not write under a name of the new
// set stops the build with nothing written, and other files of the root
// are left alone. Bad input stops the build before the root is touched.
// Each way of failing has its own exit code (ExitCode below;
// docs/map_builder.md, "The builder tool"); the message on standard error
// names the problem.
//
// A name longer than the tables take is shortened at a word and listed (a
// real city's extract has a few); with --strict it is damage. A damaged
// object of the extract (a way past the node limit, a multipolygon that
// does not close) stops the build; with --skip-damaged it is left out and
// listed, and the build goes on. Every name the tool prints is UTF-8, as
// the extract wrote it, whatever the map's code page. A root the maps
// cannot be written in is found before the extract is read.
//
// --bbox and --polygon cut an area out of a region's extract as `osmium
// extract` does with its complete_ways strategy (desktop/osm/extract_area.h):
// what lies inside, a way or a multipolygon kept whole when any of its
// nodes does. A region too large for the map files is refused with the
// limit it passes, its size and a --bbox of it that would fit
// (desktop/mapbuild/region_fit.h).
//
// --name names the map set: the maps' name, in the maps' code page as
// their other names are, and no longer than the program keeps of a map's
// name; a name that does not fit is refused. Without it the name comes
// from the extract's file name (SetNameOfFile: "liechtenstein" of
// "liechtenstein-latest.osm.pbf"), made to fit and told.
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "session/module_initialisers.h"
#include "session/session_hooks.h"
#include "desktop/common/code_page_names.h"
#include "desktop/common/counted_words.h"
#include "desktop/common/large_pages.h"
#include "desktop/common/temporary_folder.h"
#include "desktop/common/tool_command_line.h"
#include "desktop/mapbuild/map_builder.h"
#include "desktop/mapbuild/region_fit.h"
#include "desktop/mapwrite/map_install.h"
#include "desktop/osm/dem_sampler.h"
#include "desktop/osm/extract_area.h"
#include "desktop/osm/osm_extract_reader.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "mapdb/config/mapset/map_containers.h"
#include "mapdb/config/mapset/map_group.h"
#include "platform/storage/device_path.h"
#include "platform/storage/device_root.h"
#include "platform/win/registry.h"

namespace {

namespace fs = std::filesystem;
using namespace ostrel::desktop;

// The note's kind for a built set, and the version of the builder's set.
constexpr char kNoteKind[] = "ostrel map build";
constexpr int kSetVersion = 1;
constexpr char kFactoryBaseMapName[] = "basemap.vkx";
// The characters of a map's name that the program keeps.
constexpr size_t kSetNameMax = ostrel::kMapNameSize - 2;

// The exit codes: 0 built, a code per way of failing. An input the reader
// refuses exits with kReadErrorBase and its OsmReadError's value.
enum ExitCode : int {
  kBuilt = 0,
  kRootUnwritable = 1,  // the root cannot be made, read or written
  kUsage = 2,
  kForeignMap = 3,      // a map the tools did not write is in the way
  kBuildFailed = 4,     // the data passes a limit of the map files
  kSetNameTooLong = 5,  // the set's name is longer than a map's name takes
  kBadArea = 6,         // --bbox or --polygon cannot be used
  kReadErrorBase = 10,  // + OsmReadError: 11 cannot open .. 21 DEM not covering
};

struct Arguments {
  fs::path osm;
  std::optional<fs::path> dem;
  std::string name;
  std::optional<std::string> bbox;
  std::optional<fs::path> polygon;
  bool skipDamaged = false;
  bool strict = false;  // a name too long is refused, not shortened
  fs::path root;
};

constexpr const char* kUsageLines[] = {
    "--osm FILE [--dem FILE] [--name NAME] [--bbox W,S,E,N | --polygon FILE]\n"
    "                 [--skip-damaged] [--strict] ROOT"};
constexpr ToolOption kOptions[] = {
    {"--osm", "FILE", "the extract: .osm XML, .osm.pbf, or XML compressed as .osm.gz\nor .osm.bz2"},
    {"--dem", "FILE",
     "optional: a digital elevation model GDAL reads (a GeoTIFF of\n"
     "SRTM, a national grid); it must cover the extract's box"},
    {"--name", "NAME",
     "the map set's name, 1 to 18 characters (default: made\n"
     "from the extract's file name, \"liechtenstein\" of\n"
     "liechtenstein-latest.osm.pbf)"},
    {"--bbox", "W,S,E,N",
     "build only the area of the box (degrees west, south, east,\n"
     "north): what lies inside, a way or multipolygon with any\n"
     "node inside kept whole (osmium extract's complete ways)"},
    {"--polygon", "FILE",
     "the same for the polygon of FILE: an osmium .poly file or\n"
     "a GeoJSON Polygon or MultiPolygon"},
    {"--skip-damaged", nullptr,
     "leave out and list the extract's damaged objects (a way\n"
     "of too many nodes, an open multipolygon) instead of\n"
     "stopping at the first"},
    {"--strict", nullptr,
     "a name longer than the map's name tables take (41\n"
     "characters) is damage too, instead of being shortened\n"
     "at a word and listed"},
};
static_assert(kSetNameMax == 18, "the --name line of the help says 18");
constexpr ToolHelp kHelp{
    "map_build",
    "builds a map set of your own area from an OpenStreetMap extract and installs\n"
    "it as the maps of the device root ROOT, in place of the demonstration set.",
    kUsageLines,
    "the extract of --osm; the elevation model of --dem, if given;\n"
    "ROOT/DaVadero: the root's settings (MEMORY.DAT: the base map's name) and\n"
    "the note demomaps.ver of the maps the tools wrote before.",
    "ROOT/DaVadero, made when missing, with ROOT/registry.txt when the root\n"
    "has none; in it the base map (basemap.vkx, or the name the root's\n"
    "settings give), the detail maps detail00.imi (with the heights when --dem\n"
    "is given) and the note demomaps.ver.\n"
    "Maps the tools wrote before are replaced; a file the tools did not write\n"
    "under one of these names stops the build with nothing written. Nothing\n"
    "else in the root is touched.",
    kOptions,
    "0 built; 1 the root cannot be written; 2 usage; 3 a map of yours\n"
    "is in the way; 4 the data passes a limit of the map files (a --bbox that fits\n"
    "is proposed); 5 the name does not fit; 6 the --bbox or --polygon cannot be\n"
    "used; 11 to 21 the extract or the elevation model cannot be used\n"
    "(docs/map_builder.md lists them)."};

// The arguments of a command line read; a message for a wrong one.
std::optional<std::string> ArgumentsOf(const ToolCommandLine& command, Arguments& arguments) {
  if (!command.Has("--osm")) return "--osm FILE is needed";
  if (command.Has("--bbox") && command.Has("--polygon")) return "--bbox and --polygon exclude each other";
  arguments.osm = *command.Value("--osm");
  if (command.Has("--dem")) arguments.dem = fs::path(*command.Value("--dem"));
  arguments.name = command.Value("--name").value_or("");
  arguments.bbox = command.Value("--bbox");
  if (command.Has("--polygon")) arguments.polygon = fs::path(*command.Value("--polygon"));
  arguments.skipDamaged = command.Has("--skip-damaged");
  arguments.strict = command.Has("--strict");
  arguments.root = command.Operands()[0];
  return std::nullopt;
}

// ---- The set's name from the extract's file name ----------------------------

bool EndsWithNoCase(const std::string& text, const std::string& ending) {
  if (text.size() < ending.size()) return false;
  for (size_t k = 0; k < ending.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(text[text.size() - ending.size() + k]);
    if (std::tolower(c) != ending[k]) return false;
  }
  return true;
}

bool IsDigits(const std::string& text, size_t from, size_t count) {
  if (from + count > text.size()) return false;
  for (size_t k = from; k < from + count; ++k)
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
  return true;
}

// Separators of a file name's words.
bool IsSeparator(unsigned char c) { return c == ' ' || c == '-' || c == '_' || c == '.'; }

// The letters and digits of the code page (Windows-1252) a name made from a
// file name keeps: ASCII ones, the accented letters from 0xC0 (not the
// signs of multiplication and division) and the letters among 0x80..0x9F.
bool IsNameCharacter(unsigned char c) {
  if (c < 0x80) return std::isalnum(c) != 0;
  if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
  return c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F;
}

bool HasNameCharacter(const std::string& text) {
  for (unsigned char c : text)
    if (std::isalnum(c) || c >= 0x80) return true;
  return false;
}

// Whether the two digits at from are a month (01..12), or a day (01..31).
int TwoDigits(const std::string& text, size_t from) { return (text[from] - '0') * 10 + (text[from + 1] - '0'); }
bool IsMonthAndDay(const std::string& text, size_t month, size_t day) {
  const int m = TwoDigits(text, month), d = TwoDigits(text, day);
  return m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

// The marks a download's name carries after the area's name, at the end of
// the stem: "-latest" and a date ("-2013-08-03", "-20130803", "-130803"),
// whose month and day are a month's and a day's (the digits of
// "area-999999" are part of the name). The length of the mark with its
// separator, or 0.
size_t DownloadMark(const std::string& stem) {
  if (EndsWithNoCase(stem, "latest") && stem.size() > 6 && IsSeparator(stem[stem.size() - 7])) return 7;
  const size_t n = stem.size();
  if (n > 10 && IsDigits(stem, n - 10, 4) && stem[n - 6] == '-' && IsDigits(stem, n - 5, 2) && stem[n - 3] == '-' &&
      IsDigits(stem, n - 2, 2) && IsSeparator(stem[n - 11]) && IsMonthAndDay(stem, n - 5, n - 2))
    return 11;
  for (const size_t digits : {size_t(8), size_t(6)}) {
    if (n > digits && IsDigits(stem, n - digits, digits) && IsSeparator(stem[n - digits - 1]) &&
        (n == digits + 1 || !std::isdigit(static_cast<unsigned char>(stem[n - digits - 2]))) &&
        IsMonthAndDay(stem, n - 4, n - 2))
      return digits + 1;
  }
  return 0;
}

// The name the set takes when no --name is given, made from the extract's
// file name so that any name a download has gives one the maps take: the
// stem without its extensions (".osm.pbf", ".osm.bz2" ...) and a
// download's marks ("-latest", a date), in the code page (transliterated
// where a character has no place there), of its letters and digits with
// one separator (blank, "-", "_", ".") between words where the name had
// any (other characters count as a blank), and within the characters a
// map's name keeps: cut at the last separator that leaves a word, else at
// the limit. A name without a letter or digit gives "OpenStreetMap", the
// data's own name. Windows-1252.
std::string SetNameOfFile(const fs::path& extract) {
  std::string stem = extract.filename().string();
  for (bool cut = true; cut;) {
    cut = false;
    for (const char* extension : {".bz2", ".gz", ".pbf", ".osm", ".xml"}) {
      const std::string ending = extension;
      if (stem.size() > ending.size() && EndsWithNoCase(stem, ending)) {
        stem.resize(stem.size() - ending.size());
        cut = true;
      }
    }
  }
  for (size_t mark = DownloadMark(stem); mark != 0; mark = DownloadMark(stem)) {
    const std::string rest = stem.substr(0, stem.size() - mark);
    if (!HasNameCharacter(rest)) break;
    stem = rest;
  }
  const std::string converted = CodePageConverter().Convert(stem, "", "").text;
  std::string name;
  char separator = 0;  // the first of the separators since the last word
  for (const char ch : converted) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (IsNameCharacter(c)) {
      if (separator != 0 && !name.empty()) name += separator;
      separator = 0;
      name += ch;
    } else if (separator == 0) {
      separator = IsSeparator(c) ? ch : ' ';
    }
  }
  if (name.empty()) return "OpenStreetMap";
  if (name.size() > kSetNameMax) {
    size_t cut = kSetNameMax;
    while (cut > 0 && !IsSeparator(static_cast<unsigned char>(name[cut]))) --cut;
    name.resize(cut > 0 ? cut : kSetNameMax);
    while (!name.empty() && IsSeparator(static_cast<unsigned char>(name.back()))) name.pop_back();
  }
  return name;
}

int ReadFailed(const OsmReadFailure& failure) {
  std::fprintf(stderr, "map_build: %s: %s\n", OsmReadErrorName(failure.error), failure.message.c_str());
  std::fprintf(stderr, "map_build: nothing was written; the maps are left as they are\n");
  return kReadErrorBase + static_cast<int>(failure.error);
}

// The read's counts, and the damaged objects stepped over.
void PrintRead(const OsmModel& model) {
  size_t segments = 0;
  for (const Street& street : model.streets) segments += street.segments.size();
  const std::string counts[] = {
      Counted(model.streets.size(), "street", "streets") + " in " + Counted(segments, "segment", "segments"),
      Counted(model.addresses.size(), "address", "addresses"),
      Counted(model.pois.size(), "point of interest", "points of interest"),
      Counted(model.places.size(), "place", "places"),
      Counted(model.postcodes.size(), "postcode", "postcodes"),
      Counted(model.areas.size(), "area", "areas"),
      Counted(model.lines.size(), "line", "lines")};
  std::string line = "read:";
  for (const std::string& count : counts) line += (line.size() > 5 ? ", " : " ") + count;
  std::printf("%s\n", line.c_str());
  for (const SkippedObject& skipped : model.skipped) {
    std::printf("skipped: %s: %s\n", OsmReadErrorName(static_cast<OsmReadError>(skipped.error)),
                skipped.message.c_str());
  }
  if (!model.skipped.empty())
    std::printf("skipped: %s\n", Counted(model.skipped.size(), "damaged object", "damaged objects").c_str());
  for (const std::string& shortened : model.shortened) std::printf("shortened: %s\n", shortened.c_str());
  if (!model.shortened.empty())
    std::printf("shortened: %s to the %zu characters the name tables take (--strict refuses them)\n",
                Counted(model.shortened.size(), "name", "names").c_str(), kMaxNameLength);
  std::fflush(stdout);
}

// Makes the root's internal folder and its registry file as make_demo_root
// does, and gives the base map's name from the root's settings.
std::optional<std::string> PrepareRoot(const fs::path& root) {
  const fs::path internal = root / ostrel::storage::kInternalFolder;
  std::error_code error;
  fs::create_directories(internal, error);
  if (error) {
    std::fprintf(stderr, "map_build: cannot make %s: %s\n", internal.c_str(), error.message().c_str());
    return std::nullopt;
  }
  ostrel::storage::SetDeviceRoot(root);
  // The first look into the registry writes the default file when none exists.
  ostrel::win::RegistryKeyExists(ostrel::win::kActiveDriversKey);
  if (!fs::exists(ostrel::win::RegistryFilePath(), error)) {
    std::fprintf(stderr, "map_build: cannot write the registry file in %s\n", root.c_str());
    return std::nullopt;
  }
  // The settings as the program's start-up loads them (the factory state
  // without MEMORY.DAT); a name the program would not open as a base map
  // is not used.
  ostrel::RunModuleInitialisers();
  const std::string name = ostrel::ReadSettingText(ostrel::setting::BaseMapFile);
  if (!ostrel::IsPlainMapFileName(name, {".vkx", ".img"})) return std::string(kFactoryBaseMapName);
  return name;
}

// Whether the maps can be written under the root, found before the
// extract is read (nothing is written): the internal folder, or the
// nearest folder of its path that is there, is a folder the tool may
// write in. A problem is told naming the folder the maps would go in.
bool RootWritable(const fs::path& root) {
  const fs::path internal = root / ostrel::storage::kInternalFolder;
  std::error_code error;
  fs::path existing = internal;
  while (!existing.empty() && !fs::exists(existing, error)) existing = existing.parent_path();
  if (existing.empty()) existing = ".";
  std::string problem;
  if (!fs::is_directory(existing, error))
    problem = existing.string() + " is not a folder";
  else if (::access(existing.c_str(), W_OK | X_OK) != 0)
    problem = std::string("cannot write in ") + existing.c_str() + " (" + std::strerror(errno) + ")";
  if (problem.empty()) return true;
  std::fprintf(stderr, "map_build: cannot make %s: %s\n", internal.c_str(), problem.c_str());
  std::fprintf(stderr, "map_build: nothing was read or written\n");
  return false;
}

// The temporary folder in the root, when the root is there (needed: told
// when it cannot be made).
std::unique_ptr<TemporaryFolder> MakeTemporaryFolder(const fs::path& root, bool needed) {
  std::error_code ignored;
  if (!needed && !fs::is_directory(root, ignored)) return nullptr;
  std::string error;
  std::unique_ptr<TemporaryFolder> folder = TemporaryFolder::Make(root, "map_build", error);
  if (!folder && needed) std::fprintf(stderr, "map_build: %s\n", error.c_str());
  return folder;
}

int Install(const fs::path& root, MapBuildResult& built) {
  ostrel::mapwrite::MapSetInstall install;
  install.kind = kNoteKind;
  install.version = kSetVersion;
  install.keepCurrent = false;  // another extract makes another set of the same version
  std::vector<uintmax_t> sizes;
  for (const auto& file : built.files) {
    install.names.push_back(file.name);
    std::error_code ignored;
    sizes.push_back(file.spooled.empty() ? file.bytes.size() : fs::file_size(file.spooled, ignored));
  }
  install.buildFiles = [&built] { return std::move(built.files); };
  const fs::path internal = root / ostrel::storage::kInternalFolder;
  std::printf("writing %s in %s\n", Counted(built.files.size(), "file", "files").c_str(), internal.c_str());
  std::fflush(stdout);
  const ostrel::mapwrite::MapInstallResult result = ostrel::mapwrite::InstallMapSet(internal, install);
  if (result.status == ostrel::mapwrite::MapInstallStatus::kForeignMap) {
    std::fprintf(stderr, "map_build: foreign map: %s\n", result.message.c_str());
    return kForeignMap;
  }
  if (!result.Ok()) {
    std::fprintf(stderr, "map_build: %s; the maps are left as they are\n", result.message.c_str());
    return kRootUnwritable;
  }
  for (size_t k = 0; k < install.names.size(); ++k) {
    std::printf("written: %s, %ju bytes\n", install.names[k].c_str(), sizes[k]);
  }
  return kBuilt;
}

// The area of --bbox or --polygon; a failure is told naming the option or
// the file, before anything is read or written.
struct AreaArgument {
  std::optional<ExtractArea> area;
  std::string shown;  // how the read line names it
  bool failed = false;
};
AreaArgument AreaOf(const Arguments& arguments) {
  AreaArgument result;
  if (!arguments.bbox && !arguments.polygon) return result;
  const ExtractAreaResult read =
      arguments.bbox ? ParseBoxText(*arguments.bbox) : ReadAreaFile(*arguments.polygon);
  if (!read.Ok()) {
    std::fprintf(stderr, "map_build: area: %s\n", read.error.c_str());
    std::fprintf(stderr, "map_build: nothing was written; the maps are left as they are\n");
    result.failed = true;
    return result;
  }
  result.area = read.area.front();
  result.shown = arguments.bbox ? "the box " + *arguments.bbox : "the polygon of " + arguments.polygon->string();
  return result;
}

// A region whose box needs more elevation tiles than are sampled at once:
// its size and a --bbox of it that the sampler takes.
void ProposeElevationBox(const LonLatBox& bounds) {
  if (ElevationTilesOf(bounds) <= kElevationTilesMost) return;
  std::fprintf(stderr, "map_build: the region: %s, %lld elevation tiles (at most %lld with --dem)\n",
               BoxSizeText(bounds).c_str(), static_cast<long long>(ElevationTilesOf(bounds)),
               static_cast<long long>(kElevationTilesMost));
  std::fprintf(stderr, "map_build: a part that fits: --bbox %s\n",
               BoxSizeText(ElevationFittingBox(bounds, kElevationTilesMost)).c_str());
}

// A set that passes a limit of the map files: the region's size, and the
// largest centred part of it that builds (found by building smaller parts).
int BuildRefused(const OsmModel& model, const MapBuildOptions& options, const std::string& error) {
  std::fprintf(stderr, "map_build: the map set cannot be built: %s\n", error.c_str());
  size_t segments = 0;
  for (const Street& street : model.streets) segments += street.segments.size();
  const size_t objects =
      segments + model.pois.size() + model.places.size() + model.areas.size() + model.lines.size();
  std::fprintf(stderr, "map_build: the region: %s, %zu objects read\n", BoxSizeText(model.bounds).c_str(), objects);
  if (model.streets.size() > 1 || (!model.streets.empty() && model.streets.front().segments.size() > 1)) {
    if (const std::optional<LonLatBox> fitting = BuildFittingBox(model, options))
      std::fprintf(stderr, "map_build: a part that fits: --bbox %s\n", BoxSizeText(*fitting).c_str());
  }
  std::fprintf(stderr, "map_build: nothing was written; the maps are left as they are\n");
  return kBuildFailed;
}

void PrintSummary(const std::string& name, const MapBuildSummary& summary) {
  std::printf("map set \"%s\":\n", name.c_str());
  std::printf("  maps           %d\n", summary.maps);
  std::printf("  layers         %d\n", summary.layers);
  std::printf("  objects        %" PRIu64 "\n", summary.objects);
  std::printf("  names          %" PRIu64 "\n", summary.names);
  std::printf("  addresses      %" PRIu64 "\n", summary.addresses);
  std::printf("  POIs           %" PRIu64 "\n", summary.pois);
  std::printf("  changed names  %" PRIu64 "\n", summary.changedNames);
  std::printf("  size           %" PRIu64 " bytes\n", summary.bytes);
}

// The set's name (UTF-8) and the maps' name (their code page): the one
// given, refused (false) when the maps cannot take it; else one made from
// the extract's file name, and told.
bool NameTheSet(const Arguments& arguments, std::string& setName, std::string& mapName) {
  setName = arguments.name;
  if (!setName.empty()) {
    mapName = CodePageConverter().Convert(setName, "", "").text;
    if (mapName.empty() || mapName.size() > kSetNameMax) {
      std::fprintf(stderr,
                   "map_build: set name: \"%s\" has %zu characters; a map's name takes 1 to %zu: give another with "
                   "--name\n",
                   setName.c_str(), mapName.size(), kSetNameMax);
      return false;
    }
  } else {
    mapName = SetNameOfFile(arguments.osm);
    setName = Utf8OfCodePage(mapName);
    std::printf("set name: \"%s\" (from the file name %s; --name gives another)\n", setName.c_str(),
                arguments.osm.filename().c_str());
  }
  return true;
}

// The elevation model sampled over the region's box, told; an exit code
// when it cannot be (kBuilt when read).
int ReadDem(const fs::path& path, const LonLatBox& bounds, std::optional<DemSampleResult>& dem) {
  std::printf("reading %s\n", path.c_str());
  std::fflush(stdout);
  dem = SampleDem(path, bounds);
  if (dem->failure) {
    if (dem->failure.error == OsmReadError::kDemNotCovering) ProposeElevationBox(bounds);
    return ReadFailed(dem->failure);
  }
  std::printf("read: %s (%d x %d)\n",
              Counted(uint64_t(dem->grid.tileColumns) * uint64_t(dem->grid.tileRows), "elevation tile",
                      "elevation tiles")
                  .c_str(),
              dem->grid.tileColumns, dem->grid.tileRows);
  std::fflush(stdout);
  return kBuilt;
}

// Builds the set of the model read and installs it in the root; the exit
// code.
int BuildAndInstall(const Arguments& arguments, OsmModel model, const ElevationGrid* heights,
                    const OsmReadOptions& readOptions, const MapBuildOptions& options, const std::string& setName) {
  std::printf("assembling the map set \"%s\"\n", setName.c_str());
  // Handed over: the build releases the model's parts as it writes them.
  MapBuildResult built = BuildMapSet(std::move(model), heights, options, [](const std::string& stage, uint64_t count) {
    std::printf("  %s: %" PRIu64 "\n", stage.c_str(), count);
    std::fflush(stdout);
  });
  if (built.cannotWrite) {
    std::fprintf(stderr, "map_build: %s; the maps are left as they are\n", built.error.c_str());
    return kRootUnwritable;
  }
  if (!built.Ok()) {
    // The build took the model apart; the proposal of a part that fits
    // builds from the extract read again.
    const OsmReadResult again = ReadOsmExtract(arguments.osm, readOptions);
    return BuildRefused(again.model, options, built.error);
  }
  const int installed = Install(arguments.root, built);
  if (installed != kBuilt) return installed;
  PrintSummary(setName, built.summary);
  return kBuilt;
}

}  // namespace

int main(int argc, char** argv) {
  ostrel::desktop::ToolCommandLine command;
  if (!command.Read(argc, argv, kHelp, 1, 1)) return command.ExitStatus();
  Arguments given;
  if (const std::optional<std::string> wrong = ArgumentsOf(command, given)) return WrongCommandLine(kHelp, *wrong);
  const Arguments* arguments = &given;
  // A large extract is built with the allocator's large pages: the tool
  // starts again with them before it does anything else.
  {
    std::error_code unknown;
    const uintmax_t extractBytes = fs::file_size(arguments->osm, unknown);
    if (!unknown) ostrel::desktop::StartAgainWithLargePages(argv, extractBytes);
  }
  // A store that MEMORY.DAT could not carry ends the tool as it ends the
  // program (told on standard error).
  if (!ostrel::InstallSessionHooks()) return kRootUnwritable;
  std::string setName, mapName;
  if (!NameTheSet(*arguments, setName, mapName)) return kSetNameTooLong;

  // An input named as a file that is a folder is called one.
  std::error_code ignored;
  if (fs::is_directory(arguments->osm, ignored)) {
    return ReadFailed({OsmReadError::kCannotOpen, arguments->osm.string() + " is a folder, not an extract file"});
  }

  AreaArgument area = AreaOf(*arguments);
  if (area.failed) return kBadArea;
  // A root the maps cannot go in is told before a region's extract is read
  // for minutes.
  if (!RootWritable(arguments->root)) return kRootUnwritable;
  std::unique_ptr<TemporaryFolder> temporary;
  if (fs::is_directory(arguments->root, ignored)) {
    temporary = MakeTemporaryFolder(arguments->root, true);
    if (!temporary) return kRootUnwritable;
  }

  if (area.area)
    std::printf("reading %s within %s (ways and multipolygons with a node inside kept whole)\n",
                arguments->osm.c_str(), area.shown.c_str());
  else
    std::printf("reading %s\n", arguments->osm.c_str());
  std::fflush(stdout);
  // The build's temporary files go to a folder of their own in the output
  // root (made above when the root is there), removed with them on every
  // way out (a signal too).
  OsmReadOptions readOptions;
  readOptions.skipDamagedObjects = arguments->skipDamaged;
  readOptions.refuseLongNames = arguments->strict;
  readOptions.area = std::move(area.area);
  // A large extract's node locations live in a file there (removed as
  // soon as it is made: nothing is left whatever the way out).
  if (temporary) readOptions.temporaryFolder = temporary->Path();
  OsmReadResult read = ReadOsmExtract(arguments->osm, readOptions);
  if (read.failure) return ReadFailed(read.failure);
  PrintRead(read.model);

  std::optional<DemSampleResult> dem;
  if (arguments->dem) {
    if (const int failed = ReadDem(*arguments->dem, read.model.bounds, dem); failed != kBuilt) return failed;
  }

  const std::optional<std::string> baseMapName = PrepareRoot(arguments->root);
  if (!baseMapName) return kRootUnwritable;
  if (!temporary) temporary = MakeTemporaryFolder(arguments->root, true);
  if (!temporary) return kRootUnwritable;

  MapBuildOptions options;
  options.spool = {temporary->File("subfiles.tmp"), temporary->File(kDetailMapFileName)};
  options.baseMapName = *baseMapName;
  options.setName = mapName;
  return BuildAndInstall(*arguments, std::move(read.model), dem ? &dem->grid : nullptr, readOptions, options, setName);
}
