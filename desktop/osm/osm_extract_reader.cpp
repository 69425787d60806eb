#include "desktop/osm/osm_extract_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#include <osmium/area/problem_reporter.hpp>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/index/map/sparse_file_array.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/relations/relations_manager.hpp>
#include <osmium/thread/pool.hpp>
#include <osmium/visitor.hpp>
#include <unordered_map>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "desktop/common/code_page_names.h"
#include "desktop/osm/area_keeps.h"
#include "desktop/osm/cores_given.h"
#include "desktop/osm/osm_tags.h"
#include "desktop/osm/pbf_framing.h"
#include "desktop/osm/street_addresses.h"
#include "desktop/osm/street_names.h"

namespace ostrel::desktop {

namespace {

// A failure that ends the read (thrown from the handlers through libosmium).
struct ReadStop {
  OsmReadError error;
  std::string message;
};

LonLat ToLonLat(const osmium::Location& location) { return {location.lon(), location.lat()}; }

// The multipolygon assembler's problems that matter to the map: a ring that
// does not close. (Members outside the extract never reach the assembler.)
class RingProblems : public osmium::area::ProblemReporter {
 public:
  void report_ring_not_closed(const osmium::NodeRef& nr, const osmium::Way*) override {
    if (!openRelations.empty() && openRelations.back().first == object_id()) return;
    openRelations.emplace_back(object_id(), nr.ref());
  }
  std::vector<std::pair<osmium::object_id_type, osmium::object_id_type>> openRelations;  // relation, open end
};

class ExtractCollector : public osmium::handler::Handler {
 public:
  // keeps: what the area keeps outside it (with an area; null without).
  ExtractCollector(OsmModel& model, const ProblemSink& problem, const LongNameSink& longName,
                   const std::optional<ExtractArea>& area, const AreaKeeps* keeps)
      : model_(model), problem_(problem), longName_(longName), area_(area), keeps_(keeps) {}

  void node(const osmium::Node& node) {
    if (!node.location().valid()) return;
    const LonLat at = ToLonLat(node.location());
    dataBounds_.Extend(at);
    const osmium::TagList& tags = node.tags();
    if (tags.empty() || !(InArea(at) || (keeps_ != nullptr && keeps_->KeepsNode(node.id())))) return;
    if (const char* number = tags.get_value_by_key("addr:housenumber")) {
      numberedNodes_.emplace_back(node.id(), model_.addresses.size());
      AddAddress(tags, number, at, "node", node.id());
    }
    if (auto kind = PlaceKindOf(tags)) {
      if (const char* name = tags.get_value_by_key("name")) {
        const char* population = tags.get_value_by_key("population");
        model_.places.push_back({*kind, Name(tags, name, "node", node.id()), at,
                                 population ? static_cast<uint32_t>(std::strtoul(population, nullptr, 10)) : 0u});
      }
    }
    AddPoi(tags, at, node.id(), "node");
  }

