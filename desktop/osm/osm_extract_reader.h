// Reads an OpenStreetMap extract (.osm XML, .osm.pbf, and XML compressed
// with gzip or bzip2) into the map builder's model (osm_model.h) with
// libosmium: node locations for the ways from a location index, areas and
// multipolygon relations from its multipolygon assembler. Which tags go
// where is in docs/map_builder.md.
//
// Bad input ends the read with a failure that names the problem (its own
// OsmReadError). A damaged object (a way of more nodes than OSM allows, a
// multipolygon whose rings do not close) ends it too, unless the options
// say to step over it: the object is then left out and listed in the
// model's skipped objects. A name longer than the tables take is shortened
// at a word and listed, or, when the options refuse long names, damage as
// the others (shortened when stepped over).
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/osm/extract_area.h"
#include "desktop/osm/osm_model.h"
#include "desktop/osm/osm_read_error.h"

namespace ostrel::desktop {

struct OsmReadOptions {
  bool skipDamagedObjects = false;
  // A name longer than the name tables take is shortened at a word and
  // listed in the model's shortened names; when refused, it is a damaged
  // object (kNameTooLong) like the others.
  bool refuseLongNames = false;
  // How far a house may stand from a segment of its street, in metres.
  double maxHouseDistance = 150;
  // Only what lies in the area is read (extract_area.h): a node's objects
  // when it lies inside, a way or a multipolygon whole when any of its
  // nodes does; the model's bounds are the area's box within the
  // extract's.
  std::optional<ExtractArea> area;
  // A folder for the read's temporary file (it must be there): when given,
  // the node locations of an extract of at least fileIndexFromBytes (its
  // size as stored, or in memory) are kept in a file there rather than in
  // memory, 16 bytes a node that the system can page out. The file is made
  // under a name of its own and removed as soon as it is open, so that no
  // exit of the read leaves it behind; a folder that cannot take it (not
  // there, not writable, full) fails the read with kCannotOpen and a
  // message naming it. Empty: always in memory.
  std::filesystem::path temporaryFolder;
  uint64_t fileIndexFromBytes = kFileIndexFromBytes;
  static constexpr uint64_t kFileIndexFromBytes = 64ull << 20;
};

struct OsmReadResult {
  OsmModel model;         // empty on failure
  OsmReadFailure failure;  // kNone on success
};

// The format is the content's: text starting with '<' is XML, a name ending
// ".gz" or ".bz2" compressed XML, anything else PBF.
OsmReadResult ReadOsmExtract(const std::filesystem::path& file, const OsmReadOptions& options = {});

// The same from bytes in memory (the fuzz target's way in); name is used in
// messages.
OsmReadResult ReadOsmExtractFromMemory(std::string_view bytes, const std::string& name,
                                       const OsmReadOptions& options = {});

}  // namespace ostrel::desktop
