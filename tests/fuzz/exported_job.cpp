// A job file read for export (desktop/export/exported_job): what the export
// follows beside the job loader's model, held against the target's own
// following of the same load. The own following names each entry by a
// number of its own, given when the entry is appended and never changed,
// so that an entry removed from the middle of the array moves nothing it
// must correct; it keeps every record it is told of and sums them up only
// at the end. From the loader's events alone (every record with the entry
// it belongs to, every entry appended, selected or removed) and the rules
// of the job engine's writing order (a feature is open from its entry
// record to its block record; a new entry appended while a line or area is
// open, which was not itself appended nested, is nested in it; a job-kind
// record opens the job again with nothing open), it holds:
// - one feature per entry, in order, pointing at its entry, with one value
//   per definition of its type;
// - each feature's positions: their count, the first one's time, the
//   highest PDOP, the fewest satellites, the weakest fix; the start of its
//   first logging period; its last point and line offsets;
// - each feature's values, definition by definition: those of its own run
//   of value records (the first value record after the entry was appended
//   or opened again, and the value records right behind it, one per
//   definition), a value of another kind than its definition's, or none,
//   giving no value (a menu's item by its index);
// - its parent: the line or area it was appended nested in, while that
//   entry is still there; a parent lies before its feature;
// - what the export says is missing: the header's feature types exactly
//   when the file holds fewer, a feature named unfinished exactly when it
//   was open (or a parent left unselected) at the end, the geometry of the
//   feature finished last exactly when it has positions and no geometry, a
//   damaged record exactly when the load stopped before non-zero bytes.
// A job the loader refuses is refused by the export too.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "desktop/export/exported_job.h"
#include "gis/job/attribute_values.h"
#include "gis/job/feature_type_records.h"
#include "gis/job/job_document.h"
#include "gis/job/job_file_stream.h"
#include "gis/job/job_state.h"
#include "platform/storage/device_root.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel;
using desktop::ExportedFeature;
using desktop::ExportedJob;
using desktop::FixMode;

constexpr const char* kName = "FOLLOW.QVJ";

// The fix of a position's flags, as a rank: the weakest is the lowest.
int FixRank(uint16_t satellitesAndFlags) {
  if ((satellitesAndFlags & 0x4000) != 0) return 2;
  return (satellitesAndFlags & 0x2000) != 0 ? 1 : 0;
}
int FixRank(FixMode mode) {
  switch (mode) {
    case FixMode::kDifferential: return 2;
    case FixMode::kSbas: return 1;
    default: return 0;
  }
}

class OwnFollowing : public JobLoadObserver {
 public:
  // A value record as it was read: its kind and value.
  struct Value {
    uint8_t type = 0;
    int32_t index = -1;
    double number = 0.0;
    std::string text;
  };
  struct Facts {
    long parent = -1;  // own number
    std::vector<Value> values;
    bool valuesTaken = false;  // its run of values began since it was selected
    std::vector<PositionRecord> positions;
    std::optional<FeatureTimingRecord> firstTiming;
    std::optional<PointOffsetRecord> pointOffset;
    std::optional<LineOffsetRecord> lineOffset;
  };

  explicit OwnFollowing(const JobDocument& document) : document_(document) {}

  std::vector<long> numbers;  // per entry index
  std::map<long, Facts> facts;
  long selected = -1;          // the entry selected last, -1 none
  bool open = false;           // no block record since it was selected
  long appendedNestedIn = -1;  // the line or area the selected entry was appended nested in

  void OnRecord(const JobRecord& record, int entry) override {
    long number = entry >= 0 && size_t(entry) < numbers.size() ? numbers[size_t(entry)] : -1;
    Facts* of = number >= 0 ? &facts[number] : nullptr;
    const uint8_t type = record.TypeCode();
    if (type == kJobRecordMenuValue || type == kJobRecordNumericValue || type == kJobRecordTextValue) {
      if (of != nullptr && !of->valuesTaken) {
        of->valuesTaken = true;
        of->values.clear();
        valueRun_ = number;
      }
      if (of != nullptr && valueRun_ == number) of->values.push_back(ValueOf(record));
      return;
    }
    valueRun_ = -1;
    switch (type) {
      case kJobRecordPosition:
        if (of) of->positions.push_back(static_cast<const PositionRecord&>(record));
        break;
      case kJobRecordFeatureTiming:
        if (of && !of->firstTiming) of->firstTiming = static_cast<const FeatureTimingRecord&>(record);
        break;
      case kJobRecordPointOffset:
        if (of) of->pointOffset = static_cast<const PointOffsetRecord&>(record);
        break;
      case kJobRecordLineOffset:
        if (of) of->lineOffset = static_cast<const LineOffsetRecord&>(record);
        break;
      case kJobRecordBlock:
        if (number >= 0 && number == selected) open = false;
        break;
      case kJobRecordJobKind:
        selected = -1;
        open = false;
        appendedNestedIn = -1;
        break;
      default:
        break;
    }
  }

