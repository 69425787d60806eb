/*
 * Brings the changes a crew made in jobs back into the GIS source the jobs came from, judging each
 * field by three values: the one at import, the one the source holds now and the crew's. MergeJobs
 * reads the jobs, opens the source to learn its driver and files, and takes one of three routes: a
 * dry run, one transaction, or a merged copy renamed over the source's files. Each route passes
 * the jobs in order to a single Merger, which remembers across jobs what was written. A ledger of
 * keys keeps new features from being added again by a later merge.
 */
#include "desktop/merge/job_merge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <variant>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include "desktop/common/code_page_names.h"
#include "desktop/common/database_source.h"
#include "desktop/common/file_facts.h"
#include "desktop/common/gdal_scope.h"
#include "desktop/common/part_files.h"
#include "desktop/common/tool_command_line.h"
#include "desktop/export/exported_job.h"
#include "desktop/export/ogr_rows.h"
#include "desktop/export/typed_dates.h"
#include "desktop/merge/merge_ledger.h"
#include "desktop/merge/merge_refusals.h"
#include "gis/job/attribute_values.h"
#include "gis/job/feature_type_records.h"

namespace ostrel::desktop {

namespace {

namespace fs = std::filesystem;
using Text = std::optional<std::string>;
using Cell = std::optional<std::variant<std::string, double>>;

// ---- the source's files, for a source written through a new copy ----

bool IsFileOf(const std::vector<FileFacts>& files, const fs::path& name) {
  // Compares with the last part of each path only, so `name` has to be a bare file name; one with
  // a folder in it matches nothing.
  for (const FileFacts& file : files) {
    if (file.path.filename() == name) return true;
  }
  return false;
}

// ---- the jobs ----

struct MergedJob {
  fs::path path;
  // Once ReadJob has succeeded, its Origin() is present and has an import key; the rest of the
  // merge relies on that and dereferences the origin without a test.
  std::unique_ptr<ExportedJob> job;
};

// Refuses a job before anything of the source is opened. The checks build on each other: the
// origin has to be there before its import key is looked at.
bool ReadJob(const fs::path& path, MergedJob& out, std::string& error) {
  out.path = path;
  out.job = std::make_unique<ExportedJob>();
  if (!out.job->Read(path, error)) return false;
  if (!out.job->Missing().empty()) {
    error = path.string() + " is not whole (" + out.job->Missing().front() + "): nothing merged";
    return false;
  }
  const std::optional<JobOrigin>& origin = out.job->Origin();
  if (!origin) {
    error = path.string() + " was not made by job_import from a GIS source: nothing to merge it into";
    return false;
  }
  if (origin->importKey.empty()) {
    error = path.string() + " was imported before jobs kept their source's values, which a merge needs to tell the "
            "office's changes from the crew's: import the source again for the next round, or merge this job "
            "with job_export and ogr2ogr (docs/running.md, appendix)";
    return false;
  }
  return true;
}

// ---- values ----

// The device has no null: a text left blank, or a number outside its
// attribute's range (its default, which no entry takes), is what it keeps
// where nothing was entered.
bool NothingEntered(const std::variant<std::string, double>& value, const AttributeDefinition& definition) {
  // An empty text and one of spaces alone both count as blank; find_first_not_of returns npos for
  // either.
  if (const std::string* text = std::get_if<std::string>(&value)) return text->find_first_not_of(' ') == std::string::npos;
  const auto* numeric = dynamic_cast<const NumericAttributeDefinition*>(&definition);
  const double number = std::get<double>(value);
  // With a range of 0 to 100, -1 and 101 count as nothing entered while 0 and 100 are entries. A
  // number whose attribute is not numeric has no range to fall outside of and counts as entered.
  return numeric != nullptr && (number < numeric->minimum || number > numeric->maximum);
}

// Null and unset both give nullopt, while an empty string stays a value, so the comparisons below
// tell null from "". The text is copied at once because GetFieldAsString returns a buffer the
// feature may reuse.
Text FieldText(OGRFeature& row, int field) {
  if (!row.IsFieldSetAndNotNull(field)) return std::nullopt;
  return std::string(row.GetFieldAsString(field));
}

// Sets the crew's value of a source field on a row as the export writes it:
// nothing entered null (or unset where the field has a default and
// `isNew`), a menu item its code, an integer rounded, a date or time the
// crew typed in the source's form. False when the value cannot be read
// for the field (a date that is none): the row is left as it was and
// `problem` says why.
bool SetCrewValue(OGRFeature& row, int field, const OriginField& origin, const AttributeDefinition& definition,
                  const Cell& value, bool isNew, std::string& problem) {
  if (!value || NothingEntered(*value, definition)) {
    // An unset field is left for the driver or database to fill with its default, where a null
    // would be stored as null. On an existing row a cleared value has to become null, or the old
    // one would stay.
    if (isNew && !origin.defaultValue.empty()) row.UnsetField(field);
    else row.SetFieldNull(field);
    return true;
  }
  const std::string* text = std::get_if<std::string>(&*value);
  const double* number = std::get_if<double>(&*value);
  if (origin.carried == OriginCarried::kMenu) {
    // The cast is unchecked: a field carried as a menu has to be paired with a menu definition.
    const auto& menu = static_cast<const MenuAttributeDefinition&>(definition);
    // Items and codes go by position: the text of the third item writes the third code. The loop
    // stops at the shorter of the two lists, and a cell holding a number skips it.
    for (uint16_t i = 0; text != nullptr && i < menu.items.Count() && i < origin.codes.size(); ++i) {
      if (menu.items[i] == *text) {
        row.SetField(field, origin.codes[i].c_str());
        return true;
      }
    }
    // A value with no matching item, or whose item has no code, becomes null and still counts as
    // set.
    row.SetFieldNull(field);
    return true;
  }
  if (number != nullptr) {
    // llround rounds halves away from zero: 2.5 is written as 3 and -2.5 as -3.
    if (origin.ogrType == OFTInteger || origin.ogrType == OFTInteger64) row.SetField(field, GIntBig(std::llround(*number)));
    else row.SetField(field, *number);
    return true;
  }
  // Numbers have returned above, so the cell holds text here. It is turned from the device's code
  // page into UTF-8 before it is parsed, stored or quoted in a problem.
  const std::string typed = Utf8OfCodePage(*text);
  if (origin.ogrType == OFTDate || origin.ogrType == OFTTime || origin.ogrType == OFTDateTime) {
    const TemporalKind kind = origin.ogrType == OFTDate   ? TemporalKind::kDate
                              : origin.ogrType == OFTTime ? TemporalKind::kTime
                                                          : TemporalKind::kDateTime;
    std::optional<std::string> read = ReadTypedTemporal(kind, typed);
    if (!read) {
      problem = "\"" + typed + "\" is no date or time the merge reads (" + TypedTemporalForms(kind) + ")";
      return false;
    }
    row.SetField(field, read->c_str());
    return true;
  }
  row.SetField(field, typed.c_str());
  return true;
}

// A missing geometry and an empty one both give no bytes, so they compare as equal. Byte order and
// variant are fixed because the bytes are compared directly, also with those the job kept from the
// import; changing either here would make unchanged geometries look changed.
std::vector<unsigned char> WkbOf(const OGRGeometry* geometry) {
  if (geometry == nullptr || geometry->IsEmpty()) return {};
  std::vector<unsigned char> wkb(size_t(geometry->WkbSize()));
  geometry->exportToWkb(wkbNDR, wkb.data(), wkbVariantIso);
  return wkb;
}

// Makes the readable form shown in a conflict. Bytes GDAL cannot parse give a placeholder rather
// than nullopt, which stands for no geometry.
Text WktOf(const std::vector<unsigned char>& wkb) {
  if (wkb.empty()) return std::nullopt;
  OGRGeometry* geometry = nullptr;
  if (OGRGeometryFactory::createFromWkb(wkb.data(), nullptr, &geometry, int(wkb.size())) != OGRERR_NONE) {
    return std::string("(unreadable)");
  }
  // createFromWkb hands the new geometry over to its caller.
  std::unique_ptr<OGRGeometry> owned(geometry);
  return owned->exportToWkt();
}

// The features a layer reads back, one by one; nothing when reading fails
// (a record cut short).
std::optional<int64_t> FeaturesReadBack(OGRLayer& layer) {
  QuietGdal reading;
  int64_t count = 0;
  layer.ResetReading();
  for (std::unique_ptr<OGRFeature> row(layer.GetNextFeature()); row; row.reset(layer.GetNextFeature())) ++count;
  // GetNextFeature returns null at the end and after an error alike, so only a recorded failure
  // tells a short read from a whole one.
  if (!QuietGdal::FirstFailure().empty()) return std::nullopt;
  return count;
}

// A row written reads back with every value and the geometry as written.
bool ReadsBackAsWritten(OGRLayer& layer, OGRFeature& written) {
  QuietGdal reading;
  // Finds the row by the fid `written` carries; a new feature has one only after CreateFeature has
  // set it.
  std::unique_ptr<OGRFeature> row(layer.GetFeature(written.GetFID()));
  if (!row || row->GetFieldCount() != written.GetFieldCount()) return false;
  for (int i = 0; i < row->GetFieldCount(); ++i) {
    // Both sides go through the same text form, in which null differs from an empty string, so a
    // null read back as "" fails the check.
    if (FieldText(*row, i) != FieldText(written, i)) return false;
  }
  return WkbOf(row->GetGeometryRef()) == WkbOf(written.GetGeometryRef()) && QuietGdal::FirstFailure().empty();
}

// ---- the merge of one source ----

// A value or the geometry this run wrote to a feature, and which job.
struct Written {
  // Null for a geometry or a deletion as well as for a field set to null, so the presence of the
  // entry, not this value, tells that a job wrote here.
  Text value;
  std::string job;
};

struct LayerState {
  // Owned by the dataset, so it is valid only while that stays open.
  OGRLayer* layer = nullptr;
  LayerMergeSummary* summary = nullptr;
  // Null when the layer has no spatial reference; the crew's coordinates then go in untransformed.
  std::unique_ptr<OGRCoordinateTransformation> fromWgs84;
};

// Applies jobs one after another to an open dataset. One Merger has to serve all jobs of a run,
// since what it remembers of earlier jobs decides what counts as a conflict for later ones; a
// transaction that is run again needs a fresh one.
class Merger {
 public:
  Merger(GDALDataset& dataset, const MergeOptions& options, MergeReport& report, std::set<std::string>& merged,
         std::vector<LedgerEntry>& added)
      : dataset_(dataset), options_(options), report_(report), merged_(merged), added_(added) {
    wgs84_.importFromEPSG(4326);
    // Keeps longitude first. The EPSG definition of 4326 puts latitude first, and without this
    // call the transformation would take x and y the other way round.
    wgs84_.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  }

