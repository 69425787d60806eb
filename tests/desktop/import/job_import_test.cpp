// job_import against GDAL/OGR: sources the tests write themselves (a
// GeoPackage with every field kind, coded and range domains, defaults, a
// layer per geometry type, names past the device's lengths; a Shapefile and
// a GeoJSON beside it) come to the device as the program's own loader
// reads them, and job_export writes them back so that GDAL reads the
// source's layers, fields, kinds, codes, values and geometry again; a
// field session's changes merge into the source with ogr2ogr. Hostile
// sources are refused with their message and nothing written.
#include <gtest/gtest.h>
#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "desktop/export/exported_job.h"
#include "desktop/export/ogr_job_writer.h"
#include "desktop/import/job_import.h"
#include "gis/job/attribute_values.h"
#include "gis/job/feature_engine.h"
#include "gis/job/feature_values.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "gis/logging/gis_logging.h"
#include "platform/storage/device_root.h"
#include "session/device_root.h"
#include "tests/build_paths.h"
#include "tests/support/child_process.h"
#include "tests/support/hydrant_shapefile.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/test_fix.h"
#include "tests/support/test_root.h"

namespace ostrel::desktop {
namespace job_import_test {

namespace fs = std::filesystem;
using testing::TestRoot;

// GDALClose also writes out what a dataset still holds in memory. A source is therefore complete
// on disk only once its Dataset has gone, which is why the tests write sources in inner blocks or
// in functions that return a path.
struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

// Makes an empty vector dataset: size and bands are 0 and the data type is unknown, as there is no
// raster. The driver name has to be one that the GDAL build contains.
Dataset Create(const fs::path& path, const char* driver) {
  GDALAllRegister();
  GDALDriver* d = GetGDALDriverManager()->GetDriverByName(driver);
  return Dataset(d->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
}
// Opens with the vector drivers, read-only by default. A file that GDAL cannot open gives an empty
// pointer, which callers test before use.
Dataset Open(const fs::path& path) {
  GDALAllRegister();
  return Dataset(static_cast<GDALDataset*>(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr)));
}

// EPSG defines 4326 with the latitude first. The traditional order makes x the longitude and y the
// latitude, so OGRPoint(16, 45) means 16 east, 45 north; without it the coordinates could be read
// swapped.
OGRSpatialReference Srs(int epsg) {
  OGRSpatialReference srs;
  srs.importFromEPSG(epsg);
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

// A layer in WGS 84 longitude and latitude.
OGRLayer* Wgs84Layer(GDALDataset& dataset, const char* name, OGRwkbGeometryType type) {
  OGRSpatialReference wgs84 = Srs(4326);
  return dataset.CreateLayer(name, &wgs84, type, nullptr);
}

// The default is given as SQL text, so a string carries its own quotes ('A') while a number or
// CURRENT_TIMESTAMP stands bare. Width 0 sets no limit. The ASSERT records a failure but leaves
// this function alone, and the calling test goes on.
void AddField(OGRLayer& layer, const char* name, OGRFieldType type, OGRFieldSubType sub = OFSTNone, int width = 0,
              const char* domain = nullptr, const char* defaultValue = nullptr) {
  OGRFieldDefn field(name, type);
  field.SetSubType(sub);
  field.SetWidth(width);
  if (domain != nullptr) field.SetDomainName(domain);
  if (defaultValue != nullptr) field.SetDefault(defaultValue);
  ASSERT_EQ(layer.CreateField(&field), OGRERR_NONE) << name;
}

// Adds a domain from pairs of code and text. It has to be in the dataset before a field names it,
// so the sources here add their domains ahead of their fields.
void AddCoded(GDALDataset& dataset, const char* name, OGRFieldType type,
              const std::vector<std::pair<std::string, std::string>>& codes) {
  std::vector<OGRCodedValue> values;
  // The domain takes the texts over (CPLStrdup'd).
  for (const auto& [code, text] : codes) values.push_back({CPLStrdup(code.c_str()), CPLStrdup(text.c_str())});
  std::string failure;
  ASSERT_TRUE(dataset.AddFieldDomain(
      std::make_unique<OGRCodedFieldDomain>(name, "codes", type, OFSTNone, std::move(values)), failure))
      << failure;
}

// The crew's plan: hydrants with every field kind, mains past the name
// length with heights, parcels (a hole, two parts) in Web Mercator.
fs::path WritePlan(const fs::path& folder) {
  // Makes the source that most round trips share. The dataset is a local, so it is closed and
  // complete when the caller gets the path.
  const fs::path path = folder / "water.gpkg";
  Dataset ds = Create(path, "GPKG");
  // The codes are given as A, R, P on purpose out of order: GDAL reads them back by code, so the
  // menu becomes Active, Planned, Retired, and Retired has index 2.
  AddCoded(*ds, "hydrant_status", OFTString, {{"A", "Active"}, {"R", "Retired"}, {"P", "Planned"}});
  AddCoded(*ds, "size", OFTInteger, {{"1", "Small"}, {"2", "Large"}});
  // OGRField is a union, so the member that is set has to fit the type given to the domain; here
  // it is Integer for OFTInteger.
  OGRField low{}, high{};
  low.Integer = 50;
  high.Integer = 400;
  std::string failure;
  ds->AddFieldDomain(std::make_unique<OGRRangeFieldDomain>("diam", "mm", OFTInteger, OFSTNone, low, true, high, true),
                     failure);
  // Two coordinate systems in one source: the parcels lie in metres and have to be converted for
  // the device, and yet must come back with their own coordinates.
  OGRSpatialReference wgs84 = Srs(4326), mercator = Srs(3857);
  OGRLayer* hydrants = ds->CreateLayer("hydrants_of_the_town_2024", &wgs84, wkbPoint, nullptr);
  // The order of these fields gives the value indexes used in the tests: 0 name, 1 status, 7
  // pressure, 9 installed, 10 inspected. The photo takes no attribute, so note is 11 although it
  // is the thirteenth field.
  AddField(*hydrants, "name", OFTString, OFSTNone, 30, nullptr, "'unnamed'");
  AddField(*hydrants, "status", OFTString, OFSTNone, 0, "hydrant_status", "'A'");
  AddField(*hydrants, "size_class", OFTInteger, OFSTNone, 0, "size");
  AddField(*hydrants, "diameter_mm", OFTInteger, OFSTNone, 0, "diam", "100");
  // Shares its first ten characters, "diameter_m", with the field before it, so cutting both to
  // the device's length makes two equal names and one has to give way.
  AddField(*hydrants, "diameter_mx", OFTInteger, OFSTInt16);
  AddField(*hydrants, "in_service", OFTInteger, OFSTBoolean);
  AddField(*hydrants, "serial", OFTInteger64);
  AddField(*hydrants, "pressure", OFTReal);
  AddField(*hydrants, "flow", OFTReal, OFSTFloat32);
  AddField(*hydrants, "installed", OFTDate);
  AddField(*hydrants, "inspected", OFTDateTime);
  AddField(*hydrants, "photo", OFTBinary);
  AddField(*hydrants, "note", OFTString);
  struct Row {
    double lon, lat;
    const char* name;
    const char* status;
    int size;
    double pressure;
    const char* note;
  };
  // The position of the first row has more decimals than the job's units keep, and the second
  // row's note has a letter the device's code page lacks. Both are lost on the device and must
  // still come back from the export. A GeoPackage numbers the rows from 1, so these are fids 1 to
  // 3.
  const Row rows[] = {{16.00123456, 45.00123456, "H-1", "A", 2, 3.25, "Caf\xc3\xa9"},
                      {16.002, 45.0025, "H-2", "R", 1, 4.5, "\xc4\x9d and \xe2\x82\xac"},  // a letter CP1252 lacks
                      {16.003, 45.003, nullptr, nullptr, 0, 0, nullptr}};               // nulls
  for (const Row& row : rows) {
    OGRFeature f(hydrants->GetLayerDefn());
    // For the third row no field is set at all, which is not the same as setting an empty text or
    // a 0.
    if (row.name != nullptr) {
      f.SetField("name", row.name);
      f.SetField("status", row.status);
      f.SetField("size_class", row.size);
      f.SetField("diameter_mm", 150);
      f.SetField("diameter_mx", -12);
      f.SetField("in_service", 1);
      // This is 2^53 - 1. A device number is a double, which still holds it exactly; text that
      // went through a shorter form would not bring it back.
      f.SetField("serial", GIntBig(9007199254740991LL));
      f.SetField("pressure", row.pressure);
      f.SetField("flow", 12.5);
      f.SetField("installed", 2020, 5, 1);
      // The last argument, 100, is OGR's mark for UTC.
      f.SetField("inspected", 2024, 3, 9, 14, 30, 5.0f, 100);
      const GByte photo[] = {0, 1, 0xFE, 0x7F};
      // The length is passed because the bytes start with a 0, which would end them if they were
      // taken as text.
      f.SetField(f.GetFieldIndex("photo"), 4, photo);
      f.SetField("note", row.note);
    }
    // The feature takes ownership of the point, so it is not deleted here.
    f.SetGeometryDirectly(new OGRPoint(row.lon, row.lat));
    EXPECT_EQ(hydrants->CreateFeature(&f), OGRERR_NONE);
  }
  // The name has 35 characters and is cut to the first 20, "water_mains_of_the_e". The 25D type
  // makes the heights part of the geometry that has to come back.
  OGRLayer* mains = ds->CreateLayer("water_mains_of_the_eastern_district", &wgs84, wkbLineString25D, nullptr);
  AddField(*mains, "material", OFTString, OFSTNone, 12);
  {
    OGRFeature f(mains->GetLayerDefn());
    f.SetField("material", "cast iron");
    auto* line = new OGRLineString();
    // The 1500 vertices exceed the 1000 that a part of a device line holds. The remainder by 7
    // makes the line zigzag and the height differs at each vertex, so a vertex lost, repeated or
    // moved would show in the comparison.
    for (int i = 0; i < 1500; ++i) line->addPoint(16.0 + i * 0.00001, 45.0 + (i % 7) * 0.00001, 100.0 + i);
    f.SetGeometryDirectly(line);
    EXPECT_EQ(mains->CreateFeature(&f), OGRERR_NONE);
  }
  OGRLayer* parcels = ds->CreateLayer("parcels", &mercator, wkbMultiPolygon, nullptr);
  AddField(*parcels, "owner", OFTString);
  {
    OGRFeature f(parcels->GetLayerDefn());
    f.SetField("owner", "Town");
    OGRGeometry* g = nullptr;
    // One polygon with a hole and a second polygon without one: three rings, which the device
    // keeps as three parts. The geometry made here is handed to the feature below, which then owns
    // it.
    OGRGeometryFactory::createFromWkt(
        "MULTIPOLYGON (((1781000 5621000,1781100 5621000,1781100 5621100,1781000 5621100,1781000 5621000),"
        "(1781040 5621040,1781060 5621040,1781060 5621060,1781040 5621040)),"
        "((1781200 5621000,1781300 5621000,1781300 5621050,1781200 5621000)))",
        &mercator, &g);
    f.SetGeometryDirectly(g);
    EXPECT_EQ(parcels->CreateFeature(&f), OGRERR_NONE);
  }
  return path;
}

// The job as the program opens it.
struct Opened {
  // Job state is global to the process, so it is reset before a job is opened and there can be one
  // Opened at a time. A failure is left in ok, because a constructor cannot use ASSERT; the tests
  // check it at once.
  explicit Opened(const fs::path& root, const std::string& job) {
    storage::SetDeviceRoot(root);
    ResetJobState();
    ok = OpenJob(job);
  }
  // Closes the job at the end of the scope. The tests put a field session in an inner block for
  // this reason: the export that follows reads the job from its file.
  ~Opened() { CloseJob(true); }
  JobDocument& Document() { return GetJobDocument(); }
  bool ok = false;
};

// Joins the items with a bar after each one, such as "Small|Large|", so a single comparison covers
// number, order and text. The definition has to be a menu, as the cast does not check it.
std::string Menu(const AttributeDefinition& d) {
  std::string items;
  for (const std::string& item : static_cast<const MenuAttributeDefinition&>(d).items) items += item + "|";
  return items;
}

// Every feature of a source layer against the exported one of the same
// fid: each source field's value and nullness, and the geometry exactly.
void ExpectSameFeatures(OGRLayer& source, OGRLayer& exported, int changed, const std::string& skipField = "") {
  // Walks the source and looks for the feature of the same src_fid in the export. Exported
  // features without a partner are not looked at, so new ones from a field session do not fail
  // here. A negative value for changed leaves that mark unchecked, and skipField names a field to
  // pass over.
  OGRFeatureDefn* defn = source.GetLayerDefn();
  int seen = 0;
  source.ResetReading();
  for (std::unique_ptr<OGRFeature> s(source.GetNextFeature()); s; s.reset(source.GetNextFeature())) {
    SCOPED_TRACE(std::string(source.GetName()) + " fid " + std::to_string(s->GetFID()));
    std::unique_ptr<OGRFeature> e;
    // The search starts from the first feature again, since the one before stopped wherever it
    // found its match. The source's own reading goes on undisturbed because the two layers belong
    // to different datasets.
    exported.ResetReading();
    for (e.reset(exported.GetNextFeature()); e; e.reset(exported.GetNextFeature())) {
      // The test for null comes first: a null read as an integer gives 0, and 0 is a real fid in a
      // Shapefile, so a new feature would be taken for record 0.
      if (e->IsFieldSetAndNotNull(e->GetFieldIndex("src_fid")) && e->GetFieldAsInteger64("src_fid") == s->GetFID()) break;
    }
    // ASSERT ends this function and not the test, so the features after a missing one are not
    // compared.
    ASSERT_TRUE(e) << "no exported feature with the source fid";
    ++seen;
    if (changed >= 0) {
      EXPECT_EQ(e->GetFieldAsInteger("changed"), changed);
    }
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
      const char* name = defn->GetFieldDefn(i)->GetNameRef();
      if (name == skipField) continue;
      // Looked up by name, as the export has marks of its own beside the source's fields and the
      // positions need not agree.
      const int j = e->GetFieldIndex(name);
      ASSERT_GE(j, 0) << name;
      EXPECT_EQ(e->GetFieldDefnRef(j)->GetType(), defn->GetFieldDefn(i)->GetType()) << name;
      EXPECT_EQ(e->GetFieldDefnRef(j)->GetSubType(), defn->GetFieldDefn(i)->GetSubType()) << name;
      // Nullness is compared apart from the value, because a null and an empty text or a 0 would
      // look the same in the comparisons below.
      EXPECT_EQ(e->IsFieldSetAndNotNull(j), s->IsFieldSetAndNotNull(i)) << name;
      // Reals are compared as doubles without a tolerance. Their text form is rounded and could
      // hide a difference.
      if (defn->GetFieldDefn(i)->GetType() == OFTReal) {
        EXPECT_EQ(e->GetFieldAsDouble(j), s->GetFieldAsDouble(i)) << name;
      } else {
        EXPECT_STREQ(e->GetFieldAsString(j), s->GetFieldAsString(i)) << name;
      }
    }
    const OGRGeometry* sg = s->GetGeometryRef();
    const OGRGeometry* eg = e->GetGeometryRef();
    // Both geometries are missing or both are there; one without the other stops the comparison
    // before a null is used.
    ASSERT_EQ(sg == nullptr, eg == nullptr);
    if (sg != nullptr) {
      char* st = nullptr;
      char* et = nullptr;
      // The ISO form writes the heights too, so a lost Z shows in the text. GDAL allocates both
      // strings and they are released with CPLFree.
      sg->exportToWkt(&st, wkbVariantIso);
      eg->exportToWkt(&et, wkbVariantIso);
      EXPECT_STREQ(et, st);
      CPLFree(st);
      CPLFree(et);
    }
  }
  // A source layer that gave no features would pass the loop without one comparison; this catches
  // it.
  EXPECT_GT(seen, 0);
}

// Goes the way job_export does: reads the job with what the import kept of its source, then writes
// in the format that the extension of out names. The report is dropped here, so tests that check
// its notes call the two steps themselves.
bool Export(const fs::path& job, const fs::path& out, std::string& error) {
  ExportedJob exported;
  ExportReport report;
  if (!exported.Read(job, error)) return false;
  EXPECT_TRUE(exported.Missing().empty());
  EXPECT_TRUE(exported.Origin().has_value());
  return WriteJobExport(exported, out, ExportFormatOfPath(out), report, error);
}

// A source that must be refused. The source is written by a function and not beforehand, so it is
// made when its turn comes and its failures appear under its own name.
struct Hostile {
  const char* name;
  std::function<fs::path(const fs::path&)> write;
  const char* message;
};

// Sources and exports go into the folder "office" of the root, apart from the device's own folder,
// so that the latter can be wiped between cases without losing them.
class JobImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = root_.Path() / "office";
    fs::create_directories(folder_);
  }
  // Each source is refused with its message ("%" in it: the source's
  // path), and nothing is written: the job, its library, a temporary file,
  // MEMORY.DAT.
  void ExpectEachRefused(std::span<const Hostile> cases) {
    for (const Hostile& hostile : cases) {
      SCOPED_TRACE(hostile.name);
      // Clears what an earlier case may have left in the device's folder, so the check for files
      // below speaks for this case alone.
      fs::remove_all(root_.Internal());
      const fs::path source = hostile.write(folder_);
      ImportReport report;
      std::string error;
      // The last option asks for the job to be opened at the next start, which makes a successful
      // import write MEMORY.DAT as well. That way its absence is part of what is checked.
      EXPECT_FALSE(ImportJob(source, root_.Path(), ImportOptions{"HOSTILE", {}, true}, report, error));
      std::string message = hostile.message;
      // The path is known only when the source is written, so it is put in place of the first "%"
      // here.
      if (size_t at = message.find('%'); at != std::string::npos) message.replace(at, 1, source.string());
      EXPECT_NE(error.find(message), std::string::npos) << error;
      for (const char* file : {"HOSTILE.QVJ", "HOSTILE.QVF", "HOSTILE.QVJ.TMP", "MEMORY.DAT"}) {
        EXPECT_FALSE(fs::exists(root_.Internal() / file)) << file;
      }
    }
  }
  TestRoot root_;
  fs::path folder_;
};

