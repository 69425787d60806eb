#include "desktop/export/exported_job.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "desktop/console/counted_words.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "gis/job/attribute_values.h"
#include "gis/job/feature_values.h"
#include "gis/job/job_state.h"
#include "platform/charset/charset.h"
#include "platform/storage/device_root.h"

namespace ostrel::desktop {
namespace {

// The name the job has on the export's own device root.
constexpr const char* kRootJobName = "EXPORT.QVJ";

FixMode FixModeOf(uint16_t satellitesAndFlags) {
  if (satellitesAndFlags & 0x4000) return FixMode::kDifferential;
  if (satellitesAndFlags & 0x2000) return FixMode::kSbas;
  return FixMode::kAutonomous;
}

// Follows the load: the records the model does not keep go to the entry they
// belong to, and nesting is read from the order the job engine writes in. A
// feature is open from its entry record to its block record (its values are
// written when it is finished); a new entry that starts while a line or an
// area is open, and not nested itself, is nested in it. Finishing the nested
// feature selects the parent again, which stays open.
// What a feature's records say beyond the model and beyond ExportedFeature's
// finished facts: the import's texts and the values first written.
struct FollowedFeature : ExportedFeature {
  std::vector<std::string> tagTexts;
  std::vector<std::variant<int32_t, double, std::string>> first;
  bool firstDone = false;  // its first block record read
};

class SideRecords : public JobLoadObserver {
 public:
  explicit SideRecords(const JobDocument& document) : document_(document) {}

  std::vector<FollowedFeature> features;
  std::vector<std::string> jobTexts;  // tagged records outside any feature

  void OnRecord(const JobRecord& record, int entry) override {
    FollowedFeature* feature = entry >= 0 && size_t(entry) < features.size() ? &features[size_t(entry)] : nullptr;
    switch (record.TypeCode()) {
      case kJobRecordPosition:
        if (feature) AddPosition(*feature, static_cast<const PositionRecord&>(record));
        break;
      case kJobRecordFeatureTiming:
        if (feature && !feature->loggingStart) {
          const auto& timing = static_cast<const FeatureTimingRecord&>(record);
          feature->loggingStart = std::make_pair(timing.startWeek, double(timing.startSeconds));
        }
        break;
      case kJobRecordPointOffset:
        if (feature) feature->pointOffset = static_cast<const PointOffsetRecord&>(record);
        break;
      case kJobRecordLineOffset:
        if (feature) feature->lineOffset = static_cast<const LineOffsetRecord&>(record);
        break;
      case kJobRecordBlock:
        if (entry >= 0 && entry == current_) currentOpen_ = false;
        if (feature) feature->firstDone = true;
        break;
      case kJobRecordTaggedValue:
        if (feature) feature->tagTexts.push_back(static_cast<const TaggedValueRecord&>(record).text);
        else if (entry < 0) jobTexts.push_back(static_cast<const TaggedValueRecord&>(record).text);
        break;
      case kJobRecordMenuValue:
        if (feature && !feature->firstDone) {
          feature->first.emplace_back(static_cast<const MenuAttributeValue&>(record).index);
        }
        break;
      case kJobRecordNumericValue:
        if (feature && !feature->firstDone) {
          feature->first.emplace_back(static_cast<const NumericAttributeValue&>(record).value);
        }
        break;
      case kJobRecordTextValue:
        if (feature && !feature->firstDone) {
          feature->first.emplace_back(static_cast<const TextAttributeValue&>(record).text);
        }
        break;
      case kJobRecordJobKind:  // the job opened again: nothing is open
        current_ = -1;
        currentOpen_ = false;
        nestedParent_ = -1;
        break;
      default:
        break;
    }
  }

  void OnEntrySelected(int entry, bool appended) override {
    if (appended) {
      features.resize(size_t(entry) + 1);
      if (current_ >= 0 && currentOpen_ && nestedParent_ < 0 && IsLineOrArea(current_)) {
        features[size_t(entry)].parent = current_;
        nestedParent_ = current_;
      } else {
        nestedParent_ = -1;
      }
    } else {
      // A parent selected again after its nested feature, or a feature
      // reopened: either stays open until its block record.
      nestedParent_ = -1;
    }
    current_ = entry;
    currentOpen_ = entry >= 0;
  }

