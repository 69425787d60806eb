// job_merge against GDAL/OGR: sources the tests write themselves are
// imported with job_import, the crews' work is done with the program's own
// job engine (a feature reopened, its values changed, finished; a new one
// logged at a fix; one deleted), the office edits the source through OGR,
// and the merge (the tool, as the crew lead runs it, or the library) is
// judged by what GDAL reads back from the source.
#include <gtest/gtest.h>
#include <gdal_priv.h>
#include <gdal_utils.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/import/job_import.h"
#include "desktop/merge/job_merge.h"
#include "desktop/merge/merge_ledger.h"
#include "gis/job/attribute_values.h"
#include "gis/job/feature_engine.h"
#include "gis/job/feature_values.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "gis/logging/gis_logging.h"
#include "platform/storage/device_root.h"
#include "tests/build_paths.h"
#include "tests/support/child_process.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/hydrant_shapefile.h"
#include "tests/support/test_fix.h"
#include "tests/support/test_root.h"

namespace ostrel::desktop {
namespace job_merge_test {

namespace fs = std::filesystem;
using testing::TestRoot;
const std::string kJobMerge = std::string(OSTREL_BINARY_DIR) + "/job_merge";

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

Dataset Create(const fs::path& path, const char* driver) {
  GDALAllRegister();
  return Dataset(GetGDALDriverManager()->GetDriverByName(driver)->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
}
Dataset Open(const fs::path& path, bool update = false) {
  GDALAllRegister();
  return Dataset(static_cast<GDALDataset*>(
      GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | (update ? GDAL_OF_UPDATE : 0), nullptr, nullptr, nullptr)));
}

// The bytes of a file, to tell that nothing was written.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct ToolRun {
  int status;
  std::string output;
};
// The tool's exit status and both its outputs; `shell` goes before it (a
// ulimit).
ToolRun RunMerge(const std::vector<std::string>& args, const std::string& shell = "") {
  TestRoot scratch;
  const fs::path out = scratch.Path() / "printed.txt";
  std::string command = shell + "exec '" + kJobMerge + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  testing::ChildProcess child({"/bin/bash", "-c", command + " >'" + out.string() + "' 2>&1"}, false);
  const int status = child.Wait();
  return {status, Bytes(out)};
}

// The job as the program opens it, reopened for the crew's work.
struct Crew {
  Crew(const fs::path& root, const std::string& job) {
    storage::SetDeviceRoot(root);
    ResetJobState();
    ok = OpenJob(job) && ReopenJobFile();
  }
  ~Crew() { CloseJob(true); }
  JobDocument& Document() { return GetJobDocument(); }
  // A carried feature reopened, its values edited, finished.
  void Edit(uint16_t entry, const std::function<void(AttributeValueList&)>& edit) {
    ASSERT_TRUE(ResumeFeature(&Document().entries[entry]));
    {
      JobModelGuard lock;
      edit(GetFeatureSlot(GetJobState().level).values);
    }
    EXPECT_TRUE(FinishFeature(false));
  }
  // A carried feature reopened and deleted.
  void Delete(uint16_t entry) {
    ASSERT_TRUE(ResumeFeature(&Document().entries[entry]));
    DeleteLastFeature();
  }
  // A new feature of the first type logged at a fix.
  void Log(double lat, double lon, int seconds, const std::function<void(AttributeValueList&)>& edit) {
    testing::StoreTestFix(lat, lon, 1000.0 + seconds, 2300);
    ASSERT_TRUE(StartFeature(0, false));
    ASSERT_TRUE(BeginFeatureLogging());
    LogFixToJob();
    {
      JobModelGuard lock;
      edit(GetFeatureSlot(GetJobState().level).values);
    }
    EXPECT_TRUE(FinishFeature(false));
  }
  bool ok = false;
};

// The menu item of the given text, set on the first type's attribute `at`.
void SetMenu(AttributeValueList& values, int at, const char* item) {
  const auto& menu = static_cast<const MenuAttributeDefinition&>(*GetJobDocument().featureTypes[0]->definitions[at]);
  for (uint16_t i = 0; i < menu.items.Count(); ++i) {
    if (menu.items[i] == item) static_cast<MenuAttributeValue&>(*values[at]).index = i;
  }
}
void SetNumber(AttributeValueList& values, int at, double number) {
  static_cast<NumericAttributeValue&>(*values[at]).value = number;
}
void SetText(AttributeValueList& values, int at, const char* text) {
  static_cast<TextAttributeValue&>(*values[at]).text = text;
}

OGRLayer* Wgs84Layer(GDALDataset& dataset, const char* name) {
  OGRSpatialReference wgs84;
  wgs84.importFromEPSG(4326);
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return dataset.CreateLayer(name, &wgs84, wkbPoint, nullptr);
}

void AddField(OGRLayer& layer, const char* name, OGRFieldType type, const char* domain = nullptr, bool nullable = true) {
  OGRFieldDefn field(name, type);
  if (domain != nullptr) field.SetDomainName(domain);
  field.SetNullable(nullable);
  ASSERT_EQ(layer.CreateField(&field), OGRERR_NONE) << name;
}

// The town's hydrants: name, a status of a coded domain (A, R, P), a
// note, and two fields of the user's own named like the export's marks.
fs::path WriteHydrants(const fs::path& folder, bool nameRequired = false) {
  const fs::path path = folder / "hydrants.gpkg";
  Dataset ds = Create(path, "GPKG");
  std::vector<OGRCodedValue> codes;
  for (auto [code, text] : {std::pair{"A", "Active"}, std::pair{"R", "Retired"}, std::pair{"P", "Planned"}}) {
    codes.push_back({CPLStrdup(code), CPLStrdup(text)});
  }
  std::string failure;
  EXPECT_TRUE(ds->AddFieldDomain(
      std::make_unique<OGRCodedFieldDomain>("status", "", OFTString, OFSTNone, std::move(codes)), failure));
  OGRLayer* layer = Wgs84Layer(*ds, "hydrants");
  AddField(*layer, "name", OFTString, nullptr, !nameRequired);
  AddField(*layer, "status", OFTString, "status");
  AddField(*layer, "note", OFTString);
  AddField(*layer, "changed", OFTInteger);
  AddField(*layer, "src_fid", OFTString);
  for (int i = 1; i <= 3; ++i) {
    OGRFeature f(layer->GetLayerDefn());
    f.SetField("name", ("H-" + std::to_string(i)).c_str());
    f.SetField("status", "A");
    f.SetField("note", ("note " + std::to_string(i)).c_str());
    f.SetField("changed", 7);
    f.SetField("src_fid", ("A-" + std::to_string(i)).c_str());
    f.SetGeometryDirectly(new OGRPoint(16.0 + i * 0.001, 45.0));
    EXPECT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
  }
  return path;
}

void Import(const fs::path& source, const fs::path& root, const std::string& job) {
  ImportReport report;
  std::string error;
  ASSERT_TRUE(ImportJob(source, root, ImportOptions{job, {}, false}, report, error)) << error;
}

std::string Field(OGRLayer& layer, GIntBig fid, const char* field) {
  std::unique_ptr<OGRFeature> f(layer.GetFeature(fid));
  if (!f) return "(no feature)";
  return f->IsFieldSetAndNotNull(f->GetFieldIndex(field)) ? f->GetFieldAsString(field) : "(null)";
}

// Office edits of the source, as a GIS makes them.
void OfficeSets(const fs::path& source, const char* layerName, GIntBig fid, const char* field, const char* value) {
  Dataset ds = Open(source, true);
  OGRLayer* layer = ds->GetLayerByName(layerName);
  std::unique_ptr<OGRFeature> f(layer->GetFeature(fid));
  ASSERT_TRUE(f);
  f->SetField(field, value);
  ASSERT_EQ(layer->SetFeature(f.get()), OGRERR_NONE);
}

class JobMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    office_ = root_.Path() / "office";
    fs::create_directories(office_);
  }
  fs::path Job(const std::string& name) const { return root_.Internal() / (name + ".QVJ"); }
  TestRoot root_;
  fs::path office_;
};