// Checks the import through the program's own loader and not through what the importer reports, so
// the file format is tested together with the mapping of layers and fields.
TEST_F(JobImportTest, AGeoPackageComesAsFeatureTypesWithEveryFieldKindAndTheLoaderReadsItsFeatures) {
  const fs::path plan = WritePlan(folder_);
  ImportReport report;
  std::string error;
  // The name is given in small letters and the files come out as PLAN.QVJ and PLAN.QVF.
  ASSERT_TRUE(ImportJob(plan, root_.Path(), ImportOptions{"plan", {}, false}, report, error)) << error;
  EXPECT_EQ(report.jobFile, root_.Internal() / "PLAN.QVJ");
  EXPECT_TRUE(fs::exists(root_.Internal() / "PLAN.QVF"));
  std::string shortened;
  for (const std::string& line : report.shortened) shortened += line + "\n";
  EXPECT_NE(shortened.find("layer \"hydrants_of_the_town_2024\" -> feature type \"hydrants_of_the_town\""),
            std::string::npos) << shortened;
  EXPECT_NE(shortened.find("-> feature type \"water_mains_of_the_e\""), std::string::npos) << shortened;
  EXPECT_NE(shortened.find("\"diameter_mm\" of layer \"hydrants_of_the_town_2024\" -> attribute \"diameter_m\""),
            std::string::npos) << shortened;
  // "diameter_m" is already taken by the field before, so this one keeps eight characters and gets
  // "~2", again ten in all.
  EXPECT_NE(shortened.find("\"diameter_mx\" of layer \"hydrants_of_the_town_2024\" -> attribute \"diameter~2\""),
            std::string::npos) << shortened;

  Opened job(root_.Path(), "PLAN.QVJ");
  ASSERT_TRUE(job.ok);
  JobDocument& document = job.Document();
  ASSERT_EQ(document.featureTypes.Count(), 3);
  const FeatureTypeRecord& hydrants = *document.featureTypes[0];
  EXPECT_STREQ(hydrants.name, "hydrants_of_the_town");
  EXPECT_EQ(hydrants.geometryKind, kFeaturePoint);
  EXPECT_EQ(document.featureTypes[1]->geometryKind, kFeatureLine);
  EXPECT_EQ(document.featureTypes[2]->geometryKind, kFeatureArea);
  // The photo (binary) rides unseen: twelve attributes of thirteen fields.
  ASSERT_EQ(hydrants.definitions.Count(), 12);
  // One expected attribute. The check gets the base definition and casts it to the type that
  // belongs to the kind, so the kind has to be tested first.
  struct Expected {
    const char* name;
    uint16_t kind;
    std::function<void(const AttributeDefinition&)> check;
  };
  // Returns a check for the given limits. It captures by value, as the parameters are gone by the
  // time the check runs.
  auto numeric = [](double min, double max, uint16_t decimals, double def) {
    return [=](const AttributeDefinition& d) {
      const auto& n = static_cast<const NumericAttributeDefinition&>(d);
      EXPECT_EQ(n.minimum, min);
      EXPECT_EQ(n.maximum, max);
      EXPECT_EQ(n.decimals, decimals);
      EXPECT_EQ(n.defaultValue, def);
    };
  };
  auto text = [](uint16_t length, const char* def) {
    return [=](const AttributeDefinition& d) {
      EXPECT_EQ(static_cast<const TextAttributeDefinition&>(d).maxLength, length);
      EXPECT_EQ(static_cast<const TextAttributeDefinition&>(d).defaultText, def);
    };
  };
  // Where the numbers come from: diam gives 50 to 400, the 16-bit field its own range, the boolean
  // 0 to 1. The pressures 3.25 and 4.5 go with 2 decimals, the flow 12.5 with 1. The name keeps
  // its width of 30, while note, which has no width, gets 20.
  const Expected expected[] = {
      {"name", kAttributeText, text(30, "unnamed")},
      {"status", kAttributeMenu,
       [](const AttributeDefinition& d) {
         // In the domain's order as GDAL reads it (by code).
         EXPECT_EQ(Menu(d), "Active|Planned|Retired|");
         EXPECT_EQ(static_cast<const MenuAttributeDefinition&>(d).defaultIndex, 0);
       }},
      {"size_class", kAttributeMenu, [](const AttributeDefinition& d) { EXPECT_EQ(Menu(d), "Small|Large|"); }},
      {"diameter_m", kAttributeNumeric, numeric(50, 400, 0, 100)},
      {"diameter~2", kAttributeNumeric, numeric(-32768, 32767, 0, 0)},
      {"in_service", kAttributeNumeric, numeric(0, 1, 0, 0)},
      {"serial", kAttributeNumeric, numeric(-9007199254740991.0, 9007199254740991.0, 0, 0)},
      {"pressure", kAttributeNumeric, numeric(-999999999.0, 999999999.0, 2, 0)},
      {"flow", kAttributeNumeric, numeric(-999999999.0, 999999999.0, 1, 0)},
      {"installed", kAttributeText, text(20, "")},
      {"inspected", kAttributeText, text(22, "")},
      {"note", kAttributeText, text(20, "")},
  };
  for (uint16_t i = 0; i < hydrants.definitions.Count(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_STREQ(hydrants.definitions[i]->name, expected[i].name);
    // ASSERT, because casting a definition of another kind in the check below would read memory
    // that is not there.
    ASSERT_EQ(hydrants.definitions[i]->Kind(), expected[i].kind);
    expected[i].check(*hydrants.definitions[i]);
  }
  // Every feature, in its type, at the source's position in the job's
  // units; the long main kept in parts of 1000 vertices; the parcel's
  // hole and second part as parts of their own.
  ASSERT_EQ(document.entries.Count(), 5);
  // Entries stand in the order of the layers: hydrants 0 to 2, the main 3, the parcel 4. The job
  // counts in hundred-thousandths of a degree with y growing southward, so longitude 16.00123456
  // gives 1600123 and latitude 45.00123456 gives -4500123.
  const auto& point = static_cast<const VertexRecord&>(*document.entries[0].geometry);
  EXPECT_EQ(point.x, 1600123);
  EXPECT_EQ(point.y, -4500123);
  const auto& main = static_cast<const MultiPartGeometry&>(*document.entries[3].geometry);
  // 1000 + 501 is one more than the 1500 vertices: the second part begins with the vertex that
  // ends the first, so the line has no gap.
  ASSERT_EQ(main.parts.Count(), 2);
  EXPECT_EQ(static_cast<const LineGeometryRecord&>(*main.parts[0]).vertices.Count(), 1000);
  EXPECT_EQ(static_cast<const LineGeometryRecord&>(*main.parts[1]).vertices.Count(), 501);
  const auto& parcel = static_cast<const MultiPartGeometry&>(*document.entries[4].geometry);
  // The outer ring, its hole and the second polygon.
  EXPECT_EQ(parcel.parts.Count(), 3);
  EXPECT_EQ(parcel.parts[0]->Kind(), kGeometryArea);
  // Values as the device reads them back: a menu's item, a number, a text
  // in the device's code page ('?' for what it lacks).
  JobModelGuard lock;
  // Values are read under the model lock. The lock is declared after the job, so it is released
  // before the job closes at the end of the test.
  const AttributeValueList& values = GetFeatureAttributeValues(&document.entries[1]);
  ASSERT_EQ(values.Count(), 12);
  // Status "R" is Retired, which is third in the order of the codes.
  EXPECT_EQ(static_cast<const MenuAttributeValue&>(*values[1]).index, 2);
  EXPECT_EQ(static_cast<const NumericAttributeValue&>(*values[7]).value, 4.5);
  // A date is a text on the device, in the form year/month/day.
  EXPECT_EQ(static_cast<const TextAttributeValue&>(*values[9]).text, "2020/05/01");
  // The g with a circumflex has no place in Windows-1252 and becomes "?", while the euro sign is
  // its byte 80.
  EXPECT_EQ(static_cast<const TextAttributeValue&>(*values[11]).text, "? and \x80");
}

// Nothing is edited between import and export, so each value has to equal the source's even where
// the device holds less: the note is "? and \x80" on the device but must return with its letter,
// and positions must return with the decimals that the job's units drop.
TEST_F(JobImportTest, TheExportOfAnImportedJobGivesBackEveryLayerFieldCodeValueAndGeometry) {
  const fs::path plan = WritePlan(folder_);
  ImportReport report;
  std::string error;
  ASSERT_TRUE(ImportJob(plan, root_.Path(), ImportOptions{"PLAN", {}, false}, report, error)) << error;
  const fs::path out = folder_ / "back.gpkg";
  ASSERT_TRUE(Export(report.jobFile, out, error)) << error;
  Dataset source = Open(plan), back = Open(out);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->GetLayerCount(), 3);
  for (int i = 0; i < source->GetLayerCount(); ++i) {
    OGRLayer* s = source->GetLayer(i);
    // Found under the full name of 25 or 35 characters, not under the 20 that the device shows.
    OGRLayer* e = back->GetLayerByName(s->GetName());
    ASSERT_NE(e, nullptr) << s->GetName();
    EXPECT_EQ(e->GetGeomType(), s->GetGeomType());
    ASSERT_NE(e->GetSpatialRef(), nullptr);
    // The parcels must come back in Web Mercator, although the job itself holds longitude and
    // latitude.
    EXPECT_TRUE(e->GetSpatialRef()->IsSame(s->GetSpatialRef()));
    // The 0 is the expected changed mark, as no feature was touched.
    ExpectSameFeatures(*s, *e, 0);
  }
  OGRFieldDefn* status = back->GetLayerByName("hydrants_of_the_town_2024")->GetLayerDefn()->GetFieldDefn(1);
  EXPECT_STREQ(status->GetDomainName().c_str(), "hydrant_status");
  const OGRFieldDomain* domain = back->GetFieldDomain("hydrant_status");
  ASSERT_NE(domain, nullptr);
  ASSERT_EQ(domain->GetDomainType(), OFDT_CODED);
  // By code the order is A, P, R, so index 1 is "P".
  EXPECT_STREQ(static_cast<const OGRCodedFieldDomain*>(domain)->GetEnumeration()[1].pszCode, "P");
}