  void way(const osmium::Way& way) {
    const osmium::TagList& tags = way.tags();
    if (tags.empty() || !(AnyInArea(way.nodes()) || (keeps_ != nullptr && keeps_->KeepsMemberWay(way.id())))) return;
    const auto& nodes = way.nodes();
    if (nodes.size() > kMaxWayNodes) {
      problem_(OsmReadError::kWayTooLong, "way " + std::to_string(way.id()) + " has " + std::to_string(nodes.size()) +
                                              " nodes; OSM allows " + std::to_string(kMaxWayNodes));
      return;
    }
    std::vector<int64_t>& ids = wayIds_;
    std::vector<LonLat>& points = wayPoints_;
    ids.clear();
    points.clear();
    for (const auto& nr : nodes) {
      if (!nr.location().valid()) continue;  // a node outside the extract
      ids.push_back(nr.ref());
      points.push_back(ToLonLat(nr.location()));
    }
    if (points.size() < 2) return;
    if (auto roadClass = RoadClassOf(tags)) {
      const char* name = tags.get_value_by_key("name");
      // A street's name is checked in its composite form (BuildStreets).
      std::string converted = name ? Name(tags, name, nullptr, 0) : std::string();
      highways_.Add(way.id(), *roadClass, converted, ids, points);
      if (name) streetNames_.try_emplace(name, std::move(converted));
      return;
    }
    if (const char* interpolation = tags.get_value_by_key("addr:interpolation")) {
      const std::string_view kind = interpolation;
      if (kind == "even" || kind == "odd" || kind == "all") {
        const char* street = tags.get_value_by_key("addr:street");
        interpolations_.push_back({way.id(), kind == "all" ? 1 : 2, street ? street : "", ids, points});
      }
      return;
    }
    if (auto kind = LineKindOf(tags)) {
      const char* name = tags.get_value_by_key("name");
      model_.lines.push_back({*kind, name ? Name(tags, name, "way", way.id()) : std::string(), way.id(), points});
      return;
    }
    // A building's address and a point of interest drawn as an area stand
    // at the mean of its nodes.
    if (way.is_closed() && points.size() >= 4) {
      LonLat centre;
      for (size_t k = 0; k + 1 < points.size(); ++k) {
        centre.lon += points[k].lon;
        centre.lat += points[k].lat;
      }
      centre.lon /= static_cast<double>(points.size() - 1);
      centre.lat /= static_cast<double>(points.size() - 1);
      if (const char* number = tags.get_value_by_key("addr:housenumber")) AddAddress(tags, number, centre, "way", way.id());
      AddPoi(tags, centre, way.id(), "way");
    }
  }

  void area(const osmium::Area& area) {
    auto kind = AreaKindOf(area.tags());
    if (!kind || !AnyInArea(area)) return;
    Area result;
    result.kind = *kind;
    result.osmId = area.orig_id();
    result.fromRelation = !area.from_way();
    if (const char* name = area.tags().get_value_by_key("name"))
      result.name = Name(area.tags(), name, result.fromRelation ? "relation" : "way", result.osmId);
    for (const auto& outer : area.outer_rings()) {
      Polygon polygon;
      for (const auto& nr : outer) polygon.outer.push_back(ToLonLat(nr.location()));
      for (const auto& inner : area.inner_rings(outer)) {
        Ring ring;
        for (const auto& nr : inner) ring.push_back(ToLonLat(nr.location()));
        polygon.inners.push_back(std::move(ring));
      }
      result.polygons.push_back(std::move(polygon));
    }
    if (!result.polygons.empty()) model_.areas.push_back(std::move(result));
  }

  bool AnyHighway() const { return !highways_.Empty(); }
  HighwayStore TakeHighways() {
    highways_.Fit();
    return std::move(highways_);
  }
  const LonLatBox& DataBounds() const { return dataBounds_; }

  // The interpolation ways' houses into the model (AddInterpolatedHouses),
  // with only the numbered nodes the ways use looked up by id (a node read
  // twice: its last address); what the ways took is given back.
  void AddInterpolations() {
    std::vector<int64_t> used;
    for (const auto& way : interpolations_) used.insert(used.end(), way.nodeIds.begin(), way.nodeIds.end());
    std::sort(used.begin(), used.end());
    std::unordered_map<int64_t, size_t> numbered;
    for (const auto& [id, address] : numberedNodes_)
      if (std::binary_search(used.begin(), used.end(), id)) numbered[id] = address;
    used = {};
    numberedNodes_ = {};
    AddInterpolatedHouses(interpolations_, numbered, model_);
    interpolations_ = {};
  }

  // The addresses' and interpolation ways' addr:street (read as written)
  // into the name its street took: a street named in Cyrillic with a
  // name:en is found under that name. A name no highway has is converted
  // on its own.
  void ResolveStreetNames() {
    const auto resolve = [this](std::string& street) {
      if (street.empty()) return;
      if (auto it = streetNames_.find(street); it != streetNames_.end()) street = it->second;
      else street = converter_.Convert(street, "", "").text;
    };
    for (auto& address : model_.addresses) resolve(address.street);
    for (auto& way : interpolations_) resolve(way.street);
    streetNames_ = {};
  }