  // Counts each layer's features as it is first touched, for the check
  // that what was written reads back whole (CountsBefore).
  void CountLayers() { countLayers_ = true; }
  const std::map<std::string, int64_t>& CountsBefore() const { return counts_; }
  // With CountLayers, a copy of each row written, by layer, to read back.
  const std::vector<std::pair<std::string, std::unique_ptr<OGRFeature>>>& RowsWritten() const { return rows_; }

  // Takes the job's present features first and its removed ones after. False leaves what was
  // written so far in the dataset; undoing it, by rollback or by dropping the copy, is up to the
  // caller.
  bool Merge(const MergedJob& merged, std::string& error) {
    const ExportedJob& job = *merged.job;
    job_ = merged.path.string();
    const JobOrigin& origin = *job.Origin();
    for (const ExportedFeature& feature : job.Features()) {
      const OriginLayer* layer = origin.LayerOfType(feature.entry->TypeIndex());
      LayerState* state = layer != nullptr ? Layer(*layer, error) : nullptr;
      // Layer returns null both for a layer that --layers leaves out and for one the source lacks.
      // Only the error tells them apart, so it has to be empty on entry.
      if (!error.empty()) return false;
      if (state == nullptr) continue;
      const FeatureTypeRecord* type = job.Document().TypeOf(*feature.entry);
      if (type == nullptr) continue;
      // A feature carried from the source is compared with its row there; one the crew made has no
      // row yet and is inserted.
      const bool done = feature.origin.carried ? MergeCarried(*layer, *state, *type, feature, error)
                                               : InsertNew(origin, *layer, *state, *type, feature, error);
      if (!done) return false;
    }
    for (const RemovedFeature& removed : job.Removed()) {
      const OriginLayer* layer = origin.LayerOfType(removed.typeIndex);
      LayerState* state = layer != nullptr ? Layer(*layer, error) : nullptr;
      if (!error.empty()) return false;
      if (state != nullptr && !MergeDeleted(*layer, *state, removed.origin, error)) return false;
    }
    return true;
  }