// A field session with the program's job engine: the second hydrant
// reopened ("Updated") with a new pressure and status, a new hydrant
// logged at a fix. Its export merges into the source with the documented
// ogr2ogr commands: that hydrant changed, the new one added, the rest as
// they were.
TEST_F(JobImportTest, AFieldSessionMergesBackIntoTheSourceWithOgr2ogr) {
  // The plan is kept as it was and serves at the end as the measure for whatever the session did
  // not touch.
  const fs::path plan = WritePlan(folder_);
  ImportReport report;
  std::string error;
  ASSERT_TRUE(ImportJob(plan, root_.Path(), ImportOptions{"PLAN", {}, false}, report, error)) << error;
  {
    Opened job(root_.Path(), "PLAN.QVJ");
    ASSERT_TRUE(job.ok);
    // The calls of a field session in their order: the opened job's file is reopened, a feature is
    // resumed or started, the values in its slot are changed under the lock, and FinishFeature
    // ends it.
    ASSERT_TRUE(ReopenJobFile());
    ASSERT_TRUE(ResumeFeature(&job.Document().entries[1]));
    {
      JobModelGuard lock;
      // The values are those of the slot at the current level, so they are fetched after
      // ResumeFeature has filled it. The block releases the lock before FinishFeature runs.
      AttributeValueList& values = GetFeatureSlot(GetJobState().level).values;
      // Index 1 of Active, Planned, Retired; the merged source must show its code "P".
      static_cast<MenuAttributeValue&>(*values[1]).index = 1;  // "Planned"
      static_cast<NumericAttributeValue&>(*values[7]).value = 6.75;
    }
    EXPECT_TRUE(FinishFeature(false));
    // The fix comes first, since LogFixToJob takes its position from the stored fix. The feature
    // started is of type 0, the hydrants.
    testing::StoreTestFix(45.004, 16.004, 1000.0, 2300);
    ASSERT_TRUE(StartFeature(0, false));
    ASSERT_TRUE(BeginFeatureLogging());
    LogFixToJob();
    {
      JobModelGuard lock;
      AttributeValueList& values = GetFeatureSlot(GetJobState().level).values;
      // The name is the one value entered. The status is left alone to see the domain's default
      // arrive in the merged source.
      static_cast<TextAttributeValue&>(*values[0]).text = "H-new";
    }
    EXPECT_TRUE(FinishFeature(false));
  }
  const fs::path out = folder_ / "back.gpkg";
  ASSERT_TRUE(Export(report.jobFile, out, error)) << error;
  const fs::path merged = folder_ / "merged.gpkg";
  // The merge goes into a copy, so the plan stays available for comparison.
  fs::copy_file(plan, merged);
  const std::string layer = "hydrants_of_the_town_2024";
  // Two commands because the two kinds of feature need their fids treated differently. Edited ones
  // are matched by fid and written over the source's, so the fid is preserved. New ones have no
  // src_fid and are appended without that option, so the target gives them a free number.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{OSTREL_OGR2OGR, "-update", "-upsert", "-preserve_fid", merged.string(), out.string(), layer,
                                 "-where", "changed = 1 AND src_fid IS NOT NULL"},
        std::vector<std::string>{OSTREL_OGR2OGR, "-update", "-append", merged.string(), out.string(), layer, "-where",
                                 "src_fid IS NULL"}}) {
    ASSERT_EQ(testing::ChildProcess(command, false).Wait(), 0);
  }
  Dataset source = Open(plan), result = Open(merged), exported = Open(out);
  OGRLayer& s = *source->GetLayerByName(layer.c_str());
  OGRLayer& m = *result->GetLayerByName(layer.c_str());
  // The three hydrants of the plan and the one logged in the field. An edit that missed its fid
  // would be added and make five.
  ASSERT_EQ(m.GetFeatureCount(), 4);
  // Fid 2 is the second hydrant, entry 1 of the job.
  std::unique_ptr<OGRFeature> updated(m.GetFeature(2));
  ASSERT_TRUE(updated);
  EXPECT_STREQ(updated->GetFieldAsString("status"), "P");
  EXPECT_EQ(updated->GetFieldAsDouble("pressure"), 6.75);
  // Everything else of it as it was: the code page's lost letter, the
  // photo, the 2^53 serial, the position.
  std::unique_ptr<OGRFeature> was(s.GetFeature(2));
  for (const char* field : {"note", "photo", "serial", "inspected", "name"}) {
    EXPECT_STREQ(updated->GetFieldAsString(field), was->GetFieldAsString(field)) << field;
  }
  // The geometry must be the source's exactly, not the position rounded to the job's units, since
  // the session changed values only.
  EXPECT_TRUE(updated->GetGeometryRef()->Equals(was->GetGeometryRef()));
  // The next free number after fids 1 to 3.
  std::unique_ptr<OGRFeature> added(m.GetFeature(4));
  ASSERT_TRUE(added);
  EXPECT_STREQ(added->GetFieldAsString("name"), "H-new");
  EXPECT_STREQ(added->GetFieldAsString("status"), "A") << "the domain's default";
  // The new position exists only in the job's units of 0.00001 degree, so it can be off by up to
  // one of them.
  EXPECT_NEAR(added->GetGeometryRef()->toPoint()->getX(), 16.004, 1e-5);
  // The untouched features of the source and of the merge alike.
  for (GIntBig fid : {1, 3}) {
    std::unique_ptr<OGRFeature> a(s.GetFeature(fid)), b(m.GetFeature(fid));
    for (int i = 0; i < a->GetFieldCount(); ++i) EXPECT_STREQ(a->GetFieldAsString(i), b->GetFieldAsString(i));
  }
  // The session did not touch the parcels, so their marks must be 0 and their features the
  // source's.
  ExpectSameFeatures(*source->GetLayerByName("parcels"), *exported->GetLayerByName("parcels"), 0);
}

// Beside the GeoPackage: a Shapefile and a GeoJSON of the hydrants (lists
// in the GeoJSON ride unseen) come and go back with their values.
TEST_F(JobImportTest, AShapefileAndAGeoJsonComeAndGoBackWithTheirValues) {
  // The two formats differ in what they can hold: a Shapefile has no list fields, so the two lists
  // are added for the GeoJSON alone and the expected number of hidden fields is 0 or 2.
  for (const char* driver : {"ESRI Shapefile", "GeoJSON"}) {
    SCOPED_TRACE(driver);
    const bool shp = std::string(driver) == "ESRI Shapefile";
    const fs::path path = folder_ / (shp ? "hydrants.shp" : "hydrants.geojson");
    {
      // This block ends before the import, which closes the dataset and completes the file.
      Dataset ds = Create(path, driver);
      OGRLayer* layer = Wgs84Layer(*ds, "hydrants", wkbPoint);
      AddField(*layer, "name", OFTString, OFSTNone, 16);
      AddField(*layer, "size", OFTInteger);
      AddField(*layer, "pressure", OFTReal);
      AddField(*layer, "installed", OFTDate);
      if (!shp) AddField(*layer, "tags", OFTStringList);
      if (!shp) AddField(*layer, "valves", OFTIntegerList);
      for (int i = 0; i < 3; ++i) {
        OGRFeature f(layer->GetLayerDefn());
        f.SetField("name", ("H-" + std::to_string(i)).c_str());
        f.SetField("size", 100 + i);
        f.SetField("pressure", 2.5 + i);
        f.SetField("installed", 2021, 1 + i, 2);
        if (!shp) {
          // One item has a comma and one a percent sign, characters that a list joined or escaped
          // for storage has to tell apart from its own marks. The null pointer ends the list; OGR
          // copies the strings, so the cast away from const does no harm.
          const char* tags[] = {"red", "a,b", "50%", nullptr};
          f.SetField("tags", const_cast<char**>(tags));
          const int valves[] = {1, i};
          f.SetField(f.GetFieldIndex("valves"), 2, valves);
        }
        f.SetGeometryDirectly(new OGRPoint(16.0 + i * 0.001, 45.0));
        ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
      }
    }
    const std::string name = shp ? "SHP" : "JSON";
    ImportReport report;
    std::string error;
    ASSERT_TRUE(ImportJob(path, root_.Path(), ImportOptions{name, {}, false}, report, error)) << error;
    ASSERT_EQ(report.types.size(), 1u);
    EXPECT_EQ(report.types[0].features, 3);
    // The name, size, pressure and installed fields; the lists are counted as hidden instead.
    EXPECT_EQ(report.types[0].attributes, 4);
    EXPECT_EQ(report.types[0].hidden, shp ? 0 : 2);
    // Back to the source's own format (a GeoPackage holds no lists).
    const fs::path out = folder_ / (name + (shp ? ".shp" : ".geojson"));
    ASSERT_TRUE(Export(report.jobFile, out, error)) << error;
    Dataset source = Open(path), back = Open(out);
    ASSERT_TRUE(back);
    ExpectSameFeatures(*source->GetLayer(0), *back->GetLayer(0), 0);
  }
}