 private:
  // The area's test (everything is in when there is no area): a node, and
  // a way's or an area's nodes, any of which keeps it whole.
  bool InArea(LonLat at) const { return !area_ || area_->Contains(at); }
  bool AnyInArea(const osmium::WayNodeList& nodes) const {
    if (!area_) return true;
    for (const auto& nr : nodes)
      if (nr.location().valid() && area_->Contains(ToLonLat(nr.location()))) return true;
    return false;
  }
  bool AnyInArea(const osmium::Area& area) const {
    if (!area_) return true;
    for (const auto& outer : area.outer_rings()) {
      for (const auto& nr : outer)
        if (area_->Contains(ToLonLat(nr.location()))) return true;
      for (const auto& inner : area.inner_rings(outer))
        for (const auto& nr : inner)
          if (area_->Contains(ToLonLat(nr.location()))) return true;
    }
    return false;
  }

  // The object's name in the code page (name:en, name:latn of its tags
  // when the name has no place there), checked against the tables' length
  // (objectKind null: no check; a street's is checked in its composite form).
  std::string Name(const osmium::TagList& tags, const char* name, const char* objectKind, int64_t id) {
    const char* en = tags.get_value_by_key("name:en");
    const char* latn = tags.get_value_by_key("name:latn");
    CodePageName converted = converter_.Convert(name, en ? en : "", latn ? latn : "");
    if (converted.changed) ++model_.counts.renamedNames;
    if (converted.lossy) ++model_.counts.lossyNames;
    if (objectKind && converted.text.size() > kMaxNameLength) {
      const size_t length = converted.text.size();
      converted.text = ShortenedAtWord(converted.text, kMaxNameLength);
      longName_(std::string(objectKind) + " " + std::to_string(id) + ": the name \"" + name + "\" takes " +
                    std::to_string(length) + " characters; the name tables take " + std::to_string(kMaxNameLength),
                Utf8OfCodePage(converted.text));
    }
    return converted.text;
  }

  void AddAddress(const osmium::TagList& tags, const char* number, LonLat at, const char* objectKind, int64_t id) {
    const char* street = tags.get_value_by_key("addr:street");
    AddressPoint address;
    address.street = street ? street : "";  // ResolveStreetNames converts it
    address.number = converter_.Convert(number, "", "").text;
    if (address.number.size() > kMaxNameLength) {
      address.number = ShortenedAtWord(address.number, kMaxNameLength);
      longName_(std::string(objectKind) + " " + std::to_string(id) + ": the house number \"" + number +
                    "\" is longer than " + std::to_string(kMaxNameLength) + " characters",
                Utf8OfCodePage(address.number));
    }
    if (const char* postcode = tags.get_value_by_key("addr:postcode"))
      address.postcode = converter_.Convert(postcode, "", "").text;
    if (const char* city = tags.get_value_by_key("addr:city")) address.city = converter_.Convert(city, "", "").text;
    if (const char* country = tags.get_value_by_key("addr:country")) address.country = country;
    address.at = at;
    model_.addresses.push_back(std::move(address));
  }

  void AddPoi(const osmium::TagList& tags, LonLat at, int64_t id, const char* objectKind) {
    auto kind = PoiKindOf(tags);
    if (!kind) return;
    const char* name = tags.get_value_by_key("name");
    if (!name) name = tags.get_value_by_key("brand");
    if (!name) name = tags.get_value_by_key("operator");
    if (!name || !*name) {
      ++model_.counts.unnamedPois;
      return;
    }
    model_.pois.push_back({kind->category, Name(tags, name, objectKind, id), kind->kind, at, id});
  }