  // The features the load ended inside (entry indices, the outer first):
  // a line or area whose nested feature was logged and that was not
  // selected again, and the feature open at the end.
  std::vector<int> OpenAtEnd() const {
    std::vector<int> open;
    if (nestedParent_ >= 0) open.push_back(nestedParent_);
    if (current_ >= 0 && currentOpen_) open.push_back(current_);
    return open;
  }
  // The feature finished last, when nothing was selected after it; -1 none.
  int FinishedLast() const { return current_ >= 0 && !currentOpen_ ? current_ : -1; }

  void OnEntryRemoved(int entry) override {
    if (size_t(entry) < features.size()) features.erase(features.begin() + entry);
    for (ExportedFeature& feature : features) Follow(feature.parent, entry);
    Follow(current_, entry);
    Follow(nestedParent_, entry);
  }

 private:
  static void Follow(int& index, int removed) {
    if (index == removed) index = -1;
    else if (index > removed) --index;
  }

  bool IsLineOrArea(int entry) const {
    if (entry >= document_.entries.Count()) return false;
    const FeatureTypeRecord* type = document_.TypeOf(document_.entries[size_t(entry)]);
    return type != nullptr && !type->IsGrid() &&
           (type->geometryKind == kFeatureLine || type->geometryKind == kFeatureArea);
  }

  static void AddPosition(ExportedFeature& feature, const PositionRecord& position) {
    PositionSummary& summary = feature.positions;
    int satellites = position.satellitesAndFlags & 0xFF;
    FixMode fix = FixModeOf(position.satellitesAndFlags);
    double pdop = position.pdop100 / 100.0;
    if (summary.count == 0) {
      summary.firstWeek = position.week;
      summary.firstSeconds = position.secondsOfWeek;
      summary.highestPdop = pdop;
      summary.fewestSatellites = satellites;
      summary.weakestFix = fix;
    } else {
      if (pdop > summary.highestPdop) summary.highestPdop = pdop;
      if (satellites < summary.fewestSatellites) summary.fewestSatellites = satellites;
      if (fix < summary.weakestFix) summary.weakestFix = fix;
    }
    ++summary.count;
  }

  const JobDocument& document_;
  int current_ = -1;
  bool currentOpen_ = false;
  int nestedParent_ = -1;
};

std::string CannotOpen(const std::filesystem::path& jobFile, const std::string& reason) {
  std::string text = GetUiMessage(text::kCannotOpen);
  for (char& c : text) {
    if (c == '$') c = ' ';
  }
  size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, jobFile.string());
  return text + ": " + reason;
}

// Whether every byte of the file from the offset on is 0 (the reader skips
// zero bytes between records, so such a tail holds nothing).
bool OnlyZerosFrom(const std::filesystem::path& file, uint32_t offset) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(offset);
  char c;
  while (in.get(c)) {
    if (c != '\0') return false;
  }
  return true;
}

// The feature-type count the header names.
uint16_t HeaderTypeCount(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char header[kJobFileHeaderBytes] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  return in ? uint16_t(header[24] << 8 | header[25]) : 0;
}

std::string EntryName(const JobDocument& document, int entry) {
  std::string text = "entry " + std::to_string(entry);
  if (entry >= 0 && entry < document.entries.Count()) {
    if (const FeatureTypeRecord* type = document.TypeOf(document.entries[size_t(entry)])) {
      std::string name = type->name;
      if (auto utf8 = charset::ConvertCharset("UTF-8", "CP1252", name)) name = *utf8;
      text += " (\"" + name + "\")";
    }
  }
  return text;
}