// The crew's edit of a carried feature, with the program's job engine: the
// entry reopened, `edit` given its values, finished.
void EditFeature(JobDocument& document, uint16_t entry, const std::function<void(AttributeValueList&)>& edit) {
  // ASSERT leaves this helper alone when the feature cannot be resumed, so the edit is skipped and
  // the test goes on with a failure on record.
  ASSERT_TRUE(ResumeFeature(&document.entries[entry]));
  {
    JobModelGuard lock;
    // The edit gets the slot's own list by reference, so what it changes is what FinishFeature
    // stores. It runs with the lock held.
    edit(GetFeatureSlot(GetJobState().level).values);
  }
  EXPECT_TRUE(FinishFeature(false));
}

// A Shapefile's fids are its record numbers from 0, and so are the
// export's src_fid: the documented merge goes through a GeoPackage copy
// that keeps them (-preserve_fid; a plain copy numbers from 1), so that
// the crew's edit of record N changes record N and no other, record 0
// included, and the Shapefile made back from the copy keeps its order.
TEST_F(JobImportTest, AShapefileMergeThroughItsGeoPackageCopyChangesTheEditedRecordsAndNoOther) {
  // The source comes from a shared helper with known names, positions and number of records, which
  // the checks at the end ask it for.
  const fs::path shp = folder_ / "hydrants.shp";
  std::string error;
  ASSERT_TRUE(testing::WriteHydrantShapefile(shp, error)) << error;
  ImportReport report;
  ASSERT_TRUE(ImportJob(shp, root_.Path(), ImportOptions{"SHP", {}, false}, report, error)) << error;
  {
    Opened job(root_.Path(), "SHP.QVJ");
    ASSERT_TRUE(job.ok);
    ASSERT_TRUE(ReopenJobFile());
    // Records 0 and 2 are edited and get 10 and 12. Numbers shifted by one would change records 1
    // and 3 instead, and a 0 taken for "no fid" would lose the first edit.
    for (int record : {0, 2}) {
      EditFeature(job.Document(), uint16_t(record), [&](AttributeValueList& values) {
        static_cast<NumericAttributeValue&>(*values[1]).value = 10.0 + record;
      });
    }
  }
  const fs::path out = folder_ / "back.gpkg", copy = folder_ / "copy.gpkg", merged = folder_ / "merged.shp";
  ASSERT_TRUE(Export(report.jobFile, out, error)) << error;
  // The order matters: the copy has to exist with the record numbers as fids before the edits are
  // matched against it, and the Shapefile is made last from the result. The append finds nothing
  // here, as no feature was logged, but it belongs to the documented sequence and must succeed on
  // an empty choice too.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{OSTREL_OGR2OGR, "-f", "GPKG", "-preserve_fid", copy.string(), shp.string()},
        std::vector<std::string>{OSTREL_OGR2OGR, "-update", "-upsert", "-preserve_fid", copy.string(), out.string(),
                                 "hydrants", "-where", "changed = 1 AND src_fid IS NOT NULL"},
        std::vector<std::string>{OSTREL_OGR2OGR, "-update", "-append", copy.string(), out.string(), "hydrants",
                                 "-where", "src_fid IS NULL"},
        std::vector<std::string>{OSTREL_OGR2OGR, "-f", "ESRI Shapefile", merged.string(), copy.string()}}) {
    ASSERT_EQ(testing::ChildProcess(command, false).Wait(), 0);
  }
  Dataset result = Open(merged);
  ASSERT_TRUE(result);
  OGRLayer& m = *result->GetLayer(0);
  // The number stays the same: an edit whose fid was not found would have been inserted as one
  // record more.
  ASSERT_EQ(m.GetFeatureCount(), testing::kHydrantRecords);
  // 3.5 and 5.5 are the source's own pressures of the records that were not edited.
  const double pressures[] = {10.0, 3.5, 12.0, 5.5};
  for (int record = 0; record < testing::kHydrantRecords; ++record) {
    SCOPED_TRACE(record);
    std::unique_ptr<OGRFeature> f(m.GetFeature(record));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetFieldAsString("name"), testing::HydrantName(record));
    EXPECT_EQ(f->GetFieldAsDouble("pressure"), pressures[record]);
    // Much finer than the job's unit of 0.00001 degree, so the positions have to be the source's
    // and not the ones kept on the device.
    EXPECT_NEAR(f->GetGeometryRef()->toPoint()->getX(), testing::HydrantLongitude(record), 1e-9);
  }
}

// A layer with its own `changed` and `src_fid` fields (common in GIS
// layers) keeps them as they were; the export's marks take other names,
// which it tells (the report and the layer's description), and the merge
// with those names changes the crew's feature and no other.
TEST_F(JobImportTest, ALayersOwnChangedAndSrcFidFieldsAreKeptAndTheMarksRenamedAloud) {
  // The layer's own fields have the very names of the export's marks, and src_fid even has another
  // type, a text.
  const fs::path path = folder_ / "own.gpkg";
  {
    Dataset ds = Create(path, "GPKG");
    OGRLayer* layer = Wgs84Layer(*ds, "valves", wkbPoint);
    AddField(*layer, "name", OFTString, OFSTNone, 16);
    AddField(*layer, "changed", OFTInteger);
    AddField(*layer, "src_fid", OFTString, OFSTNone, 8);
    for (int i = 0; i < 3; ++i) {
      OGRFeature f(layer->GetLayerDefn());
      f.SetField("name", ("V-" + std::to_string(i)).c_str());
      // Set to 1 in all three features: a merge that chose by this field in place of the renamed
      // mark would take the untouched features as well.
      f.SetField("changed", 1);
      f.SetField("src_fid", ("A-" + std::to_string(i)).c_str());
      f.SetGeometryDirectly(new OGRPoint(16.0 + i * 0.001, 45.0));
      ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
    }
  }
  ImportReport imported;
  std::string error;
  ASSERT_TRUE(ImportJob(path, root_.Path(), ImportOptions{"OWN", {}, false}, imported, error)) << error;
  {
    Opened job(root_.Path(), "OWN.QVJ");
    ASSERT_TRUE(job.ok);
    ASSERT_TRUE(ReopenJobFile());
    // Entry 1 is the feature of fid 2, because a GeoPackage numbers from 1.
    EditFeature(job.Document(), 1, [](AttributeValueList& values) {
      static_cast<TextAttributeValue&>(*values[0]).text = "V-1x";
    });
  }
  // The notes in the report are needed here, so the export's two steps are called directly and not
  // through Export.
  ExportedJob exported;
  ExportReport report;
  ASSERT_TRUE(exported.Read(imported.jobFile, error)) << error;
  const fs::path out = folder_ / "back.gpkg", merged = folder_ / "merged.gpkg";
  ASSERT_TRUE(WriteJobExport(exported, out, ExportFormat::kGpkg, report, error)) << error;
  std::string notes;
  for (const std::string& note : report.notes) notes += note + "\n";
  EXPECT_NE(notes.find("layer valves has a field \"src_fid\" of its own, written as it was: the mark \"src_fid\" is "
                       "\"src_fid_2\" in this layer (merge with -where \"src_fid_2 IS NOT NULL\")"),
            std::string::npos) << notes;
  EXPECT_NE(notes.find("the mark \"changed\" is \"changed_2\" in this layer (merge with -where \"changed_2 = 1\")"),
            std::string::npos) << notes;
  {
    Dataset back = Open(out);
    OGRLayer& layer = *back->GetLayerByName("valves");
    // The new names are also told in the layer's metadata, so they reach a user who has the file
    // but not the report.
    EXPECT_NE(std::string(layer.GetMetadataItem("OSTREL_ROUND_TRIP")).find("changed_2: 1 when the field changed"),
              std::string::npos);
    for (GIntBig fid = 1; fid <= 3; ++fid) {
      std::unique_ptr<OGRFeature> f(layer.GetFeature(fid));
      ASSERT_TRUE(f);
      // The layer's own changed is still 1 and its src_fid still "A-0" to "A-2"; the marks beside
      // them have the fid and a 1 for the edited feature alone.
      EXPECT_EQ(f->GetFieldAsInteger("changed"), 1);
      EXPECT_STREQ(f->GetFieldAsString("src_fid"), ("A-" + std::to_string(fid - 1)).c_str());
      EXPECT_EQ(f->GetFieldAsInteger("src_fid_2"), fid);
      EXPECT_EQ(f->GetFieldAsInteger("changed_2"), fid == 2 ? 1 : 0);
    }
  }
  fs::copy_file(path, merged);
  // The merge chooses by the renamed marks. The command writes whole features, so the layer's own
  // two fields travel with the edited one and must arrive as they were.
  ASSERT_EQ(testing::ChildProcess({OSTREL_OGR2OGR, "-update", "-upsert", "-preserve_fid", merged.string(), out.string(),
                                   "valves", "-where", "changed_2 = 1 AND src_fid_2 IS NOT NULL"},
                                  false)
                .Wait(),
            0);
  Dataset result = Open(merged);
  OGRLayer& m = *result->GetLayerByName("valves");
  // Three as before, so the edited feature was updated in place and not added.
  ASSERT_EQ(m.GetFeatureCount(), 3);
  for (GIntBig fid = 1; fid <= 3; ++fid) {
    std::unique_ptr<OGRFeature> f(m.GetFeature(fid));
    EXPECT_STREQ(f->GetFieldAsString("name"), fid == 2 ? "V-1x" : ("V-" + std::to_string(fid - 1)).c_str());
    EXPECT_EQ(f->GetFieldAsInteger("changed"), 1);
    EXPECT_STREQ(f->GetFieldAsString("src_fid"), ("A-" + std::to_string(fid - 1)).c_str());
  }
}