  void OnEntrySelected(int entry, bool appended) override {
    valueRun_ = -1;
    if (appended) {
      fuzz::Check(entry >= 0 && size_t(entry) == numbers.size(), "an entry is appended at the end");
      long number = next_++;
      numbers.push_back(number);
      long parent = -1;
      if (selected >= 0 && open && appendedNestedIn < 0 && IsLineOrArea(selected)) parent = selected;
      facts[number].parent = parent;
      selected = number;
      appendedNestedIn = parent;
    } else {
      selected = entry >= 0 && size_t(entry) < numbers.size() ? numbers[size_t(entry)] : -1;
      appendedNestedIn = -1;
    }
    open = selected >= 0;
    // Opened again, a feature's values follow again, complete.
    if (selected >= 0) facts[selected].valuesTaken = false;
  }

  static Value ValueOf(const JobRecord& record) {
    Value v;
    v.type = record.TypeCode();
    if (v.type == kJobRecordMenuValue) v.index = static_cast<const MenuAttributeValue&>(record).index;
    if (v.type == kJobRecordNumericValue) v.number = static_cast<const NumericAttributeValue&>(record).value;
    if (v.type == kJobRecordTextValue) v.text = static_cast<const TextAttributeValue&>(record).text;
    return v;
  }

  void OnEntryRemoved(int entry) override {
    fuzz::Check(entry >= 0 && size_t(entry) < numbers.size(), "a removed entry was there");
    long number = numbers[size_t(entry)];
    numbers.erase(numbers.begin() + entry);
    if (selected == number) selected = -1;
    if (appendedNestedIn == number) appendedNestedIn = -1;
  }

  // The entry index of an own number, -1 when it is gone.
  int IndexOf(long number) const {
    auto it = std::find(numbers.begin(), numbers.end(), number);
    return number < 0 || it == numbers.end() ? -1 : int(it - numbers.begin());
  }

 private:
  bool IsLineOrArea(long number) const {
    int index = IndexOf(number);
    if (index < 0 || index >= document_.entries.Count()) return false;
    const FeatureTypeRecord* type = document_.TypeOf(document_.entries[size_t(index)]);
    return type != nullptr && !type->IsGrid() &&
           (type->geometryKind == kFeatureLine || type->geometryKind == kFeatureArea);
  }

  const JobDocument& document_;
  long next_ = 0;
  long valueRun_ = -1;  // the entry whose run of value records goes on
};

using Cell = std::optional<std::variant<std::string, double>>;

// The value of a definition as the own following read it.
Cell CellOf(const AttributeDefinition& definition, const OwnFollowing::Value* value) {
  if (value == nullptr) return std::nullopt;
  switch (definition.Kind()) {
    case kAttributeMenu: {
      if (value->type != kJobRecordMenuValue) return std::nullopt;
      const auto& menu = static_cast<const MenuAttributeDefinition&>(definition);
      if (value->index < 0 || value->index >= menu.items.Count()) return std::nullopt;
      return std::string(menu.items[uint16_t(value->index)]);
    }
    case kAttributeNumeric:
      return value->type == kJobRecordNumericValue ? Cell(value->number) : std::nullopt;
    case kAttributeText:
      return value->type == kJobRecordTextValue ? Cell(value->text) : std::nullopt;
    default:
      return std::nullopt;
  }
}

// What the own following expects of one feature, by entry index.
struct Expected {
  int parent = -1;
  int positions = 0;
  uint16_t firstWeek = 0;
  double firstSeconds = 0.0;
  double highestPdop = 0.0;
  int fewestSatellites = 0;
  int weakestFix = 2;
  std::optional<std::pair<uint16_t, double>> loggingStart;
  std::optional<PointOffsetRecord> pointOffset;
  std::optional<LineOffsetRecord> lineOffset;
  std::vector<Cell> values;  // one per definition of the type
};