 private:
  // The source's layer of a job's layer; null when --layers leaves it out,
  // and the error when the source has no such layer.
  LayerState* Layer(const OriginLayer& origin, std::string& error) {
    // An empty list means no filter. The filter comes before the lookup, so a layer left out may
    // be missing from the source without an error.
    if (!options_.layers.empty() &&
        std::find(options_.layers.begin(), options_.layers.end(), origin.name) == options_.layers.end()) {
      return nullptr;
    }
    auto found = layers_.find(origin.name);
    if (found != layers_.end()) return &found->second;
    OGRLayer* layer = dataset_.GetLayerByName(origin.name.c_str());
    if (layer == nullptr) {
      error = "the source has no layer \"" + origin.name + "\", which " + job_ + " came from";
      return nullptr;
    }
    // A std::map keeps its elements in place as it grows, so pointers returned earlier stay valid
    // when another layer is added.
    LayerState& state = layers_[origin.name];
    state.layer = layer;
    // Counted when the layer is first asked for, which is before any of its rows is changed; the
    // read-back check adds the inserted and takes off the deleted from this number.
    if (countLayers_) counts_[origin.name] = FeaturesReadBack(*layer).value_or(-1);
    report_.layers.push_back(LayerMergeSummary{origin.name});
    summaryIndex_[origin.name] = report_.layers.size() - 1;
    const OGRSpatialReference* srs = layer->GetSpatialRef();
    if (srs != nullptr) {
      state.fromWgs84.reset(OGRCreateCoordinateTransformation(&wgs84_, srs));
      // GDAL allocates this text, hence CPLFree. A layer without a spatial reference is still
      // reported, with an empty text.
      char* wkt = nullptr;
      srs->exportToWkt(&wkt);
      report_.layerSrs.emplace_back(origin.name, wkt != nullptr ? wkt : "");
      CPLFree(wkt);
    } else {
      report_.layerSrs.emplace_back(origin.name, "");
    }
    return &state;
  }

  // Goes by index because report_.layers may move its elements as it grows. Layer has to have been
  // called for this name first, since that is what registers the index.
  LayerMergeSummary& Summary(const std::string& layer) { return report_.layers[summaryIndex_[layer]]; }

  // Records the disagreement and counts it in the layer's summary; the source is not touched, so
  // it keeps its value. `base`, `source` and `crew` are null where that side has none.
  void Conflict(const OriginLayer& layer, int64_t fid, const std::string& field, ConflictKind kind, Text base,
                Text source, Text crew, std::vector<unsigned char> wkb) {
    ++Summary(layer.name).conflicts;
    report_.conflicts.push_back(
        {layer.name, fid, field, kind, std::move(base), std::move(source), std::move(crew), job_, std::move(wkb)});
  }

  // The crew's geometry in the layer's coordinates and shape; null when
  // the feature has none or it cannot be made.
  std::unique_ptr<OGRGeometry> CrewGeometry(const OriginLayer& layer, LayerState& state, const FeatureTypeRecord& type,
                                            const ExportedFeature& feature) {
    std::unique_ptr<OGRGeometry> geometry;
    const LineGeometryRecord* measured = nullptr;
    if (!MakeGeometry(KindOf(type), feature, geometry, measured) || !geometry) return nullptr;
    // A geometry that cannot be transformed is given up whole: a changed feature then keeps the
    // source's geometry, and a new one is added without any.
    if (state.fromWgs84 && geometry->transform(state.fromWgs84.get()) != OGRERR_NONE) return nullptr;
    // Fits the geometry to the layer's declared type, for example a line string to a multi line
    // string. forceTo takes ownership of what it is given and returns the result, hence the
    // release inside the reset.
    geometry.reset(OGRGeometryFactory::forceTo(geometry.release(), OGRwkbGeometryType(layer.geometryType)));
    if (geometry) geometry->assignSpatialReference(state.layer->GetSpatialRef());
    return geometry;
  }

  static bool WasNull(const FeatureOrigin& origin, int index) {
    return std::find(origin.nullFields.begin(), origin.nullFields.end(), index) != origin.nullFields.end();
  }
  // `index` is the field's place in the job's origin layer, not in the row or among the
  // attributes. A field with no kept value gives null, the same as one listed as null.
  static Text BaseOf(const FeatureOrigin& origin, int index) {
    if (WasNull(origin, index)) return std::nullopt;
    auto found = origin.baseValues.find(index);
    return found != origin.baseValues.end() ? Text(found->second) : Text();
  }