// Dates the crew typed as people write them go back as the source's
// dates; a text that is no date is listed, and the field keeps the
// source's value (never a null the merge would write over it).
TEST_F(JobImportTest, DatesTypedInTheDevicesFormsGoBackAndOneThatIsNoDateIsListedNotNulled) {
  const fs::path plan = WritePlan(folder_);
  ImportReport imported;
  std::string error;
  ASSERT_TRUE(ImportJob(plan, root_.Path(), ImportOptions{"DATES", {}, false}, imported, error)) << error;
  {
    Opened job(root_.Path(), "DATES.QVJ");
    ASSERT_TRUE(job.ok);
    ASSERT_TRUE(ReopenJobFile());
    // Index 9 is the installed field and 10 the inspected one. "soon" replaces a date that the
    // source has, which makes the case where a null would destroy something.
    EditFeature(job.Document(), 0, [](AttributeValueList& values) {
      static_cast<TextAttributeValue&>(*values[9]).text = "soon";
    });
    EditFeature(job.Document(), 1, [](AttributeValueList& values) {
      // The day comes first with dots, and the time is on a 12-hour clock with a two-digit year.
      // They must come out as 2025/05/01 and 2025/06/02 14:30:00.
      static_cast<TextAttributeValue&>(*values[9]).text = "01.05.2025";
      static_cast<TextAttributeValue&>(*values[10]).text = "02 JUN 25 2:30 PM";
    });
  }
  ExportedJob exported;
  ExportReport report;
  ASSERT_TRUE(exported.Read(imported.jobFile, error)) << error;
  const fs::path out = folder_ / "back.gpkg";
  ASSERT_TRUE(WriteJobExport(exported, out, ExportFormat::kGpkg, report, error)) << error;
  // Exactly one note, so the two dates that could be read are not reported.
  ASSERT_EQ(report.notes.size(), 1u);
  EXPECT_EQ(report.notes[0],
            "layer hydrants_of_the_town_2024, the feature of src_fid 1: \"soon\" in the field \"installed\" is no date "
            "the export reads (2025/05/01, 2025-05-01, 01.05.2025 or 01 MAY 2025); the source's value is written");
  Dataset back = Open(out);
  OGRLayer& layer = *back->GetLayerByName("hydrants_of_the_town_2024");
  std::unique_ptr<OGRFeature> first(layer.GetFeature(1)), second(layer.GetFeature(2));
  EXPECT_STREQ(first->GetFieldAsString("installed"), "2020/05/01");
  // The feature still counts as edited and so takes part in the merge, which is why the field must
  // hold the source's date and not a null.
  EXPECT_EQ(first->GetFieldAsInteger("changed"), 1);
  EXPECT_STREQ(second->GetFieldAsString("installed"), "2025/05/01");
  EXPECT_STREQ(second->GetFieldAsString("inspected"), "2025/06/02 14:30:00");
}

// A feature logged in the field where nothing was entered: the device
// keeps "" for a text and the definition's default for a number (0 outside
// a 1900..2100 range); the export writes a null for both, never "" (no
// JSON) or 0, and a field whose default is an expression takes it.
TEST_F(JobImportTest, WhatNothingWasEnteredForIsNullNeverZeroOrEmpty) {
  const fs::path path = folder_ / "wells.gpkg";
  {
    Dataset ds = Create(path, "GPKG");
    // The range starts at 1900, so a 0 left from a number that was not entered would be a value
    // the domain does not allow.
    OGRField low{}, high{};
    low.Integer = 1900;
    high.Integer = 2100;
    std::string failure;
    ASSERT_TRUE(ds->AddFieldDomain(
        std::make_unique<OGRRangeFieldDomain>("years", "", OFTInteger, OFSTNone, low, true, high, true), failure));
    OGRLayer* layer = Wgs84Layer(*ds, "wells", wkbPoint);
    AddField(*layer, "name", OFTString, OFSTNone, 16);
    AddField(*layer, "note", OFTString);
    // Marked as JSON, for which an empty text would not be valid.
    AddField(*layer, "facts", OFTString, OFSTJSON);
    AddField(*layer, "built", OFTInteger, OFSTNone, 0, "years");
    // The default is an expression and not a value, so it has to be worked out when the new
    // feature is written.
    AddField(*layer, "logged", OFTDateTime, OFSTNone, 0, nullptr, "CURRENT_TIMESTAMP");
    // One feature with a real year travels along. It shows at the end that a number which was
    // entered is not turned into a null.
    OGRFeature f(layer->GetLayerDefn());
    f.SetField("name", "W-0");
    f.SetField("built", 1950);
    f.SetGeometryDirectly(new OGRPoint(16.0, 45.0));
    ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
  }
  ImportReport imported;
  std::string error;
  ASSERT_TRUE(ImportJob(path, root_.Path(), ImportOptions{"WELLS", {}, false}, imported, error)) << error;
  {
    Opened job(root_.Path(), "WELLS.QVJ");
    ASSERT_TRUE(job.ok);
    ASSERT_TRUE(ReopenJobFile());
    // The same calls as for a hydrant logged in the field: a stored fix, a feature of type 0, its
    // logging, and the fix put into it.
    testing::StoreTestFix(45.004, 16.004, 1000.0, 2300);
    ASSERT_TRUE(StartFeature(0, false));
    ASSERT_TRUE(BeginFeatureLogging());
    LogFixToJob();
    {
      JobModelGuard lock;
      // Nothing but the name is entered, so the other values stay as the device set them when the
      // feature was started.
      static_cast<TextAttributeValue&>(*GetFeatureSlot(GetJobState().level).values[0]).text = "W-new";
    }
    EXPECT_TRUE(FinishFeature(false));
  }
  const fs::path out = folder_ / "back.gpkg";
  ASSERT_TRUE(Export(imported.jobFile, out, error)) << error;
  Dataset back = Open(out);
  OGRLayer& layer = *back->GetLayerByName("wells");
  std::unique_ptr<OGRFeature> added;
  // The new feature is the one without a src_fid. If the loop ends without finding one, added is
  // empty and the ASSERT below stops the test.
  for (added.reset(layer.GetNextFeature()); added; added.reset(layer.GetNextFeature())) {
    if (!added->IsFieldSetAndNotNull(added->GetFieldIndex("src_fid"))) break;
  }
  ASSERT_TRUE(added);
  EXPECT_STREQ(added->GetFieldAsString("name"), "W-new");
  for (const char* field : {"note", "facts", "built"}) {
    // Asks for a null as such, so an empty text or a 0 would fail and be shown in the message.
    EXPECT_TRUE(added->IsFieldNull(added->GetFieldIndex(field))) << field << ": " << added->GetFieldAsString(field);
  }
  EXPECT_TRUE(added->IsFieldSetAndNotNull(added->GetFieldIndex("logged"))) << "the field's CURRENT_TIMESTAMP";
  std::unique_ptr<OGRFeature> carried(layer.GetFeature(1));
  EXPECT_EQ(carried->GetFieldAsInteger("built"), 1950);
}

// Writes a CSV of the given text.
fs::path WriteText(const fs::path& path, const std::string& text) {
  // The temporary stream closes the file at the end of the statement, so it is complete when the
  // path is returned. Returning the path lets a case write its source and name it in one
  // expression.
  std::ofstream(path) << text;
  return path;
}

TEST_F(JobImportTest, HostileSourcesAreRefusedWithTheirMessageAndNothingWritten) {
  // Several rows go just one past a limit (1016 layers and 1016 codes against 1015), so a bound
  // that was off by one would let them through. A row's function returns after its dataset has
  // closed, so the import finds a finished file.
  const Hostile cases[] = {
      {"10,000 fields",
       [](const fs::path& f) {
         std::string properties;
         // Builds "f0":1,"f1":1 and so on, with a comma before each name but the first.
         for (int i = 0; i < 10000; ++i) properties += (i ? ",\"f" : "\"f") + std::to_string(i) + "\":1";
         return WriteText(f / "wide.geojson",
                          R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{)" + properties +
                              R"(},"geometry":{"type":"Point","coordinates":[16,45]}}]})");
       },
       "layer \"wide\" has 10000 fields; a feature type of the device holds at most 1015"},
      {"a 100 MB string",
       [](const fs::path& f) {
         Dataset ds = Create(f / "huge.gpkg", "GPKG");
         OGRLayer* layer = Wgs84Layer(*ds, "notes", wkbPoint);
         AddField(*layer, "text", OFTString);
         OGRFeature feature(layer->GetLayerDefn());
         // 100 x 1024 x 1024 is the 104857600 in the expected message.
         feature.SetField("text", std::string(100 * 1024 * 1024, 'x').c_str());
         feature.SetGeometryDirectly(new OGRPoint(16, 45));
         EXPECT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
         return f / "huge.gpkg";
       },
       "the value of field \"text\" of layer \"notes\" in feature fid 1 of layer \"notes\" is 104857600 bytes long"},
      {"NaN coordinates (a point's are read as empty: a line's vertex)",
       [](const fs::path& f) {
         Dataset ds = Create(f / "line.gpkg", "GPKG");
         OGRLayer* layer = Wgs84Layer(*ds, "mains", wkbLineString);
         OGRFeature feature(layer->GetLayerDefn());
         auto* line = new OGRLineString();
         line->addPoint(16, 45);
         // The first vertex is good and the second is not, so a check of a line's beginning alone
         // would miss it.
         line->addPoint(std::nan(""), 45);
         feature.SetGeometryDirectly(line);
         EXPECT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
         return f / "line.gpkg";
       },
       "feature fid 1 of layer \"mains\": a coordinate (nan, 45) is no WGS 84"},
      {"outside the world",
       [](const fs::path& f) {
         // Both numbers are out of range, 200 as a longitude and 95 as a latitude. A GeoJSON
         // reader takes them as they are, so the import has to check.
         return WriteText(f / "far.geojson",
                          R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
                          R"("geometry":{"type":"Point","coordinates":[200,95]}}]})");
       },
       "a coordinate (200, 95) is no WGS 84 longitude and latitude"},
      {"mixed geometry",
       [](const fs::path& f) {
         // One GeoJSON layer can hold both kinds, but a feature type of the device has a single
         // geometry kind.
         return WriteText(f / "mixed.geojson",
                          R"({"type":"FeatureCollection","features":[)"
                          R"({"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[16,45]}},)"
                          R"({"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[16,45],[16.1,45]]}}]})");
       },
       "layer \"mixed\" mixes points and lines"},
      {"1016 layers",
       [](const fs::path& f) {
         // GDAL opens a folder of CSV files as one source with a layer for each file, which is a
         // cheap way to get 1016 layers.
         fs::create_directories(f / "many");
         for (int i = 0; i < 1016; ++i) WriteText(f / "many" / ("l" + std::to_string(i) + ".csv"), "lon,lat\n16,45\n");
         return f / "many";
       },
       "the source has 1016 layers; a job of the device holds at most 1015 feature types"},
      {"a domain of 1016 codes",
       [](const fs::path& f) {
         Dataset ds = Create(f / "codes.gpkg", "GPKG");
         std::vector<std::pair<std::string, std::string>> codes;
         // No feature is written: the domain alone has to cause the refusal.
         for (int i = 0; i < 1016; ++i) codes.push_back({std::to_string(i), "item " + std::to_string(i)});
         AddCoded(*ds, "many", OFTInteger, codes);
         OGRLayer* layer = Wgs84Layer(*ds, "valves", wkbPoint);
         AddField(*layer, "kind", OFTInteger, OFSTNone, 0, "many");
         return f / "codes.gpkg";
       },
       "the domain \"many\" of field \"kind\" of layer \"valves\" has more than 1015 codes"},
      {"a value outside its domain",
       [](const fs::path& f) {
         Dataset ds = Create(f / "odd.gpkg", "GPKG");
         AddCoded(*ds, "status", OFTString, {{"A", "Active"}});
         OGRLayer* layer = Wgs84Layer(*ds, "valves", wkbPoint);
         AddField(*layer, "status", OFTString, OFSTNone, 0, "status");
         OGRFeature feature(layer->GetLayerDefn());
         // The file itself accepts a code that its domain does not list, so such a value can reach
         // the import, where no menu item would stand for it.
         feature.SetField("status", "Z");
         EXPECT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
         return f / "odd.gpkg";
       },
       "(\"Z\") is no code of the domain \"status\""},
      {"a text the code page lacks, past a record once escaped",
       [](const fs::path& f) {
         // 20000 bytes of '%' and a letter Windows-1252 lacks: the value
         // fits, its original (kept for the way back) escapes to 60000.
         std::string text(20000, '%');
         // The letter makes the device's text differ from the source's, so the original has to be
         // kept beside it. There each "%" takes three bytes, and 20000 x 3 gives the 60000.
         text += "\xc4\x9d";
         return WriteText(f / "percent.geojson",
                          R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"t":")" + text +
                              R"("},"geometry":{"type":"Point","coordinates":[16,45]}}]})");
       },
       "the values of feature fid 0 of layer \"percent\" take more text than the job holds"},
      // GDAL's CSV reader crashed on its features (found by the job_import
      // fuzz target).
      {"a CSV header naming a position's column twice",
       [](const fs::path& f) { return WriteText(f / "twice.csv", "lon,lon,lat,name\n16,45,45,a\n16.5,45,46,b\n"); },
       "its header names the column \"lon\" twice"},
      // A format OGR reads that the import does not open (OpenJUMP's JML,
      // whose driver leaks on a file it fails to open).
      {"a JML file",
       [](const fs::path& f) {
         // The file is well formed and holds a feature, so the refusal is about the format and not
         // about damage.
         return WriteText(
             f / "plan.jml",
             "<?xml version=\"1.0\"?>\n<JCSDataFile><JCSGMLInputTemplate><CollectionElement>featureCollection"
             "</CollectionElement><FeatureElement>feature</FeatureElement><GeometryElement>geometry</GeometryElement>"
             "<ColumnDefinitions><column><name>name</name><type>STRING</type><valueElement elementName=\"property\" "
             "attributeName=\"name\" attributeValue=\"name\"/><valueLocation position=\"body\"/></column>"
             "</ColumnDefinitions></JCSGMLInputTemplate><featureCollection><feature><geometry><gml:Point "
             "xmlns:gml=\"http://www.opengis.net/gml\"><gml:coordinates>16,45</gml:coordinates></gml:Point></geometry>"
             "<property name=\"name\">valve</property></feature></featureCollection></JCSDataFile>\n");
       },
       "not a layer set job_import reads"},
      {"a 64-bit integer past 2^53",
       [](const fs::path& f) {
         // 9007199254740993 is 2^53 + 1, the first whole number that a double cannot hold; it
         // would become 9007199254740992 without a sign.
         return WriteText(f / "big.geojson",
                          R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"n":9007199254740993},)"
                          R"("geometry":{"type":"Point","coordinates":[16,45]}}]})");
       },
       "(9007199254740993) is beyond the 2^53 a device number holds exactly"},
  };
  ExpectEachRefused(cases);
}