// Three crews into one GeoPackage: two change one hydrant's status, one
// another's; the office changed two notes after the import; one new
// hydrant. What does not conflict is written field by field, the office's
// notes stay, the one conflict is listed and written, exit 3; a second run
// inserts nothing twice and writes nothing new. The layer's own `changed`
// and `src_fid` fields are merged as any other field.
TEST_F(JobMergeTest, ThreeCrewsIntoOneGeoPackageWithOneConflict) {
  const fs::path source = WriteHydrants(office_);
  for (const char* job : {"CREW1", "CREW2", "CREW3"}) Import(source, root_.Path(), job);
  {
    Crew crew(root_.Path(), "CREW1.QVJ");
    ASSERT_TRUE(crew.ok);
    crew.Edit(0, [](AttributeValueList& v) { SetMenu(v, 1, "Retired"); });  // H-1
    crew.Log(45.001, 16.009, 0, [](AttributeValueList& v) {
      SetText(v, 0, "H-new");
      SetMenu(v, 1, "Planned");
    });
  }
  {
    Crew crew(root_.Path(), "CREW2.QVJ");
    ASSERT_TRUE(crew.ok);
    crew.Edit(0, [](AttributeValueList& v) { SetMenu(v, 1, "Planned"); });  // H-1
  }
  {
    Crew crew(root_.Path(), "CREW3.QVJ");
    ASSERT_TRUE(crew.ok);
    crew.Edit(1, [](AttributeValueList& v) {  // H-2
      SetMenu(v, 1, "Retired");
      SetNumber(v, 3, 8);
      SetText(v, 4, "A-2b");
    });
  }
  OfficeSets(source, "hydrants", 1, "note", "office: valve seized");
  OfficeSets(source, "hydrants", 3, "note", "office: repainted");

  const fs::path conflicts = office_ / "conflicts.gpkg";
  const std::vector<std::string> args = {source.string(), Job("CREW1").string(), Job("CREW2").string(),
                                         Job("CREW3").string(), "--conflicts", conflicts.string()};
  const ToolRun first = RunMerge(args);
  ASSERT_EQ(first.status, 3) << first.output;
  EXPECT_NE(first.output.find("layer hydrants, fid 1, status: changed by an earlier job of this merge; base \"A\", "
                              "source \"R\", field \"P\", job " + Job("CREW2").string()),
            std::string::npos) << first.output;
  EXPECT_NE(first.output.find("hydrants: 2 updated, 1 inserted, 0 deleted, 1 in conflict, 0 inserted before"),
            std::string::npos) << first.output;
  {
    Dataset ds = Open(source);
    OGRLayer& layer = *ds->GetLayerByName("hydrants");
    ASSERT_EQ(layer.GetFeatureCount(), 4);
    const std::map<std::pair<GIntBig, std::string>, std::string> expected = {
        {{1, "status"}, "R"},  {{1, "note"}, "office: valve seized"}, {{1, "name"}, "H-1"}, {{1, "changed"}, "7"},
        {{2, "status"}, "R"},  {{2, "note"}, "note 2"},               {{3, "status"}, "A"},
        {{1, "src_fid"}, "A-1"}, {{2, "changed"}, "8"},               {{2, "src_fid"}, "A-2b"},
        {{3, "note"}, "office: repainted"}, {{4, "name"}, "H-new"},   {{4, "status"}, "P"},
        {{4, "note"}, "(null)"}};
    for (const auto& [where, value] : expected) {
      EXPECT_EQ(Field(layer, where.first, where.second.c_str()), value) << where.first << " " << where.second;
    }
    std::unique_ptr<OGRFeature> added(layer.GetFeature(4));
    ASSERT_TRUE(added && added->GetGeometryRef());
    EXPECT_NEAR(added->GetGeometryRef()->toPoint()->getX(), 16.009, 1e-5);
    EXPECT_NEAR(added->GetGeometryRef()->toPoint()->getY(), 45.001, 1e-5);
  }
  {
    Dataset out = Open(conflicts);
    ASSERT_TRUE(out);
    OGRLayer* layer = out->GetLayerByName("hydrants_conflicts");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetFeatureCount(), 1);
    std::unique_ptr<OGRFeature> row(layer->GetNextFeature());
    EXPECT_EQ(row->GetFieldAsInteger64("fid"), 1);
    EXPECT_STREQ(row->GetFieldAsString("field"), "status");
    EXPECT_STREQ(row->GetFieldAsString("base"), "A");
    EXPECT_STREQ(row->GetFieldAsString("source"), "R");
    EXPECT_STREQ(row->GetFieldAsString("field_value"), "P");
    EXPECT_EQ(row->GetFieldAsString("job"), Job("CREW2").string());
    ASSERT_NE(row->GetGeometryRef(), nullptr);
    EXPECT_NEAR(row->GetGeometryRef()->toPoint()->getX(), 16.001, 1e-9);
  }
  // The new features merged are remembered in the GeoPackage's own table,
  // written in the merge's transaction; nothing is written beside it.
  {
    Dataset ds = Open(source);
    OGRLayer* ledger = ds->GetLayerByName(kLedgerTable);
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(ledger->GetFeatureCount(), 1);
    EXPECT_FALSE(fs::exists(LedgerFileOf(source)));
  }
  const ToolRun second = RunMerge(args);
  ASSERT_EQ(second.status, 3) << second.output;
  EXPECT_NE(second.output.find("hydrants: 0 updated, 0 inserted, 0 deleted, 1 in conflict, 1 inserted before"),
            std::string::npos) << second.output;
  Dataset ds = Open(source);
  EXPECT_EQ(ds->GetLayerByName("hydrants")->GetFeatureCount(), 4);
}