  // The office changed any field or the geometry since the import.
  bool OfficeChanged(const OriginLayer& layer, OGRFeature& row, const FeatureOrigin& origin) {
    // Looks at fields that have no attribute in the job too, since a deletion would lose an office
    // edit in those as well. A field the source no longer has is passed over.
    for (size_t f = 0; f < layer.fields.size(); ++f) {
      const int at = row.GetFieldIndex(layer.fields[f].name.c_str());
      if (at >= 0 && FieldText(row, at) != BaseOf(origin, int(f))) return true;
    }
    return WkbOf(row.GetGeometryRef()) != FromHex(origin.wkbHex);
  }

  // Merges one feature field by field, so edits by both sides to different fields all survive.
  // With "5" at import and "7" from the crew, a source still at "5" gets "7", one at "7" already
  // is left alone, and one at "6" is a conflict and stays "6".
  bool MergeCarried(const OriginLayer& layer, LayerState& state, const FeatureTypeRecord& type,
                    const ExportedFeature& feature, std::string& error) {
    // A feature the crew left alone is not compared at all, so office edits to it stand without a
    // conflict.
    if (!feature.ChangedSinceImport() || !feature.origin.fid) return true;
    const int64_t fid = *feature.origin.fid;
    std::unique_ptr<OGRFeature> row(state.layer->GetFeature(fid));
    if (!row) {
      std::unique_ptr<OGRGeometry> crew = CrewGeometry(layer, state, type, feature);
      // The row is gone, so the conflict is about the feature as a whole. It carries the crew's
      // geometry, or the imported one where that cannot be made, so that the place can still be
      // shown.
      Conflict(layer, fid, kFeatureName, ConflictKind::kDeletedInOffice, std::string("as imported"), std::nullopt,
               std::string("changed"), crew ? WkbOf(crew.get()) : FromHex(feature.origin.wkbHex));
      return true;
    }
    std::map<std::string, Written>& written = written_[{layer.name, fid}];
    bool changed = false;
    for (size_t f = 0; f < layer.fields.size(); ++f) {
      const OriginField& origin = layer.fields[f];
      if (origin.definition < 0) continue;
      const size_t d = size_t(origin.definition);
      // Whether the crew changed a value is judged between the job's own first and last values,
      // not against the source. A value the device holds in another form than the source would
      // otherwise look like an edit.
      if (d >= feature.values.size() || d >= feature.firstValues.size() || feature.values[d] == feature.firstValues[d]) {
        continue;
      }
      const int at = row->GetFieldIndex(origin.name.c_str());
      if (at < 0) {
        report_.notes.push_back("layer " + layer.name + ", fid " + std::to_string(fid) + ": the source has no field \"" +
                                origin.name + "\" now; the crew's value of it from " + job_ + " is not merged");
        continue;
      }
      const Text base = BaseOf(feature.origin, int(f)), now = FieldText(*row, at);
      // The value is tried on a clone to get the text it has once stored in this field: 7.6 for an
      // integer field becomes "8" and equals a source that already says "8". The real row stays as
      // it is until the conflict test has passed.
      std::unique_ptr<OGRFeature> scratch(row->Clone());
      std::string problem;
      if (!SetCrewValue(*scratch, at, origin, *type.definitions[uint16_t(d)], feature.values[d], false, problem)) {
        report_.notes.push_back("layer " + layer.name + ", fid " + std::to_string(fid) + ", field \"" + origin.name +
                                "\" of " + job_ + ": " + problem + "; the source keeps its value");
        continue;
      }
      const Text crew = FieldText(*scratch, at);
      if (crew == now) continue;  // as the source has it already
      auto earlier = written.find(origin.name);
      // A value written by an earlier job usually makes `now` differ from `base` as an office edit
      // does, so `written` decides which kind is reported. In a dry run nothing was written, and
      // `written` is the only sign of the earlier job.
      if (now != base || earlier != written.end()) {
        Conflict(layer, fid, origin.name, earlier != written.end() ? ConflictKind::kEarlierJob : ConflictKind::kBothChanged,
                 base, now, crew, WkbOf(row->GetGeometryRef()));
        continue;
      }
      // The same call has just succeeded on the clone, so its result needs no test.
      SetCrewValue(*row, at, origin, *type.definitions[uint16_t(d)], feature.values[d], false, problem);
      written[origin.name] = {crew, job_};
      changed = true;
    }
    if (feature.GeometryChanged()) {
      std::unique_ptr<OGRGeometry> crew = CrewGeometry(layer, state, type, feature);
      const std::vector<unsigned char> crewWkb = WkbOf(crew.get()), nowWkb = WkbOf(row->GetGeometryRef()),
                                       baseWkb = FromHex(feature.origin.wkbHex);
      auto earlier = written.find(kGeometryName);
      // Without a usable crew geometry the source keeps its own, while field changes of the same
      // feature still go in.
      if (crew && crewWkb != nowWkb) {
        if (nowWkb != baseWkb || earlier != written.end()) {
          // The geometry attached here is the crew's, where a field's conflict carries the row's
          // own.
          Conflict(layer, fid, kGeometryName,
                   earlier != written.end() ? ConflictKind::kEarlierJob : ConflictKind::kBothChanged, WktOf(baseWkb),
                   WktOf(nowWkb), WktOf(crewWkb), crewWkb);
        } else {
          // The row takes ownership, so `crew` is empty from here on; its bytes were taken above.
          row->SetGeometryDirectly(crew.release());
          written[kGeometryName] = {std::nullopt, job_};
          changed = true;
        }
      }
    }
    if (!changed) return true;
    // Counted before the dry run test, so a dry run reports an update as a merge does.
    ++Summary(layer.name).updated;
    // The comma runs BeforeWrite just ahead of the write, and the && before it skips both in a dry
    // run.
    if (!options_.dryRun && (BeforeWrite(), state.layer->SetFeature(row.get()) != OGRERR_NONE)) {
      error = "cannot write fid " + std::to_string(fid) + " of layer " + layer.name +
              WhyNoRewrite(dataset_, *state.layer);
      return false;
    }
    // Moves the row away, so this has to stay its last use.
    if (countLayers_) rows_.emplace_back(layer.name, std::move(row));
    return true;
  }

