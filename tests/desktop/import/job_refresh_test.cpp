// job_import --refresh: a crew's job brought up to date with what the
// office did to the source since the import, the crew's work untouched. A
// GeoPackage of hydrants, a session that edits some and logs one, and an
// office that changes, deletes and adds: each case of the three sides
// (office only, crew only, both; deleted in the office and changed in the
// field) ends as it must in the job the device loads, what stays the
// crew's is listed, a second refresh changes nothing, and the merge back
// afterwards sees only the real conflicts.
#include <gtest/gtest.h>
#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/export/exported_job.h"
#include "desktop/import/job_import.h"
#include "desktop/import/job_refresh.h"
#include "desktop/merge/job_merge.h"
#include "gis/job/vertex_conversion.h"
#include "session/device_root.h"
#include "tests/build_paths.h"
#include "tests/support/child_process.h"
#include "tests/support/field_session.h"
#include "tests/support/test_root.h"

namespace ostrel::desktop {
namespace job_refresh_test {

namespace fs = std::filesystem;

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

Dataset Open(const fs::path& path, bool update) {
  GDALAllRegister();
  return Dataset(static_cast<GDALDataset*>(
      GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | (update ? GDAL_OF_UPDATE : 0), nullptr, nullptr, nullptr)));
}

// Six hydrants, fids 1 to 6: a name, a status of a coded domain (a menu
// on the device), a pressure, a note.
fs::path WriteHydrants(const fs::path& folder) {
  const fs::path path = folder / "hydrants.gpkg";
  GDALAllRegister();
  Dataset ds(GetGDALDriverManager()->GetDriverByName("GPKG")->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  std::vector<OGRCodedValue> codes = {{CPLStrdup("A"), CPLStrdup("Active")},
                                      {CPLStrdup("R"), CPLStrdup("Retired")},
                                      {CPLStrdup("P"), CPLStrdup("Planned")}};
  std::string failure;
  EXPECT_TRUE(ds->AddFieldDomain(
      std::make_unique<OGRCodedFieldDomain>("status", "", OFTString, OFSTNone, std::move(codes)), failure));
  OGRSpatialReference wgs84;
  wgs84.importFromEPSG(4326);
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  OGRLayer* layer = ds->CreateLayer("hydrants", &wgs84, wkbPoint, nullptr);
  OGRFieldDefn name("name", OFTString), status("status", OFTString), pressure("pressure", OFTReal),
      note("note", OFTString);
  status.SetDomainName("status");
  for (OGRFieldDefn* field : {&name, &status, &pressure, &note}) EXPECT_EQ(layer->CreateField(field), OGRERR_NONE);
  for (int i = 1; i <= 6; ++i) {
    OGRFeature f(layer->GetLayerDefn());
    f.SetField("name", ("H-" + std::to_string(i)).c_str());
    f.SetField("status", "A");
    f.SetField("pressure", 2.0 + i);
    f.SetField("note", "as planned");
    f.SetGeometryDirectly(new OGRPoint(16.0 + i * 0.001, 45.0));
    EXPECT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
  }
  return path;
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

using Value = std::optional<std::variant<std::string, double>>;
Value Text(const char* text) { return std::variant<std::string, double>(std::string(text)); }
Value Number(double number) { return std::variant<std::string, double>(number); }

class JobRefreshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = WriteHydrants(root_.Path());
    ImportReport report;
    std::string error;
    ASSERT_TRUE(ImportJob(source_, root_.Path(), ImportOptions{"HYD", {}, false}, report, error)) << error;
    job_ = report.jobFile;
  }

  // The job's carried features by fid, and the crew's new ones.
  struct Read {
    ExportedJob job;
    std::map<int64_t, const ExportedFeature*> byFid;
    std::vector<const ExportedFeature*> logged;
  };
  void ReadJob(Read& read) {
    std::string error;
    ASSERT_TRUE(read.job.Read(job_, error)) << error;
    ASSERT_TRUE(read.job.Missing().empty()) << read.job.Missing().front();
    for (const ExportedFeature& feature : read.job.Features()) {
      if (feature.origin.carried) {
        read.byFid[*feature.origin.fid] = &feature;
      } else {
        read.logged.push_back(&feature);
      }
    }
  }

  testing::TestRoot root_;
  fs::path source_, job_;
};

TEST_F(JobRefreshTest, TheOfficesChangesComeInAndTheCrewsWorkStays) {
  {
    testing::FieldSession crew(root_.Path(), "HYD.QVJ");
    ASSERT_TRUE(crew.Ok());
    const auto& items = static_cast<const MenuAttributeDefinition&>(*crew.Document().featureTypes[0]->definitions[1]).items;
    const int retired = int(std::find(items.begin(), items.end(), "Retired") - items.begin());
    ASSERT_LT(retired, int(items.Count()));
    auto menu = [](AttributeValueList& values, int index) { static_cast<MenuAttributeValue&>(*values[1]).index = index; };
    auto pressure = [](AttributeValueList& values, double p) {
      static_cast<NumericAttributeValue&>(*values[2]).value = p;
    };
    ASSERT_TRUE(crew.Edit(1, [&](AttributeValueList& v) { menu(v, retired); }));    // fid 2
    ASSERT_TRUE(crew.Edit(2, [&](AttributeValueList& v) { pressure(v, 9.5); }));    // fid 3
    ASSERT_TRUE(crew.Edit(4, [&](AttributeValueList& v) { pressure(v, 17.0); }));   // fid 5
    ASSERT_TRUE(crew.Edit(5, [&](AttributeValueList&) {}));                         // fid 6 reopened alone
    ASSERT_TRUE(crew.LogPoint(0, 45.004, 16.004, [](AttributeValueList& v) {
      static_cast<TextAttributeValue&>(*v[0]).text = "H-new";
    }));
  }
  {
    Dataset office = Open(source_, true);
    OGRLayer* layer = office->GetLayerByName("hydrants");
    auto change = [&](GIntBig fid, const std::function<void(OGRFeature&)>& edit) {
      std::unique_ptr<OGRFeature> f(layer->GetFeature(fid));
      edit(*f);
      ASSERT_EQ(layer->SetFeature(f.get()), OGRERR_NONE);
    };
    change(1, [](OGRFeature& f) { f.SetField("pressure", 8.0); });                   // the office alone
    change(2, [](OGRFeature& f) { f.SetField("status", "P"); });                     // both
    change(3, [](OGRFeature& f) { f.SetField("note", "new valve"); });               // each its own field
    change(6, [](OGRFeature& f) { f.SetGeometryDirectly(new OGRPoint(16.1, 45.1)); });  // moved
    ASSERT_EQ(layer->DeleteFeature(4), OGRERR_NONE);                                // untouched in the field
    ASSERT_EQ(layer->DeleteFeature(5), OGRERR_NONE);                                // changed in the field
    OGRFeature added(layer->GetLayerDefn());
    added.SetField("name", "H-7");
    added.SetField("status", "P");
    added.SetGeometryDirectly(new OGRPoint(16.007, 45.0));
    ASSERT_EQ(layer->CreateFeature(&added), OGRERR_NONE);
  }
  RefreshReport report;
  std::string error;
  ASSERT_TRUE(RefreshJob(source_, root_.Path(), "hyd", report, error)) << error;
  EXPECT_TRUE(report.written);
  ASSERT_EQ(report.layers.size(), 1u);
  EXPECT_EQ(report.layers[0].updated, 3) << "fids 1, 3 and 6";
  EXPECT_EQ(report.layers[0].added, 1);
  EXPECT_EQ(report.layers[0].removed, 1);
  ASSERT_EQ(report.kept.size(), 2u);
  EXPECT_EQ(report.kept[0],
            "layer \"hydrants\", fid 2, field \"status\": changed in the office (\"P\") and in the field "
            "(\"Retired\"); the crew's value stays");
  EXPECT_EQ(report.kept[1], "layer \"hydrants\", fid 5: deleted in the office and changed in the field; it stays in the job");

  Read read;
  ReadJob(read);
  auto& fid = read.byFid;
  ASSERT_EQ(fid.size(), 6u) << "fids 1, 2, 3, 5, 6 and 7";
  EXPECT_EQ(fid.count(4), 0u);
  // Taken: the office's value, the new base; not the crew's change.
  EXPECT_EQ(fid[1]->values[2], Number(8.0));
  EXPECT_FALSE(fid[1]->ChangedSinceImport());
  EXPECT_EQ(BaseValueOf(fid[1]->origin, 2), "8");
  // Both: the crew's value, the old base.
  EXPECT_EQ(fid[2]->values[1], Text("Retired"));
  EXPECT_EQ(BaseValueOf(fid[2]->origin, 1), "A");
  EXPECT_TRUE(fid[2]->ChangedSinceImport());
  // Each its own field, the feature reopened in the field.
  EXPECT_EQ(fid[3]->values[3], Text("new valve"));
  EXPECT_EQ(fid[3]->firstValues[3], Text("new valve"));
  EXPECT_EQ(fid[3]->values[2], Number(9.5));
  EXPECT_EQ(fid[3]->firstValues[2], Number(5.0));
  // Deleted in the office, changed in the field: kept.
  EXPECT_EQ(fid[5]->values[2], Number(17.0));
  // Moved in the office, reopened (not moved) in the field: where the
  // office put it, the base the office's geometry.
  const VertexRecord* moved = dynamic_cast<const VertexRecord*>(fid[6]->entry->geometry.get());
  ASSERT_TRUE(moved);
  EXPECT_NEAR(moved->x * kVertexScale, 16.1, kVertexScale);
  EXPECT_NEAR(-moved->y * kVertexScale, 45.1, kVertexScale);
  EXPECT_FALSE(fid[6]->ChangedSinceImport());
  // Added in the office.
  EXPECT_EQ(fid[7]->values[0], Text("H-7"));
  EXPECT_EQ(fid[7]->values[1], Text("Planned"));
  EXPECT_FALSE(fid[7]->ChangedSinceImport());
  // The crew's own feature, its logged position with it.
  ASSERT_EQ(read.logged.size(), 1u);
  EXPECT_EQ(read.logged[0]->values[0], Text("H-new"));
  EXPECT_EQ(read.logged[0]->positions.count, 1);

  // Again: nothing to bring, the job as it was; the crew's work still listed.
  const std::string before = FileBytes(job_);
  RefreshReport again;
  ASSERT_TRUE(RefreshJob(source_, root_.Path(), "HYD", again, error)) << error;
  EXPECT_FALSE(again.written);
  EXPECT_EQ(again.kept, report.kept);
  EXPECT_EQ(FileBytes(job_), before);

  // The program opens it, every feature there, and the crew goes on.
  {
    testing::FieldSession crew(root_.Path(), "HYD.QVJ");
    ASSERT_TRUE(crew.Ok());
    EXPECT_EQ(crew.Document().entries.Count(), 7);
    ASSERT_TRUE(crew.Edit(6, [](AttributeValueList& v) { static_cast<TextAttributeValue&>(*v[3]).text = "checked"; }));
  }

  // The merge back sees the two real conflicts, and applies the rest.
  MergeReport merged;
  ASSERT_TRUE(MergeJobs(source_, {job_}, MergeOptions{}, merged, error)) << error;
  ASSERT_EQ(merged.conflicts.size(), 2u);
  EXPECT_EQ(merged.conflicts[0].fid, 2);
  EXPECT_EQ(merged.conflicts[0].kind, ConflictKind::kBothChanged);
  EXPECT_EQ(merged.conflicts[1].fid, 5);
  EXPECT_EQ(merged.conflicts[1].kind, ConflictKind::kDeletedInOffice);
  Dataset result = Open(source_, false);
  OGRLayer* layer = result->GetLayerByName("hydrants");
  std::unique_ptr<OGRFeature> three(layer->GetFeature(3)), one(layer->GetFeature(1));
  EXPECT_EQ(three->GetFieldAsDouble("pressure"), 9.5);
  EXPECT_STREQ(three->GetFieldAsString("note"), "new valve");
  EXPECT_EQ(one->GetFieldAsDouble("pressure"), 8.0);
  std::unique_ptr<OGRFeature> seven(layer->GetFeature(7));
  ASSERT_TRUE(seven);
  EXPECT_STREQ(seven->GetFieldAsString("note"), "checked") << "the office's new feature, edited in the field";
  EXPECT_EQ(layer->GetFeatureCount(), 6) << "1, 2, 3, 6, 7 and the crew's new one";
}

// What a refresh refuses, writing nothing: a layer whose fields changed, a
// source none of whose features is the job's, a job not there, the root
// held by the program; and the tool's front door.
TEST_F(JobRefreshTest, AJobThatNoLongerFitsItsSourceIsRefusedAndNothingWritten) {
  const std::string before = FileBytes(job_);
  {
    Dataset office = Open(source_, true);
    OGRFieldDefn added("valve", OFTInteger);
    ASSERT_EQ(office->GetLayerByName("hydrants")->CreateField(&added), OGRERR_NONE);
  }
  RefreshReport report;
  std::string error;
  EXPECT_FALSE(RefreshJob(source_, root_.Path(), "HYD", report, error));
  EXPECT_NE(error.find("the layer \"hydrants\" of " + source_.string() + " has other fields"), std::string::npos)
      << error;
  const fs::path other = root_.Path() / "other";
  fs::create_directories(other);
  const fs::path unrelated = WriteHydrants(other);
  {
    Dataset office = Open(unrelated, true);
    OGRLayer* layer = office->GetLayerByName("hydrants");
    for (GIntBig fid = 1; fid <= 6; ++fid) ASSERT_EQ(layer->DeleteFeature(fid), OGRERR_NONE);
    OGRFeature f(layer->GetLayerDefn());
    f.SetGeometryDirectly(new OGRPoint(16.0, 45.0));
    ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
  }
  EXPECT_FALSE(RefreshJob(unrelated, root_.Path(), "HYD", report, error));
  EXPECT_NE(error.find("none of the job's features is in"), std::string::npos) << error;
  {
    session::RootLock program;
    ASSERT_TRUE(program.Take(session::DeviceRoot(root_.Path()), error)) << error;
    EXPECT_FALSE(RefreshJob(source_, root_.Path(), "HYD", report, error));
    EXPECT_NE(error.find("the program is running on"), std::string::npos) << error;
  }
  EXPECT_FALSE(RefreshJob(source_, root_.Path(), "NOJOB", report, error));
  EXPECT_NE(error.find("there is no job NOJOB.QVJ"), std::string::npos) << error;
  EXPECT_EQ(FileBytes(job_), before);
  for (const auto& entry : fs::directory_iterator(root_.Internal())) {
    EXPECT_NE(entry.path().extension(), ".TMP") << "a temporary file left: " << entry.path();
  }

  const std::string tool = std::string(OSTREL_BINARY_DIR) + "/job_import";
  EXPECT_EQ(testing::ChildProcess({tool, "--refresh", source_.string(), root_.Path().string()}, false).Wait(), 2)
      << "--refresh without --job";
  EXPECT_EQ(testing::ChildProcess({tool, "--refresh", unrelated.string(), root_.Path().string(), "--job", "HYD"}, false)
                .Wait(),
            1);
  EXPECT_EQ(FileBytes(job_), before);
}

}  // namespace job_refresh_test
}  // namespace ostrel::desktop