struct OwnLoad {
  bool loaded = false;
  std::vector<Expected> features;
  std::set<int> unfinished;  // entry indices open at the end
  int withoutGeometry = -1;  // finished last, with positions and no geometry
  uint16_t typesHeld = 0;
  uint32_t loadedLength = 0;
};

OwnLoad LoadOwn() {
  OwnLoad own;
  JobDocument document;
  OwnFollowing following(document);
  JobFileStream stream;
  if (!stream.Open(kName, kJobFileRead)) return own;
  own.loaded = LoadJobFile(document, stream, true, &following);
  own.typesHeld = document.featureTypes.Count();
  own.loadedLength = document.loadedLength;
  if (own.loaded) {
    fuzz::Check(following.numbers.size() == size_t(document.entries.Count()), "one own number per entry");
    for (long number : following.numbers) {
      const OwnFollowing::Facts& facts = following.facts[number];
      Expected expected;
      expected.parent = following.IndexOf(facts.parent);
      expected.positions = int(facts.positions.size());
      if (!facts.positions.empty()) {
        expected.firstWeek = facts.positions.front().week;
        expected.firstSeconds = facts.positions.front().secondsOfWeek;
        uint16_t pdop = 0;
        int satellites = 255, fix = 2;
        for (const PositionRecord& p : facts.positions) {
          pdop = std::max(pdop, p.pdop100);
          satellites = std::min(satellites, p.satellitesAndFlags & 0xFF);
          fix = std::min(fix, FixRank(p.satellitesAndFlags));
        }
        expected.highestPdop = pdop / 100.0;
        expected.fewestSatellites = satellites;
        expected.weakestFix = fix;
      }
      if (facts.firstTiming) {
        expected.loggingStart = std::make_pair(facts.firstTiming->startWeek, double(facts.firstTiming->startSeconds));
      }
      expected.pointOffset = facts.pointOffset;
      expected.lineOffset = facts.lineOffset;
      const FeatureTypeRecord* type = document.TypeOf(document.entries[own.features.size()]);
      for (uint16_t d = 0; type != nullptr && d < type->definitions.Count(); ++d)
        expected.values.push_back(CellOf(*type->definitions[d], d < facts.values.size() ? &facts.values[d] : nullptr));
      own.features.push_back(expected);
    }
    if (following.appendedNestedIn >= 0) own.unfinished.insert(following.IndexOf(following.appendedNestedIn));
    if (following.selected >= 0 && following.open) own.unfinished.insert(following.IndexOf(following.selected));
    int last = following.IndexOf(following.selected);
    if (last >= 0 && !following.open && !following.facts[following.selected].positions.empty() &&
        !document.entries[size_t(last)].geometry) {
      own.withoutGeometry = last;
    }
  }
  document.Clear();
  return own;
}

// The same number, bit for bit (a NaN read from the file included).
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameCells(const std::vector<Cell>& a, const std::vector<Cell>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Cell& x, const Cell& y) {
           if (x.has_value() != y.has_value() || (x && x->index() != y->index())) return false;
           if (!x) return true;
           if (const double* n = std::get_if<double>(&*x)) return Same(*n, std::get<double>(*y));
           return std::get<std::string>(*x) == std::get<std::string>(*y);
         });
}

bool SameOffset(const std::optional<PointOffsetRecord>& a, const std::optional<PointOffsetRecord>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (Same(a->direction, b->direction) && Same(a->horizontal, b->horizontal) && Same(a->vertical, b->vertical));
}
bool SameOffset(const std::optional<LineOffsetRecord>& a, const std::optional<LineOffsetRecord>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->side == b->side && Same(a->horizontal, b->horizontal) && Same(a->vertical, b->vertical));
}

// The entry indices the export names unfinished.
std::set<int> NamedUnfinished(const std::vector<std::string>& missing) {
  std::set<int> named;
  for (const std::string& part : missing) {
    if (part.rfind("entry ", 0) == 0 && part.find(" is not finished") != std::string::npos) {
      named.insert(std::stoi(part.substr(6)));
    }
  }
  return named;
}

// The entry the export names as finished without its geometry, -1 none.
int NamedWithoutGeometry(const std::vector<std::string>& missing) {
  int named = -1;
  for (const std::string& part : missing) {
    if (part.rfind("entry ", 0) == 0 && part.find(" end before its geometry") != std::string::npos) {
      fuzz::Check(named < 0, "one feature at most is finished without its geometry");
      named = std::stoi(part.substr(6));
    }
  }
  return named;
}