  // Deletes a row only if it still stands as imported. When the office changed a field or the
  // geometry since, the row stays and a conflict reports it, so an office edit is not lost to a
  // crew's deletion.
  bool MergeDeleted(const OriginLayer& layer, LayerState& state, const FeatureOrigin& origin, std::string& error) {
    if (!origin.fid) return true;
    const int64_t fid = *origin.fid;
    std::unique_ptr<OGRFeature> row(state.layer->GetFeature(fid));
    if (!row) return true;  // gone in the office too
    const bool earlier = written_.count({layer.name, fid}) != 0;
    if (earlier || OfficeChanged(layer, *row, origin)) {
      Conflict(layer, fid, kFeatureName, earlier ? ConflictKind::kEarlierJob : ConflictKind::kChangedInOffice,
               std::string("as imported"), std::string(earlier ? "changed by an earlier job" : "changed"), std::nullopt,
               WkbOf(row->GetGeometryRef()));
      return true;
    }
    ++Summary(layer.name).deleted;
    written_[{layer.name, fid}][kFeatureName] = {std::nullopt, job_};
    if (!options_.dryRun && (BeforeWrite(), state.layer->DeleteFeature(fid) != OGRERR_NONE)) {
      error = "cannot delete fid " + std::to_string(fid) + " of layer " + layer.name + QuietGdal::LastMessageTail();
      return false;
    }
    return true;
  }

  // The first write of the run: what the source held was read.
  void BeforeWrite() {
    // Calls the hook at most once per Merger, however many rows follow. Each write has to be
    // preceded by this call; a transaction that is run again has a new Merger and calls the hook
    // again.
    if (!wrote_ && options_.beforeFirstWrite) options_.beforeFirstWrite();
    wrote_ = true;
  }

  // The crew's new feature's stable identity: the import's key, its layer,
  // the GPS time it was first logged, and its place among the job's
  // features logged at that time.
  std::string KeyOf(const JobOrigin& origin, const OriginLayer& layer, const ExportedFeature& feature) {
    // The word stays in the key when the feature has neither a logging start nor positions; such
    // features are told apart by the final number alone.
    char when[48] = "none";
    if (feature.loggingStart) {
      std::snprintf(when, sizeof when, "%u:%.3f", unsigned(feature.loggingStart->first), feature.loggingStart->second);
    } else if (feature.positions.count > 0) {
      std::snprintf(when, sizeof when, "%u:%.3f", unsigned(feature.positions.firstWeek), feature.positions.firstSeconds);
    }
    std::string key = origin.importKey + "/" + layer.name + "/" + when;
    // With import key K, a layer Poles and a first fix in week 2300 at 1234.5 seconds, the first
    // feature gets K/Poles/2300:1234.500/1 and the next one with that time ends in /2. The ledger
    // stores these texts, so a change of format would make features merged before look new.
    return key + "/" + std::to_string(++keysSeen_[key]);
  }

  bool InsertNew(const JobOrigin& jobOrigin, const OriginLayer& layer, LayerState& state, const FeatureTypeRecord& type,
                 const ExportedFeature& feature, std::string& error) {
    // Taken for each new feature before the ledger is asked, because KeyOf numbers features that
    // share a time; leaving out those already merged would shift the numbers of the rest.
    const std::string key = KeyOf(jobOrigin, layer, feature);
    if (merged_.count(key) != 0) {
      ++Summary(layer.name).alreadyMerged;
      return true;
    }
    // Marks the key for this run only. It reaches the ledger through added_, which is filled after
    // the row has been created.
    merged_.insert(key);
    std::unique_ptr<OGRFeature> row(OGRFeature::CreateFeature(state.layer->GetLayerDefn()));
    for (size_t f = 0; f < layer.fields.size(); ++f) {
      const OriginField& origin = layer.fields[f];
      const int at = row->GetFieldIndex(origin.name.c_str());
      // A field skipped here stays unset on the new row, so a default the source has for it can
      // apply.
      if (at < 0 || origin.definition < 0 || size_t(origin.definition) >= feature.values.size()) continue;
      std::string problem;
      if (!SetCrewValue(*row, at, origin, *type.definitions[uint16_t(origin.definition)],
                        feature.values[size_t(origin.definition)], true, problem)) {
        report_.notes.push_back("layer " + layer.name + ", a new feature of " + job_ + ", field \"" + origin.name +
                                "\": " + problem + "; written empty");
        row->SetFieldNull(at);
      }
    }
    // A feature without a usable geometry is still added, with its values alone.
    if (std::unique_ptr<OGRGeometry> geometry = CrewGeometry(layer, state, type, feature)) {
      row->SetGeometryDirectly(geometry.release());
    }
    ++Summary(layer.name).inserted;
    if (options_.dryRun) return true;
    BeforeWrite();
    if (state.layer->CreateFeature(row.get()) != OGRERR_NONE) {
      error = "cannot add a new feature of " + job_ + " to layer " + layer.name + QuietGdal::LastMessageTail();
      return false;
    }
    // CreateFeature sets the fid on the row, so it can be read only after that call.
    added_.push_back({key, layer.name, row->GetFID(), job_});
    if (countLayers_) rows_.emplace_back(layer.name, std::move(row));
    return true;
  }