// 3000 named points ("P-0" ...) in a source of the driver's.
fs::path WritePoints(const fs::path& path, const char* driver) {
  {
    Dataset ds = Create(path, driver);
    OGRLayer* layer = Wgs84Layer(*ds, "points", wkbPoint);
    AddField(*layer, "name", OFTString, OFSTNone, 12);
    // One transaction around the 3000 inserts saves a commit for each of them. Layers of drivers
    // without transactions accept the call too, so it serves both formats.
    EXPECT_EQ(layer->StartTransaction(), OGRERR_NONE);
    for (int i = 0; i < 3000; ++i) {
      OGRFeature feature(layer->GetLayerDefn());
      feature.SetField("name", ("P-" + std::to_string(i)).c_str());
      // Each point moves on by 0.0001 degree in both directions, so no two are equal.
      feature.SetGeometryDirectly(new OGRPoint(16.0 + i * 0.0001, 45.0 + i * 0.0001));
      EXPECT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
    }
    EXPECT_EQ(layer->CommitTransaction(), OGRERR_NONE);
  }
  return path;
}

// A file cut to half its length.
void CutInHalf(const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }

// A damaged source is refused whole, with GDAL's message and the layer
// named: GDAL gives the features up to the damage (or without their
// geometry) as if the layer ended there, and a job of part of a layer
// would go back to the office as the whole of it.
TEST_F(JobImportTest, ADamagedSourceIsRefusedWithGdalsMessageAndNothingWritten) {
  const Hostile cases[] = {
      {"a GeoPackage with a page of its features zeroed",
       [](const fs::path& f) {
         // Enough points to fill many pages, so that the damage can lie in the middle of the layer
         // with readable features before it.
         const fs::path path = WritePoints(f / "zeroed.gpkg", "GPKG");
         std::ifstream in(path, std::ios::binary);
         std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         // The SQLite header has the page size in bytes 16 and 17, the high byte first: 10 00 in
         // hex is 4096. The casts keep a byte of 80 hex or more from being taken as negative.
         const size_t pageSize = (size_t(uint8_t(bytes[16])) << 8) | uint8_t(bytes[17]);
         // The name of a point half way through leads to a page that holds features. The check
         // makes sure that it was found, as the position is used next.
         const size_t at = bytes.find("P-1500");
         EXPECT_NE(at, std::string::npos);
         // Dividing and multiplying again rounds down to the start of the page: with pages of
         // 4096, position 10000 gives 8192. The whole page is overwritten and the length of the
         // file stays the same.
         std::fill_n(bytes.begin() + long(at / pageSize * pageSize), pageSize, '\0');
         std::ofstream(path, std::ios::binary) << bytes;
         return path;
       },
       "cannot read layer \"points\" of %: GDAL reports \"In GetNextRawFeature(): sqlite3_step() : database disk image is malformed\" (1"},
      {"a Shapefile whose .shp is cut in half",
       [](const fs::path& f) {
         const fs::path path = WritePoints(f / "cutshp.shp", "ESRI Shapefile");
         // The .shx index beside it stays whole and still lists all 3000 records, so GDAL looks
         // for shapes beyond the end of the file.
         CutInHalf(path);
         return path;
       },
       "cannot read layer \"cutshp\" of %: GDAL reports \"Error in fread() reading object of size 28"},
      {"a Shapefile whose .dbf is cut in half",
       [](const fs::path& f) {
         const fs::path path = WritePoints(f / "cutdbf.shp", "ESRI Shapefile");
         // Here the geometry is whole and the attributes end early. Only the .dbf is cut, but the
         // path returned is that of the .shp, through which the source is opened.
         CutInHalf(f / "cutdbf.dbf");
         return path;
       },
       "cannot read layer \"cutdbf\" of %: GDAL reports \"fread("},
  };
  ExpectEachRefused(cases);
}

TEST_F(JobImportTest, ANamedLayerMissingAndAJobThatExistsAreRefused) {
  const fs::path plan = WritePlan(folder_);
  ImportReport report;
  std::string error;
  // One of the two names exists. The import is refused all the same and does not take the parcels
  // alone.
  EXPECT_FALSE(ImportJob(plan, root_.Path(), ImportOptions{"PLAN", {"parcels", "roads"}, false}, report, error));
  EXPECT_NE(error.find("the source has no layer \"roads\""), std::string::npos) << error;
  // The same job name works now, which also shows that the refusal before left no PLAN.QVJ behind.
  ASSERT_TRUE(ImportJob(plan, root_.Path(), ImportOptions{"PLAN", {"parcels"}, false}, report, error)) << error;
  EXPECT_EQ(report.types.size(), 1u);
  const uintmax_t size = fs::file_size(root_.Internal() / "PLAN.QVJ");
  // A second import under the name of an existing job is refused, and the size taken before shows
  // that the file was left alone.
  EXPECT_FALSE(ImportJob(plan, root_.Path(), ImportOptions{"PLAN", {}, false}, report, error));
  EXPECT_NE(error.find("PLAN.QVJ exists (not replaced)"), std::string::npos) << error;
  EXPECT_EQ(fs::file_size(root_.Internal() / "PLAN.QVJ"), size);
}

// An import takes the root's lock, and a job named in MEMORY.DAT for the
// next start its stores as they are: while the program runs on the root
// (a job to open or not), or when the
// start-up would reset the user's waypoints (a damaged block: a save would
// lose them), nothing is written, MEMORY.DAT and the job included.
TEST_F(JobImportTest, AJobToOpenIsRefusedWhileTheProgramRunsOrTheStoresWouldBeReset) {
  const fs::path plan = WritePlan(folder_);
  ImportReport report;
  std::string error;
  // A first import with the job to be opened writes the MEMORY.DAT that the rest of the test
  // needs.
  ASSERT_TRUE(ImportJob(plan, root_.Path(), ImportOptions{"FIRST", {"parcels"}, true}, report, error)) << error;
  std::string memoryDat = root_.ReadFile("DaVadero/MEMORY.DAT");
  // Checked with ASSERT because the bytes are indexed further down, at an offset inside the
  // waypoint block.
  ASSERT_EQ(memoryDat.size(), testing::kMemoryDatSize);
  {
    // Taking the lock in the test stands in for the running program. The block ends its hold, so
    // the refusal after it has to come from the damaged stores.
    session::RootLock program;
    ASSERT_TRUE(program.Take(session::DeviceRoot(root_.Path()), error)) << error;
    // A job to open, and a job alone: the program's folder is its own.
    for (bool open : {true, false}) {
      EXPECT_FALSE(ImportJob(plan, root_.Path(), ImportOptions{"HELD", {"parcels"}, open}, report, error));
      EXPECT_NE(error.find("the program is running on"), std::string::npos) << error;
      EXPECT_NE(error.find("nothing written"), std::string::npos) << error;
    }
  }
  // Changes one byte of the waypoint block, so its checks fail at a start and the program would
  // reset the waypoints.
  memoryDat[testing::DirectoryEntry(testing::kWaypointBlockId).offset] ^= 0x5a;
  root_.WriteFile("DaVadero/MEMORY.DAT", memoryDat);
  EXPECT_FALSE(ImportJob(plan, root_.Path(), ImportOptions{"RESET", {"parcels"}, true}, report, error));
  EXPECT_NE(error.find("its waypoints do not pass the program's checks"), std::string::npos) << error;
  EXPECT_EQ(root_.ReadFile("DaVadero/MEMORY.DAT"), memoryDat);
  // Neither job was left behind: not by the lock, whether to be opened or not, and not by the
  // damaged block, though the source itself was good in each case.
  for (const char* file : {"HELD.QVJ", "HELD.QVF", "RESET.QVJ", "RESET.QVF"}) {
    EXPECT_FALSE(fs::exists(root_.Internal() / file)) << file;
  }
}

// The most features a job takes with room for a session's 1000, and one
// more.
TEST_F(JobImportTest, AFeatureCountAtTheLimitImportsAndOnePastIsRefused) {
  // 64534 and a session's 1000 make 65534, which a 16-bit count still holds. The two sizes stand
  // on either side of the limit.
  for (size_t count : {size_t(64534), size_t(64535)}) {
    SCOPED_TRACE(count);
    const fs::path path = folder_ / ("points" + std::to_string(count) + ".gpkg");
    {
      Dataset ds = Create(path, "GPKG");
      OGRLayer* layer = Wgs84Layer(*ds, "points", wkbPoint);
      ASSERT_EQ(layer->StartTransaction(), OGRERR_NONE);
      for (size_t i = 0; i < count; ++i) {
        OGRFeature feature(layer->GetLayerDefn());
        // Lays the points out in rows of 1000, so they stay in a small area: the last one, i =
        // 64533, lies at 16.0533, 45.0064.
        feature.SetGeometryDirectly(new OGRPoint(16.0 + double(i % 1000) * 0.0001, 45.0 + double(i / 1000) * 0.0001));
        ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
      }
      ASSERT_EQ(layer->CommitTransaction(), OGRERR_NONE);
    }
    ImportReport report;
    std::string error;
    const std::string name = "P" + std::to_string(count);
    const bool imported = ImportJob(path, root_.Path(), ImportOptions{name, {}, false}, report, error);
    if (count == 64534) {
      ASSERT_TRUE(imported) << error;
      // The job is opened as well, because a count that had overflowed in the file would show in
      // the loader and not in the import's result.
      Opened job(root_.Path(), name + ".QVJ");
      ASSERT_TRUE(job.ok);
      EXPECT_EQ(job.Document().entries.Count(), 64534);
    } else {
      EXPECT_FALSE(imported);
      EXPECT_NE(error.find("the layers hold more than 64534 features (past the limit in layer \"points\")"),
                std::string::npos) << error;
      // The limit is passed at the very last feature, and even then no job file may remain.
      EXPECT_FALSE(fs::exists(root_.Internal() / (name + ".QVJ")));
    }
  }
}


