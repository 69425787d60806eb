/*
 * Merges the current state of a GIS source into an existing job file, three ways. RefreshJob reads
 * the job through ExportedJob and the source through ReadImportSource, then loads the job file
 * once more with a RecordMap listening, which yields the byte range of each record and the records
 * of each feature. Refresh::Compare sorts the differences into taken, deleted and added features
 * and fills the report. Refresh::Write then builds the new file from copied byte ranges and fresh
 * records. Compare must run before Changes, EntriesAfter and Write, and an entry index has to mean
 * the same feature in the map and in job.Features().
 */
#include "desktop/import/job_refresh.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <variant>

#include "desktop/common/code_page_names.h"
#include "desktop/common/database_source.h"
#include "desktop/common/file_facts.h"
#include "desktop/common/part_files.h"
#include "desktop/export/exported_job.h"
#include "desktop/export/job_origin.h"
#include "desktop/import/import_source.h"
#include "desktop/import/imported_records.h"
#include "desktop/import/source_fields.h"
#include "desktop/import/source_geometry.h"
#include "gis/job/job_record_io.h"
#include "gis/job/job_records.h"
#include "session/device_root.h"
#include "session/device_session.h"
#include "session/job_files.h"

namespace ostrel::desktop {
// The file's own names, apart from those of the units it is compiled with.
namespace refresh_parts {

namespace fs = std::filesystem;
using Text = std::optional<std::string>;

bool IsValueRecord(uint8_t type) {
  return type == kJobRecordMenuValue || type == kJobRecordNumericValue || type == kJobRecordTextValue;
}
bool IsGeometryRecord(uint8_t type) {
  return type == kJobRecordVertex || type == kJobRecordLineGeometry || type == kJobRecordAreaGeometry;
}

// One record of the job file: its bytes (zeros in front of it included)
// and whose it is.
struct FileRecord {
  // A half-open byte range in the job file. The end stays 0 until the following record begins or
  // Finish sets it.
  uint32_t start = 0, end = 0;
  uint8_t type = 0;
};

// A feature's records: its first finish (the entry record that appended
// it and that entry's records right after it, as the import writes them:
// its own records, values, block, geometry), and the value and geometry
// records of its latest finish.
struct FeatureRecords {
  // An index into RecordMap::records, like the other positions here, not a byte offset.
  size_t entryRecord = 0;
  size_t firstEnd = 0;  // one past the first finish's last record
  bool collectingFirst = true;
  std::vector<size_t> firstValues, firstGeometry;
  // Set when the entry is selected again after it was appended. The last lists are emptied at that
  // moment, so they hold only what came after the latest selection; without a reopening they start
  // out with the same records as the first lists.
  bool reopened = false;
  std::vector<size_t> lastValues, lastGeometry;
};

// Follows the device's loader through the file: each record's place, and
// each entry's records, entries kept in step with the loader's array.
class RecordMap : public JobLoadObserver {
 public:
  explicit RecordMap(const JobDocument& document) : document_(document) {}

  // Runs while the loader reads, so loadedLength is taken as the offset where this record begins,
  // zeros in front of it included. An entry record only notes its place here; OnEntrySelected
  // follows and says which feature it belongs to.
  void OnRecord(const JobRecord& record, int entry) override {
    const uint8_t type = record.TypeCode();
    records.push_back({document_.loadedLength, 0, type});
    const size_t r = records.size() - 1;
    // A record's length is not known when it is announced, so it is closed by the start of the
    // next one. That leaves no gap between records, and copying neighbouring ranges reproduces the
    // file byte for byte.
    if (r > 0) records[r - 1].end = records[r].start;
    if (type == kJobRecordFeatureEntry) {
      lastEntryRecord_ = r;
      if (first_ >= 0) features[size_t(first_)].collectingFirst = false;
      first_ = -1;
      return;
    }
    // Null when the loader names no entry or one that has no feature on record. The pointer holds
    // for this call because features grows only in OnEntrySelected.
    FeatureRecords* feature = entry >= 0 && size_t(entry) < entryFeature.size() && entryFeature[size_t(entry)] >= 0
                                  ? &features[size_t(entryFeature[size_t(entry)])]
                                  : nullptr;
    // The first finish ends at the first record that belongs to another feature or is not a tagged
    // value, value, block or geometry record. Values that come for the same entry later on reach
    // only the last lists, so Write does not take them for import records.
    if (first_ >= 0 && (feature != &features[size_t(first_)] ||
                        !(type == kJobRecordTaggedValue || type == kJobRecordBlock || IsValueRecord(type) ||
                          IsGeometryRecord(type)))) {
      features[size_t(first_)].collectingFirst = false;
      first_ = -1;
    }
    if (feature == nullptr) return;
    if (IsValueRecord(type)) feature->lastValues.push_back(r);
    if (IsGeometryRecord(type)) feature->lastGeometry.push_back(r);
    if (feature->collectingFirst) {
      if (IsValueRecord(type)) feature->firstValues.push_back(r);
      if (IsGeometryRecord(type)) feature->firstGeometry.push_back(r);
      // Tagged values and blocks move this end too, though they are in no list: Write produces
      // both anew and has to skip the old ones, or they would be in the file twice.
      feature->firstEnd = r + 1;
    }
  }