  // The references are the caller's. The dataset has to stay open as long as Merge is called,
  // while CountsBefore and RowsWritten may be read after it is closed.
  GDALDataset& dataset_;
  const MergeOptions& options_;
  MergeReport& report_;
  std::set<std::string>& merged_;
  std::vector<LedgerEntry>& added_;
  OGRSpatialReference wgs84_;
  std::string job_;
  std::map<std::string, LayerState> layers_;
  std::map<std::string, size_t> summaryIndex_;
  // By layer name and fid, then by field name, kGeometryName or kFeatureName. Kept from job to
  // job, it lets a later job find what an earlier one did to the same feature.
  std::map<std::pair<std::string, int64_t>, std::map<std::string, Written>> written_;
  std::map<std::string, int> keysSeen_;
  bool wrote_ = false;
  bool countLayers_ = false;
  std::map<std::string, int64_t> counts_;
  // An OGRFeature holds a reference on its layer's definition, so these rows outlive the dataset
  // they were written to.
  std::vector<std::pair<std::string, std::unique_ptr<OGRFeature>>> rows_;
};

// ---- opening and writing the source ----

// How often a merge into a database runs when office edits keep coming
// under it, and the server's word for such an edit.
constexpr int kMostMergeAttempts = 3;
// Looked for in the error text, so the write errors have to keep the server's message for the
// merge to be run again.
constexpr const char* kConcurrentUpdate = "could not serialize access";

// A null `driver` lets GDAL choose one, but then the Shapefile option below is not given; an open
// to write therefore names the driver found earlier.
GdalDataset OpenVector(const fs::path& path, bool update, const char* driver) {
  const bool shapefile = driver != nullptr && std::string(driver) == "ESRI Shapefile";
  // A Shapefile keeps a deleted record's number (and every later one's):
  // the jobs know its features by those numbers.
  const char* shapeOptions[] = {"AUTO_REPACK=NO", nullptr};
  return GdalDataset(static_cast<GDALDataset*>(GDALOpenEx(path.c_str(),
                                                          GDAL_OF_VECTOR | (update ? GDAL_OF_UPDATE : GDAL_OF_READONLY),
                                                          nullptr, shapefile ? shapeOptions : nullptr, nullptr)));
}

// Stops at the first job that fails. Jobs before it may already have changed the dataset, so the
// caller has to roll back or drop the copy.
bool Run(Merger& merger, const std::vector<MergedJob>& jobs, std::string& error) {
  for (const MergedJob& job : jobs) {
    if (!merger.Merge(job, error)) return false;
  }
  return true;
}

void KeysOf(const std::vector<LedgerEntry>& entries, std::set<std::string>& keys) {
  for (const LedgerEntry& entry : entries) keys.insert(entry.key);
}

// A source that takes transactions: everything in one.
bool MergeInTransaction(const fs::path& source, const char* driver, const std::vector<MergedJob>& jobs,
                        const MergeOptions& options, MergeReport& report, std::string& error) {
  GdalDataset dataset = OpenVector(source, true, driver);
  if (!dataset) {
    error = "cannot open " + source.string() + " to write" + QuietGdal::LastMessageTail();
    return false;
  }
  std::vector<LedgerEntry> ledger, added;
  std::string why;
  if (!ReadLedgerLayer(*dataset, ledger, why)) {
    error = source.string() + ": " + why + "; nothing merged";
    return false;
  }
  std::set<std::string> keys;
  KeysOf(ledger, keys);
  // A database's transaction sees the source as it was at its first read:
  // a row the office commits a change to after that is not written over
  // with what the merge read (the server refuses the write, and the merge
  // is run again on what the source holds then).
  if (IsDatabaseConnection(source.string())) {
    // Has to come before StartTransaction, since the setting applies to transactions begun after
    // it.
    dataset->ExecuteSQL("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL REPEATABLE READ", nullptr, nullptr);
  }
  // FALSE asks for a real transaction: a driver that can only emulate one fails here instead.
  if (dataset->StartTransaction(FALSE) != OGRERR_NONE) {
    error = "cannot begin a transaction in " + source.string() + QuietGdal::LastMessageTail();
    return false;
  }
  Merger merger(*dataset, options, report, keys, added);
  bool done = Run(merger, jobs, error);
  // The ledger goes into the same transaction as the features, so neither is committed without the
  // other. The comma expression fills in the error and yields false.
  if (done) done = WriteLedgerLayer(*dataset, added, why) || (error = source.string() + ": " + why, false);
  if (done && dataset->CommitTransaction() != OGRERR_NONE) {
    error = "cannot write " + source.string() + QuietGdal::LastMessageTail() + ": nothing merged";
    return false;
  }
  if (!done) {
    dataset->RollbackTransaction();
    error += ": nothing merged";
    return false;
  }
  // Closing can still flush data, so the dataset is closed by hand and the failures GDAL reports
  // then are checked before success is claimed.
  QuietGdal closing;
  dataset.reset();
  if (!QuietGdal::FirstFailure().empty()) {
    error = "cannot write " + source.string() + ": " + QuietGdal::FirstFailure();
    return false;
  }
  return true;
}

// Copies a file's bytes to a new file; false with the reason.
bool CopyFile(const fs::path& from, const fs::path& to, std::string& error) {
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    error = "cannot read " + from.string();
    return false;
  }
  const int failed = WriteFileAnew(to, FilePieces([&](const std::function<bool(std::string_view)>& put) {
    char buffer[65536];
    // The last read usually comes up short and fails the stream yet still delivers bytes, so they
    // are passed on before the stream is tested again: 70000 bytes go as 65536 and 4464. After the
    // loop eof() tells the end of the file from a read error.
    while (in) {
      in.read(buffer, sizeof buffer);
      if (in.gcount() > 0 && !put(std::string_view(buffer, size_t(in.gcount())))) return false;
    }
    return in.eof();
  }));
  if (failed != 0) {
    error = "cannot copy " + from.string() + ": " + (DiskIsFull(failed, to.parent_path()) ? "the disk is full"
                                                                                      : std::generic_category().message(failed));
    return false;
  }
  return true;
}

// A driver without transactions may not tell a failed write (a full
// disk): the copy is read back whole, each layer's features counted and
// each row written read again. False with the error.
bool CopyReadsBackWhole(const fs::path& source, const fs::path& folder, const char* driver, const Merger& merger,
                        const MergeReport& report, std::string& error) {
  // The merged dataset has to be closed before this, so that what is read comes from the files and
  // not from what the driver still holds in memory.
  GdalDataset copy = OpenVector(folder / source.filename(), false, driver);
  bool whole = copy != nullptr && QuietGdal::FirstFailure().empty();
  for (const LayerMergeSummary& layer : report.layers) {
    OGRLayer* written = whole ? copy->GetLayerByName(layer.layer.c_str()) : nullptr;
    const std::optional<int64_t> count = written ? FeaturesReadBack(*written) : std::nullopt;
    const auto before = merger.CountsBefore().find(layer.layer);
    // A layer of 120 features with 3 inserted and 2 deleted has to read back 121. A layer that is
    // missing or cannot be read to its end fails as well.
    whole = whole && count && before != merger.CountsBefore().end() &&
            *count == before->second + layer.inserted - layer.deleted;
  }
  for (const auto& [name, row] : merger.RowsWritten()) {
    if (!whole) break;
    // `whole` is still true only if each reported layer was found in the copy, so the lookup gives
    // a layer for any row written.
    whole = ReadsBackAsWritten(*copy->GetLayerByName(name.c_str()), *row);
  }
  if (whole && !FileSizeLimitReached()) return true;
  error = "cannot write " + source.string() + ": " +
          (FileSizeLimitReached() || DiskIsFull(0, folder) ? std::string("the disk is full")
           : !QuietGdal::FirstFailure().empty() ? QuietGdal::FirstFailure()
                                                 : std::string("what was written does not read back whole")) +
          "; nothing merged";
  return false;
}

// The copy's files put in place of the source's, in the order given, when
// the source's files are still as they were read. The data files come
// first and the ledger last: a stop between them leaves the new features
// in and unremembered, never remembered and missing.
bool PutCopyInPlace(const fs::path& source, const fs::path& folder, const std::vector<FileFacts>& before,
                    const std::vector<fs::path>& order, std::string& error) {
  // All files are checked before the first rename, so a change found here leaves the source
  // untouched.
  for (const FileFacts& file : before) {
    if (!(FactsOf(file.path) == file)) {
      error = file.path.string() + " changed while the merge ran: nothing merged (run it again)";
      return false;
    }
  }
  std::error_code ec;
  for (const fs::path& file : order) {
    const fs::path copy = folder / file.filename();
    // A file the copy does not have is passed over, and the source keeps its own.
    if (!fs::exists(copy, ec)) continue;
    // The folder lies beside the source, so this is a rename within one file system, which
    // replaces the old file without copying bytes.
    fs::rename(copy, file, ec);
    if (ec) {
      error = "cannot put " + file.string() + " in place: " + ec.message();
      return false;
    }
  }
  // A source given as a bare file name has an empty parent path, which stands for the current
  // folder.
  CommitFolder(source.parent_path().empty() ? fs::path(".") : source.parent_path());
  return true;
}

// A source without transactions: its files copied into a folder beside it,
// the copy merged, and the copy's files put in place of the source's when
// the source's files are still as they were read.
bool MergeThroughCopy(const fs::path& source, const char* driver, const std::vector<fs::path>& files,
                      const std::vector<MergedJob>& jobs, const MergeOptions& options, MergeReport& report,
                      std::string& error) {
  // The facts are taken before the ledger is read and the files are copied, so an edit made during
  // either shows when PutCopyInPlace compares them again.
  std::vector<FileFacts> before;
  for (const fs::path& file : files) before.push_back(FactsOf(file));
  const fs::path ledgerFile = LedgerFileOf(source);
  before.push_back(FactsOf(ledgerFile));
  std::vector<LedgerEntry> ledger, added;
  if (!ReadLedgerFile(ledgerFile, ledger, error)) return false;
  std::set<std::string> keys;
  KeysOf(ledger, keys);
  const fs::path folder = PartPath(source);
  // Names the files this merge may have put in a part folder; both clean-ups are given it to know
  // which files are theirs.
  auto own = [&](const fs::path& name) { return IsFileOf(before, name); };
  RemoveStaleParts(source, own);
  std::error_code ec;
  if (!fs::create_directory(folder, ec)) {
    error = "cannot write beside " + source.string() + ": " + ec.message();
    return false;
  }
  // Removes the folder on each way out from here, the successful one included, when the merged
  // files have already been moved away. It is declared after the folder is created, so a failed
  // creation removes nothing.
  struct Cleanup {
    fs::path folder;
    std::function<bool(const fs::path&)> own;
    ~Cleanup() { RemoveOwnFolder(folder, own); }
  } cleanup{folder, own};
  for (const FileFacts& file : before) {
    if (file.exists && !CopyFile(file.path, folder / file.path.filename(), error)) return false;
  }
  {
    GdalDataset dataset = OpenVector(folder / source.filename(), true, driver);
    if (!dataset) {
      error = "cannot open a copy of " + source.string() + " to write" + WhyNoCopyToWrite(source) + "; nothing merged";
      return false;
    }
    Merger merger(*dataset, options, report, keys, added);
    merger.CountLayers();
    if (!Run(merger, jobs, error)) {
      error += ": nothing merged";
      return false;
    }
    QuietGdal closing;
    // Closed by hand so that the driver writes out what it holds before the copy is read back. The
    // Merger stays alive, because the check needs its counts and rows.
    dataset.reset();
    if (!CopyReadsBackWhole(source, folder, driver, merger, report, error)) return false;
  }
  if (!added.empty()) {
    // The ledger file is written anew as a whole, old entries first. Without new features it is
    // neither rewritten nor put in place.
    ledger.insert(ledger.end(), added.begin(), added.end());
    const int failed = WriteFileAnew(folder / ledgerFile.filename(), LedgerText(ledger));
    if (failed != 0) {
      error = "cannot write " + ledgerFile.string() + ": " +
              (DiskIsFull(failed, folder) ? "the disk is full" : std::generic_category().message(failed)) +
              "; nothing merged";
      return false;
    }
  }
  // Runs when the copy is complete and checked but the source's files are still the old ones.
  if (options.beforePutInPlace) options.beforePutInPlace();
  std::vector<fs::path> order = files;
  if (!added.empty()) order.push_back(ledgerFile);
  return PutCopyInPlace(source, folder, before, order, error);
}

// A dry run: the source read only, its ledger where a merge keeps it (its
// table, or the file beside it), nothing written.
bool DryRun(const fs::path& source, const char* driver, const std::vector<MergedJob>& jobs, const MergeOptions& options,
            MergeReport& report, std::string& error) {
  GdalDataset dataset = OpenVector(source, false, driver);
  if (!dataset) {
    error = "cannot open " + source.string() + QuietGdal::LastMessageTail();
    return false;
  }
  std::vector<LedgerEntry> ledger, added;
  std::string why;
  if (!ReadLedgerLayer(*dataset, ledger, why)) {
    error = source.string() + ": " + why;
    return false;
  }
  // A dry run does not open the source to write and so does not learn which route a merge would
  // take; both places a ledger may be in are read.
  if (!ReadLedgerFile(LedgerFileOf(source), ledger, error)) return false;
  std::set<std::string> keys;
  KeysOf(ledger, keys);
  // Works as in a real merge, but options.dryRun keeps it from writing, so `added` stays empty.
  Merger merger(*dataset, options, report, keys, added);
  return Run(merger, jobs, error);
}

}  // namespace