bool Says(const std::vector<std::string>& missing, const char* start) {
  return std::any_of(missing.begin(), missing.end(), [&](const std::string& part) { return part.rfind(start, 0) == 0; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(fuzz::AsText(data, size));
  fuzz::World().WriteFile(std::string("DaVadero/") + kName, file);
  storage::SetDeviceRoot(fuzz::World().Path());
  ResetJobState();
  const OwnLoad own = LoadOwn();

  ExportedJob job;
  std::string error;
  const bool read = job.Read(fuzz::World().Internal() / kName, error);
  fuzz::Check(read == own.loaded, "the export reads exactly the jobs the loader loads");
  if (!read) return 0;
  const JobDocument& document = job.Document();
  const std::vector<ExportedFeature>& features = job.Features();
  fuzz::Check(features.size() == size_t(document.entries.Count()) && features.size() == own.features.size(),
              "one feature per entry");
  for (size_t i = 0; i < features.size(); ++i) {
    const ExportedFeature& feature = features[i];
    const Expected& expected = own.features[i];
    fuzz::Check(feature.entry == &document.entries[i], "each feature points at its own entry");
    const FeatureTypeRecord* type = document.TypeOf(*feature.entry);
    fuzz::Check(feature.values.size() == (type ? type->definitions.Count() : 0u), "one value per definition");
    fuzz::Check(feature.values.size() == expected.values.size(), "one value per definition");
    for (size_t d = 0; d < feature.values.size(); ++d) {
      const Cell& got = feature.values[d];
      const Cell& want = expected.values[d];
      fuzz::Check(got.has_value() == want.has_value() &&
                      (!got || (got->index() == want->index() &&
                                (got->index() == 0 ? std::get<0>(*got) == std::get<0>(*want)
                                                   : Same(std::get<1>(*got), std::get<1>(*want))))),
                  "each value is the feature's own, as its run of value records gives it");
    }
    fuzz::Check(feature.parent == expected.parent, "the parent is the line or area it was appended nested in");
    fuzz::Check(feature.parent < int(i), "a parent lies before its feature");
    const auto& positions = feature.positions;
    fuzz::Check(positions.count == expected.positions, "every position of the feature is counted");
    if (expected.positions > 0) {
      fuzz::Check(positions.firstWeek == expected.firstWeek && Same(positions.firstSeconds, expected.firstSeconds),
                  "the time is the first position's");
      fuzz::Check(positions.highestPdop == expected.highestPdop, "the highest PDOP");
      fuzz::Check(positions.fewestSatellites == expected.fewestSatellites, "the fewest satellites");
      fuzz::Check(FixRank(positions.weakestFix) == expected.weakestFix, "the weakest fix");
    }
    fuzz::Check(feature.loggingStart.has_value() == expected.loggingStart.has_value() &&
                    (!expected.loggingStart || (feature.loggingStart->first == expected.loggingStart->first &&
                                                Same(feature.loggingStart->second, expected.loggingStart->second))),
                "the logging start is the first timing record's");
    fuzz::Check(SameOffset(feature.pointOffset, expected.pointOffset), "the last point offset");
    fuzz::Check(SameOffset(feature.lineOffset, expected.lineOffset), "the last line offset");
    fuzz::Check(SameCells(feature.values, expected.values), "the values are what the program reads back");
  }
  const std::vector<std::string>& missing = job.Missing();
  fuzz::Check(NamedUnfinished(missing) == own.unfinished, "exactly the features open at the end are unfinished");
  fuzz::Check(NamedWithoutGeometry(missing) == own.withoutGeometry,
              "the geometry is missing exactly when the feature finished last has positions and none");
  uint16_t promised = size >= 26 ? uint16_t(uint8_t(file[24]) << 8 | uint8_t(file[25])) : 0;
  fuzz::Check(Says(missing, "its header names") == (own.typesHeld < promised),
              "missing feature types are told exactly when the header names more");
  bool damaged = file.find_first_not_of('\0', own.loadedLength) != std::string::npos && own.loadedLength < size;
  fuzz::Check(Says(missing, "a damaged record") == damaged, "a damaged record is told exactly when one stops the load");
  return 0;
}