  void OnEntrySelected(int entry, bool appended) override {
    if (appended) {
      // Brings the array to exactly `entry` elements, so that the push below lands at index
      // `entry`. Slots filled with -1 here have no feature, and MapRecords refuses a file that
      // still has one at the end.
      entryFeature.resize(size_t(entry), -1);
      entryFeature.push_back(int(features.size()));
      FeatureRecords feature;
      feature.entryRecord = lastEntryRecord_;
      feature.firstEnd = lastEntryRecord_ + 1;
      features.push_back(std::move(feature));
      first_ = int(features.size()) - 1;
    } else if (entry >= 0 && size_t(entry) < entryFeature.size() && entryFeature[size_t(entry)] >= 0) {
      FeatureRecords& feature = features[size_t(entryFeature[size_t(entry)])];
      feature.reopened = true;
      feature.lastValues.clear();
      feature.lastGeometry.clear();
    }
  }

  void OnEntryRemoved(int entry) override {
    // Later entries move down by one, as in the loader's array. The FeatureRecords itself stays in
    // features, so the indices held by the other entries remain right.
    if (size_t(entry) < entryFeature.size()) entryFeature.erase(entryFeature.begin() + entry);
  }

  // After the load: the last record's end.
  void Finish(uint32_t end) {
    if (!records.empty()) records.back().end = end;
  }

  std::vector<FileRecord> records;
  std::vector<FeatureRecords> features;
  std::vector<int> entryFeature;  // the loader's entries: their FeatureRecords, -1 none