// The conflicts file of a merge with none is one job_merge can tell as its
// own: the next merge of the day replaces it (it held no layer, which GDAL
// opens read-only as no data at all, so it was refused as another's), with
// a layer of each merged layer that a GIS opens, empty or with the
// conflicts now.
TEST_F(JobMergeTest, AConflictsFileOfAMergeWithoutConflictsIsReplacedByTheNext) {
  const fs::path source = WriteHydrants(office_);
  for (const char* job : {"CREW1", "CREW2"}) Import(source, root_.Path(), job);
  {
    Crew crew(root_.Path(), "CREW1.QVJ");
    ASSERT_TRUE(crew.ok);
    crew.Edit(1, [](AttributeValueList& v) { SetMenu(v, 1, "Retired"); });  // H-2
  }
  {
    Crew crew(root_.Path(), "CREW2.QVJ");
    ASSERT_TRUE(crew.ok);
    crew.Edit(1, [](AttributeValueList& v) { SetMenu(v, 1, "Planned"); });  // H-2 too, merged the day after
  }
  const fs::path conflicts = office_ / "conflicts.gpkg";
  struct Case {
    const char* job;
    int status;
    GIntBig conflicts;
  };
  // A file without conflicts replaced by one with, and that again by one
  // without.
  for (const Case& c : {Case{"CREW1", 0, 0}, Case{"CREW2", 3, 1}, Case{"CREW1", 0, 0}}) {
    SCOPED_TRACE(c.job);
    const ToolRun run = RunMerge({source.string(), Job(c.job).string(), "--conflicts", conflicts.string()});
    ASSERT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find("Conflicts written to " + conflicts.string()), std::string::npos) << run.output;
    Dataset out = Open(conflicts);
    ASSERT_TRUE(out) << "GDAL opens it read-only";
    ASSERT_EQ(out->GetLayerCount(), 1);
    OGRLayer* layer = out->GetLayerByName("hydrants_conflicts");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetFeatureCount(), c.conflicts);
    EXPECT_GE(layer->GetLayerDefn()->GetFieldIndex("field_value"), 0);
  }
  Dataset ds = Open(source);
  EXPECT_EQ(Field(*ds->GetLayerByName("hydrants"), 2, "status"), "R");
}

