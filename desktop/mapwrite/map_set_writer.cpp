/*
 * Keeps a map set as two lists, configuration models and plain files, and packs them as subfiles
 * into one or more containers. File, Plain, Remove and SetKey edit the lists, and ContainerWriters
 * turns them into subfiles for both ways out. Bytes and Containers pack what is there without the
 * set's own checks, while Write and WriteContainers first check the form of each configuration,
 * then run MapSetProblem, and hand back the first problem as a refusal. The problem functions only
 * read the models and answer with an empty string when nothing is wrong. The functions at the end
 * write layer lines and build two ready-made sets.
 */
#include "desktop/mapwrite/map_set_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/dat_config_writer.h"

namespace ostrel::mapwrite {

// Finds the model by its exact name or adds an empty one at the end. The reference points into the
// files_ vector, so adding another new name may leave it dangling: finish with one file before
// asking for the next.
IniWriter& MapSetWriter::File(const std::string& name) {
  for (auto& [fileName, model] : files_)
    if (fileName == name) return model;
  files_.emplace_back(name, IniWriter());
  return files_.back().second;
}

// A name already there gets the new bytes but keeps its place, because the order of plain_ is the
// order in which the files go into the containers.
MapSetWriter& MapSetWriter::Plain(const std::string& name, const std::string& bytes) {
  for (auto& [fileName, data] : plain_) {
    if (fileName == name) {
      data = bytes;
      return *this;
    }
  }
  plain_.emplace_back(name, bytes);
  return *this;
}

// Takes the name out of both lists; a name in neither changes nothing.
MapSetWriter& MapSetWriter::Remove(const std::string& name) {
  std::erase_if(plain_, [&name](const auto& file) { return file.first == name; });
  std::erase_if(files_, [&name](const auto& file) { return file.first == name; });
  return *this;
}

// Works on the key in whichever sections have it, not in one chosen section: "NUMBER" in
// StandardMapSet's lay_info.ini changes under LAYERS, GROUPS and FLDS_INTERPRETATORS alike. A key
// that no section has is not added. The file is looked up with File, so an unknown file name adds
// an empty configuration to the set.
MapSetWriter& MapSetWriter::SetKey(const std::string& file, const std::string& key, const char* value) {
  for (IniSection& section : File(file).MutableSections()) {
    // A null value removes the key. The erase has to come before the assignment below: once the
    // key is gone the loop finds no match, so a null pointer is not assigned to a string.
    std::erase_if(section.keys, [&](const auto& k) { return value == nullptr && k.first == key; });
    for (auto& [name, text] : section.keys)
      if (name == key) text = value;
  }
  return *this;
}

// A share of size_t(-1) subfiles per container puts the whole set into one. front() has an element
// even for an empty set, since ContainerWriters makes at least one container.
std::string MapSetWriter::Bytes(bool binary) const { return Containers(binary, size_t(-1)).front(); }

// Builds the subfile list, configurations first and plain files after them, then deals it out in
// order. With 7 subfiles and perContainer 3 the containers hold 3, 3 and 1. perContainer must be
// at least 1, or first would stay at 0 and the loop would not end.
std::vector<ContainerWriter> MapSetWriter::ContainerWriters(bool binary, size_t perContainer) const {
  std::vector<std::pair<std::string, std::string>> subfiles;
  for (const auto& [name, model] : files_) {
    // Only the part after the last dot is exchanged, so "lay_info.ini" becomes "lay_info.dat"; a
    // name without a dot just gains the ending.
    if (binary)
      subfiles.emplace_back(name.substr(0, name.rfind('.')) + ".dat", DatConfigWriter(model).Bytes());
    else
      subfiles.emplace_back(name, model.Text());
  }
  subfiles.insert(subfiles.end(), plain_.begin(), plain_.end());
  std::vector<ContainerWriter> containers;
  // The test for first == 0 lets an empty set through once, which gives one container without
  // subfiles. With perContainer at size_t(-1) the step takes first past the end after one round.
  for (size_t first = 0; first == 0 || first < subfiles.size(); first += perContainer) {
    ContainerWriter& container = containers.emplace_back();
    // Compares k - first rather than k with first + perContainer, because that sum would wrap
    // round for a perContainer of size_t(-1).
    for (size_t k = first; k < subfiles.size() && k - first < perContainer; ++k)
      container.Add(subfiles[k].first, subfiles[k].second);
  }
  return containers;
}

// Uses the plain Bytes() of each container, so a broken container limit comes out as an exception
// here and not as a Checked result.
std::vector<std::string> MapSetWriter::Containers(bool binary, size_t perContainer) const {
  std::vector<std::string> containers;
  for (const ContainerWriter& container : ContainerWriters(binary, perContainer))
    containers.push_back(container.Bytes());
  return containers;
}

namespace {

// Splits at any run of white space, so doubled blanks give no empty words. An empty colour in a
// layer line therefore vanishes, and the style becomes the next word.
std::vector<std::string> ConfigTokens(const std::string& value) {
  std::istringstream in(value);
  std::vector<std::string> out;
  for (std::string token; in >> token;) out.push_back(token);
  return out;
}

// Accepts digits alone: an empty text, a sign or a blank fails. The checks below use it beside
// strtol, which would read "12x" as 12 and "x" as 0. The cast to uint8_t is needed because isdigit
// is undefined for negative char values.
bool IsNumberKey(const std::string& key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return std::isdigit(uint8_t(c)) != 0; });
}

