// job_import from a team's store on PostgreSQL with PostGIS (the suite's
// own throwaway server, tests/support/postgis_database.h): points, lines
// and areas with keys not named fid, coordinate systems other than WGS 84
// and an enum type come to the device as a GeoPackage of the same layers
// does; a field session on such a job goes back through job_export with
// the store's keys; and the connection's password is shown nowhere: not in
// a message, not in the tool's report, not in the job that goes to the
// field.
#include <gtest/gtest.h>
#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/import/import_source.h"
#include "desktop/import/job_import.h"
#include "gis/job/vertex_conversion.h"
#include "tests/build_paths.h"
#include "tests/support/child_process.h"
#include "tests/support/field_session.h"
#include "tests/support/postgis_database.h"
#include "tests/support/test_root.h"

namespace ostrel::desktop {
namespace postgis_source_test {

namespace fs = std::filesystem;
using testing::PostgisDatabase;
using testing::TestRoot;

const std::string kJobImport = std::string(OSTREL_BINARY_DIR) + "/job_import";
const std::string kJobExport = std::string(OSTREL_BINARY_DIR) + "/job_export";

// The team's store: hydrants (key gid, gaps in it, an enum, a varchar,
// a date, nulls) in WGS 84, mains (key main_id, a checked material) in
// Austria's Gauss-Krueger East, parcels (a serial key, two parts) in Web
// Mercator.
constexpr const char* kStore = R"sql(
CREATE TYPE hydrant_status AS ENUM ('active', 'retired', 'planned');
CREATE TABLE hydrants (gid integer PRIMARY KEY, name varchar(30), status hydrant_status,
                       pressure double precision, installed date, note text, geom geometry(Point, 4326));
INSERT INTO hydrants VALUES
  (10, 'H-10', 'active', 3.25, '2020-05-01', 'Caf' || chr(233), ST_SetSRID(ST_MakePoint(16.001, 45.001), 4326)),
  (20, 'H-20', 'retired', 4.5, '2021-06-02', NULL, ST_SetSRID(ST_MakePoint(16.002, 45.002), 4326)),
  (35, NULL, NULL, NULL, NULL, NULL, ST_SetSRID(ST_MakePoint(16.003, 45.003), 4326));
CREATE TABLE mains (main_id bigint PRIMARY KEY, material text CHECK (material IN ('iron', 'pvc')),
                    geom geometry(LineString, 31256));
INSERT INTO mains VALUES (7, 'iron', ST_Transform(ST_SetSRID(
  ST_MakeLine(ARRAY[ST_MakePoint(16.37, 48.20), ST_MakePoint(16.375, 48.205), ST_MakePoint(16.38, 48.21)]), 4326), 31256));
CREATE TABLE parcels (parcel_no serial PRIMARY KEY, owner text, geom geometry(MultiPolygon, 3857));
INSERT INTO parcels (owner, geom) VALUES ('Town', ST_Transform(ST_SetSRID(ST_GeomFromText(
  'MULTIPOLYGON(((16 45,16.001 45,16.001 45.001,16 45.001,16 45)),((16.002 45,16.003 45,16.003 45.001,16.002 45)))'),
  4326), 3857));
)sql";

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

Dataset Open(const std::string& source) {
  GDALAllRegister();
  return Dataset(static_cast<GDALDataset*>(GDALOpenEx(source.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr)));
}

struct ToolRun {
  int status;
  std::string output;
};
// A tool's exit status and everything it printed.
ToolRun RunTool(const std::string& tool, const std::vector<std::string>& args, const fs::path& scratch) {
  const fs::path out = scratch / "printed.txt";
  std::vector<std::string> command = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >'" + out.string() + "' 2>&1", tool};
  command.insert(command.end(), args.begin(), args.end());
  const int status = testing::ChildProcess(command, false).Wait();
  std::ifstream in(out);
  std::stringstream printed;
  printed << in.rdbuf();
  return {status, printed.str()};
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

const ImportLayer* LayerNamed(const ImportSource& source, const std::string& name) {
  for (const ImportLayer& layer : source.layers) {
    if (layer.origin.name == name) return &layer;
  }
  return nullptr;
}

class PostgisSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!database_.Unavailable().empty()) return;
    std::string error;
    ASSERT_TRUE(database_.Run(kStore, &error)) << error;
  }
  PostgisDatabase database_;
  TestRoot root_;
};