  OsmModel& model_;
  const ProblemSink& problem_;
  const LongNameSink& longName_;
  const std::optional<ExtractArea>& area_;
  const AreaKeeps* keeps_;
  CodePageConverter converter_;
  HighwayStore highways_;
  std::vector<InterpolationWay> interpolations_;
  std::vector<std::pair<int64_t, size_t>> numberedNodes_;  // node id, its address, in the order read
  std::unordered_map<std::string, std::string> streetNames_;  // as written, converted
  std::vector<int64_t> wayIds_;  // the way at hand's nodes with a place
  std::vector<LonLat> wayPoints_;
  LonLatBox dataBounds_;
};

enum class InputFormat { kXml, kCompressedXml, kPbf };

// The format by the content's first byte (after a byte-order mark and
// blanks), compressed XML by the name.
InputFormat FormatOf(std::string_view head, const std::string& name) {
  const auto endsWith = [&](std::string_view suffix) {
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  if (endsWith(".gz") || endsWith(".bz2")) return InputFormat::kCompressedXml;
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  while (!head.empty() && (head.front() == ' ' || head.front() == '\t' || head.front() == '\r' || head.front() == '\n'))
    head.remove_prefix(1);
  return !head.empty() && head.front() == '<' ? InputFormat::kXml : InputFormat::kPbf;
}

// An area's box within the extract's (the area's alone where they do not
// meet).
LonLatBox BoundsWithin(const LonLatBox& area, const LonLatBox& extract) {
  LonLatBox within{{std::max(area.southWest.lon, extract.southWest.lon), std::max(area.southWest.lat, extract.southWest.lat)},
                   {std::min(area.northEast.lon, extract.northEast.lon), std::min(area.northEast.lat, extract.northEast.lat)}};
  return within.IsEmpty() ? area : within;
}

OsmReadResult DamagedPbf(const std::string& name, const std::string& problem) {
  return {{}, {OsmReadError::kDamagedPbf, name + ": damaged or truncated PBF file (" + problem + ")"}};
}

// The heap the read freed (its indexes and lists, hundreds of megabytes
// for a large extract) back to the system, for the build that follows.
void GiveBackFreedMemory() {
#ifdef __GLIBC__
  ::malloc_trim(0);
#endif
}

// A file of the read's own in the temporary folder: made under a name no
// other file has and removed at once (it lives on while open, and no exit
// of the read, not even a crash, leaves it behind; a name the system would
// not remove then is removed when done), closed when done.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!leftName_.empty()) ::unlink(leftName_.c_str());
  }

  // room: the bytes to set aside on the disk at once, so that a full disk
  // ends the read here with its message rather than as a fault when the
  // mapped file grows.
  void Make(const std::filesystem::path& folder, uint64_t room, const std::string& name) {
    const auto fail = [&](const char* what) {
      return ReadStop{OsmReadError::kCannotOpen, name + ": " + what + " in the temporary folder " + folder.string() +
                                                     " (" + std::strerror(errno) + ")"};
    };
    std::string pattern = (folder / "ostrel-nodes-XXXXXX").string();
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) throw fail("cannot make a file");
    if (::unlink(pattern.c_str()) != 0) leftName_ = pattern;
#ifdef FALLOC_FL_KEEP_SIZE
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(room)) != 0 && errno == ENOSPC)
      throw fail("no room for the node locations");
#endif
  }
  int Descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  std::string leftName_;
};

// The node locations' index: in memory, or for an extract of the options'
// size when they give a folder, in a temporary file there (16 bytes a node,
// pages the system can write out rather than hold).
using LocationIndex = osmium::index::map::Map<osmium::unsigned_object_id_type, osmium::Location>;

class NodeLocations {
 public:
  NodeLocations(const OsmReadOptions& options, uint64_t extractBytes, const std::string& name) {
    if (options.temporaryFolder.empty() || extractBytes < options.fileIndexFromBytes) {
      index_ = std::make_unique<osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>>();
      return;
    }
    // A node in every 4 bytes of the extract: more than real extracts hold
    // (about one in 8 to 9 bytes of a PBF).
    file_.Make(options.temporaryFolder, extractBytes * 4, name);
    index_ = std::make_unique<osmium::index::map::SparseFileArray<osmium::unsigned_object_id_type, osmium::Location>>(
        file_.Descriptor());
  }
  LocationIndex& Index() { return *index_; }

 private:
  TemporaryFile file_;
  std::unique_ptr<LocationIndex> index_;  // given back before the file is closed
};

// The threads that decode the file's blocks while the read's own thread
// takes the objects (libosmium's rule, all cores but two and at least one),
// of the cores the process is given rather than the machine's.
osmium::thread::Pool& ReadPool() {
  static osmium::thread::Pool pool{std::max(1, int(CoresGiven()) - 2)};
  return pool;
}