// Sections of the same name are searched in turn and the first match wins. The pointer leads into
// the model and holds only while the model is unchanged; null means that the key is missing, which
// differs from an empty value.
const std::string* FindModelKey(const IniWriter& model, const std::string& section, const std::string& key) {
  for (const IniSection& s : model.Sections()) {
    if (s.name != section) continue;
    for (const auto& [name, value] : s.keys)
      if (name == key) return &value;
  }
  return nullptr;
}

// Counts bytes, and a text of exactly the limit passes. The empty string returned for a fitting
// text is what FirstProblem::Check takes as no problem.
std::string TooLongFor(const std::string& what, const std::string& text, size_t limit) {
  if (text.size() <= limit) return "";
  return what + " \"" + text + "\" has " + std::to_string(text.size()) + " characters; it takes at most " +
         std::to_string(limit);
}

// Why a POI_CAT2ICON value breaks its limits: a count of at most 256
// pairs, that many given, each category 0 to 255 and given once.
std::string CategoryIconProblem(const std::string& value) {
  // An empty value is fine. For "3 10 MARINA 10 FUEL 20 Marina" the count is 3 and the words are 1
  // + 2 * 3 = 7, so the form holds, but the second 10 is then reported as given twice.
  std::vector<std::string> words = ConfigTokens(value);
  if (words.empty()) return "";
  const long count = std::strtol(words[0].c_str(), nullptr, 10);
  // The sign is tested before the cast, since a negative count would turn into a huge size_t.
  // Bounding the count here also keeps 1 + 2 * count below from overflowing.
  if (count < 0 || size_t(count) > mapwrite::kPoiCategoriesMax) {
    return "POI_CAT2ICON counts " + words[0] + " pairs; it takes at most " +
           std::to_string(mapwrite::kPoiCategoriesMax);
  }
  if (words.size() != 1 + 2 * size_t(count)) {
    return "POI_CAT2ICON counts " + words[0] + " pairs but gives " + std::to_string(words.size() - 1) + " words";
  }
  std::vector<bool> seen(mapwrite::kPoiCategoriesMax, false);
  // Steps over the pairs, reading the category and skipping the icon's word. The range test must
  // come before seen is indexed; a minus sign fails IsNumberKey, so the index stays within the
  // vector.
  for (size_t k = 1; k < words.size(); k += 2) {
    const long category = std::strtol(words[k].c_str(), nullptr, 10);
    if (!IsNumberKey(words[k]) || category >= long(mapwrite::kPoiCategoriesMax)) {
      return "POI_CAT2ICON's category " + words[k] + " is not 0 to " + std::to_string(mapwrite::kPoiCategoriesMax - 1);
    }
    if (seen[size_t(category)]) return "POI_CAT2ICON gives category " + words[k] + " twice; the first wins";
    seen[size_t(category)] = true;
  }
  return "";
}