// Each layer by its kind, its key as the features' fids, its coordinates
// turned into WGS 84 as PostGIS turns them, the enum's values as texts.
TEST_F(PostgisSourceTest, EveryKindComesWithItsKeyItsCoordinatesAndItsEnumsValues) {
  OSTREL_NEED_POSTGIS(database_);
  ImportReport report;
  std::string error;
  ASSERT_TRUE(ImportJob(database_.Connection(), root_.Path(), ImportOptions{}, report, error)) << error;
  EXPECT_EQ(report.jobName, "TEST1") << "the database's name";
  ASSERT_EQ(report.types.size(), 3u);
  for (const ImportedType& type : report.types) {
    SCOPED_TRACE(type.layer);
    const std::string kind = type.layer == "hydrants" ? "point" : type.layer == "mains" ? "line" : "area";
    EXPECT_EQ(type.kind, kind);
    EXPECT_EQ(type.features, type.layer == "hydrants" ? 3 : 1);
  }
  EXPECT_TRUE(fs::exists(report.libraryFile));

  ImportSource source;
  ASSERT_TRUE(ReadImportSource(database_.Connection(), {}, source, error)) << error;
  const ImportLayer* hydrants = LayerNamed(source, "hydrants");
  const ImportLayer* mains = LayerNamed(source, "mains");
  const ImportLayer* parcels = LayerNamed(source, "parcels");
  ASSERT_TRUE(hydrants && mains && parcels);
  EXPECT_EQ(hydrants->origin.fidColumn, "gid");
  EXPECT_EQ(mains->origin.fidColumn, "main_id");
  EXPECT_EQ(parcels->origin.fidColumn, "parcel_no");
  std::vector<int64_t> fids;
  for (const ImportFeature& feature : hydrants->features) fids.push_back(feature.origin.fid.value_or(-1));
  EXPECT_EQ(fids, (std::vector<int64_t>{10, 20, 35}));
  ASSERT_EQ(hydrants->fields.size(), 5u);
  const ImportField& status = hydrants->fields[1];
  EXPECT_EQ(status.origin.name, "status");
  EXPECT_EQ(status.origin.carried, OriginCarried::kText);
  EXPECT_EQ(std::get<std::string>(hydrants->features[1].values[1]), "retired");
  EXPECT_EQ(hydrants->fields[0].maxLength, 30) << "varchar(30)";
  EXPECT_EQ(std::get<std::string>(hydrants->features[0].values[4]), "Caf\xe9") << "the device's code page";
  EXPECT_TRUE(std::holds_alternative<std::monostate>(hydrants->features[2].values[0]));
  // The line's vertices where PostGIS puts them in WGS 84.
  ASSERT_EQ(mains->features.size(), 1u);
  ASSERT_EQ(mains->features[0].parts.size(), 1u);
  const std::vector<Vertex>& line = mains->features[0].parts[0];
  ASSERT_EQ(line.size(), 3u);
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    const std::string point = "ST_Transform(ST_PointN(geom, " + std::to_string(n + 1) + "), 4326)";
    const std::optional<std::string> lon = database_.Value("SELECT ST_X(" + point + ") FROM mains");
    const std::optional<std::string> lat = database_.Value("SELECT ST_Y(" + point + ") FROM mains");
    ASSERT_TRUE(lon && lat);
    EXPECT_NEAR(line[size_t(n)].x * kVertexScale, std::stod(*lon), kVertexScale);
    EXPECT_NEAR(-line[size_t(n)].y * kVertexScale, std::stod(*lat), kVertexScale);
  }
  EXPECT_NEAR(line[0].x * kVertexScale, 16.37, 2 * kVertexScale);
  EXPECT_EQ(parcels->features[0].parts.size(), 2u) << "two parts";
}

