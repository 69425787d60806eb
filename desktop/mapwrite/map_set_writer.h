// Writes a map set's configuration into one map container for tests: every
// configuration file in its text form ("name.ini") or, through
// DatConfigWriter, in its scrambled binary form ("name.dat"), beside plain
// subfiles such as "add_maps.cfg" and word lists. Written from the file
// formats alone; it shares no code with the readers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/ini_writer.h"
#include "desktop/mapwrite/map_limits.h"

namespace ostrel::mapwrite {

class MapSetWriter {
 public:
  // The model of a configuration file ("lay_info.ini"), made on first use.
  IniWriter& File(const std::string& name);
  // A subfile written as it stands (replaces one of the same name).
  MapSetWriter& Plain(const std::string& name, const std::string& bytes);
  MapSetWriter& Remove(const std::string& name);
  // Replaces (or, with a null value, drops) a key wherever a file has it.
  MapSetWriter& SetKey(const std::string& file, const std::string& key, const char* value);
  // "add_maps.cfg": the count, then the file names, one line.
  MapSetWriter& AddMaps(const std::string& line) { return Plain("add_maps.cfg", line + "\r\n"); }

  // The container; configuration files in binary form when binary is set.
  // Written as the model stands (the readers' tests write long names and
  // damaged sets with it).
  std::string Bytes(bool binary) const;
  // The subfiles in containers of at most perContainer subfiles each, in
  // order (a container holds at most 299).
  std::vector<std::string> Containers(bool binary, size_t perContainer) const;

  // The checked forms of Bytes() and Containers(): every configuration
  // file keeps its form's limits (IniWriter::Write, DatConfigWriter::Write)
  // and the map set's: layer lines for every layer LAYERS/NUMBER counts,
  // each a name of at most 29 characters, a file word that is a subfile
  // name's base and zoom numbers of the 18 zoom levels (0 to 17); a map's
  // name of at most 18 characters, its version and identifier of at most
  // 8; notice lines "1" to "9" of at most 23 characters; a database name
  // of at most 7; name tables (GROUPS) named in at most 29 characters with
  // at most 255 category numbers and words of at most 63 characters
  // (inline or in their word-list subfile); added field and field
  // interpreter names of at most 29; POI_CAT2ICON pairs as counted, at most
  // 256, of categories 0 to 255 each given once; attribute colour lists'
  // entries as counted, of values 0 to 1023; "add_maps.cfg" one line of at
  // most 2000 bytes whose count is the number of maps it names (at most
  // 254), each a file of the set; fewer than 65535 layers in all; the
  // containers' own limits. Else why not.
  mapwrite::Checked<std::string> Write(bool binary) const;
  mapwrite::Checked<std::vector<std::string>> WriteContainers(bool binary, size_t perContainer) const;

 private:
  // Why the set breaks a limit of the map set (empty when it does not).
  std::string MapSetProblem() const;
  const std::string* PlainFile(const std::string& name) const;
  std::vector<ContainerWriter> ContainerWriters(bool binary, size_t perContainer) const;

  std::vector<std::pair<std::string, IniWriter>> files_;
  std::vector<std::pair<std::string, std::string>> plain_;
};

// A LAYERS line: name, file, cache limit 100, enabled 1, attribute table,
// then per detail d the six zoom numbers first + d .. first + d + 5, then the
// colour and style words.
std::string LayerLine(const std::string& name, const std::string& file, int table, const std::string& colour = "",
                      const std::string& style = "", int first = 1);

// A layer as a LAYERS line names it, with its own zoom numbers.
struct MapSetLayer {
  std::string name;
  std::string file;  // the layer file word (at most 8 characters)
  uint8_t type = 13;
  uint16_t id = 1;   // the layer id in the file's header
  int table = 0;
  // Draw, label and line-label first and last levels, for every detail.
  uint8_t levels[6] = {1, 17, 1, 17, 1, 17};
  bool enabled = true;
  std::string colour = "RED";
  std::string style = "SOLID_FILL";
};
// Its LAYERS line: name, file, cache limit 100, enabled, attribute table,
// the six levels for each of the five details, colour and style.
std::string MapSetLayerLine(const MapSetLayer& layer);

// The fixture set of the map-set configuration tests: a base map of six
// layers with a POI file of two layers, and one additional map of three
// layers through "add_maps.cfg"; GROUPS with word-list subfiles, LAYER_CTRL,
// COPYRIGHT, MYCOLORS and colour lists, TABLES, SIMPLE_ADDRESS_INFO,
// FLDS_INTERPRETATORS and POI_CAT2ICON.
MapSetWriter StandardMapSet();

// A set of maps maps (the base and maps - 1 additional ones) of
// layersPerMap layers each, every map with GROUPS, colour lists and
// COPYRIGHT lines, the additional maps with BND_BOX and REGION.
MapSetWriter LargeMapSet(int maps, int layersPerMap);

}  // namespace ostrel::mapwrite