// A layer in a projected system is written back in it, and the exported
// layer's description names that system, never WGS 84 (the job's own
// coordinates are the WGS 84 note's only where the source had them).
TEST_F(JobImportTest, AnExportedLayersDescriptionNamesTheSourcesOwnCoordinateSystem) {
  struct Case {
    int epsg;
    double x, y;
    const char* named;
  };
  // Each position is in the units of its system, metres for the first two and degrees for the
  // last, and lies inside the area where the system is used. The third row is the one for which
  // the job's own coordinates are the right thing to name.
  const Case cases[] = {{2056, 2600000.0, 1200000.0, "CH1903+ / LV95 (EPSG:2056), the source layer's own"},
                        {32633, 578800.0, 4983500.0, "WGS 84 / UTM zone 33N (EPSG:32633), the source layer's own"},
                        {4326, 16.0, 45.0, "Coordinates: WGS 84 (EPSG:4326), from the job's own"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.epsg);
    const std::string name = "E" + std::to_string(c.epsg);
    const fs::path path = folder_ / (name + ".gpkg");
    {
      Dataset ds = Create(path, "GPKG");
      OGRSpatialReference srs = Srs(c.epsg);
      OGRLayer* layer = ds->CreateLayer("valves", &srs, wkbPoint, nullptr);
      AddField(*layer, "name", OFTString);
      OGRFeature f(layer->GetLayerDefn());
      f.SetField("name", "V-1");
      f.SetGeometryDirectly(new OGRPoint(c.x, c.y));
      ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
    }
    ImportReport report;
    std::string error;
    ASSERT_TRUE(ImportJob(path, root_.Path(), ImportOptions{name, {}, false}, report, error)) << error;
    const fs::path out = folder_ / (name + "_back.gpkg");
    ASSERT_TRUE(Export(report.jobFile, out, error)) << error;
    Dataset back = Open(out);
    ASSERT_TRUE(back);
    OGRLayer* layer = back->GetLayerByName("valves");
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->GetSpatialRef(), nullptr);
    // The code is compared as text, as GDAL returns it; 2056 must come back as "2056".
    EXPECT_STREQ(layer->GetSpatialRef()->GetAuthorityCode(nullptr), std::to_string(c.epsg).c_str());
    const char* description = layer->GetMetadataItem("DESCRIPTION");
    ASSERT_NE(description, nullptr);
    EXPECT_NE(std::string(description).find(c.named), std::string::npos) << description;
    // A projected layer's description must not speak of EPSG:4326 at all. The third row is left
    // out, since that is its own system.
    if (c.epsg != 4326) {
      EXPECT_EQ(std::string(description).find("EPSG:4326"), std::string::npos) << description;
    }
  }
}


// Names of the device's letters beyond ASCII (é, ß, ü) that fit are no
// change and are not listed; a name cut, or one with a letter the device
// lacks, is, in layer, field and menu item names alike.
TEST_F(JobImportTest, OnlyNamesThatChangedAreListedAsShortenedAccentsIncluded) {
  const fs::path path = folder_ / "accents.gpkg";
  {
    Dataset ds = Create(path, "GPKG");
    // The literals are broken after some escapes because a hex escape takes in any hex digits that
    // follow: in "\x9f" "e" the letter e would otherwise become part of the number. The code G has
    // only letters the device knows, the code K one that it lacks.
    AddCoded(*ds, "zustand", OFTString,
             {{"G", "Gr\xc3\xb6\xc3\x9f" "e \xc3\xbc" "berpr\xc3\xbc" "ft"}, {"K", "Ca\xc4\x9d"}});
    OGRLayer* layer = Wgs84Layer(*ds, "Stra\xc3\x9f" "en", wkbPoint);
    AddField(*layer, "h\xc3\xb6he", OFTReal);
    // Its first ten letters, up to and including the e after the sharp s, are what the device
    // keeps. They take 13 bytes in UTF-8, so the cut has to count in the device's code page and
    // not in bytes of the source.
    AddField(*layer, "caf\xc3\xa9_gr\xc3\xb6\xc3\x9f" "e_lang", OFTString);
    AddField(*layer, "zustand", OFTString, OFSTNone, 0, "zustand");
    OGRFeature f(layer->GetLayerDefn());
    f.SetGeometryDirectly(new OGRPoint(16.0, 45.0));
    ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
  }
  ImportReport report;
  std::string error;
  ASSERT_TRUE(ImportJob(path, root_.Path(), ImportOptions{"ACCENTS", {}, false}, report, error)) << error;
  // Starts with a line break so that a search for a break followed by "layer" or "field" also
  // finds the first line, and matches only where a line begins.
  std::string listed = "\n";
  for (const std::string& line : report.shortened) listed += line + "\n";
  // Two in all: the field that was cut and the code with the foreign letter. One more would be a
  // name listed without a change.
  EXPECT_EQ(report.shortened.size(), 2u) << listed;
  for (const char* kept : {"\nlayer \"Stra\xc3\x9f" "en\"", "\nfield \"h\xc3\xb6he\"", "\ncode \"G\""}) {
    EXPECT_EQ(listed.find(kept), std::string::npos) << kept << "\n" << listed;
  }
  EXPECT_NE(listed.find("field \"caf\xc3\xa9_gr\xc3\xb6\xc3\x9f" "e_lang\" of layer \"Stra\xc3\x9f" "en\" -> attribute "
                        "\"caf\xc3\xa9_gr\xc3\xb6\xc3\x9f" "e\""),
            std::string::npos) << listed;
  EXPECT_NE(listed.find("code \"K\" of field \"zustand\" of layer \"Stra\xc3\x9f" "en\" -> menu item \"Ca?\""),
            std::string::npos) << listed;
}


// A GeoJSON's lists of every kind go back as they came: an empty list as
// an empty list (not null), a null as null, items as items.
TEST_F(JobImportTest, EmptyListsOfEveryKindComeBackEmptyNotNull) {
  const fs::path path = folder_ / "lists.geojson";
  // Three features for the three states of a list: with items, empty, and null. 9000000000 does
  // not fit 32 bits and so makes its list one of 64-bit integers.
  WriteText(path, R"({"type":"FeatureCollection","features":[)"
                  R"({"type":"Feature","properties":{"ints":[1,2],"bigs":[9000000000,1],"reals":[1.5],"texts":["x"]},)"
                  R"("geometry":{"type":"Point","coordinates":[16,45]}},)"
                  R"({"type":"Feature","properties":{"ints":[],"bigs":[],"reals":[],"texts":[]},)"
                  R"("geometry":{"type":"Point","coordinates":[16.1,45]}},)"
                  R"({"type":"Feature","properties":{"ints":null,"bigs":null,"reals":null,"texts":null},)"
                  R"("geometry":{"type":"Point","coordinates":[16.2,45]}}]})");
  Dataset source = Open(path);
  ASSERT_TRUE(source);
  OGRFeatureDefn* defn = source->GetLayer(0)->GetLayerDefn();
  const OGRFieldType kinds[] = {OFTIntegerList, OFTInteger64List, OFTRealList, OFTStringList};
  // The test depends on GDAL giving the four fields these types. If it read them otherwise, the
  // round trip would pass without having covered each kind.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(defn->GetFieldDefn(i)->GetType(), kinds[i]) << i;
  ImportReport report;
  std::string error;
  ASSERT_TRUE(ImportJob(path, root_.Path(), ImportOptions{"LISTS", {}, false}, report, error)) << error;
  const fs::path out = folder_ / "lists_back.geojson";
  ASSERT_TRUE(Export(report.jobFile, out, error)) << error;
  Dataset back = Open(out);
  ASSERT_TRUE(back);
  ExpectSameFeatures(*source->GetLayer(0), *back->GetLayer(0), 0);
  // A GeoJSON without ids is numbered from 0, so fid 1 is the second feature, the one with empty
  // lists.
  std::unique_ptr<OGRFeature> empty(back->GetLayer(0)->GetFeature(1));
  ASSERT_TRUE(empty);
  for (const char* name : {"ints", "bigs", "reals", "texts"}) {
    EXPECT_TRUE(empty->IsFieldSetAndNotNull(empty->GetFieldIndex(name))) << name;
  }
}


// Range domains (whole, real, open at one end, a bound excluded) and a glob
// domain go back with their layer where the format keeps domains; the
// glob, which the device does not check, is told at the import, and a
// format without domains tells each one it loses.
TEST_F(JobImportTest, RangeAndGlobDomainsAreWrittenBackAndNeverDroppedWithoutANote) {
  const fs::path path = folder_ / "domains.gpkg";
  {
    Dataset ds = Create(path, "GPKG");
    std::string failure;
    // A range bound is a raw field. One marked as unset means that the range is open at that end,
    // which a 0 could not express.
    OGRField low{}, high{}, realLow{}, open{};
    low.Integer = 1900;
    high.Integer = 2100;
    realLow.Real = 0.5;
    OGR_RawField_SetUnset(&open);
    // The flags after the bounds say whether the bound belongs to the range: 1900 does, 2100 does
    // not.
    ASSERT_TRUE(ds->AddFieldDomain(std::make_unique<OGRRangeFieldDomain>("years", "built", OFTInteger, OFSTNone, low,
                                                                         true, high, false),
                                   failure)) << failure;
    // Above 0.5, with 0.5 itself left out, and without an upper end.
    ASSERT_TRUE(ds->AddFieldDomain(std::make_unique<OGRRangeFieldDomain>("positive", "bar", OFTReal, OFSTNone,
                                                                         realLow, false, open, true),
                                   failure)) << failure;
    ASSERT_TRUE(ds->AddFieldDomain(
        std::make_unique<OGRGlobFieldDomain>("tag", "asset tag", OFTString, OFSTNone, "H-[0-9]*"), failure))
        << failure;
    OGRLayer* layer = Wgs84Layer(*ds, "hydrants", wkbPoint);
    AddField(*layer, "built", OFTInteger, OFSTNone, 0, "years");
    AddField(*layer, "pressure", OFTReal, OFSTNone, 0, "positive");
    AddField(*layer, "tag", OFTString, OFSTNone, 0, "tag");
    OGRFeature f(layer->GetLayerDefn());
    // The values satisfy their domains, the tag its pattern too, so the import has no reason to
    // refuse them.
    f.SetField("built", 1999);
    f.SetField("pressure", 3.5);
    f.SetField("tag", "H-17");
    f.SetGeometryDirectly(new OGRPoint(16.0, 45.0));
    ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
  }
  ImportReport report;
  std::string error;
  ASSERT_TRUE(ImportJob(path, root_.Path(), ImportOptions{"DOMAINS", {}, false}, report, error)) << error;
  std::string notes;
  for (const std::string& note : report.notes) notes += note + "\n";
  EXPECT_NE(notes.find("field \"tag\" of layer \"hydrants\" has the glob domain \"tag\" (\"H-[0-9]*\"): the device "
                       "does not check it; it is written back with the layer"),
            std::string::npos) << notes;

  const fs::path out = folder_ / "domains_back.gpkg";
  ASSERT_TRUE(Export(report.jobFile, out, error)) << error;
  Dataset back = Open(out);
  ASSERT_TRUE(back);
  OGRFeatureDefn* defn = back->GetLayerByName("hydrants")->GetLayerDefn();
  for (const char* field : {"built", "pressure", "tag"}) {
    // The inner conditions give the domain that belongs to each field: years for built, positive
    // for pressure, tag for tag.
    EXPECT_STREQ(defn->GetFieldDefn(defn->GetFieldIndex(field))->GetDomainName().c_str(),
                 field == std::string("built") ? "years" : field == std::string("pressure") ? "positive" : "tag");
  }
  // The cast gives null when the domain is missing as well as when it came back as another type,
  // so one check covers both.
  const auto* years = dynamic_cast<const OGRRangeFieldDomain*>(back->GetFieldDomain("years"));
  ASSERT_NE(years, nullptr);
  bool included = false;
  // GetMin and GetMax write their flag into the same variable, so it is checked after each call
  // before the next one overwrites it.
  EXPECT_EQ(years->GetMin(included).Integer, 1900);
  EXPECT_TRUE(included);
  EXPECT_EQ(years->GetMax(included).Integer, 2100);
  EXPECT_FALSE(included);
  EXPECT_EQ(years->GetFieldType(), OFTInteger);
  const auto* positive = dynamic_cast<const OGRRangeFieldDomain*>(back->GetFieldDomain("positive"));
  ASSERT_NE(positive, nullptr);
  EXPECT_EQ(positive->GetMin(included).Real, 0.5);
  EXPECT_FALSE(included);
  // The flag says nothing for an open end, so only the unset bound is checked.
  EXPECT_TRUE(OGR_RawField_IsUnset(&positive->GetMax(included)));
  const auto* tag = dynamic_cast<const OGRGlobFieldDomain*>(back->GetFieldDomain("tag"));
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->GetGlob(), "H-[0-9]*");
  EXPECT_EQ(tag->GetDescription(), "asset tag");

  // A GeoJSON keeps no domains: each one lost is told.
  ExportedJob exported;
  ExportReport written;
  ASSERT_TRUE(exported.Read(report.jobFile, error)) << error;
  // The same job is written a second time, now to a format without domains, and the report of this
  // second export is the one examined.
  ASSERT_TRUE(WriteJobExport(exported, folder_ / "domains_back.geojson", ExportFormat::kGeoJson, written, error))
      << error;
  notes.clear();
  for (const std::string& note : written.notes) notes += note + "\n";
  // Each loss has to name the field, the domain and what it said. The open upper end of the
  // pressure range is written as a dash.
  for (const char* lost : {"layer hydrants: the field \"built\" loses its domain \"years\", the range 1900 to 2100",
                           "the field \"pressure\" loses its domain \"positive\", the range 0.5 to -",
                           "the field \"tag\" loses its domain \"tag\", the glob \"H-[0-9]*\" (GeoJSON keeps no "
                           "domains)"}) {
    EXPECT_NE(notes.find(lost), std::string::npos) << lost << "\n" << notes;
  }
}