// What the loaded document and the records followed say the file lacks.
std::vector<std::string> MissingParts(const JobDocument& document, const SideRecords& side,
                                      const std::filesystem::path& copy, uintmax_t size) {
  std::vector<std::string> missing;
  uint16_t promised = HeaderTypeCount(copy);
  if (document.featureTypes.Count() < promised) {
    missing.push_back("its header names " + Counted(promised, "feature type", "feature types") +
                      " and it holds " + std::to_string(document.featureTypes.Count()) +
                      (document.entries.IsEmpty() ? " (and no feature: features follow the types)" : ""));
  }
  for (int entry : side.OpenAtEnd()) {
    missing.push_back(EntryName(document, entry) +
                      " is not finished: the records end before its values and geometry (cut short, or "
                      "the device stopped while logging it)");
  }
  int last = side.FinishedLast();
  if (last >= 0 && size_t(last) < side.features.size() && side.features[size_t(last)].positions.count > 0 &&
      !document.entries[size_t(last)].geometry) {
    missing.push_back(EntryName(document, last) + " has " +
                      Counted(uint64_t(side.features[size_t(last)].positions.count), "position", "positions") +
                      " logged and the records end before its geometry");
  }
  if (document.loadedLength < size && !OnlyZerosFrom(copy, document.loadedLength)) {
    missing.push_back("a damaged record at byte " + std::to_string(document.loadedLength) + " of " +
                      std::to_string(size) + " (cut short, a wrong length or check sum): nothing after it is read");
  }
  return missing;
}


using Cell = std::optional<std::variant<std::string, double>>;

// A value as the device reads it back for its definition: a menu value as
// its item's text, a number, a text; null for a value missing, of the wrong
// kind, or a menu index outside the items.
Cell MenuCell(const AttributeDefinition& definition, int32_t index) {
  const auto& menu = static_cast<const MenuAttributeDefinition&>(definition);
  if (index < 0 || index >= menu.items.Count()) return std::nullopt;
  return std::string(menu.items[uint16_t(index)]);
}

Cell CellOf(const AttributeDefinition& definition, const AttributeValue* value) {
  if (value == nullptr || value->Kind() != definition.Kind()) return std::nullopt;
  switch (definition.Kind()) {
    case kAttributeMenu: return MenuCell(definition, static_cast<const MenuAttributeValue*>(value)->index);
    case kAttributeNumeric: return static_cast<const NumericAttributeValue*>(value)->value;
    case kAttributeText: return static_cast<const TextAttributeValue*>(value)->text;
    default: return std::nullopt;
  }
}

Cell FirstCellOf(const AttributeDefinition& definition, const std::variant<int32_t, double, std::string>& value) {
  switch (definition.Kind()) {
    case kAttributeMenu:
      return std::holds_alternative<int32_t>(value) ? MenuCell(definition, std::get<int32_t>(value)) : std::nullopt;
    case kAttributeNumeric:
      return std::holds_alternative<double>(value) ? Cell(std::get<double>(value)) : std::nullopt;
    case kAttributeText:
      return std::holds_alternative<std::string>(value) ? Cell(std::get<std::string>(value)) : std::nullopt;
    default: return std::nullopt;
  }
}

// The job file's size; nothing, with the reason in `error`, for a folder, no
// file, or one larger than a job file can be.
std::optional<uintmax_t> JobFileSize(const std::filesystem::path& jobFile, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(jobFile, ec)) {
    error = CannotOpen(jobFile, "it is a folder, not a job file");
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(jobFile, ec)) {
    error = CannotOpen(jobFile, std::filesystem::exists(jobFile, ec) ? "not a file" : "no such file");
    return std::nullopt;
  }
  const uintmax_t size = std::filesystem::file_size(jobFile, ec);
  if (ec || size > UINT32_MAX) {
    error = CannotOpen(jobFile, ec ? ec.message() : "larger than a job file can be");
    return std::nullopt;
  }
  return size;
}

// Copies the job to `copy` on a device root of its own, a new temporary
// folder `root` (which the caller removes), where the program's file layer
// finds it; false with the reason in `error`.
bool CopyOntoOwnRoot(const std::filesystem::path& jobFile, std::filesystem::path& root, std::filesystem::path& copy,
                     std::string& error) {
  std::string pattern = (std::filesystem::temp_directory_path() / "job-export-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a temporary folder";
    return false;
  }
  root = pattern;
  std::error_code ec;
  std::filesystem::create_directories(root / "DaVadero", ec);
  copy = root / "DaVadero" / kRootJobName;
  if (ec || !std::filesystem::copy_file(jobFile, copy, ec) || ec) {
    error = CannotOpen(jobFile, "cannot be read");
    return false;
  }
  return true;
}