// An older copy of a job merged after the job itself inserts nothing
// twice, and a value it had otherwise than the newer one is listed, never
// written back over it.
TEST_F(JobMergeTest, AnOlderCopyOfAJobInsertsNothingTwiceAndOverwritesNothing) {
  const fs::path source = WriteHydrants(office_);
  Import(source, root_.Path(), "CREW");
  const fs::path older = office_ / "CREW-monday.QVJ";
  {
    Crew crew(root_.Path(), "CREW.QVJ");
    ASSERT_TRUE(crew.ok);
    crew.Edit(0, [](AttributeValueList& v) { SetMenu(v, 1, "Retired"); });
    crew.Log(45.001, 16.009, 0, [](AttributeValueList& v) { SetText(v, 0, "H-monday"); });
    CloseJob(true);
    fs::copy_file(Job("CREW"), older);
    ASSERT_TRUE(OpenJob("CREW.QVJ") && ReopenJobFile());
    crew.Edit(0, [](AttributeValueList& v) { SetMenu(v, 1, "Planned"); });
    crew.Log(45.002, 16.009, 60, [](AttributeValueList& v) { SetText(v, 0, "H-tuesday"); });
  }
  MergeReport report;
  std::string error;
  ASSERT_TRUE(MergeJobs(source, {Job("CREW")}, MergeOptions{}, report, error)) << error;
  ASSERT_EQ(report.layers.size(), 1u);
  EXPECT_EQ(report.layers[0].inserted, 2);
  ASSERT_TRUE(MergeJobs(source, {older}, MergeOptions{}, report, error)) << error;
  ASSERT_EQ(report.layers.size(), 1u);
  EXPECT_EQ(report.layers[0].inserted, 0);
  EXPECT_EQ(report.layers[0].alreadyMerged, 1);
  ASSERT_EQ(report.conflicts.size(), 1u);
  EXPECT_EQ(report.conflicts[0].field, "status");
  EXPECT_EQ(report.conflicts[0].source, std::optional<std::string>("P"));
  EXPECT_EQ(report.conflicts[0].fieldValue, std::optional<std::string>("R"));
  Dataset ds = Open(source);
  OGRLayer& layer = *ds->GetLayerByName("hydrants");
  EXPECT_EQ(layer.GetFeatureCount(), 5);
  EXPECT_EQ(Field(layer, 1, "status"), "P");
}