// ogrinfo's listing of a layer set (the public tool reading our output).
std::string OgrInfo(const fs::path& path) {
  // The path of ogrinfo is made from that of ogr2ogr, so the two have to be in the same folder.
  // rfind takes the last occurrence, the file name, even if a folder above has the same word in
  // it.
  std::string ogrinfo = OSTREL_OGR2OGR;
  ogrinfo.replace(ogrinfo.rfind("ogr2ogr"), 7, "ogrinfo");
  // Empty lines would end the line reader: they are made a blank.
  testing::ChildProcess child({"/bin/bash", "-c", "set -o pipefail; \"$0\" \"$@\" | sed -e 's/^$/ /'", ogrinfo, "-al",
                               "-q", path.string()});
  std::string text;
  for (const std::string& line : child.Lines(60000)) text += line + "\n";
  EXPECT_EQ(child.WaitFor(60000), 0) << text;
  return text;
}

// Texts that are not UTF-8 where the source names no encoding (a Shapefile
// without .cpg or a code page in its .dbf; a CSV) are read as Windows-1252,
// or as the encoding the user gives, with a note: the device gets their
// letters, and the export writes valid UTF-8 that ogrinfo reads as such. A
// Shapefile that names its encoding is read in it, without a note.
TEST_F(JobImportTest, TextsThatAreNotUtf8AreReadInAnEncodingAndNeverWrittenBackInvalid) {
  // One source in an encoding of its own. An empty encoding means that the user gives none, cpg
  // says whether the Shapefile names its encoding, and a null note means that none may appear.
  struct Case {
    const char* name;
    const char* file;
    const char* bytes;  // "Café Müller" in the case's encoding
    const char* encoding;
    bool cpg;
    const char* note;
  };
  // The same name in two encodings: e acute and u with dots are E9 and FC in Windows-1252 and in
  // ISO-8859-1, but 82 and 81 in CP850. If the DOS bytes were read as Windows-1252, other
  // characters would come out.
  const Case cases[] = {
      {"LATIN", "latin.shp", "Caf\xe9 M\xfcller", "", false,
       "latin.shp names no encoding (no .cpg) and its texts are not UTF-8: read as Windows-1252"},
      {"DOS", "dos.shp", "Caf\x82 M\x81ller", "CP850", false,
       "dos.shp names no encoding (no .cpg) and its texts are not UTF-8: read as CP850"},
      {"NAMED", "named.shp", "Caf\xe9 M\xfcller", "", true, nullptr},
      {"CSV", "latin.csv", "Caf\xe9 M\xfcller", "", false,
       "layer \"latin\": texts that are not UTF-8 were read as Windows-1252"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = folder_ / c.file;
    if (path.extension() == ".csv") {
      WriteText(path, std::string("name,lon,lat\n") + c.bytes + ",16,45\nplain,16.1,45\n");
    } else {
      Dataset ds = Create(path, "ESRI Shapefile");
      // The raw bytes of the case have to reach the .dbf as they are. GDAL otherwise takes a value
      // as UTF-8 and converts it to the layer's encoding.
      const char* bytesAsTheyAre[] = {"ENCODING=", nullptr};
      OGRSpatialReference wgs84 = Srs(4326);
      OGRLayer* layer = ds->CreateLayer(path.stem().c_str(), &wgs84, wkbPoint, const_cast<char**>(bytesAsTheyAre));
      AddField(*layer, "name", OFTString, OFSTNone, 30);
      // The second name is plain ASCII, which reads the same in each of these encodings.
      for (const char* value : {c.bytes, "plain"}) {
        OGRFeature f(layer->GetLayerDefn());
        f.SetField("name", value);
        f.SetGeometryDirectly(new OGRPoint(16.0, 45.0));
        ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
      }
    }
    fs::path cpg = path;
    cpg.replace_extension(".cpg");
    // Whatever .cpg the driver may have written is removed, so the file names no encoding unless
    // the case wants one. For the CSV there is none, and remove then does nothing.
    fs::remove(cpg);
    if (c.cpg) WriteText(cpg, "ISO-8859-1");
    ImportReport report;
    std::string error;
    ASSERT_TRUE(ImportJob(path, root_.Path(), ImportOptions{c.name, {}, false}, report, error, c.encoding)) << error;
    std::string notes;
    for (const std::string& note : report.notes) notes += note + "\n";
    if (c.note != nullptr) {
      EXPECT_NE(notes.find(std::string(c.note)), std::string::npos) << notes;
    } else {
      // The note about a guessed encoding speaks of UTF-8, so the word must not turn up when the
      // file names its own.
      EXPECT_EQ(notes.find("UTF-8"), std::string::npos) << notes;
    }
    {
      Opened job(root_.Path(), std::string(c.name) + ".QVJ");
      ASSERT_TRUE(job.ok);
      JobModelGuard lock;
      const AttributeValueList& values = GetFeatureAttributeValues(&job.Document().entries[0]);
      ASSERT_GE(values.Count(), 1);
      // The same bytes are expected in all four cases, as the device's code page is Windows-1252:
      // the DOS bytes 82 and 81 must have become E9 and FC.
      EXPECT_EQ(static_cast<const TextAttributeValue&>(*values[0]).text, "Caf\xe9 M\xfcller");
    }
    // The CSV is written to a Shapefile too, so one check of the listing serves for all the cases.
    const fs::path out = folder_ / (std::string(c.name) + "_back.shp");
    ASSERT_TRUE(Export(report.jobFile, out, error)) << error;
    const std::string listed = OgrInfo(out);
    EXPECT_NE(listed.find("name (String) = Caf\xc3\xa9 M\xc3\xbcller"), std::string::npos) << listed;
    // The -1 lets GDAL take the text up to its closing zero. The whole listing is checked, not
    // just the one name.
    EXPECT_TRUE(CPLIsUTF8(listed.c_str(), -1)) << listed;
  }
  ImportReport report;
  std::string error;
  // latin.shp is still there from the first case, so the unknown encoding is all that is wrong
  // with this call.
  EXPECT_FALSE(ImportJob(folder_ / "latin.shp", root_.Path(), ImportOptions{"BOGUS", {}, false}, report, error,
                         "NO-SUCH-CODE-PAGE"));
  EXPECT_NE(error.find("the source encoding \"NO-SUCH-CODE-PAGE\" is not one iconv knows"), std::string::npos) << error;
}


// A KML read through LIBKML comes with the reader's own fields (time,
// altitude mode, tessellate, extrude, visibility, draw order, icon...):
// those at the reader's empty default in every feature are left out and
// not written back, so that a round trip adds nothing; one that holds
// something (a description, a visibility of 0) is kept like any field.
TEST_F(JobImportTest, AKmlsReaderFieldsAtTheirDefaultsAreLeftOutAndARoundTripAddsNothing) {
  const fs::path path = folder_ / "hydrants.kml";
  // The two placemarks differ in what they hold: the first has a description, the second a
  // visibility of 0. Each of these fields is at its default in the other feature and still has to
  // be kept for the whole layer.
  WriteText(path, R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document>
<Schema name="hydrants" id="hydrants"><SimpleField name="status" type="string"></SimpleField></Schema>
<Folder><name>hydrants</name>
<Placemark><name>H-1</name><description>by the gate</description>
<ExtendedData><SchemaData schemaUrl="#hydrants"><SimpleData name="status">A</SimpleData></SchemaData></ExtendedData>
<Point><coordinates>16,45</coordinates></Point></Placemark>
<Placemark><name>H-2</name><visibility>0</visibility>
<ExtendedData><SchemaData schemaUrl="#hydrants"><SimpleData name="status">R</SimpleData></SchemaData></ExtendedData>
<Point><coordinates>16.1,45</coordinates></Point></Placemark>
</Folder></Document></kml>
)");
  ImportReport report;
  std::string error;
  ASSERT_TRUE(ImportJob(path, root_.Path(), ImportOptions{"KML", {}, false}, report, error)) << error;
  ASSERT_EQ(report.types.size(), 1u);
  EXPECT_EQ(report.types[0].attributes, 4);  // name, description, visibility, status
  std::string notes;
  for (const std::string& note : report.notes) notes += note + "\n";
  // The eight fields named hold nothing in either placemark. Description and visibility are not
  // among them, as one feature each gives them a value.
  EXPECT_NE(notes.find("layer \"hydrants\": the KML reader's own fields timestamp, begin, end, altitudeMode, "
                       "tessellate, extrude, drawOrder, icon hold nothing in any feature: left out, and not written "
                       "back"),
            std::string::npos) << notes;
  const fs::path out = folder_ / "hydrants_back.kml";
  ASSERT_TRUE(Export(report.jobFile, out, error)) << error;
  // The written file is searched as text, because opening it with the KML reader would bring the
  // reader's own fields back and show them whether or not they were written.
  std::ifstream in(out);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* own : {"timestamp", "begin", "end", "altitudeMode", "tessellate", "extrude", "drawOrder", "icon"}) {
    // The quotes around the name keep a short one such as "end" or "icon" from matching inside a
    // longer word.
    EXPECT_EQ(written.find("name=\"" + std::string(own) + "\""), std::string::npos) << own;
  }
  // What the source held reads back the same.
  Dataset source = Open(path), back = Open(out);
  ASSERT_TRUE(back);
  OGRLayer& layer = *back->GetLayerByName("hydrants");
  // The two are initialized from left to right, so the placemarks come in the order of the file.
  std::unique_ptr<OGRFeature> first(layer.GetNextFeature()), second(layer.GetNextFeature());
  ASSERT_TRUE(first && second);
  EXPECT_STREQ(first->GetFieldAsString("name"), "H-1");
  EXPECT_STREQ(first->GetFieldAsString("description"), "by the gate");
  EXPECT_STREQ(first->GetFieldAsString("status"), "A");
  EXPECT_EQ(second->GetFieldAsInteger("visibility"), 0);
  EXPECT_STREQ(second->GetFieldAsString("status"), "R");
}

}  // namespace job_import_test
}  // namespace ostrel::desktop
