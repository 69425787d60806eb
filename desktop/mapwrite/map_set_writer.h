// Writes a map set's configuration into one map container for tests: every
// configuration file in its text form ("name.ini") or, through
// DatConfigWriter, in its scrambled binary form ("name.dat"), beside plain
// subfiles such as "add_maps.cfg" and word lists. Written from the file
// formats alone; it shares no code with the readers.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "desktop/mapwrite/ini_writer.h"

namespace ostrel::testing {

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
  std::string Bytes(bool binary) const;
  // The subfiles in containers of at most perContainer subfiles each, in
  // order (a container holds at most 299).
  std::vector<std::string> Containers(bool binary, size_t perContainer) const;

 private:
  std::vector<std::pair<std::string, IniWriter>> files_;
  std::vector<std::pair<std::string, std::string>> plain_;
};

// A LAYERS line: name, file, cache limit 100, enabled 1, attribute table,
// then per detail d the six zoom numbers first + d .. first + d + 5, then the
// colour and style words.
std::string LayerLine(const std::string& name, const std::string& file, int table, const std::string& colour = "",
                      const std::string& style = "", int first = 1);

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

}  // namespace ostrel::testing