bool MergeJobs(const fs::path& source, const std::vector<fs::path>& jobPaths, const MergeOptions& options,
               MergeReport& report, std::string& error) {
  report = MergeReport{};
  std::vector<MergedJob> jobs(jobPaths.size());
  // All jobs are read before the source is opened, so one unusable job stops the merge with
  // nothing changed.
  for (size_t i = 0; i < jobPaths.size(); ++i) {
    if (!ReadJob(jobPaths[i], jobs[i], error)) return false;
  }
  // A layer name that no job came from is refused, as it would otherwise filter out everything
  // unnoticed.
  for (const std::string& name : options.layers) {
    bool named = false;
    for (const MergedJob& job : jobs) {
      for (const OriginLayer& layer : job.job->Origin()->layers) named = named || layer.name == name;
    }
    if (!named) {
      error = "no job came from a layer \"" + name + "\" (--layers): nothing merged";
      return false;
    }
  }
  QuietGdal quiet;
  std::string driverName;
  std::vector<fs::path> files;
  bool transactions = false;
  {
    // Opened read only and with any driver, just to learn the driver's name and the files. The
    // scope closes it before the source is opened again to write.
    GdalDataset dataset = OpenVector(source, false, nullptr);
    if (!dataset) {
      error = "cannot open " + source.string() + QuietGdal::LastMessageTail();
      return false;
    }
    driverName = dataset->GetDriverName();
    char** list = dataset->GetFileList();
    for (char** name = list; name != nullptr && *name != nullptr; ++name) files.emplace_back(*name);
    CSLDestroy(list);
  }
  if (!options.dryRun) {
    // A dataset tells whether it takes transactions when opened to write.
    GdalDataset dataset = OpenVector(source, true, driverName.c_str());
    if (!dataset) {
      error = "cannot open " + source.string() + " to write" + WhyNotOpenedToWrite(driverName) + "; nothing merged";
      return false;
    }
    // Layer creation is asked for too, because the ledger is kept as a layer of the source and
    // written in the same transaction.
    transactions = dataset->TestCapability(ODsCTransactions) && dataset->TestCapability(ODsCCreateLayer);
  }
  for (const MergedJob& job : jobs) {
    if (job.job->Origin()->driver != driverName) {
      report.notes.push_back(job.path.string() + " came from a " + job.job->Origin()->driver + " source (" +
                             job.job->Origin()->source + "), " + source.string() + " is " + driverName +
                             ": its features are found by their fids");
    }
  }
  bool merged = false;
  if (options.dryRun) {
    merged = DryRun(source, driverName.c_str(), jobs, options, report, error);
  } else if (transactions || files.empty()) {
    // A database's rows an office edit committed under the merge: the
    // merge again, on what the source holds now, a few times at most.
    const std::vector<std::string> notes = report.notes;
    for (int attempt = 0; attempt < kMostMergeAttempts; ++attempt) {
      report = MergeReport{};
      report.notes = notes;
      error.clear();
      merged = MergeInTransaction(source, driverName.c_str(), jobs, options, report, error);
      // Only a concurrent edit is worth another attempt; any other failure ends the loop with its
      // error kept.
      if (merged || error.find(kConcurrentUpdate) == std::string::npos) break;
    }
  } else {
    merged = MergeThroughCopy(source, driverName.c_str(), files, jobs, options, report, error);
  }
  // Nothing a failed merge counted is to be taken as done, so the caller gets an empty report and
  // the error alone.
  if (!merged) report = MergeReport{};
  // A connection's password is in no message.
  error = WithoutSecrets(error, source.string());
  for (std::string& note : report.notes) note = WithoutSecrets(note, source.string());
  return merged;
}

}  // namespace ostrel::desktop