// Why an attribute colour list (COLORS4BITS/ATTR2POINT, ATTR2LINE,
// ATTR2AREA and their continuations) breaks its limits: attribute values 0
// to 1023, entries as counted (a value and a style, with a colour name
// between them but for points).
std::string ColourListProblem(const std::string& key, const std::string& value) {
  // Matching by the start of the key takes in the continuations, such as ATTR2AREA2. Other keys of
  // the section, such as MYCOLORS, have no such form and pass unchecked.
  const bool points = key.starts_with("ATTR2POINT");
  if (!points && !key.starts_with("ATTR2LINE") && !key.starts_with("ATTR2AREA")) return "";
  const std::vector<std::string> words = ConfigTokens(value);
  if (words.empty()) return "";
  // Points have no colour name, so an entry is 2 words instead of 3. "2 5 RED SOLID_FILL 7 BLUE 3"
  // has 1 + 3 * 2 = 7 words, and the values are read at words 1 and 4.
  const size_t step = points ? 2 : 3;
  const long count = std::strtol(words[0].c_str(), nullptr, 10);
  if (count < 0 || words.size() != 1 + step * size_t(count)) {
    return key + " counts " + words[0] + " entries but gives " + std::to_string(words.size() - 1) + " words";
  }
  for (size_t k = 1; k < words.size(); k += step) {
    const long index = std::strtol(words[k].c_str(), nullptr, 10);
    if (!IsNumberKey(words[k]) || index > long(mapwrite::kColourListValueMax)) {
      return key + "'s attribute value " + words[k] + " is not 0 to " + std::to_string(mapwrite::kColourListValueMax);
    }
  }
  return "";
}

// The names written between two '!' of a value.
std::vector<std::string> MarkedNames(const std::string& value) {
  std::vector<std::string> names;
  // The search goes on after the closing mark, so text between two names is not taken for a name:
  // "2 !ZIP! !CITY!" gives ZIP and CITY. A last mark without a partner ends the search and adds
  // nothing.
  for (size_t open = value.find('!'); open != std::string::npos;) {
    const size_t close = value.find('!', open + 1);
    if (close == std::string::npos) break;
    names.push_back(value.substr(open + 1, close - open - 1));
    open = value.find('!', close + 1);
  }
  return names;
}

// The words of a word list after its count: the value's tokens, or the
// lines of its subfile ("# name").
std::vector<std::string> WordListWords(const std::string& value, const std::string* file) {
  // A line of a subfile is one word even with blanks in it, while an inline value is split at
  // them.
  std::vector<std::string> words;
  if (file != nullptr) {
    std::istringstream in(*file);
    for (std::string line; std::getline(in, line);) {
      // getline leaves the carriage return of a "\r\n" ending on the line; without this step it
      // would count towards the word's length.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      words.push_back(line);
    }
  } else {
    words = ConfigTokens(value);
  }
  // The first entry is the count, which is dropped without being compared with the number of
  // words.
  if (!words.empty()) words.erase(words.begin());
  return words;
}

// The layers of all the set's files together, within the layer numbers.
std::string LayerCountProblem(const std::vector<std::pair<std::string, IniWriter>>& files) {
  // Adds up over the whole set because its files share one range of layer numbers: StandardMapSet
  // has 6 + 2 + 3 = 11. A file without LAYERS/NUMBER adds nothing, and a negative number is
  // refused before the cast could make it huge.
  size_t layers = 0;
  for (const auto& [file, model] : files) {
    const std::string* number = FindModelKey(model, "LAYERS", "NUMBER");
    const long count = number ? std::strtol(number->c_str(), nullptr, 10) : 0;
    if (count < 0) return "LAYERS/NUMBER " + *number + " in " + file + " is negative";
    layers += size_t(count);
  }
  if (layers > mapwrite::kMapSetLayersMax) {
    return "the set has " + std::to_string(layers) + " layers; its layer numbers reach " +
           std::to_string(mapwrite::kMapSetLayersMax);
  }
  return "";
}

// The first of the problems checked, in order.
class FirstProblem {
 public:
  // Keeps the first text that is not empty, so the order of the Check calls decides which problem
  // is reported. The arguments are still evaluated after a problem is found.
  void Check(std::string found) {
    if (problem_.empty()) problem_ = std::move(found);
  }
  const std::string& Text() const { return problem_; }

 private:
  std::string problem_;
};

// A LAYERS line: a name, a file word that is a subfile name's base, and
// zoom numbers of the zoom levels.
std::string LayerLineProblem(const std::vector<std::string>& words, long i) {
  // Reads words[0] and words[1] without a test: the caller must pass at least two words, as
  // LayersProblem makes sure.
  FirstProblem problem;
  problem.Check(TooLongFor("layer " + std::to_string(i) + "'s name", words[0], mapwrite::kLayerNameMax));
  // The thirty zoom numbers follow the name, file, cache limit, enabled
  // flag and table.
  for (size_t k = 5; k < std::min<size_t>(words.size(), 35); ++k) {
    const long zoom = std::strtol(words[k].c_str(), nullptr, 10);
    if (zoom < 0 || zoom > long(mapwrite::kZoomNumberMax)) {
      problem.Check("layer " + std::to_string(i) + "'s zoom number " + words[k] + " is not one of the " +
                    std::to_string(mapwrite::kZoomNumberMax + 1) + " zoom levels (0 to " +
                    std::to_string(mapwrite::kZoomNumberMax) + ")");
    }
  }
  // The ending is added so that IsSubfileName can judge the word as a base: "streets" has 7
  // characters and passes, while one of 9 fails.
  if (words[1].find('.') != std::string::npos || !mapwrite::IsSubfileName(words[1] + ".lay")) {
    problem.Check("layer " + std::to_string(i) + "'s file word \"" + words[1] + "\" is not a subfile name of 1 to " +
                  std::to_string(mapwrite::kSubfileNameMax) + " characters without a dot");
  }
  return problem.Text();
}