// Deletions both ways, by a table of cases: the crew's delete of a feature
// the office left is made; one the office changed, and the crew's change of
// one the office deleted, are conflicts and the source keeps what it has.
TEST_F(JobMergeTest, DeletionsOnEitherSideAreMadeOrListed) {
  const fs::path source = WriteHydrants(office_);
  Import(source, root_.Path(), "CREW");
  {
    Crew crew(root_.Path(), "CREW.QVJ");
    ASSERT_TRUE(crew.ok);
    crew.Edit(0, [](AttributeValueList& v) { SetText(v, 2, "crew note"); });  // the office deletes it
    crew.Delete(2);                                                           // the office changes it
    crew.Delete(1);                                                           // the office leaves it
  }
  OfficeSets(source, "hydrants", 3, "name", "H-3b");
  {
    Dataset ds = Open(source, true);
    ASSERT_EQ(ds->GetLayerByName("hydrants")->DeleteFeature(1), OGRERR_NONE);
  }
  MergeReport report;
  std::string error;
  ASSERT_TRUE(MergeJobs(source, {Job("CREW")}, MergeOptions{}, report, error)) << error;
  ASSERT_EQ(report.conflicts.size(), 2u);
  struct Case {
    int64_t fid;
    ConflictKind kind;
  };
  for (const Case& c : {Case{1, ConflictKind::kDeletedInOffice}, Case{3, ConflictKind::kChangedInOffice}}) {
    SCOPED_TRACE(c.fid);
    bool found = false;
    for (const MergeConflict& conflict : report.conflicts) {
      found = found || (conflict.fid == c.fid && conflict.kind == c.kind && conflict.field == kFeatureName);
    }
    EXPECT_TRUE(found);
  }
  Dataset ds = Open(source);
  OGRLayer& layer = *ds->GetLayerByName("hydrants");
  EXPECT_EQ(Field(layer, 1, "name"), "(no feature)");
  EXPECT_EQ(Field(layer, 2, "name"), "(no feature)") << "the crew's delete is made";
  EXPECT_EQ(Field(layer, 3, "name"), "H-3b");
  ASSERT_EQ(report.layers.size(), 1u);
  EXPECT_EQ(report.layers[0].deleted, 1);
}

// A write that fails part-way (a new feature the source refuses: its name
// is required and the crew left it blank) leaves the source as it was: the
// update before it is not kept either.
TEST_F(JobMergeTest, AFailurePartWayLeavesTheGeoPackageAsItWas) {
  const fs::path source = WriteHydrants(office_, true);
  Import(source, root_.Path(), "CREW");
  {
    Crew crew(root_.Path(), "CREW.QVJ");
    ASSERT_TRUE(crew.ok);
    crew.Edit(0, [](AttributeValueList& v) { SetMenu(v, 1, "Retired"); });
    crew.Log(45.001, 16.009, 0, [](AttributeValueList& v) { SetText(v, 0, ""); });
  }
  const std::string before = Bytes(source);
  const ToolRun run = RunMerge({source.string(), Job("CREW").string()});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("cannot add a new feature of " + Job("CREW").string() + " to layer hydrants"),
            std::string::npos) << run.output;
  EXPECT_NE(run.output.find("nothing merged"), std::string::npos) << run.output;
  EXPECT_EQ(Bytes(source), before);
}

// --dry-run says what would be done and writes nothing, not even OUT.
TEST_F(JobMergeTest, ADryRunWritesNothing) {
  const fs::path source = WriteHydrants(office_);
  Import(source, root_.Path(), "CREW");
  {
    Crew crew(root_.Path(), "CREW.QVJ");
    ASSERT_TRUE(crew.ok);
    crew.Edit(1, [](AttributeValueList& v) { SetMenu(v, 1, "Planned"); });
    crew.Log(45.001, 16.009, 0, [](AttributeValueList& v) { SetText(v, 0, "H-new"); });
  }
  const std::string before = Bytes(source);
  const fs::path conflicts = office_ / "conflicts.gpkg";
  const ToolRun run = RunMerge({source.string(), Job("CREW").string(), "--dry-run", "--conflicts", conflicts.string()});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Would merge into " + source.string() +
                            ":\n  hydrants: 1 updated, 1 inserted, 0 deleted, 0 in conflict, 0 inserted before"),
            std::string::npos) << run.output;
  EXPECT_EQ(Bytes(source), before);
  EXPECT_FALSE(fs::exists(conflicts));
  EXPECT_EQ(fs::directory_iterator(office_) == fs::directory_iterator(), false);
  for (const fs::directory_entry& entry : fs::directory_iterator(office_)) {
    EXPECT_EQ(entry.path(), source) << "nothing but the source in the office";
  }
}