// Loads the copy with the program's job loader, `side` following the records
// the model does not keep; false with the reason in `error` and the document
// cleared when the loader refuses it or its features cannot be followed.
bool LoadCopy(const std::filesystem::path& jobFile, JobDocument& document, SideRecords& side, std::string& error) {
  JobFileStream stream;
  if (!stream.Open(kRootJobName, kJobFileRead)) {
    error = CannotOpen(jobFile, "cannot be read");
    return false;
  }
  bool loaded = LoadJobFile(document, stream, true, &side);
  stream.Close();
  if (!loaded) {
    error = CannotOpen(jobFile, document.loadedLength < kJobFileHeaderBytes
                                    ? "not a job file (its header is wrong or cut short)"
                                    : "more than the device can load");
    document.Clear();
    return false;
  }
  if (side.features.size() != size_t(document.entries.Count())) {
    error = CannotOpen(jobFile, "its features could not be followed");
    document.Clear();
    return false;
  }
  return true;
}

// A feature's values as the device reads them back from the job's own file,
// and as they were first written.
void ReadBackValues(const JobDocument& document, FollowedFeature& feature, AttributeValueList& list) {
  const FeatureTypeRecord* type = document.TypeOf(*feature.entry);
  if (type == nullptr) return;
  if (!LoadFeatureAttributeValues(feature.entry, list)) list.Clear();
  for (uint16_t d = 0; d < type->definitions.Count(); ++d) {
    const AttributeDefinition& definition = *type->definitions[d];
    feature.values.push_back(CellOf(definition, d < list.Count() ? list[d].get() : nullptr));
    feature.firstValues.push_back(d < feature.first.size() ? FirstCellOf(definition, feature.first[d])
                                                           : std::nullopt);
  }
}

}  // namespace

ExportedJob::~ExportedJob() {
  ResetJobState();
  if (!root_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
}

const JobDocument& ExportedJob::Document() const { return GetJobDocument(); }

bool ExportedJob::Read(const std::filesystem::path& jobFile, std::string& error) {
  features_.clear();
  missing_.clear();
  source_ = jobFile;
  const std::optional<uintmax_t> size = JobFileSize(jobFile, error);
  if (!size) return false;
  std::filesystem::path copy;
  if (!CopyOntoOwnRoot(jobFile, root_, copy, error)) return false;
  storage::SetDeviceRoot(root_);
  ResetSettingsToFactory();
  ResetJobState();

  JobDocument& document = GetJobDocument();
  SideRecords side(document);
  if (!LoadCopy(jobFile, document, side, error)) return false;
  std::vector<std::string> missing = MissingParts(document, side, copy, *size);

  // The values as the device reads them back, from the job's own file.
  JobState& state = GetJobState();
  CopyBoundedText(state.jobFileName, kJobFileNameLength, kRootJobName);
  AttributeValueList list(16);
  OriginReader origin;
  for (const std::string& text : side.jobTexts) {
    if (!origin.AddJobText(text)) break;
  }
  for (size_t i = 0; i < side.features.size(); ++i) {
    FollowedFeature& feature = side.features[i];
    feature.entry = &document.entries[i];
    for (const std::string& text : feature.tagTexts) {
      if (origin.Error().empty()) origin.AddFeatureText(text, feature.origin);
    }
    ReadBackValues(document, feature, list);
  }
  list.Clear();
  if (!origin.Error().empty()) {
    missing.push_back("its import records are damaged (" + origin.Error() + "): written as a job of the device");
  } else if (origin.HasOrigin()) {
    origin_ = origin.Origin();
  }
  features_.assign(side.features.begin(), side.features.end());
  missing_ = std::move(missing);
  return true;
}

}  // namespace ostrel::desktop
