#include "desktop/export/exported_job.h"

#include <algorithm>
#include <system_error>

#include "desktop/common/code_page_names.h"
#include "desktop/common/counted_words.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "gis/job/attribute_values.h"
#include "gis/job/feature_values.h"
#include "session/job_files.h"

namespace ostrel::desktop {
namespace {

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
// A value record's value: a menu index, a number, a text.
using RecordValue = std::variant<int32_t, double, std::string>;

// What a feature's records say beyond the model and beyond ExportedFeature's
// finished facts, kept beside it while the job is read: the values first
// written and those the device reads back.
struct FollowedRecords {
  std::vector<RecordValue> first;
  bool firstDone = false;  // its first block record read
  // The values the device reads back from the feature's value offset: the
  // run of value records that starts with the first one after the feature
  // was last selected (where the loader sets the offset) and ends at the
  // next record of another kind.
  std::vector<RecordValue> readBack;
  bool readBackPending = false;  // selected, and no value record read since
  int typeIndex = -1;            // its feature type's, as it was appended
};

// The fewest bytes of a feature's entry record (type, two reserved bytes,
// its id and type, its check sum), and the most entries a job holds (an
// entry id is 16 bits).
constexpr uintmax_t kLeastEntryBytes = 10;
constexpr uintmax_t kMostEntries = 65536;

class SideRecords : public JobLoadObserver {
 public:
  // The features go straight into `features` (the job's own), their side
  // records into `followed`, one for one.
  // Room is taken at once for the most features a file of `fileBytes` can
  // hold (each an entry record of kLeastEntryBytes at least, and no more
  // than a job's entries), so that the features are never moved while the
  // job is read: the room beyond the features read is never touched.
  SideRecords(const JobDocument& document, std::vector<ExportedFeature>& features, uintmax_t fileBytes)
      : features(features), document_(document) {
    const size_t most = size_t(std::min<uintmax_t>(fileBytes / kLeastEntryBytes + 1, kMostEntries));
    features.reserve(most);
    followed.reserve(most);
  }

  std::vector<ExportedFeature>& features;
  std::vector<FollowedRecords> followed;
  std::vector<std::string> jobTexts;  // tagged records outside any feature
  // A feature's import texts are read as they come, each into its feature
  // (they follow its entry record), and not kept: what the import carried
  // of the features the crew deleted goes to `removed`.
  OriginReader featureTexts;
  std::vector<RemovedFeature> removed;

  void OnRecord(const JobRecord& record, int entry) override {
    const bool known = entry >= 0 && size_t(entry) < features.size();
    ExportedFeature* feature = known ? &features[size_t(entry)] : nullptr;
    FollowedRecords* side = known ? &followed[size_t(entry)] : nullptr;
    FollowReadBack(record, side, entry);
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
        if (side) side->firstDone = true;
        break;
      case kJobRecordTaggedValue:
        if (feature != nullptr) {
          if (featureTexts.Error().empty()) {
            featureTexts.AddFeatureText(static_cast<const TaggedValueRecord&>(record).text, feature->origin);
          }
        } else if (entry < 0) jobTexts.push_back(static_cast<const TaggedValueRecord&>(record).text);
        break;
      case kJobRecordMenuValue:
      case kJobRecordNumericValue:
      case kJobRecordTextValue:
        if (side && !side->firstDone) side->first.push_back(ValueOf(record));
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
      followed.resize(size_t(entry) + 1);
    }
    if (entry >= 0 && size_t(entry) < features.size()) {
      FollowedRecords& side = followed[size_t(entry)];
      side.readBack.clear();
      side.readBackPending = true;
      // Room for a value per definition at once.
      const size_t definitions = Definitions(entry);
      side.readBack.reserve(definitions);
      if (appended) {
        side.first.reserve(definitions);
        side.typeIndex = entry < document_.entries.Count() ? document_.entries[size_t(entry)].TypeIndex() : -1;
      }
    }
    if (appended) {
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
    if (size_t(entry) < features.size()) {
      FollowedRecords& side = followed[size_t(entry)];
      if (features[size_t(entry)].origin.carried) {
        removed.push_back({side.typeIndex, std::move(features[size_t(entry)].origin)});
      }
      features.erase(features.begin() + entry);
      followed.erase(followed.begin() + entry);
    }
    for (ExportedFeature& feature : features) Follow(feature.parent, entry);
    Follow(current_, entry);
    Follow(nestedParent_, entry);
    Follow(readingBack_, entry);
  }

 private:
  static RecordValue ValueOf(const JobRecord& record) {
    switch (record.TypeCode()) {
      case kJobRecordMenuValue: return static_cast<const MenuAttributeValue&>(record).index;
      case kJobRecordNumericValue: return static_cast<const NumericAttributeValue&>(record).value;
      default: return static_cast<const TextAttributeValue&>(record).text;
    }
  }

  // Keeps the run of value records the device would read back for the
  // feature: every record the loader reads passes here in file order, so a
  // run is the value records that come one after the other.
  void FollowReadBack(const JobRecord& record, FollowedRecords* side, int entry) {
    if (!IsValueRecord(record.TypeCode()) || side == nullptr) {
      readingBack_ = -1;
    } else if (readingBack_ == entry) {
      side->readBack.push_back(ValueOf(record));
    } else if (side->readBackPending) {
      side->readBackPending = false;
      side->readBack.clear();
      side->readBack.push_back(ValueOf(record));
      readingBack_ = entry;
    } else {
      readingBack_ = -1;
    }
  }