// A Shapefile's record numbers from 0: the crew's edit of records 0 and 2
// changes those records and no other, a new feature is added as record 4
// once (its ledger beside the source), and a write that fails part-way
// (past the file size limit) leaves every file of the source as it was.
TEST_F(JobMergeTest, AShapefileChangesTheEditedRecordsAndNoOther) {
  const fs::path shp = office_ / "hydrants.shp";
  std::string written;
  ASSERT_TRUE(testing::WriteHydrantShapefile(shp, written)) << written;
  Import(shp, root_.Path(), "SHP");
  {
    Crew crew(root_.Path(), "SHP.QVJ");
    ASSERT_TRUE(crew.ok);
    for (uint16_t record : {0, 2}) crew.Edit(record, [&](AttributeValueList& v) { SetNumber(v, 1, 10.0 + record); });
    crew.Log(45.001, 16.009, 0, [](AttributeValueList& v) { SetText(v, 0, "H-new"); });
  }
  const std::vector<fs::path> files = {shp, office_ / "hydrants.dbf", office_ / "hydrants.shx"};
  std::vector<std::string> before;
  for (const fs::path& file : files) before.push_back(Bytes(file));
  {
    // Room for the copy, not for the new record: the driver's write fails
    // part-way, and says nothing of it.
    MergeReport report;
    std::string error;
    bool merged = true;
    {
      testing::FileSizeLimit limit(fs::file_size(office_ / "hydrants.dbf") + 20);
      merged = MergeJobs(shp, {Job("SHP")}, MergeOptions{}, report, error);
    }
    EXPECT_FALSE(merged);
    EXPECT_NE(error.find("cannot write " + shp.string()), std::string::npos) << error;
    EXPECT_NE(error.find("nothing merged"), std::string::npos) << error;
  }
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(Bytes(files[i]), before[i]) << files[i];
  EXPECT_FALSE(fs::exists(LedgerFileOf(shp)));

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const ToolRun merged = RunMerge({shp.string(), Job("SHP").string()});
    ASSERT_EQ(merged.status, 0) << merged.output;
    EXPECT_NE(merged.output.find(run == 0 ? "hydrants: 2 updated, 1 inserted" : "hydrants: 0 updated, 0 inserted"),
              std::string::npos) << merged.output;
    Dataset ds = Open(shp);
    OGRLayer& layer = *ds->GetLayer(0);
    ASSERT_EQ(layer.GetFeatureCount(), testing::kHydrantRecords + 1);
    const double pressures[] = {10.0, 3.5, 12.0, 5.5};
    for (int record = 0; record < testing::kHydrantRecords; ++record) {
      std::unique_ptr<OGRFeature> f(layer.GetFeature(record));
      ASSERT_TRUE(f);
      EXPECT_EQ(f->GetFieldAsString("name"), testing::HydrantName(record));
      EXPECT_EQ(f->GetFieldAsDouble("pressure"), pressures[record]) << record;
    }
    EXPECT_EQ(Field(layer, 4, "name"), "H-new");
  }
  // Nothing of the merge's own is left beside the source but its ledger.
  for (const fs::directory_entry& entry : fs::directory_iterator(office_)) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
}

// A source without transactions that changes while the merge writes its
// copy is not replaced: the office's change stays, nothing of the merge.
TEST_F(JobMergeTest, ASourceThatChangedUnderneathIsNotReplaced) {
  const fs::path path = office_ / "hydrants.geojson";
  std::ofstream(path) << R"({"type":"FeatureCollection","features":[)"
                         R"({"type":"Feature","id":10,"properties":{"name":"H-10"},"geometry":{"type":"Point","coordinates":[16.0,45.0]}}]})";
  Import(path, root_.Path(), "JSON");
  {
    Crew crew(root_.Path(), "JSON.QVJ");
    ASSERT_TRUE(crew.ok);
    crew.Edit(0, [](AttributeValueList& v) { SetText(v, 0, "H-crew"); });
  }
  MergeOptions options;
  options.beforePutInPlace = [&] { OfficeSets(path, "hydrants", 10, "name", "H-office"); };
  MergeReport report;
  std::string error;
  EXPECT_FALSE(MergeJobs(path, {Job("JSON")}, options, report, error));
  EXPECT_EQ(error, path.string() + " changed while the merge ran: nothing merged (run it again)");
  Dataset ds = Open(path);
  EXPECT_EQ(Field(*ds->GetLayer(0), 10, "name"), "H-office");
}