// A line for every layer LAYERS/NUMBER counts, each keeping its limits.
std::string LayersProblem(const IniWriter& model, const std::string& in) {
  // Layer keys run from 0 to NUMBER - 1, so NUMBER 6 needs the keys 0 to 5. Lines numbered beyond
  // the count are not looked at, and without a NUMBER there is nothing to check.
  const std::string* number = FindModelKey(model, "LAYERS", "NUMBER");
  const long count = number ? std::strtol(number->c_str(), nullptr, 10) : 0;
  for (long i = 0; i < count; ++i) {
    const std::string* line = FindModelKey(model, "LAYERS", std::to_string(i));
    const std::vector<std::string> words = line ? ConfigTokens(*line) : std::vector<std::string>();
    if (words.size() < 2) {
      return "LAYERS/NUMBER counts " + std::to_string(count) + " layers" + in + " but layer " + std::to_string(i) +
             " has no name and file";
    }
    if (std::string problem = LayerLineProblem(words, i); !problem.empty()) return problem;
  }
  return "";
}

// The POI icons and the map's name, version, identifier and database.
std::string MapInfoProblem(const IniWriter& model) {
  // Each of these keys may be missing. The text limits apply to the whole value, blanks included,
  // not to its first word.
  FirstProblem problem;
  if (const std::string* v = FindModelKey(model, "LAYERS", "POI_CAT2ICON")) problem.Check(CategoryIconProblem(*v));
  if (const std::string* v = FindModelKey(model, "MAP_INFO", "MAP_NAME"))
    problem.Check(TooLongFor("MAP_NAME", *v, mapwrite::kMapNameMax));
  if (const std::string* v = FindModelKey(model, "MAP_INFO", "VERSION"))
    problem.Check(TooLongFor("VERSION", *v, mapwrite::kMapVersionMax));
  if (const std::string* v = FindModelKey(model, "MAP_INFO", "MAP_ID"))
    problem.Check(TooLongFor("MAP_ID", *v, mapwrite::kMapIdMax));
  if (const std::string* v = FindModelKey(model, "LAYERS", "DB_NAME"))
    problem.Check(TooLongFor("the database name", *v, mapwrite::kDatabaseNameMax));
  return problem.Text();
}

// A name table (GROUPS, a number key): its name and its category numbers
// (the words between parentheses).
std::string NameTableProblem(const std::string& key, const std::string& value) {
  const std::vector<std::string> words = ConfigTokens(value);
  FirstProblem problem;
  if (!words.empty()) problem.Check(TooLongFor("name table " + key + "'s name", words[0], mapwrite::kNameTableNameMax));
  // Sums the numbers of all the parentheses: "CITIES 2 2 ( 5 ) 5 ( 6 7 )" has 3. A parenthesis
  // counts only as a word of its own, so the blanks around it matter.
  size_t categories = 0;
  bool open = false;
  for (const std::string& w : words) {
    if (w == "(")
      open = true;
    else if (w == ")")
      open = false;
    else if (open)
      ++categories;
  }
  if (categories > mapwrite::kNameTableCategoriesMax) {
    problem.Check("name table " + key + " has " + std::to_string(categories) +
                  " category numbers; a table has at most " + std::to_string(mapwrite::kNameTableCategoriesMax));
  }
  return problem.Text();
}

using PlainFileLookup = std::function<const std::string*(const std::string&)>;