  static void Follow(int& index, int removed) {
    if (index == removed) index = -1;
    else if (index > removed) --index;
  }

  size_t Definitions(int entry) const {
    if (entry >= document_.entries.Count()) return 0;
    const FeatureTypeRecord* type = document_.TypeOf(document_.entries[size_t(entry)]);
    return type != nullptr ? type->definitions.Count() : 0;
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
  int readingBack_ = -1;  // the feature whose read-back run the last record extended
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

std::string EntryName(const JobDocument& document, int entry) {
  std::string text = "entry " + std::to_string(entry);
  if (entry >= 0 && entry < document.entries.Count()) {
    if (const FeatureTypeRecord* type = document.TypeOf(document.entries[size_t(entry)])) {
      text += " (\"" + Utf8OfCodePage(type->name) + "\")";
    }
  }
  return text;
}

// What the loaded document and the records followed say the file lacks.
std::vector<std::string> MissingParts(const JobDocument& document, const SideRecords& side,
                                      const session::JobFileFacts& facts) {
  std::vector<std::string> missing;
  const uint16_t promised = facts.headerTypes;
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
  if (facts.recordsAfterLoad) {
    missing.push_back("a damaged record at byte " + std::to_string(document.loadedLength) + " of " +
                      std::to_string(facts.size) + " (cut short, a wrong length or check sum): nothing after it is read");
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

Cell CellOf(const AttributeDefinition& definition, const RecordValue& value) {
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

// Loads the job with the program's job loader, `side` following the records
// the model does not keep; false with the reason in `error` and the
// document cleared when the loader refuses it or its features cannot be
// followed.
bool LoadJob(const std::filesystem::path& jobFile, JobDocument& document, SideRecords& side,
             session::JobFileFacts& facts, std::string& error) {
  switch (session::ReadJobFile(jobFile, document, facts, &side)) {
    case session::JobFileRead::kRead: break;
    case session::JobFileRead::kCannotOpen: error = CannotOpen(jobFile, "cannot be read"); return false;
    case session::JobFileRead::kNotAJob:
      error = CannotOpen(jobFile, "not a job file (its header is wrong or cut short)");
      return false;
    case session::JobFileRead::kTooLarge: error = CannotOpen(jobFile, "more than the device can load"); return false;
  }
  if (side.features.size() != size_t(document.entries.Count())) {
    error = CannotOpen(jobFile, "its features could not be followed");
    document.Clear();
    return false;
  }
  return true;
}

// A feature's values as the device reads them back, and as they were first
// written.
void SetValues(const JobDocument& document, const FollowedRecords& side, ExportedFeature& feature) {
  const FeatureTypeRecord* type = document.TypeOf(*feature.entry);
  if (type == nullptr) return;
  feature.values.reserve(type->definitions.Count());
  feature.firstValues.reserve(type->definitions.Count());
  for (uint16_t d = 0; d < type->definitions.Count(); ++d) {
    const AttributeDefinition& definition = *type->definitions[d];
    feature.values.push_back(d < side.readBack.size() ? CellOf(definition, side.readBack[d]) : std::nullopt);
    feature.firstValues.push_back(d < side.first.size() ? CellOf(definition, side.first[d]) : std::nullopt);
  }
}

}  // namespace

bool ExportedJob::Read(const std::filesystem::path& jobFile, std::string& error) {
  features_.clear();
  missing_.clear();
  origin_.reset();
  removed_.clear();
  document_.Clear();
  source_ = jobFile;
  const std::optional<uintmax_t> size = JobFileSize(jobFile, error);
  if (!size) return false;
  SideRecords side(document_, features_, *size);
  session::JobFileFacts facts;
  if (!LoadJob(jobFile, document_, side, facts, error)) {
    features_.clear();
    return false;
  }
  std::vector<std::string> missing = MissingParts(document_, side, facts);

  OriginReader origin;
  for (const std::string& text : side.jobTexts) {
    if (!origin.AddJobText(text)) break;
  }
  for (size_t i = 0; i < features_.size(); ++i) {
    ExportedFeature& feature = features_[i];
    FollowedRecords& records = side.followed[i];
    feature.entry = &document_.entries[i];
    SetValues(document_, records, feature);
    records = FollowedRecords{};  // read: what the values were made of goes
  }
  // The job's own import records are told first, then its features'.
  const std::string damage = !origin.Error().empty() ? origin.Error() : side.featureTexts.Error();
  if (!damage.empty()) {
    // A job of the device: no feature carries anything.
    for (ExportedFeature& feature : features_) feature.origin = FeatureOrigin{};
    missing.push_back("its import records are damaged (" + damage + "): written as a job of the device");
  } else {
    removed_ = std::move(side.removed);
    if (origin.HasOrigin()) origin_ = origin.Origin();
  }
  missing_ = std::move(missing);
  return true;
}

}  // namespace ostrel::desktop