// The other formats a crew's job may come from: the crew's edit of one
// feature and a new one are merged (the other features keep their fids and
// values), or the merge is refused with the reason and the source is left
// as it was. KML, GPX and GML are refused naming GDAL's driver, which
// cannot rewrite them and says nothing of it (the message was "cannot
// write fid 2" or "cannot open ... to write" alone); a file geodatabase,
// a folder, was refused without "nothing merged".
TEST_F(JobMergeTest, EveryOtherSourceFormatTakesTheCrewsWorkOrIsRefusedWithItsReason) {
  const fs::path json = office_ / "seed.geojson";
  std::ofstream(json) << R"({"type":"FeatureCollection","features":[)"
                         R"({"type":"Feature","properties":{"name":"H-1"},"geometry":{"type":"Point","coordinates":[16.01,45.0]}},)"
                         R"({"type":"Feature","properties":{"name":"H-2"},"geometry":{"type":"Point","coordinates":[16.02,45.0]}},)"
                         R"({"type":"Feature","properties":{"name":"H-3"},"geometry":{"type":"Point","coordinates":[16.03,45.0]}}]})";
  struct Case {
    const char* driver;
    const char* file;
    std::vector<const char*> options;  // ogr2ogr's, to write the source
    const char* says;                  // null: merged
  } cases[] = {
      {"SQLite", "s.sqlite", {"-dsco", "SPATIALITE=YES"}, nullptr},
      {"KML", "k.kml", {}, "cannot write fid 2 of layer seed: GDAL's LIBKML driver does not rewrite a feature of a file"},
      {"LIBKML", "l.kml", {}, "GDAL's LIBKML driver does not rewrite a feature of a file"},
      {"GPX", "g.gpx", {"-nln", "waypoints", "-dsco", "GPX_USE_EXTENSIONS=YES"},
       "g.gpx to write: GDAL's GPX driver does not write to a file that exists"},
      {"GML", "x.gml", {}, "x.gml to write: GDAL's GML driver does not write to a file that exists"},
      {"OpenFileGDB", "o.gdb", {}, "o.gdb to write: a source that is a folder is not merged through a copy"},
      // Their copy does not read back as written once a feature is added
      // (a FlatGeobuf's spatial index puts the new one among the others).
      {"FlatGeobuf", "f.fgb", {}, "does not read back whole"},
      {"CSV", "c.csv", {"-lco", "GEOMETRY=AS_WKT"}, "does not read back whole"},
      {"MapInfo File", "m.tab", {}, "does not read back whole"},
  };
  GDALAllRegister();
  char job[] = "JA";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    const fs::path path = office_ / c.file;
    std::vector<std::string> args = {"-f", c.driver};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(argv.data(), nullptr);
    GDALDatasetH seed = GDALOpenEx(json.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    GDALDatasetH made = GDALVectorTranslate(path.c_str(), nullptr, 1, &seed, options, nullptr);
    GDALVectorTranslateOptionsFree(options);
    GDALClose(seed);
    ASSERT_NE(made, nullptr);
    GDALClose(made);
    ++job[1];
    Import(path, root_.Path(), job);
    {
      Crew crew(root_.Path(), std::string(job) + ".QVJ");
      ASSERT_TRUE(crew.ok);
      // The text that holds the name, wherever the format put it.
      auto name = [](const char* from, const char* to) {
        return [=](AttributeValueList& v) {
          for (uint16_t i = 0; i < v.Count(); ++i) {
            auto& text = static_cast<TextAttributeValue&>(*v[i]);
            if (v[i]->Kind() == kAttributeText && (from == nullptr || text.text == from)) text.text = to;
          }
        };
      };
      crew.Edit(1, name("H-2", "H-crew"));
      crew.Log(45.0, 16.04, 0, name(nullptr, "H-new"));
    }
    auto features = [&] {
      std::map<GIntBig, std::string> names;
      Dataset ds = Open(path);
      if (ds) {
        for (auto& f : ds->GetLayer(0)) names[f->GetFID()] = f->GetFieldAsString("name");
      }
      return names;
    };
    const std::map<GIntBig, std::string> before = features();
    ASSERT_EQ(before.size(), 3u);
    const ToolRun run = RunMerge({path.string(), Job(job).string()});
    std::map<GIntBig, std::string> expected = before;
    if (c.says == nullptr) {
      EXPECT_EQ(run.status, 0) << run.output;
      for (auto& [fid, name] : expected) {
        if (name == "H-2") name = "H-crew";
      }
      expected[before.rbegin()->first + 1] = "H-new";
    } else {
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
      EXPECT_NE(run.output.find("nothing merged"), std::string::npos) << run.output;
    }
    EXPECT_EQ(features(), expected);
  }
}

// GeoJSON features are known by their ids, whatever their order and gaps.
TEST_F(JobMergeTest, GeoJsonFeaturesAreFoundByTheirIds) {
  const fs::path path = office_ / "hydrants.geojson";
  std::ofstream(path) << R"({"type":"FeatureCollection","features":[)"
                         R"({"type":"Feature","id":30,"properties":{"name":"H-30","size":3},"geometry":{"type":"Point","coordinates":[16.03,45.0]}},)"
                         R"({"type":"Feature","id":10,"properties":{"name":"H-10","size":1},"geometry":{"type":"Point","coordinates":[16.01,45.0]}},)"
                         R"({"type":"Feature","id":20,"properties":{"name":"H-20","size":2},"geometry":{"type":"Point","coordinates":[16.02,45.0]}}]})";
  Import(path, root_.Path(), "JSON");
  {
    Crew crew(root_.Path(), "JSON.QVJ");
    ASSERT_TRUE(crew.ok);
    crew.Edit(1, [](AttributeValueList& v) { SetNumber(v, 1, 11); });  // id 10, the second in the file
  }
  MergeReport report;
  std::string error;
  ASSERT_TRUE(MergeJobs(path, {Job("JSON")}, MergeOptions{}, report, error)) << error;
  EXPECT_TRUE(report.conflicts.empty());
  Dataset ds = Open(path);
  OGRLayer& layer = *ds->GetLayer(0);
  for (auto [id, size] : {std::pair{10, "11"}, std::pair{20, "2"}, std::pair{30, "3"}}) {
    EXPECT_EQ(Field(layer, id, "size"), size) << id;
    EXPECT_EQ(Field(layer, id, "name"), "H-" + std::to_string(id));
  }
}

