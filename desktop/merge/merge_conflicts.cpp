// The conflicts a merge left, written as a GeoPackage a GIS opens
// (job_merge.h, WriteConflicts).
#include <map>
#include <memory>
#include <system_error>

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include "desktop/common/gdal_scope.h"
#include "desktop/common/part_files.h"
#include "desktop/merge/job_merge.h"

namespace ostrel::desktop {

namespace fs = std::filesystem;

// Decides by the metadata item WriteConflicts sets, so a file of the user's own is refused
// whatever its name or format.
bool ConflictsOutFree(const fs::path& out, std::string& error) {
  QuietGdal quiet;
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // something standing at OUT.
  if (!fs::exists(fs::symlink_status(out, ec))) return true;
  GdalDataset old;
  // Only a plain file is opened: a folder or a link leaves `old` null and falls through to the
  // refusal.
  if (fs::is_regular_file(fs::symlink_status(out, ec))) {
    old.reset(static_cast<GDALDataset*>(
        GDALOpenEx(out.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
  }
  // The item's presence decides, not its text. A file GDAL cannot open has no dataset to ask and
  // is refused like a foreign one.
  if (old && old->GetMetadataItem("OSTREL_CONFLICTS") != nullptr) return true;
  error = out.string() + " exists and job_merge did not write it: not replaced";
  return false;
}

// The text goes into the "kind" column as it stands, told from the user's side: "field" here is
// the crew at work, not a column.
const char* ConflictKindName(ConflictKind kind) {
  switch (kind) {
    case ConflictKind::kBothChanged: return "changed in the office and in the field";
    case ConflictKind::kEarlierJob: return "changed by an earlier job of this merge";
    case ConflictKind::kDeletedInOffice: return "deleted in the office, changed in the field";
    case ConflictKind::kChangedInOffice: return "deleted in the field, changed in the office";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new kind is left without its text.
  return "";
}

namespace {

// One conflict as a row of its layer, with the feature's geometry.
bool AddConflictRow(OGRLayer& layer, const MergeConflict& conflict) {
  OGRFeature row(layer.GetLayerDefn());
  row.SetField("layer", conflict.layer.c_str());
  row.SetField("fid", GIntBig(conflict.fid));
  row.SetField("field", conflict.field.c_str());
  row.SetField("kind", ConflictKindName(conflict.kind));
  // A missing value is written as a null and an empty text as an empty text, so a reader can tell
  // a null or deleted value from one that was blank.
  for (auto [name, value] : {std::pair{"base", &conflict.base}, std::pair{"source", &conflict.source},
                             std::pair{"field_value", &conflict.fieldValue}}) {
    if (*value) row.SetField(name, (*value)->c_str());
    else row.SetFieldNull(row.GetFieldIndex(name));
  }
  row.SetField("job", conflict.job.c_str());
  OGRGeometry* geometry = nullptr;
  // The size bounds what is read from the bytes. Bytes that do not parse leave the row without a
  // geometry, but the conflict is still listed with its values.
  if (!conflict.wkb.empty() && OGRGeometryFactory::createFromWkb(conflict.wkb.data(), layer.GetSpatialRef(), &geometry,
                                                                 int(conflict.wkb.size())) == OGRERR_NONE) {
    // The row takes ownership of the geometry and frees it, so it must not be destroyed here as
    // well.
    row.SetGeometryDirectly(geometry);
  }
  return layer.CreateFeature(&row) == OGRERR_NONE;
}

}  // namespace

// Builds the whole GeoPackage at the pending path, closes it, and only then puts it at OUT. Each
// failure returns before that last step, so OUT keeps what it had.
bool WriteConflicts(const MergeReport& report, const fs::path& out, std::string& error) {
  // Asked here too, although a caller can ask before the merge, because something may have
  // appeared at OUT in between.
  if (!ConflictsOutFree(out, error)) return false;
  QuietGdal quiet;
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
  if (driver == nullptr) {
    error = "GDAL has no GPKG driver";
    return false;
  }
  PendingFile pending(out, ".gpkg");
  {
    // The dataset lives in this inner block so that it is closed before the pending file is
    // committed and moved.
    GdalDataset dataset(driver->Create(pending.Path().c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset) {
      error = "cannot write " + out.string() + QuietGdal::LastMessageTail();
      return false;
    }
    // This is the mark ConflictsOutFree looks for; without it the next run would refuse to replace
    // this file.
    dataset->SetMetadataItem("OSTREL_CONFLICTS", "job_merge: the values it left as the source had them");
    // One transaction for all layers and rows: SQLite would otherwise commit each insert by
    // itself, which is far slower.
    dataset->StartTransaction();
    // The layers belong to the dataset, so these pointers are good only until it is reset below.
    std::map<std::string, OGRLayer*> layers;
    // The layer of a source layer's conflicts, made when first asked for.
    auto layerOf = [&](const std::string& sourceLayer) {
      // A reference to the map's slot: the layer created below is stored through it, and the next
      // call for the same name returns it at once.
      OGRLayer*& layer = layers[sourceLayer];
      if (layer != nullptr) return layer;
      OGRSpatialReference srs;
      bool hasSrs = false;
      for (const auto& [name, wkt] : report.layerSrs) {
        // WKT that cannot be read leaves hasSrs false, and the layer is then made without a
        // coordinate system.
        if (name == sourceLayer && !wkt.empty()) hasSrs = srs.importFromWkt(wkt.c_str()) == OGRERR_NONE;
      }
      // Keeps x as longitude or easting even where the system's definition puts latitude first, as
      // EPSG:4326 does, which is the order the WKB coordinates are in.
      srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
      // Its own key column, so that "fid" is the source's fid.
      const char* options[] = {"FID=conflict", nullptr};
      // "hydrants" becomes "hydrants_conflicts". The geometry type is left open, so one layer can
      // take points, lines and areas alike.
      layer = dataset->CreateLayer((sourceLayer + "_conflicts").c_str(), hasSrs ? &srs : nullptr, wkbUnknown,
                                   const_cast<char**>(options));
      for (const char* name : {"layer", "fid", "field", "kind", "base", "source", "field_value", "job"}) {
        // Only the fid is a number, 64 bits wide; the values are text because one column holds
        // those of fields of different types.
        OGRFieldDefn field(name, std::string(name) == "fid" ? OFTInteger64 : OFTString);
        if (layer != nullptr) layer->CreateField(&field);
      }
      if (layer == nullptr) error = "cannot write " + out.string() + QuietGdal::LastMessageTail();
      return layer;
    };
    // Every merged layer has its layer, empty when it has no conflict: a
    // GeoPackage without one is no vector data to GDAL read-only, and the
    // next merge could not tell that job_merge wrote it.
    for (const LayerMergeSummary& merged : report.layers) {
      if (layerOf(merged.layer) == nullptr) return false;
    }
    for (const MergeConflict& conflict : report.conflicts) {
      // A layer that has a conflict but no summary gets its table here.
      OGRLayer* layer = layerOf(conflict.layer);
      if (layer == nullptr) return false;
      if (!AddConflictRow(*layer, conflict)) {
        error = "cannot write " + out.string() + QuietGdal::LastMessageTail();
        return false;
      }
    }
    if (dataset->CommitTransaction() != OGRERR_NONE) {
      error = "cannot write " + out.string() + QuietGdal::LastMessageTail();
      return false;
    }
    CPLErrorReset();
    // Closing can still write to the file, but reset() returns no status, so a failure is looked
    // for among the errors GDAL reported.
    dataset.reset();
    if (!QuietGdal::FirstFailure().empty()) {
      error = "cannot write " + out.string() + ": " + QuietGdal::FirstFailure();
      return false;
    }
  }
  // The second step runs only when the first succeeded. Replacing is allowed because
  // ConflictsOutFree has passed OUT above.
  return pending.Commit(error) && pending.PutInPlace(PendingFile::Placing::kReplace, error);
}

}  // namespace ostrel::desktop