// The extract's objects into the collector (the multipolygons' relations
// first, then nodes, ways and the areas assembled); the header's box.
// Every structure of libosmium's is given back on return.
osmium::Box ReadObjects(const osmium::io::File& file, ExtractCollector& collector, const ProblemSink& problem,
                        NodeLocations& nodeLocations, OsmModel& model) {
  RingProblems ringProblems;
  osmium::area::Assembler::config_type config;
  config.problem_reporter = &ringProblems;
  config.create_empty_areas = false;
  osmium::area::MultipolygonManager<osmium::area::Assembler> areas{config, AreaTagsFilter()};
  {
    osmium::io::Reader relations{file, osmium::osm_entity_bits::relation, ReadPool()};
    osmium::apply(relations, areas);
    relations.close();
    areas.prepare_for_lookup();
  }

  osmium::handler::NodeLocationsForWays<LocationIndex> locations{nodeLocations.Index()};
  locations.ignore_errors();
  osmium::io::Reader reader{file, osmium::osm_entity_bits::nwr, ReadPool()};
  const osmium::Box header = reader.header().box();
  osmium::apply(reader, locations, collector, areas.handler([&collector](osmium::memory::Buffer&& buffer) {
    osmium::apply(buffer, collector);
  }));
  reader.close();
  for (const auto& [relation, node] : ringProblems.openRelations)
    problem(OsmReadError::kMultipolygonNotClosed, "the multipolygon of relation " + std::to_string(relation) +
                                                      " does not close (its ring ends open at node " +
                                                      std::to_string(node) + ")");
  model.counts.incompleteRelations = static_cast<uint32_t>(areas.relations_database().count_relations());
  return header;
}

// The model's lists without the room they grew into beyond their contents
// (the addresses once the interpolated houses are in).
void FitLists(OsmModel& model) {
  model.pois.shrink_to_fit();
  model.places.shrink_to_fit();
  model.areas.shrink_to_fit();
  model.lines.shrink_to_fit();
  model.postcodes.shrink_to_fit();
  model.skipped.shrink_to_fit();
}

void FitHouses(OsmModel& model) {
  for (auto& street : model.streets)
    for (auto& segment : street.segments) {
      segment.left.houses.shrink_to_fit();
      segment.right.houses.shrink_to_fit();
    }
}

// The model of the extract's objects: streets, their houses and the rest.
void ReadModel(const osmium::io::File& file, const std::string& name, uint64_t extractBytes,
               const OsmReadOptions& options, const ProblemSink& problem, const LongNameSink& longName,
               OsmModel& model) {
  // A cut keeps the nodes of the ways it keeps with their own objects, as
  // osmium extract does: found before the read.
  std::optional<AreaKeeps> keeps;
  if (options.area) keeps.emplace(file, *options.area, ReadPool());
  ExtractCollector collector{model, problem, longName, options.area, keeps ? &*keeps : nullptr};
  osmium::Box header;
  {
    NodeLocations nodeLocations{options, extractBytes, name};
    header = ReadObjects(file, collector, problem, nodeLocations, model);
  }
  if (header.valid())
    model.bounds = {{header.bottom_left().lon(), header.bottom_left().lat()},
                    {header.top_right().lon(), header.top_right().lat()}};
  else
    model.bounds = collector.DataBounds();
  if (options.area) model.bounds = BoundsWithin(options.area->Box(), model.bounds);
  if (!collector.AnyHighway())
    throw ReadStop{OsmReadError::kNoStreets, name + ": the extract has no streets" +
                                                  (options.area ? " in the area" : "") +
                                                  " (no way with a highway tag the map takes)"};
  collector.ResolveStreetNames();
  FitLists(model);
  BuildStreets(collector.TakeHighways(), model, longName);
  collector.AddInterpolations();
  model.addresses.shrink_to_fit();
  AssignAddresses(model, options.maxHouseDistance);
  FitHouses(model);
  model.postcodes.shrink_to_fit();
}