// --layers merges the layers named and no other: the crew's edit of a
// hydrant stays out of the source while its valve edit goes in, and the
// summary names the valves alone; the hydrants follow in a later run.
TEST_F(JobMergeTest, OnlyTheLayersNamedAreMerged) {
  const fs::path source = WriteHydrants(office_);
  {
    Dataset ds = Open(source, true);
    OGRLayer* valves = Wgs84Layer(*ds, "valves");
    AddField(*valves, "name", OFTString);
    for (int i = 1; i <= 2; ++i) {
      OGRFeature f(valves->GetLayerDefn());
      f.SetField("name", ("V-" + std::to_string(i)).c_str());
      f.SetGeometryDirectly(new OGRPoint(16.0 + i * 0.001, 45.001));
      ASSERT_EQ(valves->CreateFeature(&f), OGRERR_NONE);
    }
  }
  Import(source, root_.Path(), "CREW");
  {
    Crew crew(root_.Path(), "CREW.QVJ");
    ASSERT_TRUE(crew.ok);
    ASSERT_EQ(crew.Document().entries.Count(), 5);
    crew.Edit(0, [](AttributeValueList& v) { SetText(v, 0, "H-crew"); });  // hydrant fid 1
    crew.Edit(3, [](AttributeValueList& v) { SetText(v, 0, "V-crew"); });  // valve fid 1
  }
  const ToolRun valves = RunMerge({source.string(), Job("CREW").string(), "--layers", "valves"});
  ASSERT_EQ(valves.status, 0) << valves.output;
  EXPECT_NE(valves.output.find("valves: 1 updated"), std::string::npos) << valves.output;
  EXPECT_EQ(valves.output.find("hydrants:"), std::string::npos) << valves.output;
  {
    Dataset ds = Open(source);
    EXPECT_EQ(Field(*ds->GetLayerByName("valves"), 1, "name"), "V-crew");
    EXPECT_EQ(Field(*ds->GetLayerByName("hydrants"), 1, "name"), "H-1");
  }
  const ToolRun all = RunMerge({source.string(), Job("CREW").string()});
  ASSERT_EQ(all.status, 0) << all.output;
  EXPECT_NE(all.output.find("hydrants: 1 updated"), std::string::npos) << all.output;
  EXPECT_NE(all.output.find("valves: 0 updated"), std::string::npos) << all.output;
  Dataset ds = Open(source);
  EXPECT_EQ(Field(*ds->GetLayerByName("hydrants"), 1, "name"), "H-crew");
}

// What the merge cannot take is refused with nothing written: a source
// that lacks the job's layer, a job that is not there, a layer to merge
// that no job came from, a conflicts file job_merge did not write; a wrong
// command line too.
TEST_F(JobMergeTest, WhatCannotBeMergedIsRefusedWithNothingWritten) {
  const fs::path source = WriteHydrants(office_);
  Import(source, root_.Path(), "CREW");
  const fs::path other = office_ / "other.gpkg";
  {
    Dataset ds = Create(other, "GPKG");
    Wgs84Layer(*ds, "wells");
  }
  const fs::path notOurs = office_ / "notes.gpkg";
  std::ofstream(notOurs) << "the office's own notes";
  const std::string before = Bytes(source);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{other.string(), Job("CREW").string()}, "the source has no layer \"hydrants\", which " + Job("CREW").string()},
      {{source.string(), (office_ / "none.QVJ").string()}, "no such file"},
      {{source.string(), Job("CREW").string(), "--layers", "hydrants,valves"},
       "no job came from a layer \"valves\" (--layers): nothing merged"},
      {{source.string(), Job("CREW").string(), "--conflicts", notOurs.string()},
       notOurs.string() + " exists and job_merge did not write it: not replaced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const ToolRun run = RunMerge(c.args);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
  EXPECT_EQ(Bytes(source), before);
  EXPECT_EQ(Bytes(notOurs), "the office's own notes");
  EXPECT_EQ(RunMerge({source.string()}).status, 2);
}

// --help says what the tool reads and writes, every source kind it takes
// (a team's PostGIS store among them), its options and exit statuses.
TEST(JobMergeTool, HelpSaysWhatItReadsAndWritesAndEverySourceItTakes) {
  const ToolRun help = RunMerge({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* text : {"usage: job_merge SOURCE JOB.QVJ [JOB.QVJ ...]", "Reads:", "Writes:", "GeoPackage",
                           "Shapefile", "GeoJSON", "PostgreSQL database with PostGIS", "\"PG:host=", "password never",
                           "one transaction", "ostrel_merged", "--layers", "--dry-run", "--conflicts OUT.gpkg",
                           "<layer>_conflicts", "Exit status", "3 merged, and conflicts remain"}) {
    EXPECT_NE(help.output.find(text), std::string::npos) << text << "\n" << help.output;
  }
}

}  // namespace job_merge_test
}  // namespace ostrel::desktop