// One key of a configuration: notice lines, colour lists, marked names,
// name tables and word lists.
void CheckKey(FirstProblem& problem, const std::string& section, const std::string& key, const std::string& value,
              const PlainFileLookup& plainFile) {
  if (section == "COPYRIGHT") {
    // The length is tested first so that key[0] is read only for a key of one character.
    if (key.size() != 1 || key[0] < '1' || key[0] > '9')
      problem.Check("notice line key \"" + key + "\" is not 1 to " + std::to_string(mapwrite::kNoticeLinesMax));
    problem.Check(TooLongFor("notice line " + key, value, mapwrite::kNoticeLineMax));
  }
  if (section == "COLORS4BITS") problem.Check(ColourListProblem(key, value));
  const bool addedFields = section == "GROUPS" && key.ends_with("_ADD_FLDS");
  if (addedFields || (section == "FLDS_INTERPRETATORS" && IsNumberKey(key))) {
    for (const std::string& name : MarkedNames(value))
      problem.Check(TooLongFor(section + "/" + key + "'s name", name, mapwrite::kMarkedNameMax));
  }
  if (section != "GROUPS") return;
  if (IsNumberKey(key)) problem.Check(NameTableProblem(key, value));
  for (const char* list : {"_PREFIXES", "_SUFFIXES", "_TYPES"}) {
    // Something must stand before the ending: "0_TYPES" is a word list, a bare "_TYPES" is not.
    if (key.size() <= std::char_traits<char>::length(list) || !key.ends_with(list)) continue;
    // A value such as "# types.lst" refers to a plain file of the set; substr(2) drops the '#' and
    // the blank after it, which leaves the name to look up.
    const std::string* subfile = value.size() > 2 && value[0] == '#' ? plainFile(value.substr(2)) : nullptr;
    for (const std::string& word : WordListWords(value, subfile))
      problem.Check(TooLongFor("word list " + key + "'s word", word, mapwrite::kNameTableWordMax));
  }
}

// Every key of a configuration but the raw ones.
std::string KeysProblem(const IniWriter& model, const PlainFileLookup& plainFile) {
  // Goes through sections and keys in the model's order, so the earliest offending key is the one
  // reported.
  FirstProblem problem;
  for (const IniSection& section : model.Sections()) {
    for (const auto& [key, value] : section.keys) {
      if (!IniWriter::IsRaw(key)) CheckKey(problem, section.name, key, value, plainFile);
    }
  }
  return problem.Text();
}

// "add_maps.cfg": one line within its length, counting the maps it names,
// each a configuration file of the set.
std::string AddMapsProblem(const std::string& addMaps, const std::vector<std::pair<std::string, IniWriter>>& files) {
  // Only the text before the first line break counts. Without one, end is npos and substr takes
  // the whole text.
  const size_t end = addMaps.find_first_of("\r\n");
  const std::string line = addMaps.substr(0, end);
  if (line.size() > mapwrite::kAddMapsLineMax) {
    return "add_maps.cfg's line has " + std::to_string(line.size()) + " bytes; it is read as at most " +
           std::to_string(mapwrite::kAddMapsLineMax);
  }
  std::vector<std::string> words = ConfigTokens(line);
  // Copied before the erase below removes it from words. An empty line stands for a count of 0
  // with no names, which passes.
  const std::string announced = words.empty() ? "0" : words.front();
  if (!words.empty()) words.erase(words.begin());
  // The count is compared as text, so "1 detail.ini" passes but "01 detail.ini" does not.
  if (!IsNumberKey(announced) || announced != std::to_string(words.size()))
    return "add_maps.cfg counts " + announced + " maps but names " + std::to_string(words.size());
  if (words.size() > mapwrite::kAdditionalMapsMax) {
    return "add_maps.cfg names " + std::to_string(words.size()) + " maps; a set has at most " +
           std::to_string(mapwrite::kAdditionalMapsMax) + " beside the base map";
  }
  // The names must equal those in files_ exactly, which are the names before ContainerWriters
  // changes their ending to ".dat".
  for (const std::string& name : words) {
    if (std::none_of(files.begin(), files.end(), [&](const auto& f) { return f.first == name; }))
      return "add_maps.cfg names " + name + ", a configuration file the set does not hold";
  }
  return "";
}

}  // namespace

// Null when the set has no such plain file. The pointer leads into plain_ and holds until that
// list is changed.
const std::string* MapSetWriter::PlainFile(const std::string& name) const {
  for (const auto& [fileName, data] : plain_)
    if (fileName == name) return &data;
  return nullptr;
}

// Checks the layer total of the whole set first, then each configuration in order, and
// "add_maps.cfg" last, stopping at the first problem. A set without "add_maps.cfg" is fine. The
// file's name is added to a configuration's problem so that the message says where to look.
std::string MapSetWriter::MapSetProblem() const {
  if (std::string problem = LayerCountProblem(files_); !problem.empty()) return problem;
  const PlainFileLookup plainFile = [this](const std::string& name) { return PlainFile(name); };
  for (const auto& [file, model] : files_) {
    const std::string in = " in " + file;
    std::string problem = LayersProblem(model, in);
    if (problem.empty()) problem = MapInfoProblem(model);
    if (problem.empty()) problem = KeysProblem(model, plainFile);
    if (!problem.empty()) return problem + in;
  }
  if (const std::string* addMaps = PlainFile("add_maps.cfg")) return AddMapsProblem(*addMaps, files_);
  return "";
}