OsmReadResult ReadFile(const osmium::io::File& file, InputFormat format, const std::string& name,
                       uint64_t extractBytes, const OsmReadOptions& options) {
  OsmReadResult result;
  OsmModel& model = result.model;
  const ProblemSink problem = [&](OsmReadError error, const std::string& message) {
    if (!options.skipDamagedObjects) throw ReadStop{error, name + ": " + message};
    model.skipped.push_back({static_cast<int>(error), message});
  };
  const LongNameSink longName = [&](const std::string& what, const std::string& shortened) {
    if (options.refuseLongNames) problem(OsmReadError::kNameTooLong, what);
    else model.shortened.push_back(what + "; shortened to \"" + shortened + "\"");
  };
  try {
    ReadModel(file, name, extractBytes, options, problem, longName, model);
  } catch (const ReadStop& stop) {
    result.model = {};
    result.failure = {stop.error, stop.message};
  } catch (const std::exception& e) {
    result.model = {};
    if (format == InputFormat::kPbf)
      result = DamagedPbf(name, e.what());
    else
      result.failure = {OsmReadError::kNotOsmXml, name + ": not an OSM XML file (" + e.what() + ")"};
  }
  GiveBackFreedMemory();
  return result;
}

const char* OsmiumFormatOf(InputFormat format) {
  switch (format) {
    case InputFormat::kXml: return "osm";
    case InputFormat::kCompressedXml: return "";
    case InputFormat::kPbf: return "pbf";
  }
  return "";
}

}  // namespace

OsmReadResult ReadOsmExtract(const std::filesystem::path& path, const OsmReadOptions& options) {
  const std::string name = path.string();
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  if (!in || std::filesystem::is_directory(path, ec))
    return {{}, {OsmReadError::kCannotOpen, name + ": cannot open the file"}};
  char head[64];
  in.read(head, sizeof head);
  const auto got = static_cast<size_t>(in.gcount());
  if (got == 0) return {{}, {OsmReadError::kEmptyFile, name + ": the file is empty"}};
  const InputFormat format = FormatOf({head, got}, name);
  // The PBF's framing is walked first: libosmium's parser is not made for
  // every damage (a blob header without its type reaches a string
  // comparison with no string).
  std::error_code sizeError;
  const uint64_t size = std::filesystem::file_size(path, sizeError);
  if (format == InputFormat::kPbf) {
    if (sizeError) return {{}, {OsmReadError::kCannotOpen, name + ": " + sizeError.message()}};
    in.clear();
    const std::string problem = PbfFramingProblem(size, [&in](uint64_t offset, size_t n, std::string& out) {
      out.resize(n);
      in.seekg(static_cast<std::streamoff>(offset));
      in.read(out.data(), static_cast<std::streamsize>(n));
      return static_cast<size_t>(in.gcount()) == n;
    });
    if (!problem.empty()) return DamagedPbf(name, problem);
  }
  try {
    const osmium::io::File file = format == InputFormat::kCompressedXml ? osmium::io::File{name}
                                                                         : osmium::io::File{name, OsmiumFormatOf(format)};
    return ReadFile(file, format, name, sizeError ? 0 : size, options);
  } catch (const std::exception& e) {
    return {{}, {OsmReadError::kCannotOpen, name + ": " + e.what()}};
  }
}

OsmReadResult ReadOsmExtractFromMemory(std::string_view bytes, const std::string& name, const OsmReadOptions& options) {
  if (bytes.empty()) return {{}, {OsmReadError::kEmptyFile, name + ": the file is empty"}};
  InputFormat format = FormatOf(bytes.substr(0, 64), name);
  if (format == InputFormat::kCompressedXml) format = InputFormat::kXml;
  if (format == InputFormat::kPbf) {
    const std::string problem = PbfFramingProblem(bytes.size(), [bytes](uint64_t offset, size_t n, std::string& out) {
      if (offset > bytes.size() || n > bytes.size() - offset) return false;
      out.assign(bytes.substr(static_cast<size_t>(offset), n));
      return true;
    });
    if (!problem.empty()) return DamagedPbf(name, problem);
  }
  const osmium::io::File file{bytes.data(), bytes.size(), OsmiumFormatOf(format)};
  return ReadFile(file, format, name, bytes.size(), options);
}

}  // namespace ostrel::desktop