// The same layers copied into a GeoPackage by ogr2ogr come to the device
// alike: the same report, fields, values, fids and vertices.
TEST_F(PostgisSourceTest, WhatTheStoreGivesMatchesAGeoPackageOfItsLayers) {
  OSTREL_NEED_POSTGIS(database_);
  const fs::path copy = root_.Path() / "store.gpkg";
  ASSERT_EQ(testing::ChildProcess({OSTREL_OGR2OGR, "-f", "GPKG", "-preserve_fid", copy.string(),
                                   database_.Connection(), "hydrants", "mains", "parcels"},
                                  false)
                .Wait(),
            0);
  ImportReport fromStore, fromFile;
  std::string error;
  ASSERT_TRUE(ImportJob(database_.Connection(), root_.Path(), ImportOptions{"STORE", {}, false}, fromStore, error))
      << error;
  ASSERT_TRUE(ImportJob(copy, root_.Path(), ImportOptions{"FILE", {}, false}, fromFile, error)) << error;
  ASSERT_EQ(fromStore.types.size(), fromFile.types.size());
  for (size_t t = 0; t < fromStore.types.size(); ++t) {
    const ImportedType &a = fromStore.types[t], &b = fromFile.types[t];
    SCOPED_TRACE(a.layer);
    EXPECT_EQ(a.typeName, b.typeName);
    EXPECT_EQ(a.layer, b.layer);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.attributes, b.attributes);
    EXPECT_EQ(a.hidden, b.hidden);
    EXPECT_EQ(a.features, b.features);
  }
  EXPECT_EQ(fromStore.shortened, fromFile.shortened);
  EXPECT_EQ(fromStore.notes, fromFile.notes);

  ImportSource store, file;
  ASSERT_TRUE(ReadImportSource(database_.Connection(), {}, store, error)) << error;
  ASSERT_TRUE(ReadImportSource(copy, {}, file, error)) << error;
  ASSERT_EQ(store.layers.size(), file.layers.size());
  for (size_t l = 0; l < store.layers.size(); ++l) {
    const ImportLayer &a = store.layers[l], &b = file.layers[l];
    SCOPED_TRACE(a.origin.name);
    EXPECT_EQ(a.kind, b.kind);
    ASSERT_EQ(a.fields.size(), b.fields.size());
    for (size_t f = 0; f < a.fields.size(); ++f) {
      SCOPED_TRACE(a.fields[f].origin.name);
      EXPECT_EQ(a.fields[f].origin.name, b.fields[f].origin.name);
      EXPECT_EQ(a.fields[f].origin.ogrType, b.fields[f].origin.ogrType);
      EXPECT_EQ(a.fields[f].origin.carried, b.fields[f].origin.carried);
      EXPECT_EQ(a.fields[f].attributeName, b.fields[f].attributeName);
      EXPECT_EQ(a.fields[f].maxLength, b.fields[f].maxLength);
      EXPECT_EQ(a.fields[f].decimals, b.fields[f].decimals);
      EXPECT_EQ(a.fields[f].minimum, b.fields[f].minimum);
      EXPECT_EQ(a.fields[f].maximum, b.fields[f].maximum);
    }
    ASSERT_EQ(a.features.size(), b.features.size());
    for (size_t i = 0; i < a.features.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(a.features[i].origin.fid, b.features[i].origin.fid);
      EXPECT_EQ(a.features[i].values, b.features[i].values);
      EXPECT_EQ(a.features[i].origin.nullFields, b.features[i].origin.nullFields);
      EXPECT_EQ(a.features[i].origin.wkbHex, b.features[i].origin.wkbHex);
      EXPECT_EQ(a.features[i].parts, b.features[i].parts);
    }
  }
}

// A field session on the store's job: hydrant gid 20 reopened with a new
// pressure, a hydrant logged. job_export writes a GeoPackage of the
// store's layers: every hydrant by its gid (src_fid) with the store's
// values, the edited one changed and only in its pressure, the new one
// without a key.
TEST_F(PostgisSourceTest, AFieldSessionGoesBackAsAGeoPackageKeyedByTheStoresKeys) {
  OSTREL_NEED_POSTGIS(database_);
  ImportReport report;
  std::string error;
  ASSERT_TRUE(ImportJob(database_.Connection(), root_.Path(), ImportOptions{"TEAM", {"hydrants"}, false}, report,
                        error))
      << error;
  {
    testing::FieldSession session(root_.Path(), "TEAM.QVJ");
    ASSERT_TRUE(session.Ok());
    ASSERT_TRUE(session.Edit(1, [](AttributeValueList& values) {
      static_cast<NumericAttributeValue&>(*values[2]).value = 6.75;
    }));
    ASSERT_TRUE(session.LogPoint(0, 45.004, 16.004, [](AttributeValueList& values) {
      static_cast<TextAttributeValue&>(*values[0]).text = "H-new";
    }));
  }
  const fs::path out = root_.Path() / "back.gpkg";
  const ToolRun exported = RunTool(kJobExport, {report.jobFile.string(), out.string()}, root_.Path());
  ASSERT_EQ(exported.status, 0) << exported.output;
  Dataset store = Open(database_.Connection()), back = Open(out.string());
  ASSERT_TRUE(store && back);
  OGRLayer* s = store->GetLayerByName("hydrants");
  OGRLayer* b = back->GetLayerByName("hydrants");
  ASSERT_TRUE(s && b);
  EXPECT_EQ(b->GetFeatureCount(), 4);
  int keyed = 0;
  b->ResetReading();
  for (std::unique_ptr<OGRFeature> e(b->GetNextFeature()); e; e.reset(b->GetNextFeature())) {
    if (!e->IsFieldSetAndNotNull(e->GetFieldIndex("src_fid"))) {
      EXPECT_STREQ(e->GetFieldAsString("name"), "H-new");
      EXPECT_NEAR(e->GetGeometryRef()->toPoint()->getX(), 16.004, 1e-5);
      continue;
    }
    const GIntBig gid = e->GetFieldAsInteger64("src_fid");
    SCOPED_TRACE(gid);
    std::unique_ptr<OGRFeature> was(s->GetFeature(gid));
    ASSERT_TRUE(was) << "no hydrant of that gid in the store";
    ++keyed;
    EXPECT_EQ(e->GetFieldAsInteger("changed"), gid == 20 ? 1 : 0);
    for (const char* field : {"name", "status", "pressure", "installed", "note"}) {
      SCOPED_TRACE(field);
      if (gid == 20 && std::string(field) == "pressure") {
        EXPECT_EQ(e->GetFieldAsDouble(field), 6.75);
        continue;
      }
      EXPECT_EQ(e->IsFieldSetAndNotNull(e->GetFieldIndex(field)), was->IsFieldSetAndNotNull(was->GetFieldIndex(field)));
      EXPECT_STREQ(e->GetFieldAsString(field), was->GetFieldAsString(field));
    }
    EXPECT_TRUE(e->GetGeometryRef()->Equals(was->GetGeometryRef()));
  }
  EXPECT_EQ(keyed, 3);
}