 private:
  const JobDocument& document_;
  size_t lastEntryRecord_ = 0;
  int first_ = -1;  // the feature whose first finish is being read
};

// Keeps a null apart from an empty text in the report: the null is shown without quotes.
std::string Shown(const Text& text) { return text ? Quoted(*text) : std::string("null"); }

std::string ShownCrew(const std::optional<std::variant<std::string, double>>& value) {
  if (!value) return "nothing";
  // The crew's texts are in the device's code page and the report is in UTF-8, so they are
  // converted before quoting.
  if (const std::string* text = std::get_if<std::string>(&*value)) return Quoted(Utf8OfCodePage(*text));
  return Number17(std::get<double>(*value));
}

// The job's layers as the source has them now: the same fields of the same
// kinds and codes, the same geometry type. Else the job's forms would not
// fit the source: false with the reason.
bool SameLayers(const JobOrigin& origin, const ImportSource& now, const std::string& shown, std::string& error) {
  // Layers and their fields are matched by position as well as by name, because the rest of the
  // code uses one index for both the job's origin and the source.
  if (now.layers.size() != origin.layers.size()) {
    error = shown + " has not the job's layers now (a layer without geometry?): import it again as a new job";
    return false;
  }
  for (size_t l = 0; l < origin.layers.size(); ++l) {
    const OriginLayer& was = origin.layers[l];
    const ImportLayer& is = now.layers[l];
    std::string what;
    if (is.origin.name != was.name) {
      what = "is not there";
    } else if (is.origin.geometryType != was.geometryType) {
      what = "has another geometry type";
    } else if (is.fields.size() != was.fields.size()) {
      what = "has other fields";
    } else {
      // Stops at the first field that differs, since a filled `what` ends the loop; the error
      // names that one field only. A changed code list counts as well, as the job's form offers
      // the codes of the import.
      for (size_t f = 0; f < was.fields.size() && what.empty(); ++f) {
        const OriginField &a = was.fields[f], &b = is.fields[f].origin;
        if (a.name != b.name || a.ogrType != b.ogrType || a.carried != b.carried || a.definition != b.definition ||
            a.codes != b.codes) {
          what = "has its field " + Quoted(a.name) + " changed";
        }
      }
    }
    if (!what.empty()) {
      error = "the layer " + Quoted(was.name) + " of " + shown + " " + what +
              " since the job was imported; the job's forms no longer fit it: import it again as a new job";
      return false;
    }
  }
  return true;
}

// A carried feature's import records again, with what the office changed
// that the crew did not.
struct Taken {
  // Counts all features in the finished job, before this refresh deletes any. Whatever uses it as
  // an entry id must be written ahead of the deletions.
  size_t entry = 0;  // the loader's entry index at the end of the job
  FeatureOrigin origin;
  std::map<size_t, std::unique_ptr<AttributeValue>> values;  // by definition
  // Empty when the geometry is not taken; an engaged but empty list would be a geometry taken from
  // the source.
  std::optional<std::vector<std::vector<Vertex>>> parts;
};

// Moves the base of one field to the source's present state and leaves the other fields' bases
// alone. A field missing from one of the source's maps is erased from the job's too, otherwise a
// stale value would remain beside the new one.
void TakeField(const FeatureOrigin& now, int field, FeatureOrigin& out) {
  auto copy = [field](const std::map<int, std::string>& from, std::map<int, std::string>& to) {
    auto found = from.find(field);
    if (found != from.end()) {
      to[field] = found->second;
    } else {
      to.erase(field);
    }
  };
  copy(now.baseValues, out.baseValues);
  copy(now.hiddenValues, out.hiddenValues);
  copy(now.originalTexts, out.originalTexts);
  // Removed first and put back only when the source has a null now, so the field is never listed
  // twice. The list is sorted again after the insertion.
  std::erase(out.nullFields, field);
  if (std::find(now.nullFields.begin(), now.nullFields.end(), field) != now.nullFields.end()) {
    out.nullFields.push_back(field);
    std::sort(out.nullFields.begin(), out.nullFields.end());
  }
}

bool ReadBytes(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

class Refresh {
 public:
  // Keeps references to its arguments and pointers into now.layers, so the job, the source, the
  // map and the report must outlive it and the source's features must not move. If a fid occurs
  // twice in a layer, the later feature is the one found.
  Refresh(const ExportedJob& job, const ImportSource& now, const RecordMap& map, RefreshReport& report)
      : job_(job), origin_(*job.Origin()), now_(now), map_(map), report_(report) {
    for (size_t l = 0; l < origin_.layers.size(); ++l) {
      layerOfType_[origin_.layers[l].typeIndex] = l;
      report_.layers.push_back({origin_.layers[l].name});
      std::map<int64_t, const ImportFeature*>& byFid = nowByFid_.emplace_back();
      for (const ImportFeature& feature : now.layers[l].features) {
        if (feature.origin.fid) byFid[*feature.origin.fid] = &feature;
      }
    }
    seen_.resize(origin_.layers.size());
  }

  // Compares each carried feature of the job with the source now. False
  // when the job's carried features are none of the source's.
  bool Compare(const std::string& shown, std::string& error) {
    int carried = 0, found = 0;
    for (size_t i = 0; i < job_.Features().size(); ++i) {
      const ExportedFeature& feature = job_.Features()[i];
      // Features without an import origin or fid, such as those the crew logged, have no
      // counterpart in the source. They are passed over and stay in the job.
      if (!feature.origin.carried || !feature.origin.fid) continue;
      auto layer = layerOfType_.find(feature.entry->TypeIndex());
      if (layer == layerOfType_.end()) continue;
      ++carried;
      const size_t l = layer->second;
      const int64_t fid = *feature.origin.fid;
      // Noted before the lookup and whatever its outcome. What is not in this set at the end
      // counts as added by the office.
      seen_[l].insert(fid);
      auto now = nowByFid_[l].find(fid);
      if (now != nowByFid_[l].end()) ++found;
      if (now == nowByFid_[l].end()) {
        if (feature.ChangedSinceImport()) {
          report_.kept.push_back(Place(l, fid) + ": deleted in the office and changed in the field; it stays in the job");
        } else {
          deleted_.push_back(i);
          ++report_.layers[l].removed;
        }
        continue;
      }
      Compare(i, l, feature, *now->second);
    }
    for (const RemovedFeature& removed : job_.Removed()) {
      auto layer = layerOfType_.find(removed.typeIndex);
      if (layer == layerOfType_.end() || !removed.origin.fid) continue;
      const size_t l = layer->second;
      // A feature the crew deleted counts as seen too, otherwise the loop over the source below
      // would bring it back as new.
      seen_[l].insert(*removed.origin.fid);
      auto now = nowByFid_[l].find(*removed.origin.fid);
      if (now != nowByFid_[l].end() && OfficeChanged(l, removed.origin, now->second->origin)) {
        report_.kept.push_back(Place(l, *removed.origin.fid) +
                               ": deleted in the field and changed in the office; it stays deleted in the job");
      }
    }
    // Guards against refreshing from the wrong source: with 40 carried features and none of their
    // fids found, all the unchanged ones would be deleted. One match is enough to go on, and a job
    // with no carried feature passes.
    if (carried > 0 && found == 0) {
      error = "none of the job's features is in " + shown + " (it was imported from " + origin_.source +
              "); nothing written";
      return false;
    }
    for (size_t l = 0; l < now_.layers.size(); ++l) {
      for (const ImportFeature& feature : now_.layers[l].features) {
        if (feature.origin.fid && seen_[l].count(*feature.origin.fid) == 0) {
          added_.push_back({l, &feature});
          ++report_.layers[l].added;
        }
      }
    }
    return true;
  }

  bool Changes() const { return !taken_.empty() || !deleted_.empty() || !added_.empty(); }
  // With 100 features, 3 deleted and 5 added this gives 102. Taken features change no count, since
  // they keep their entries.
  size_t EntriesAfter() const { return job_.Features().size() - deleted_.size() + added_.size(); }

  // The job file anew: its bytes with the taken features' first finish
  // written again, then the reopenings, deletions and additions.
  bool Write(const std::string& bytes, JobFileStream& stream) {
    // An empty or reversed range writes nothing and succeeds, which happens when two rewritten
    // features lie right behind each other.
    auto copy = [&](uint32_t from, uint32_t to) { return to <= from || stream.WriteBytes(bytes.data() + from, to - from); };
    auto copyRecord = [&](size_t r) { return copy(map_.records[r].start, map_.records[r].end); };
    const std::vector<FileRecord>& records = map_.records;
    std::vector<const Taken*> inFileOrder;
    for (const Taken& taken : taken_) inFileOrder.push_back(&taken);
    // The loop below copies forward through the file from `at`, so the features must come in the
    // order of their entry records.
    std::sort(inFileOrder.begin(), inFileOrder.end(), [&](const Taken* a, const Taken* b) {
      return Records(a->entry).entryRecord < Records(b->entry).entryRecord;
    });
    uint32_t at = 0;
    bool ok = true;
    for (const Taken* taken : inFileOrder) {
      const FeatureRecords& feature = Records(taken->entry);
      // Copies everything since the previous rewritten feature, this feature's entry record
      // included. Its old import records follow in the file and are replaced by the ones written
      // next.
      ok = ok && copy(at, records[feature.entryRecord].end);
      for (const std::string& text : FeatureOriginTexts(taken->origin)) ok = ok && WriteTagged(text, stream);
      ok = ok && WriteValues(*taken, feature.firstValues, stream, copyRecord);
      ok = ok && WriteJobRecord(BlockRecord(), stream);
      ok = ok && WriteTakenGeometry(*taken, feature.firstGeometry, stream, copyRecord);
      // Resumes behind the old first finish. If the entry record ends at byte 500 and the finish
      // at 900, bytes 500 to 899 are dropped and copying goes on at 900.
      at = records[feature.firstEnd - 1].end;
    }
    ok = ok && copy(at, uint32_t(bytes.size()));
    // A feature the crew reopened: its latest values are the file's last
    // word; they come once more with what was taken.
    for (const Taken& taken : taken_) {
      const FeatureRecords& feature = Records(taken.entry);
      if (!feature.reopened) continue;
      FeatureEntryRecord entry;
      // Selecting an existing index reopens that feature. This has to come before the deletions
      // below, which move the later entries down and would make the index point to another
      // feature.
      entry.entryId = uint16_t(taken.entry);
      entry.typeField = job_.Features()[taken.entry].entry->typeField;
      // Starts from the latest finish rather than the first, so the crew's own changes are
      // repeated and only the taken values differ. Without this the loader would end with the
      // older values of the reopening.
      ok = ok && WriteJobRecord(entry, stream) && WriteValues(taken, feature.lastValues, stream, copyRecord) &&
           WriteJobRecord(BlockRecord(), stream) && WriteTakenGeometry(taken, feature.lastGeometry, stream, copyRecord);
    }
    // Deletions as the device writes them (the feature selected, then
    // deleted), the last entry first so that none moves another.
    std::vector<size_t> deleted = deleted_;
    // Sorting through reverse iterators gives descending order. With entries 3 and 7 to delete, 7
    // goes first; if 3 went first, the feature at 7 would already be at 6.
    std::sort(deleted.rbegin(), deleted.rend());
    for (size_t index : deleted) {
      const FeatureEntry& entry = *job_.Features()[index].entry;
      FeatureEntryRecord select, remove;
      select.entryId = uint16_t(index);
      select.typeField = entry.typeField;
      remove.entryId = kDeletedEntryId;
      remove.typeField = entry.TypeIndex();
      ok = ok && WriteJobRecord(select, stream) && WriteJobRecord(remove, stream);
    }
    // New entries continue behind those that are left once the deletions have been read: with 10
    // features and 2 deleted the first addition gets id 8, the next 9.
    uint16_t id = uint16_t(job_.Features().size() - deleted_.size());
    for (const auto& [l, feature] : added_) {
      ok = ok && WriteFeature(job_.Document(), now_.layers[l], uint16_t(origin_.layers[l].typeIndex), id++, *feature,
                              stream);
    }
    return ok;
  }

 private:
  std::string Place(size_t layer, int64_t fid) const {
    return "layer " + Quoted(origin_.layers[layer].name) + ", fid " + std::to_string(fid);
  }

  const FeatureRecords& Records(size_t entry) const {
    // Both lookups go unchecked. They rely on MapRecords having made sure that the map has as many
    // entries as the job has features and that none of them is -1.
    return map_.features[size_t(map_.entryFeature[entry])];
  }

  static bool FieldChanged(const FeatureOrigin& was, const FeatureOrigin& now, int field) {
    return BaseValueOf(was, field) != BaseValueOf(now, field);
  }

  // Looks at all fields of the layer, hidden ones included, and at the geometry, always against
  // the base the job carries.
  bool OfficeChanged(size_t layer, const FeatureOrigin& was, const FeatureOrigin& now) const {
    for (size_t f = 0; f < origin_.layers[layer].fields.size(); ++f) {
      if (FieldChanged(was, now, int(f))) return true;
    }
    return was.wkbHex != now.wkbHex;
  }

  // Decides field by field. With base 5 and 7 in the source now, a crew value still at 5 becomes 7
  // and so does the base; a crew value of 6 stays, the base remains 5 and a line is added to the
  // report. When the source still has 5, the crew's value is not even looked at.
  void Compare(size_t index, size_t l, const ExportedFeature& feature, const ImportFeature& now) {
    const OriginLayer& layer = origin_.layers[l];
    const FeatureTypeRecord* type = job_.Document().TypeOf(*feature.entry);
    Taken taken;
    taken.entry = index;
    taken.origin = feature.origin;
    bool any = false;
    for (size_t f = 0; f < layer.fields.size(); ++f) {
      if (!FieldChanged(feature.origin, now.origin, int(f))) continue;
      const int d = layer.fields[f].definition;
      // A field without a definition is not on the crew's form, so there can be no conflict and it
      // goes straight to TakeField.
      if (d >= 0) {
        const size_t at = size_t(d);
        if (at >= feature.values.size() || at >= feature.firstValues.size() || type == nullptr ||
            at >= type->definitions.Count()) {
          continue;
        }
        // Compares the crew's value with the one first logged, not with the source. If both sides
        // arrived at the same new value, it is still listed as kept.
        if (feature.values[at] != feature.firstValues[at]) {
          report_.kept.push_back(Place(l, *feature.origin.fid) + ", field " + Quoted(layer.fields[f].name) +
                                 ": changed in the office (" + Shown(BaseValueOf(now.origin, int(f))) +
                                 ") and in the field (" + ShownCrew(feature.values[at]) + "); the crew's value stays");
          // Skips TakeField, so the old base stays and the next refresh finds and lists the same
          // conflict again.
          continue;
        }
        // The source's values are indexed by field, the taken ones by definition. The two differ
        // as soon as a layer has hidden fields.
        taken.values[at] = ValueRecord(now.values[f], *type->definitions[uint16_t(at)]);
      }
      TakeField(now.origin, int(f), taken.origin);
      any = true;
    }
    if (now.origin.wkbHex != feature.origin.wkbHex) {
      if (feature.GeometryChanged()) {
        report_.kept.push_back(Place(l, *feature.origin.fid) +
                               ", geometry: changed in the office and in the field; the crew's stays");
      } else {
        taken.parts = now.parts;
        // Geometry and its base move together. If only the geometry were taken, the next refresh
        // would see an office change again.
        taken.origin.wkbHex = now.origin.wkbHex;
        any = true;
      }
    }
    // A feature with nothing but conflicts ends here: it is in the report's kept lines but is
    // neither counted as updated nor written again.
    if (!any) return;
    ++report_.layers[l].updated;
    taken_.push_back(std::move(taken));
  }

  template <typename CopyRecord>
  static bool WriteValues(const Taken& taken, const std::vector<size_t>& values, JobFileStream& stream,
                          CopyRecord& copyRecord) {
    // The position in the list is taken as the definition's index, so the value records must be in
    // the order of the definitions. What was not taken is copied byte for byte.
    for (size_t d = 0; d < values.size(); ++d) {
      auto value = taken.values.find(d);
      if (!(value != taken.values.end() ? WriteJobRecord(*value->second, stream) : copyRecord(values[d]))) return false;
    }
    return true;
  }

  template <typename CopyRecord>
  bool WriteTakenGeometry(const Taken& taken, const std::vector<size_t>& geometry, JobFileStream& stream,
                          CopyRecord& copyRecord) const {
    // Geometry from the source is written in the kind of the feature's type; otherwise the records
    // given are copied, those of the first or of the latest finish depending on the caller.
    if (taken.parts) {
      const FeatureTypeRecord* type = job_.Document().TypeOf(*job_.Features()[taken.entry].entry);
      return type != nullptr && WriteGeometry(FeatureGeometryKind(type->geometryKind), *taken.parts, stream);
    }
    for (size_t r : geometry) {
      if (!copyRecord(r)) return false;
    }
    return true;
  }

  const ExportedJob& job_;
  const JobOrigin& origin_;
  const ImportSource& now_;
  const RecordMap& map_;
  RefreshReport& report_;
  std::map<int, size_t> layerOfType_;
  std::vector<std::map<int64_t, const ImportFeature*>> nowByFid_;
  std::vector<std::set<int64_t>> seen_;
  std::vector<Taken> taken_;
  std::vector<size_t> deleted_;
  std::vector<std::pair<size_t, const ImportFeature*>> added_;
};

// The job read as the export reads it: whole, made by job_import, with
// the base values a refresh compares with. False with the error.
bool ReadJobToRefresh(const fs::path& path, ExportedJob& job, std::string& error) {
  if (!job.Read(path, error)) return false;
  // An incomplete job is refused, because features that could not be read would look like ones the
  // source has and the job lacks.
  if (!job.Missing().empty()) {
    error = path.string() + " is not whole (" + job.Missing().front() + "); nothing written";
    return false;
  }
  if (!job.Origin()) {
    error = path.string() + " was not made by job_import: there is no source to refresh it from";
    return false;
  }
  if (job.Origin()->importKey.empty()) {
    error = path.string() + " was imported before jobs carried their source's values, which a refresh compares "
            "with: import the source again as a new job";
    return false;
  }
  return true;
}

// The job's records followed through the device's loader into `map`, and
// its bytes; false with the error when they do not tell the job the export
// read.
bool MapRecords(const fs::path& path, const ExportedJob& job, JobDocument& document, RecordMap& map,
                std::string& bytes, std::string& error) {
  session::JobFileFacts facts;
  // The map is filled during this load. Records left over after it are refused too, since the map
  // would have no ranges for them.
  if (session::ReadJobFile(path, document, facts, &map) != session::JobFileRead::kRead || facts.recordsAfterLoad) {
    error = path.string() + " is not whole; nothing written";
    return false;
  }
  map.Finish(document.loadedLength);
  // The bytes must end where the loader stopped and the entries must match the exported features
  // in number. Write and Records use offsets and indices from these two reads without checking
  // them again.
  const bool followed = ReadBytes(path, bytes) && bytes.size() == document.loadedLength &&
                        map.entryFeature.size() == job.Features().size() &&
                        std::none_of(map.entryFeature.begin(), map.entryFeature.end(), [](int f) { return f < 0; });
  // Only the document's contents go; the map holds its own offsets and needs the document no more
  // once the load is over.
  document.Clear();
  if (!followed) error = "cannot follow the records of " + path.string() + "; nothing written";
  return followed;
}

}  // namespace refresh_parts

bool RefreshJob(const std::filesystem::path& source, const std::filesystem::path& root, const std::string& jobName,
                RefreshReport& report, std::string& error) {
  using namespace refresh_parts;
  report = RefreshReport{};
  const std::string shown = MaskedSource(source.string());
  std::string name = jobName;
  // The cast matters: toupper is undefined for negative values, which a char above 127 can have.
  // The name is checked after this, so lower case is accepted.
  for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (!session::IsDeviceJobName(name)) {
    error = "the job name " + jobName + " is not one to eight letters and digits";
    return false;
  }
  // The root is held from the read to the write: neither the program nor
  // another tool writes the job meanwhile.
  session::DeviceSession session;
  if (!session.Open(root, error)) {
    error += "; nothing written";
    return false;
  }
  const std::optional<fs::path> jobPath = session.Root().InternalFile(name + ".QVJ");
  std::error_code ec;
  if (!jobPath || !fs::is_regular_file(*jobPath, ec)) {
    error = "there is no job " + name + ".QVJ in " + root.string() + " to refresh";
    return false;
  }
  report.jobFile = *jobPath;
  // Taken before the first read of the job, so that a change during any of the reads or the
  // comparison shows up in the check before the replacement.
  const FileFacts read = FactsOf(*jobPath);
  ExportedJob job;
  if (!ReadJobToRefresh(*jobPath, job, error)) return false;
  const JobOrigin& origin = *job.Origin();
  std::vector<std::string> layers;
  for (const OriginLayer& layer : origin.layers) layers.push_back(layer.name);
  ImportSource now;
  // Only the layers the job was made from are asked for; other layers of the source do not matter
  // to the refresh.
  if (!ReadImportSource(source, layers, now, error)) return false;
  if (!SameLayers(origin, now, shown, error)) return false;

  JobDocument document;
  RecordMap map(document);
  std::string bytes;
  if (!MapRecords(*jobPath, job, document, map, bytes, error)) return false;

  Refresh refresh(job, now, map, report);
  if (!refresh.Compare(shown, error)) return false;
  // Success without a file written: report.written stays false, though the report may still list
  // conflicts in which the crew's side was kept.
  if (!refresh.Changes()) return true;
  if (refresh.EntriesAfter() > ImportLimits::kMostFeatures) {
    error = "the job would hold " + std::to_string(refresh.EntriesAfter()) + " features, more than the " +
            std::to_string(ImportLimits::kMostFeatures) + " a job of the device holds with room to log; nothing written";
    return false;
  }
  PendingFile pending(*jobPath);
  {
    // The inner block ends the stream's life before the pending file is loaded back below.
    JobFileStream stream;
    if (!stream.OpenFile(pending.Path(), kJobFileCreate) || !refresh.Write(bytes, stream) || !stream.Flush()) {
      error = "cannot write " + jobPath->string() + "; nothing written";
      return false;
    }
  }
  std::string reason;
  // The new file must load with exactly the number of features expected, so a wrong deletion or
  // entry id is caught while the old job is still in place.
  if (!LoadsOnTheDevice(pending.Path(), refresh.EntriesAfter(), reason)) {
    error = reason + "; nothing written";
    return false;
  }
  // Made last, right before the replacement, to leave as little time as possible for a change to
  // go unnoticed.
  if (!(FactsOf(*jobPath) == read)) {
    error = jobPath->string() + " changed while it was refreshed; nothing written";
    return false;
  }
  if (!pending.PutInPlace(PendingFile::Placing::kReplace, error)) return false;
  report.written = true;
  return true;
}

}  // namespace ostrel::desktop