// Gives either all the containers or a refusal, not a part of them. Configurations, set and
// containers are checked in that order, and the prefix is added here once, so that Write can pass
// the error on unchanged.
mapwrite::Checked<std::vector<std::string>> MapSetWriter::WriteContainers(bool binary, size_t perContainer) const {
  using Result = mapwrite::Checked<std::vector<std::string>>;
  // The result is used only for its error: ContainerWriters makes the same bytes again through the
  // forms that return no Checked, so a configuration that breaks its format has to be caught
  // before that.
  for (const auto& [name, model] : files_) {
    const mapwrite::Checked<std::string> form = binary ? DatConfigWriter(model).Write() : model.Write();
    if (!form.Ok()) return Result::Refused("MapSetWriter: " + name + ": " + form.Error());
  }
  const std::string problem = MapSetProblem();
  if (!problem.empty()) return Result::Refused("MapSetWriter: " + problem);
  std::vector<std::string> containers;
  for (const ContainerWriter& container : ContainerWriters(binary, perContainer)) {
    mapwrite::Checked<std::string> checked = container.Write();
    if (!checked.Ok()) return Result::Refused("MapSetWriter: " + checked.Error());
    // The move picks the overload of Value() that gives up the string; without it the container's
    // bytes would be copied.
    containers.push_back(std::move(checked).Value());
  }
  return containers;
}

// front() relies on ContainerWriters making at least one container, even for an empty set.
mapwrite::Checked<std::string> MapSetWriter::Write(bool binary) const {
  auto containers = WriteContainers(binary, size_t(-1));
  if (!containers.Ok()) return mapwrite::Checked<std::string>::Refused(containers.Error());
  return std::move(containers).Value().front();
}

// Writes the words in the places LayerLineProblem reads: name, file, cache limit, enabled flag,
// table, then thirty zoom numbers. These are five rows of six, each starting one higher: with
// first 0 the rows run 0 to 5, 1 to 6 and so on up to 4 to 9. So first + 9 must still be a zoom
// level. A blank inside name or file would shift all the later words.
std::string LayerLine(const std::string& name, const std::string& file, int table, const std::string& colour,
                      const std::string& style, int first) {
  std::string line = name + " " + file + " 100 1 " + std::to_string(table);
  for (int d = 0; d < 5; ++d)
    for (int k = 0; k < 6; ++k) line += " " + std::to_string(first + d + k);
  return line + " " + colour + " " + style;
}

// The same layout as LayerLine, but with the layer's own levels repeated in each of the five rows;
// they must be six to give thirty numbers. to_string is needed because appending a uint8_t itself
// would add a character, not its digits.
std::string MapSetLayerLine(const MapSetLayer& layer) {
  std::string line = layer.name + " " + layer.file + " 100 " + (layer.enabled ? "1" : "0") + " " +
                     std::to_string(layer.table);
  for (int d = 0; d < 5; ++d)
    for (uint8_t level : layer.levels) line += " " + std::to_string(level);
  return line + " " + layer.colour + " " + layer.style;
}