// The connection's password: masked in a refusal (the server's own
// message too), absent from the report, the job and its library.
TEST_F(PostgisSourceTest, TheConnectionsPasswordIsShownNowhere) {
  OSTREL_NEED_POSTGIS(database_);
  const std::string secret = "s3cret-Word";
  const std::string connection = database_.Connection() + " password=" + secret;
  const std::string shown = database_.Connection() + " password=***";
  const ToolRun missingLayer =
      RunTool(kJobImport, {connection, root_.Path().string(), "--layers", "valves"}, root_.Path());
  EXPECT_EQ(missingLayer.status, 1);
  EXPECT_NE(missingLayer.output.find("no layer \"valves\""), std::string::npos) << missingLayer.output;
  EXPECT_EQ(missingLayer.output.find(secret), std::string::npos) << missingLayer.output;
  std::string noDatabase = connection;
  noDatabase.replace(noDatabase.find("dbname=" + database_.Name()), 7 + database_.Name().size(),
                     "dbname=" + secret);
  const ToolRun refused = RunTool(kJobImport, {noDatabase, root_.Path().string()}, root_.Path());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("does not exist"), std::string::npos) << "the server's message: " << refused.output;
  EXPECT_NE(refused.output.find("password=***"), std::string::npos) << refused.output;
  EXPECT_EQ(refused.output.find(secret), std::string::npos) << refused.output;

  const ToolRun imported = RunTool(kJobImport, {connection, root_.Path().string(), "--job", "TEAM"}, root_.Path());
  ASSERT_EQ(imported.status, 0) << imported.output;
  EXPECT_EQ(imported.output.find(secret), std::string::npos) << imported.output;
  const std::string job = FileBytes(root_.Internal() / "TEAM.QVJ");
  EXPECT_NE(job.find(shown), std::string::npos) << "the job names its source, masked";
  EXPECT_EQ(job.find(secret), std::string::npos);
  EXPECT_EQ(FileBytes(root_.Internal() / "TEAM.QVF").find(secret), std::string::npos);
}

// The support's promise the suite stands on: each test's database is its
// own, and gone when its test ends, a failed one too.
TEST_F(PostgisSourceTest, EachTestsDatabaseIsItsOwnAndDroppedWhenItEnds) {
  OSTREL_NEED_POSTGIS(database_);
  std::string name;
  {
    PostgisDatabase other;
    ASSERT_TRUE(other.Unavailable().empty()) << other.Unavailable();
    name = other.Name();
    EXPECT_NE(name, database_.Name());
    EXPECT_EQ(other.Value("SELECT count(*) FROM pg_tables WHERE tablename = 'hydrants'"), "0");
    EXPECT_EQ(other.Value("SELECT extname FROM pg_extension WHERE extname = 'postgis'"), "postgis");
  }
  EXPECT_EQ(database_.Value("SELECT count(*) FROM pg_database WHERE datname = '" + name + "'"), "0");
  std::string error;
  EXPECT_FALSE(database_.Run("SELECT no_such_column FROM hydrants", &error));
  EXPECT_NE(error.find("no_such_column"), std::string::npos) << error;
}

}  // namespace postgis_source_test
}  // namespace ostrel::desktop