// A small set of three configurations, two word lists and the list of additional maps, whose
// values include odd cases on purpose to read. Bytes or Containers can pack it; Write refuses it,
// since poi.ini gives category 10 twice.
MapSetWriter StandardMapSet() {
  MapSetWriter set;
  // This reference may dangle once File adds "poi.ini", so everything for the base map has to be
  // written before that call.
  IniWriter& base = set.File("lay_info.ini");
  base.Section("MAP_INFO").Key("MAP_NAME", "Testland").Key("VERSION", "1.05").Key("MAPTYPE", "STR_ROUTE");
  base.Section("COPYRIGHT").Key("1", "(c) Ostrel test maps").Key("2", "Roads 2024").Key("4", "never read");
  // NUMBER has to match the layer keys 0 to 5 below; raising it without adding a line makes
  // LayersProblem report the missing layer.
  base.Section("LAYERS").Key("NUMBER", 6).Key("DB_NAME", "basedb").Key("HELP_INDEX", 3).Key("POI_INDEX", 4);
  base.Key("S_LAYS", "2 1 5").Key("ORDERDRAW", "0 1 2 3 5 4");
  base.Key("0", LayerLine("Highways", "hwy", 2, "RED", "HIGHWAY_LINE"));
  base.Key("1", LayerLine("Streets", "streets", 2, "BLACK", "US_STREET_LINE"));
  base.Key("2", LayerLine("Cities", "cities", 1, "", "LARGE_CITIES"));
  base.Key("3", LayerLine("Water", "water", 0, "BLUE", "NO_FILL"));
  base.Key("4", LayerLine("Parks", "parks", 0, "GREEN", "DOT_FILL"));
  base.Key("5", LayerLine("Towns", "towns", 1, "", "MEDIUM_CITIES"));
  base.Section("POI").Key("POI_CONFIG", "poi.ini");
  base.Section("GROUPS").Key("NUMBER", 3).Key("NEW_DB_FLD_LOGIC", 1);
  // The prefixes and types refer to the plain files added at the end, while the suffixes are given
  // inline, so both branches of WordListWords are used.
  base.Key("0", "STREETS 2 0 ( 1 2 ) 1 ( )").Key("0_ADD_FLDS", "2 !ZIP! !CITY!").Key("0_ADDRESS_INFO", 1);
  base.Key("0_PROPERLY_SORTED", 1).Key("0_PREFIXES", "# prefix.lst").Key("0_SUFFIXES", "4 N S E W");
  base.Key("0_TYPES", "# types.lst");
  base.Key("1", "CITIES 2 2 ( 5 ) 5 ( 6 7 )").Key("1_ADD_FLDS", "1 !STATE!");
  base.Key("2", "");
  base.Key("SEARCH_GROUPS", "3 0 1 2").Key("CITY_GROUP", 1).Key("ABB_NUM", "3 1").Key("ABB_LIST", "AA BB CC");
  base.Section("LAYER_CTRL").Key("NUM_MAPS", 3).Key("SCREEN_CENTER_REF", 1);
  base.Key("MAP0", "2 9 10 11 46 47 0 3").Key("MAP1", "1 5 10.5 11.5 46.5 47.5 1 5");
  base.Section("COLORS4BITS").Key("MYCOLORS", "4 3 FF8000 5 0x00ff00 0 123456 7 FFFFFF");
  base.Key("ATTR2POINT", "1 4 AIRPORTS").Key("ATTR2LINE", "2 5 RED SOLID_FILL 7 BLUE 3");
  base.Key("ATTR2AREA", "1 2 GREEN DOT_FILL").Key("ATTR2AREA2", "1 9 RED 4");
  base.Key("LAY_COLOR", "1 3 CYAN DASH_FILL");
  base.Section("MARINE_MODE").Key("BKCOLOR4BITS", "CYAN").Key("LAY_COLOR4BITS", "1 0 DARK_BLUE MSOLID_LINE");
  base.Section("TABLES").Key("ZIP_TABLE", "2 1 5 6").Key("MARINE_TABLE", "-1");
  base.Section("SIMPLE_ADDRESS_INFO").Key("INFO", "2 0 4 5 1 7 8");
  base.Section("FLDS_INTERPRETATORS").Key("NUMBER", 2).Key("0", "!STATE_IND_FLD! 1 1 2").Key("1", "no mark");
  base.Section("UNVISIBLE_FIELDS").Key("FIELDS", "1 0 1");
  base.Section("LIMITRECTANGLE").Key("BOUNDRECT", "10 12 -48 -46");
  base.Section("TRANSFORMCOORD").Key("METRICINFO", "0.5");
  base.Key("TRANSFORM", "2 0 0 10 -48 383 383 12 -46");
  base.Section("DYNA_LBLS_ACLV_INFO").Key("REDUNDANCY_LBLS_LAYS", "1 2").Key("FORBIDDEN_SEM_TYPES", "2 11 5 13 7");

  IniWriter& poi = set.File("poi.ini");
  poi.Section("LAYERS").Key("NUMBER", 2).Key("POI_CAT2ICON", "3 10 MARINA 10 FUEL 20 Marina");
  poi.Key("0", LayerLine("Fuel", "fuel", 4, "", "MARINA"));
  poi.Key("1", LayerLine("Food", "food", 4, "", "MARINA"));

  IniWriter& detail = set.File("detail.ini");
  detail.Section("MAP_INFO").Key("MAP_ID", "DET1").Key("VERSION", "2.5").Key("IS_ADD", 0);
  detail.Key("START_SCALE", "50000").Key("BND_BOX", "1 2 9 3").Key("REGION", "3 1 3 2 3 1.5 9");
  detail.Section("COPYRIGHT").Key("1", "Detail survey");
  detail.Section("LAYERS").Key("NUMBER", 3).Key("DB_NAME", "detaildb").Key("TOT_INSP_ORDER", "3 2 0 9");
  detail.Key("0", LayerLine("Roads", "droads", 0, "ORANGE", "EUR_STREET_LINE"));
  detail.Key("1", LayerLine("Paths", "dpaths", 0, "BROWN", "DOT_LINE"));
  detail.Key("2", LayerLine("Huts", "dhuts", 1, "", "HOUSE"));
  detail.Section("GROUPS").Key("NUMBER", 1).Key("0", "ROADS 2 0 ( ) 1 ( 3 )");
  detail.Key("SEARCH_GROUPS", "2 3 4").Key("ADDRESS_GROUP", 3);
  detail.Section("SYMBOLS").Key("SUPERLAYER_OFF", "2").Key("NAVAIDS_RNG", "1 7 MARINA");
  detail.Section("DYNA_LBLS_ACLV_INFO").Key("HIGHWAY_SHIELDS", "2 40 3 18 0");
  detail.Section("LIMITRECTANGLE").Key("BOUNDRECT", "9 11 -50 -47");
  detail.Section("FLDS_INTERPRETATORS").Key("NUMBER", 1).Key("0", "!STATE_IND_FLD! 1 0 1");

  // One list ends its lines with "\r\n" and the other with "\n"; WordListWords reads both alike.
  set.Plain("prefix.lst", "2\r\nN\r\nS\r\n");
  set.Plain("types.lst", "3\nSt\nAve\nRd\n");
  // Names detail.ini alone; poi.ini is reached through the base map's POI_CONFIG key instead.
  set.AddMaps("1 detail.ini");
  return set;
}

// Builds a set of any size from a fixed pattern. maps must be at least 1, as the count in the list
// of additional maps is maps - 1: with 3 maps the line is "2 map1.ini map2.ini".
MapSetWriter LargeMapSet(int maps, int layersPerMap) {
  MapSetWriter set;
  std::string addMaps = std::to_string(maps - 1);
  for (int m = 0; m < maps; ++m) {
    const std::string file = m == 0 ? "lay_info.ini" : "map" + std::to_string(m) + ".ini";
    if (m > 0) addMaps += " " + file;
    IniWriter& ini = set.File(file);
    ini.Section("MAP_INFO").Key("MAP_NAME", "Map " + std::to_string(m)).Key("VERSION", "3.125");
    if (m > 0) ini.Key("BND_BOX", "10 11 -47 -46").Key("REGION", "4 10 -47 11 -47 11 -46 10 -46");
    ini.Section("COPYRIGHT").Key("1", "Map data " + std::to_string(m)).Key("2", "Second line");
    ini.Section("LAYERS").Key("NUMBER", layersPerMap).Key("DB_NAME", "db" + std::to_string(m));
    for (int i = 0; i < layersPerMap; ++i) {
      // The id is also the layer's file word, which Write limits to 8 characters. The two letters
      // leave 6 digits for the map and layer numbers together.
      const std::string id = "m" + std::to_string(m) + "l" + std::to_string(i);
      // Neighbouring layers share a table number: layers 0 and 1 get 0, layers 2 and 3 get 1, and
      // from layer 16 it starts at 0 again.
      ini.Key(std::to_string(i), LayerLine("Layer_" + id, id, (i / 2) % 8, "RED", "SOLID_FILL"));
    }
    ini.Section("GROUPS").Key("NUMBER", layersPerMap / 4).Key("0_TYPES", "3 St Ave Rd");
    // One group for every four layers, rounded down: 10 layers give 2 groups, the second written
    // with the numbers 2 and 3. Below 4 layers there are none.
    for (int g = 0; g < layersPerMap / 4; ++g)
      ini.Key(std::to_string(g), "GROUP" + std::to_string(g) + " 2 " + std::to_string(2 * g) + " ( 1 2 ) " +
                                     std::to_string(2 * g + 1) + " ( 3 )");
    ini.Section("COLORS4BITS").Key("ATTR2LINE", "3 5 RED SOLID_FILL 7 BLUE 3 9 GREEN 4");
    ini.Key("MYCOLORS", "2 1 FF8000 2 00FF00");
    ini.Section("LIMITRECTANGLE").Key("BOUNDRECT", "10 11 -47 -46");
    if (m == 0) ini.Section("TRANSFORMCOORD").Key("TRANSFORM", "2 0 0 10 -47 383 383 11 -46");
  }
  set.AddMaps(addMaps);
  return set;
}

}  // namespace ostrel::mapwrite
